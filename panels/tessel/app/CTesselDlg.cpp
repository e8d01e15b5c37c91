/*
 * Builds Tessel's main window and carries out the TesselView calls through which TesselPanel
 * updates it. The constructor lays out the buttons in dialog units and binds each one's clicks to
 * a panel method. It then defers the panel's Start to the event loop. Change notifications only
 * show, hide or repaint controls, which read their state from the panel as they paint. The window
 * also tracks the one rotator dialog that may be open and forwards socket readiness from FdWatch
 * to the panel.
 */
#include "panels/tessel/app/CTesselDlg.h"

#include <unistd.h>

#include <wx/app.h>
#include <wx/button.h>

#include <cstdio>

#include "panels/common/PanelDialogs.h"
#include "panels/tessel/app/CRotator.h"

namespace {

// Places in dialog units.
constexpr int kColumnX[3] = {7, 77, 147};
// Rows are 32 units apart; antenna buttons use kColumnX, rotator buttons the two columns of
// kRotatorX.
constexpr int kRowY[5] = {39, 71, 103, 135, 167};
constexpr int kRotatorX[2] = {231, 301};
constexpr int kButtonW = 63, kButtonH = 25;
constexpr int kPanelW = 411, kPanelH = 199;

const char* const kCaption = "Tessel";

}  // namespace

CTesselDlg::CTesselDlg(IniStore& settings)
    : wxDialog(nullptr, wxID_ANY, kCaption, wxDefaultPosition, wxDefaultSize,
               wxCAPTION | wxSYSTEM_MENU | wxMINIMIZE_BOX | wxCLOSE_BOX),
      m_panel(*this, settings, kCaption) {
    SetClientSize(DluSize(kPanelW, kPanelH));
    SetIcon(PanelIcon());
    for (int slot = 0; slot < TesselPanel::kSlots; ++slot) {
        // Slots fill column by column: with five rows, slot 7 goes to row 2, column 1, at (77,
        // 103).
        const int row = slot % TesselPanel::kRows, column = slot / TesselPanel::kRows;
        auto* b = new CAntFuncButton(this, m_panel, slot, DluPoint(kColumnX[column], kRowY[row]),
                                     DluSize(kButtonW, kButtonH));
        b->onClick = [this, slot] { m_panel.OnEntryClicked(slot); };
        b->onDoubleClick = [this, slot] { m_panel.OnEntryDoubleClicked(slot); };
        m_buttons[slot] = b;
    }
    for (int i = 0; i < TesselPanel::kMaxRotators; ++i) {
        // Rotators 0–4 take the left rotator column and 5–9 the right; rotator 7 sits at (301,
        // 103).
        auto* b = new CRotatorButton(this, m_panel, i, DluPoint(kRotatorX[i / 5], kRowY[i % 5]),
                                     DluSize(kButtonW, kButtonH));
        b->onClick = [this, i] { OnRotatorButton(i); };
        m_rotatorButtons[i] = b;
    }
    m_txLine = new wxStaticText(this, 1007, "TX", DluPoint(7, 7), DluSize(270, 10), wxST_NO_AUTORESIZE);
    m_rxLine = new wxStaticText(this, 1010, "RX", DluPoint(7, 20), DluSize(270, 10), wxST_NO_AUTORESIZE);
    m_txButton = new CTRButton(this, m_panel, 1009, "TX", true, DluPoint(290, 7), DluSize(33, 25));
    m_rxButton = new CTRButton(this, m_panel, 1005, "RX", false, DluPoint(331, 7), DluSize(33, 25));
    m_txButton->onClick = [this] { m_panel.OnTxOnly(); };
    m_rxButton->onClick = [this] { m_panel.OnRxOnly(); };
    // The commands that a system menu would carry.
    auto* menu = new wxButton(this, wxID_ANY, "Menu", DluPoint(371, 7), DluSize(33, 25));
    menu->Bind(wxEVT_BUTTON, [this, menu](wxCommandEvent&) {
        std::unique_ptr<wxMenu> m(CommandMenu());
        // The menu opens just below the button; PopupMenu returns when it closes, and the chosen
        // item arrives as a wxEVT_MENU handled by OnCommand.
        PopupMenu(m.get(), menu->GetPosition() + wxPoint(0, menu->GetSize().y));
    });
    Bind(wxEVT_CONTEXT_MENU, [this](wxContextMenuEvent&) {
        std::unique_ptr<wxMenu> m(CommandMenu());
        PopupMenu(m.get());
    });
    Bind(wxEVT_MENU, [this](wxCommandEvent& e) { OnCommand(e.GetId()); });
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) {
        // m_closing stops a connection attempt already posted by PostConnect, and the socket
        // watch, whose callback calls into m_panel, is stopped before Destroy.
        m_closing = true;
        m_watch.Stop();
        Destroy();
    });
    m_colors = std::make_unique<CColorsDialog>(this);
    // Deferred so that the panel's first view calls find every control already created;
    // ButtonChanged indexes m_buttons directly.
    CallAfter([this] { m_panel.Start(); });
}

CTesselDlg::~CTesselDlg() { m_watch.Stop(); }

wxMenu* CTesselDlg::CommandMenu() {
    auto* m = new wxMenu;
    m->Append(kServer, "Server");
    m->Append(kFrequency, "Frequency");
    m->Append(kRelative, "Relative");
    m->Append(kColors, "Colors");
    m->AppendSeparator();
    m->Append(kAbout, "&About Tessel...");
    return m;
}

void CTesselDlg::OnCommand(int command) {
    switch (command) {
    case kServer:
        m_panel.OnServerCommand();
        break;
    case kFrequency: {
        CFrequencyDlg dlg(this);
        if (dlg.ShowModal() == wxID_OK) m_panel.SendFrequency(dlg.Text());
        break;
    }
    case kRelative: {
        CRelative dlg(this, m_panel);
        dlg.ShowModal();
        break;
    }
    case kColors: {
        TesselColors colors = m_panel.Colors();
        // Edit works on a copy; the panel takes the colours only when it returns true, while every
        // control is repainted either way.
        if (m_colors->Edit(colors)) m_panel.SetColors(colors);
        RepaintAll();
        break;
    }
    case kAbout: {
        CAboutDlg dlg(this, "Tessel", "0.2");
        dlg.ShowModal();
        break;
    }
    default:
        break;
    }
}

void CTesselDlg::RepaintAll() {
    for (auto* b : m_buttons) b->Refresh();
    for (auto* b : m_rotatorButtons) b->Refresh();
    m_txButton->Refresh();
    m_rxButton->Refresh();
}

void CTesselDlg::OnRotatorButton(int index) {
    // Ignores rotators beyond the panel's list and a second open while a dialog is already
    // showing.
    if (index >= static_cast<int>(m_panel.Rotators().size()) || m_openRotator != nullptr) return;
    CRotator dlg(this, m_panel, index);
    // m_openRotator points at this stack dialog only during ShowModal, so RotationChanged and
    // RotatorsDeleted never reach it after it is destroyed.
    m_openRotator = &dlg;
    dlg.ShowModal();
    m_openRotator = nullptr;
}

void CTesselDlg::ButtonChanged(int slot) {
    CAntFuncButton* b = m_buttons[slot];
    // A hidden slot is also disabled so it takes no clicks.
    const bool shown = m_panel.ButtonAt(slot).shown;
    b->Enable(shown);
    b->Show(shown);
    b->Refresh();
}

void CTesselDlg::RotatorButtonChanged(int index) {
    CRotatorButton* b = m_rotatorButtons[index];
    // Shown exactly when the index lies within the panel's current rotator list.
    const bool shown = index < static_cast<int>(m_panel.Rotators().size());
    b->Enable(shown);
    b->Show(shown);
    b->Refresh();
}

void CTesselDlg::RotationChanged(int index) {
    // Only a change to the open dialog's own rotator repaints its compass.
    if (m_openRotator != nullptr && m_openRotator->Index() == index) m_openRotator->RefreshCompass();
}

void CTesselDlg::RotatorsDeleted() {
    // Ending the modal loop makes ShowModal in OnRotatorButton return, which clears m_openRotator
    // and destroys the dialog.
    if (m_openRotator != nullptr && m_openRotator->IsModal()) m_openRotator->EndModal(wxID_CANCEL);
}

void CTesselDlg::ModeButtonsChanged() {
    m_txButton->Refresh();
    m_rxButton->Refresh();
}

void CTesselDlg::CaptionChanged(const std::string& caption) { SetTitle(wxString::FromUTF8(caption)); }

void CTesselDlg::NameLinesChanged(const std::string& txLine, const std::string& rxLine) {
    m_txLine->SetLabel(wxString::FromUTF8(txLine));
    m_rxLine->SetLabel(wxString::FromUTF8(rxLine));
}

void CTesselDlg::ShowMessage(const std::string& text) { PanelMessageBox(text, kCaption, this); }

void CTesselDlg::PostConnect() {
    CallAfter([this] {
        // OnConnect runs from the event loop after the current handler returns, and not at all
        // once closing has begun.
        if (!m_closing) m_panel.OnConnect();
    });
}

bool CTesselDlg::AskServer(ServerFields& fields) {
    CServerDialog dlg(this, fields);
    if (dlg.ShowModal() != wxID_OK) return false;
    fields = dlg.Fields();
    return true;
}

void CTesselDlg::EndProgram() {
    // _exit skips destructors, atexit handlers and stdio flushing, so all C output streams are
    // flushed first; the exit status is 0.
    std::fflush(nullptr);
    _exit(0);
}

void CTesselDlg::WatchSocket(int fd) {
    // A negative descriptor means there is no socket, and watching stops.
    if (fd < 0) {
        m_watch.Stop();
        return;
    }
    m_watch.Watch(fd, [this](FdWatch::Event e) {
        // Error events map to SocketEvent::Error and every other event to Readable.
        m_panel.OnSocketEvent(e == FdWatch::Event::Error ? TesselPanel::SocketEvent::Error
                                                         : TesselPanel::SocketEvent::Readable);
    });
}
