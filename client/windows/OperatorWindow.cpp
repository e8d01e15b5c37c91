#include "client/windows/OperatorWindow.h"

#include "client/app/SimpleSettingsDialog.h"
#include "client/core/ConfigManager.h"
#include "client/core/Message.h"
#include "client/windows/ClientWindowFrame.h"

namespace {

// Keys that the frame base reads and writes itself.
const std::set<std::string> kFrameKeys = {"id", "type", "name", "x", "y",
                                          "w", "h", "iconized", "maximized"};

}  // namespace

OperatorWindow::OperatorWindow(int type, const char* name, const char* dialogTitle,
                               int dialogWidth, int dialogHeight)
    : ConfigurableFrame(type, name),
      m_dialogTitle(dialogTitle),
      m_dialogWidth(dialogWidth),
      m_dialogHeight(dialogHeight) {}

OperatorWindow::~OperatorWindow() {
    if (m_frame) m_frame->Destroy();
    ReleaseAll();
}

void OperatorWindow::ReadConfig() {
    ReadFrameConfig();
    m_kept.Read(*ConfigManager::Settings, kFrameKeys);
    ParseSettings();
}

void OperatorWindow::WriteConfig() {
    RememberGeometry();
    WriteFrameConfig();
    m_kept.Write(*ConfigManager::Settings);
}

bool OperatorWindow::Configure() {
    std::string name = GetName();
    if (!SimpleSettingsDialog::Run(m_dialogTitle, wxSize(m_dialogWidth, m_dialogHeight), name)) {
        return false;
    }
    SetName(name);
    return true;
}

void OperatorWindow::Activate() {
    if (m_frame) return;
    const bool resizable = m_kept.GetInt("allowresize", 1) != 0;
    m_frame = new ClientWindowFrame(wxString::FromUTF8(GetName().c_str()), resizable, true);
    if (x != -1 || y != -1) m_frame->Move(x, y);
    if (w > 0 && h > 0) m_frame->SetSize(w, h);
    m_frame->Show();
    if (maximized) m_frame->Maximize(true);
    if (iconized) m_frame->Iconize(true);
}

void OperatorWindow::RememberGeometry() {
    if (!m_frame) return;
    iconized = m_frame->IsIconized();
    maximized = m_frame->IsMaximized();
    if (!iconized && !maximized) {
        const wxRect r = m_frame->GetRect();
        x = r.x;
        y = r.y;
        w = r.width;
        h = r.height;
    }
}

void OperatorWindow::Deactivate() {
    if (m_frame) {
        RememberGeometry();
        m_frame->Destroy();
        m_frame = nullptr;
    }
    ReleaseAll();
}

void OperatorWindow::Iconize(bool iconize, bool byLogger) {
    if (!m_frame) return;
    if (iconize) {
        if (!m_frame->IsIconized()) {
            m_frame->Iconize(true);
            m_iconizedByLogger = byLogger;
        }
    } else if (!byLogger || m_iconizedByLogger) {
        m_frame->Iconize(false);
        m_iconizedByLogger = false;
    }
}

void OperatorWindow::BringToFront() {
    if (m_frame) m_frame->Raise();
}

void OperatorWindow::ConnectionLost() { ReleaseAll(); }

void OperatorWindow::Hold(const std::string& slot, Message* message) {
    message->AddRef();
    auto it = m_held.find(slot);
    if (it != m_held.end()) {
        it->second->Release();
        it->second = message;
    } else {
        m_held[slot] = message;
    }
}

void OperatorWindow::ReleaseAll() {
    for (auto& [slot, message] : m_held) message->Release();
    m_held.clear();
}
