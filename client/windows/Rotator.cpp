#include "client/windows/Rotator.h"

#include <wx/app.h>

#include "client/windows/RotatorDialog.h"
#include "client/windows/RotatorFrame.h"

Rotator::Rotator() = default;

Rotator::~Rotator() { DestroyWindow(); }

void Rotator::DestroyWindow() {
    if (!m_frame) return;
    if (m_windowOpen) {
        m_frame->ForgetDisplay();
        m_frame->Detach();
        m_frame->Destroy();
    }
    m_frame = nullptr;
    m_windowOpen = false;
}

void Rotator::WriteConfig() {
    if (RotatorFrame* frame = Window()) TakeGeometry(*frame, *this);
    RotatorCore::WriteConfig();
}

bool Rotator::Configure() {
    settings.name = GetName();
    RotatorDialog dialog(wxTheApp->GetTopWindow(), wxID_ANY, "Configure Rotator Direction",
                         wxDefaultPosition, wxSize(731, 582), wxDEFAULT_DIALOG_STYLE);
    dialog.settings = settings;
    if (dialog.ShowModal() != wxID_OK) return false;
    settings = dialog.settings;
    SetName(settings.name);
    w = -1;
    h = -1;
    return true;
}

void Rotator::Activate() {
    if (m_frame) return;
    settings.name = GetName();
    m_frame = new RotatorFrame(*this, &m_windowOpen, StoredGeometry(*this));
    m_frame->ExportMessages(GetId(), ConfigurationIndex(this));
    if (settings.showifnorotator) m_frame->ShowWithoutActivating();
}

void Rotator::Deactivate() {
    DestroyWindow();
    ReleaseMessages();
}

void Rotator::Iconize(bool iconize, bool byLogger) { IconizeWindow(Window(), iconize, byLogger); }

void Rotator::BringToFront() {
    if (RotatorFrame* frame = Window()) frame->Raise();
}
