/*
 * The rotator's hooks for its window: the geometry goes into the settings before they are written,
 * the rotator dialog edits a copy of the settings, and the window lives in m_window, built on
 * Activate and shown only when showifnorotator is set.
 */
#include "client/windows/Rotator.h"

#include <wx/app.h>

#include "client/windows/RotatorDialog.h"
#include "client/windows/RotatorFrame.h"

void Rotator::WriteConfig() {
    if (RotatorFrame* frame = Window()) TakeGeometry(*frame, *this);
    RotatorCore::WriteConfig();
}

bool Rotator::Configure() {
    settings.name = GetName();
    RotatorDialog dialog(wxTheApp->GetTopWindow(), wxID_ANY, "Configure Rotator Direction",
                         wxDefaultPosition, wxSize(731, 582), wxDEFAULT_DIALOG_STYLE);
    dialog.settings = settings;
    // The settings change only on OK; Cancel leaves them and the name as they were.
    if (dialog.ShowModal() != wxID_OK) return false;
    settings = dialog.settings;
    SetName(settings.name);
    // Clearing the stored size lets the next window fit its contents to the new settings instead
    // of the old size.
    w = -1;
    h = -1;
    return true;
}

void Rotator::Activate() {
    if (m_window.Built()) return;
    settings.name = GetName();
    m_window.Open(*this, settings.showifnorotator);
}

void Rotator::Deactivate() {
    // The window is destroyed before the held messages are released.
    m_window.Destroy();
    ReleaseMessages();
}

void Rotator::Iconize(bool iconize, bool byLogger) { IconizeWindow(Window(), iconize, byLogger); }

void Rotator::BringToFront() {
    if (RotatorFrame* frame = Window()) frame->Raise();
}
