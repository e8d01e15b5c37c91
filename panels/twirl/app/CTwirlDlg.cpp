/*
 * Builds Twirl's dialog, with two label lines and a menu button, and runs its start-up. Start
 * shows the server dialog and passes its fields to Begin. Begin connects and says Hello, binds the
 * knob to the core through CallAfter, opens the knob with a wait of kKnobWaitMs, and only then
 * watches the server socket. EndWith sets m_ended, which keeps posted knob work and socket
 * callbacks away from the core. It then hands the status to the end action or exits.
 */
#include "panels/twirl/app/CTwirlDlg.h"

#include <unistd.h>

#include <wx/button.h>
#include <wx/menu.h>
#include <wx/sizer.h>

#include <cstdio>

#include "panels/common/PanelDialogs.h"

namespace {
const char* const kCaption = "Antenna Knob";
constexpr int kAbout = 16;
const ServerFields kPresets{"127.0.0.1", "12059", "1", "1"};
}  // namespace

CTwirlDlg::CTwirlDlg(std::unique_ptr<KnobDevice> knob, EndAction end)
    : wxDialog(nullptr, wxID_ANY, kCaption, wxDefaultPosition, wxDefaultSize,
               wxCAPTION | wxSYSTEM_MENU | wxMINIMIZE_BOX | wxCLOSE_BOX),
      m_core(*this),
      m_knob(std::move(knob)),
      m_end(std::move(end)) {
    SetIcon(PanelIcon());
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    auto* lines = new wxBoxSizer(wxVERTICAL);
    m_txLine = new wxStaticText(this, 1008, "TX", wxDefaultPosition, DluSize(150, 10), wxST_NO_AUTORESIZE);
    m_rxLine = new wxStaticText(this, 1009, "RX", wxDefaultPosition, DluSize(150, 10), wxST_NO_AUTORESIZE);
    lines->Add(m_txLine, 0, wxBOTTOM, 4);
    lines->Add(m_rxLine);
    row->Add(lines, 1, wxALL, DluX(7));
    auto* menuButton = new wxButton(this, wxID_ANY, "Menu");
    row->Add(menuButton, 0, wxALIGN_CENTER_VERTICAL | wxALL, DluX(7));
    SetSizerAndFit(row);

    // The button opens the menu just below itself; a context menu opens it at the pointer.
    auto popup = [this](wxPoint at) {
        wxMenu menu;
        menu.Append(kAbout, "&About Twirl...");
        PopupMenu(&menu, at);
    };
    menuButton->Bind(wxEVT_BUTTON, [popup, menuButton](wxCommandEvent&) {
        popup(menuButton->GetPosition() + wxPoint(0, menuButton->GetSize().y));
    });
    Bind(wxEVT_CONTEXT_MENU, [popup](wxContextMenuEvent&) { popup(wxDefaultPosition); });
    // Only the About item is handled; other menu ids are ignored.
    Bind(wxEVT_MENU, [this](wxCommandEvent& e) {
        if (e.GetId() != kAbout) return;
        CAboutDlg about(this, "Twirl", "0.1");
        about.ShowModal();
    });
    // Closing the window does not go through EndWith, so m_ended stays false here.
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) {
        m_watch.Stop();
        Destroy();
    });
}

CTwirlDlg::~CTwirlDlg() {
    m_knob.reset();   // stops the knob's thread before anything it posts to goes
    m_watch.Stop();
}

bool CTwirlDlg::Start() {
    CServerDialog server(this, kPresets);
    // Cancelling the server dialog ends with status 0.
    if (server.ShowModal() != wxID_OK) {
        EndProgram();
        return false;
    }
    return Begin(server.Fields());
}

bool CTwirlDlg::Begin(const ServerFields& fields) {
    SetTitle(wxString::FromUTF8(std::string(kCaption) + " - Station " + fields.station + " Radio " +
                                fields.radio));
    if (!m_core.Connect(fields)) {
        EndProgram();
        return false;
    }
    // The handlers are set before Open starts the reader; posted work checks m_ended when it runs,
    // so events queued before the end are dropped.
    BindKnob(*m_knob, m_core, [this](std::function<void()> work) {
        CallAfter([this, work] {
            if (!m_ended) work();
        });
    });
    // Open waits up to kKnobWaitMs, blocking the user-interface thread meanwhile.
    if (!m_knob->Open(kKnobWaitMs)) {
        ShowMessage("Unable to connect to knob " + m_knob->ErrorText());
        EndWith(kNoKnobStatus);   // a panel without its knob has failed, for a script too
        return false;
    }
    // The socket is watched only after the knob is open, so no server message is handled before
    // then.
    m_watch.Watch(m_core.Fd(), [this](FdWatch::Event) {
        if (!m_ended) m_core.OnReceive();
    });
    return true;
}

void CTwirlDlg::NameLinesChanged(const std::string& txLine, const std::string& rxLine) {
    m_txLine->SetLabel(wxString::FromUTF8(txLine));
    m_rxLine->SetLabel(wxString::FromUTF8(rxLine));
}

void CTwirlDlg::ShowMessage(const std::string& text) { PanelMessageBox(text, "Twirl", this); }

void CTwirlDlg::EndProgram() { EndWith(0); }

void CTwirlDlg::EndWith(int status) {
    m_ended = true;
    m_watch.Stop();
    // An end action replaces the exit; the program then goes on, and m_ended keeps later knob and
    // socket work away from the core.
    if (m_end) {
        m_end(status);
        return;
    }
    // _exit skips stdio cleanup, so all output streams are flushed first.
    std::fflush(nullptr);
    _exit(status);
}
