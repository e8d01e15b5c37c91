/*
 * Creates spin controls and widens any that are too narrow for their range and their arrows.
 */
#include "client/shell/SpinControls.h"

#include <algorithm>

void WideEnoughForArrows(wxSpinCtrl* spin) {
    // Both ends are measured, because the longest text can be the minimum: for a range of -1000 to
    // 5 it is -1000.
    const wxString low = wxString::Format("%d", spin->GetMin());
    const wxString high = wxString::Format("%d", spin->GetMax());
    const int text = std::max(spin->GetTextExtent(low).x, spin->GetTextExtent(high).x);
    const wxSize needed = spin->GetSizeFromTextSize(text);
    const wxSize now = spin->GetSize();
    // The control is only ever widened, never narrowed; its height stays, and the new minimum size
    // keeps a sizer from shrinking it back.
    if (now.x >= needed.x) return;
    spin->SetMinSize(wxSize(needed.x, now.y));
    spin->SetSize(wxSize(needed.x, now.y));
}

wxSpinCtrl* NewSpin(wxWindow* parent, int min, int max, int value, int width) {
    auto* spin = new wxSpinCtrl(parent, wxID_ANY, wxEmptyString, wxDefaultPosition,
                                wxSize(width, -1), wxSP_ARROW_KEYS, min, max, value);
    WideEnoughForArrows(spin);
    return spin;
}
