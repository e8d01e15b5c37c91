// Public. Spin controls that GTK 3 can lay out: its spin buttons sit beside the text, and a
// control too narrow for its widest value and both buttons squeezes them (and GTK complains at
// every layout). Shared by every settings dialog of the client. User-interface thread only.
#pragma once

#include <wx/spinctrl.h>

/// A spin control from min to max starting at value, `width` pixels wide as the form designs it
/// or wider: GTK's spin buttons sit beside the text, and a control too narrow for its widest
/// value and both buttons would squeeze them (GTK complains at every layout).
wxSpinCtrl* NewSpin(wxWindow* parent, int min, int max, int value, int width);
/// Widens a spin control until its widest value and its buttons fit.
void WideEnoughForArrows(wxSpinCtrl* spin);
