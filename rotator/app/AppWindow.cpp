/*
 * Builds the frame with its status line and log pane, makes LogPane the active log target, binds
 * every handler, then creates the TCP server and the rotator manager. As the rotators' host it
 * logs through wxWidgets, shows status text for two seconds, forwards client text and opens Serial
 * ports whose worker events return through PostSerialEvent, EVT_SERIAL and OnSerial to RotatorMgr.
 * Timer events carrying kStatusTimerId clear the status line; every other timer id goes to the
 * rotators. The destructor stops traffic first, then the rotators, then cuts the log target from
 * the text control.
 */
#include "rotator/app/AppWindow.h"

#include <wx/icon.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "rotator/app/LogPane.h"
#include "rotator/app/a_icon.xpm"

// An EVT_SERIAL event carries the event id as its id, the kind in its int and the value in its
// extra long.
wxDEFINE_EVENT(EVT_SERIAL, wxCommandEvent);

namespace {

// Texts of the core are bytes; anything past ASCII is shown as Latin-1.
wxString Text(const std::string& s) { return wxString(s.data(), wxConvISO8859_1, s.size()); }

// The wxTimer sends its expiry to the window with the given id, so OnTimer can route it to the
// rotators.
class WxRotatorTimer : public RotatorTimer {
public:
    WxRotatorTimer(wxEvtHandler* owner, int id) : m_timer(owner, id) {}
    void Start(int ms, bool oneShot) override {
        m_timer.Start(ms, oneShot ? wxTIMER_ONE_SHOT : wxTIMER_CONTINUOUS);
    }
    void Stop() override { m_timer.Stop(); }
private:
    wxTimer m_timer;
};

}  // namespace

AppWindow::AppWindow()
    : wxFrame(nullptr, wxID_ANY, "ZEVO Rotator"), m_statusTimer(this, kStatusTimerId) {
    SetIcon(wxIcon(a_icon_xpm));
    auto* file = new wxMenu;
    file->Append(wxID_ABOUT, "&About\tF1", "About ZEVO Rotator");
    file->AppendSeparator();
    file->Append(wxID_EXIT, "E&xit\tAlt-X", "Exit the program");
    auto* bar = new wxMenuBar;
    bar->Append(file, "&File");
    SetMenuBar(bar);
    SetBackgroundColour(*wxWHITE);

    m_status = new wxStaticText(this, wxID_ANY, "Initializing", wxDefaultPosition,
                                wxSize(300, -1), 0, "staticText");
    m_log = new wxTextCtrl(this, wxID_ANY, "", wxDefaultPosition, wxDefaultSize,
                           wxTE_MULTILINE | wxTE_READONLY | wxSUNKEN_BORDER, wxDefaultValidator,
                           "text");
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_status, 0, wxALL, 5);
    sizer->Add(m_log, 1, wxEXPAND | wxALL, 5);
    SetSizer(sizer);
    // The frame learns the smallest size that shows its contents (GTK's layout warns when a
    // window has no such hint), then opens at its usual size.
    sizer->SetSizeHints(this);
    SetClientSize(FromDIP(wxSize(400, 225)));
    Layout();

    m_logPane = new LogPane(m_log);
    // SetActiveTarget returns the previous target, which is deleted; wxLog now owns the pane and
    // m_logPane only borrows it.
    delete wxLog::SetActiveTarget(m_logPane);

    Bind(wxEVT_MENU, &AppWindow::OnQuit, this, wxID_EXIT);
    Bind(wxEVT_MENU, &AppWindow::OnAbout, this, wxID_ABOUT);
    Bind(wxEVT_SOCKET, &AppWindow::OnListenSocket, this, TcpServer::kListenId);
    Bind(wxEVT_SOCKET, &AppWindow::OnClientSocket, this, TcpServer::kClientId);
    Bind(wxEVT_TIMER, &AppWindow::OnTimer, this);
    Bind(EVT_SERIAL, &AppWindow::OnSerial, this);

    // "Initializing" is cleared 2000 ms later unless a status replaces it.
    m_statusTimer.StartOnce(kStatusMs);
    wxLogMessage("Starting ZEVO rotator");
    m_server = std::make_unique<TcpServer>(this);
    m_rotators = std::make_unique<RotatorMgr>(*this);
}

AppWindow::~AppWindow() {
    m_statusTimer.Stop();
    // Destroying the server first means no more client lines reach the rotators, and SendToClient
    // sends nothing while they close.
    m_server.reset();
    m_rotators.reset();   // every rotator in list order: ports close, workers end
    // Lines logged after the text control is destroyed go to standard error only.
    m_logPane->Detach();
}

void AppWindow::Log(LogLevel level, const std::string& text) {
    if (level == LogLevel::Error) {
        // Passing the text as a "%s" argument keeps percent signs in it from being read as format
        // codes.
        wxLogError("%s", Text(text));
    } else {
        wxLogMessage("%s", Text(text));
    }
}

void AppWindow::SetStatus(const std::string& text) {
    m_status->SetLabel(Text(text));
    // Each new status restarts the timer, so it shows for 2000 ms from the latest change.
    m_statusTimer.StartOnce(kStatusMs);
}

void AppWindow::SendToClient(const std::string& text) {
    if (m_server) m_server->Write(text);
}

std::unique_ptr<RotatorPort> AppWindow::OpenPort(int eventId, const std::string& port,
                                                 const LineSettings& line) {
    // The window serves as both the port's host and the sink for its worker's events.
    auto serial = std::make_unique<Serial>(*this, *this);
    // On failure Open has already logged the reason; the caller gets null.
    if (!serial->Open(eventId, port, line)) return nullptr;
    return serial;
}

std::unique_ptr<RotatorTimer> AppWindow::MakeTimer(int timerId) {
    return std::make_unique<WxRotatorTimer>(this, timerId);
}

void AppWindow::PostSerialEvent(int eventId, int kind, long value) {
    // wxQueueEvent takes ownership of the heap event and may be called from the worker thread; the
    // handler runs later on the user-interface thread.
    auto* e = new wxCommandEvent(EVT_SERIAL, eventId);
    e->SetInt(kind);
    e->SetExtraLong(value);
    wxQueueEvent(this, e);
}

void AppWindow::OnQuit(wxCommandEvent&) { Close(true); }

void AppWindow::OnAbout(wxCommandEvent&) {
    wxMessageBox("ZEVO Rotator V1.0.4.0 - drives the station's rotator controllers for ZEVO Server",
                 "About ZEVO Rotator", wxOK | wxICON_INFORMATION, this);
}

void AppWindow::OnListenSocket(wxSocketEvent&) { m_server->OnListen(); }

void AppWindow::OnClientSocket(wxSocketEvent& e) {
    std::vector<std::string> lines;
    // A lost connection clears every rotator; stale or unknown notifications return true and
    // change nothing.
    if (!m_server->OnServer(e.GetSocketEvent(), e.GetClientData(), lines)) {
        m_rotators->Clear();
        return;
    }
    for (const auto& line : lines) m_rotators->Parse(line);
}

void AppWindow::OnTimer(wxTimerEvent& e) {
    if (e.GetId() == kStatusTimerId) {
        m_status->SetLabel("");
    } else {
        m_rotators->OnTimer(e.GetId());
    }
}

void AppWindow::OnSerial(wxCommandEvent& e) {
    m_rotators->OnSerial(e.GetId(), e.GetInt(), e.GetExtraLong());
}
