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
    if (m_frame) {
        m_frame->Detach();
        m_frame->Destroy();
    }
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

ClientWindowFrame* OperatorWindow::CreateFrame(bool* windowOpen,
                                               const ClientWindowFrame::Geometry& geometry) {
    const bool resizable = m_kept.GetInt("allowresize", 1) != 0;
    auto* frame = new ClientWindowFrame(wxString::FromUTF8(GetName().c_str()), resizable, true,
                                        windowOpen, geometry);
    frame->Place();
    return frame;
}

int OperatorWindow::ConfigurationIndex() const {
    if (!ConfigManager::Configurables) return 0;
    const ConfigurableList& list = *ConfigManager::Configurables;
    for (size_t i = 0; i < list.size(); ++i) {
        if (list[i].get() == this) return static_cast<int>(i);
    }
    return 0;
}

void OperatorWindow::Activate() {
    if (m_frame) return;
    ClientWindowFrame::Geometry g;
    g.x = x;
    g.y = y;
    g.width = w;
    g.height = h;
    g.iconized = iconized;
    g.maximized = maximized;
    m_frame = CreateFrame(&m_windowOpen, g);
    m_frame->ExportMessages(GetId(), ConfigurationIndex());
    m_frame->ShowWithoutActivating();
}

void OperatorWindow::RememberGeometry() {
    ClientWindowFrame* frame = Window();
    if (!frame) return;
    iconized = frame->IsIconized();
    maximized = frame->IsMaximized();
    if (!iconized && !maximized) {
        const wxRect r = frame->GetRect();
        x = r.x;
        y = r.y;
        w = r.width;
        h = r.height;
    }
}

void OperatorWindow::Deactivate() {
    if (m_frame) {
        RememberGeometry();
        m_frame->Detach();
        m_frame->Destroy();
        m_frame = nullptr;
    }
    m_windowOpen = false;
    ReleaseAll();
}

void OperatorWindow::Iconize(bool iconize, bool byLogger) {
    ClientWindowFrame* frame = Window();
    if (!frame) return;
    if (iconize) {
        if (!frame->IsIconized()) {
            frame->iconizedByLogger = byLogger;
            frame->Iconize(true);
        }
    } else if (!byLogger || frame->iconizedByLogger) {
        frame->Iconize(false);
        frame->iconizedByLogger = false;
    }
}

void OperatorWindow::BringToFront() {
    if (ClientWindowFrame* frame = Window()) frame->Raise();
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
