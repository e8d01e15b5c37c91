/*
 * Ties the antenna display core to its frame and settings dialog. Activate opens the frame unless
 * it is already built, and Deactivate destroys it and releases the configurations the sections
 * hold. WriteConfig copies the open frame's geometry before the core writes its settings.
 * Configure edits a copy of the name and settings, and only an OK answer stores them.
 */
#include "client/windows/AntDisplay.h"

#include <wx/app.h>

#include "client/core/ConfigManager.h"
#include "client/windows/AntDisplayDialog.h"
#include "client/windows/AntDisplayFrame.h"

void AntDisplay::WriteConfig() {
    if (AntDisplayFrame* frame = Window()) TakeGeometry(*frame, *this);
    AntDisplayCore::WriteConfig();
}

bool AntDisplay::Configure() {
    AntDisplayDialog dialog(wxTheApp->GetTopWindow(), wxID_ANY, "Configure Antenna Display",
                            wxDefaultPosition, wxSize(499, 405), wxDEFAULT_DIALOG_STYLE);
    dialog.name = GetName();
    dialog.settings = settings;
    if (dialog.ShowModal() != wxID_OK) return false;
    SetName(dialog.name);
    settings = dialog.settings;
    w = -1;
    h = -1;
    return true;
}

void AntDisplay::Activate() {
    if (m_window.Built()) return;
    m_window.Open(*this, true);
}

void AntDisplay::Deactivate() {
    m_window.Destroy();
    ReleaseConfigurations();
}

void AntDisplay::Iconize(bool iconize, bool byLogger) { IconizeWindow(Window(), iconize, byLogger); }

void AntDisplay::BringToFront() {
    if (AntDisplayFrame* frame = Window()) frame->Raise();
}
