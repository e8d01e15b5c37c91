/*
 * The base of the operator window objects. Settings are read as frame keys plus a kept set that
 * ParseSettings interprets; a window is built through the virtual CreateFrame on Activate and held
 * by a weak reference, which becomes null once the frame is destroyed. Server messages are held by
 * slot with their own reference and released on Deactivate, on connection loss and on destruction.
 */
#include "client/windows/OperatorWindow.h"

#include "client/shell/SimpleSettingsDialog.h"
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
    // The weak reference is null if the frame is already gone; Detach comes first so the frame no
    // longer touches m_windowOpen, a member of this object, after it is destroyed.
    if (m_frame) {
        m_frame->Detach();
        m_frame->Destroy();
    }
    ReleaseAll();
}

void OperatorWindow::ReadConfig() {
    // The order matters: the frame's own keys are read first and excluded from the kept set, then
    // ParseSettings reads the kept values.
    ReadFrameConfig();
    m_kept.Read(*ConfigManager::Settings, kFrameKeys);
    ParseSettings();
}

void OperatorWindow::WriteConfig() {
    // The live geometry is taken first so WriteFrameConfig writes where the window is now.
    RememberGeometry();
    WriteFrameConfig();
    m_kept.Write(*ConfigManager::Settings);
}

bool OperatorWindow::Configure() {
    std::string name = GetName();
    // Only the name is edited; Cancel leaves it unchanged and returns false.
    if (!SimpleSettingsDialog::Run(m_dialogTitle, wxSize(m_dialogWidth, m_dialogHeight), name)) {
        return false;
    }
    SetName(name);
    return true;
}

ClientWindowFrame* OperatorWindow::CreateFrame(bool* windowOpen,
                                               const ClientWindowFrame::Geometry& geometry) {
    // A missing allowresize key counts as 1, so the window is resizable by default.
    const bool resizable = m_kept.GetInt("allowresize", 1) != 0;
    auto* frame = new ClientWindowFrame(wxString::FromUTF8(GetName().c_str()), resizable, true,
                                        windowOpen, geometry);
    frame->Place();
    return frame;
}


void OperatorWindow::Activate() {
    // A second call while the frame exists builds nothing.
    if (m_frame) return;
    m_frame = CreateFrame(&m_windowOpen, StoredGeometry(*this));
    m_frame->ExportMessages(GetId(), ConfigurationIndex(this));
    m_frame->ShowWithoutActivating();
}

void OperatorWindow::RememberGeometry() {
    if (ClientWindowFrame* frame = Window()) TakeGeometry(*frame, *this);
}

void OperatorWindow::Deactivate() {
    if (m_frame) {
        // The geometry is taken before the frame is destroyed, while it can still be read.
        RememberGeometry();
        m_frame->Detach();
        m_frame->Destroy();
        m_frame = nullptr;
    }
    m_windowOpen = false;
    ReleaseAll();
}

void OperatorWindow::Iconize(bool iconize, bool byLogger) {
    IconizeWindow(Window(), iconize, byLogger);
}

void OperatorWindow::BringToFront() {
    if (ClientWindowFrame* frame = Window()) frame->Raise();
}

void OperatorWindow::ConnectionLost() { ReleaseAll(); }

void OperatorWindow::Hold(const std::string& slot, Message* message) {
    // The new reference is taken before the old one is released, so holding the same message again
    // in its slot keeps it alive and leaves one reference held.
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
    // Clearing after releasing leaves no pointers to released messages in the map.
    m_held.clear();
}
