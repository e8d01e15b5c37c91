/*
 * Helpers the operator windows' settings dialogs call. The colour pickers seed the dialog with
 * ConfigManager::CustomColours and copy the dialog's custom colours back on OK, so every picker
 * shares them. The int and string overloads convert settings values, call the wxColour and wxFont
 * versions and convert the results back only on OK; the swatch and sample are then repainted.
 */
#include "client/windows/DialogHelpers.h"

#include <wx/colordlg.h>
#include <wx/dcmemory.h>
#include <wx/fontdlg.h>

#include <algorithm>
#include <string>

#include "client/core/ConfigManager.h"
#include "client/windows/WxStyle.h"

void EndModalCancel(wxDialog* dialog) { dialog->EndModal(wxID_CANCEL); }

void WideEnoughForArrows(wxSpinCtrl* spin) {
    const wxString low = wxString::Format("%d", spin->GetMin());
    const wxString high = wxString::Format("%d", spin->GetMax());
    // Both bounds are measured because either can be wider, e.g. "-999" against "99" for a range
    // of -999 to 99; GetSizeFromTextSize adds the room for the arrows and border.
    const int text = std::max(spin->GetTextExtent(low).x, spin->GetTextExtent(high).x);
    const wxSize needed = spin->GetSizeFromTextSize(text);
    const wxSize now = spin->GetSize();
    // The control is only ever widened, never narrowed.
    if (now.x >= needed.x) return;
    // The minimum size is raised too, so a sizer does not shrink the control back.
    spin->SetMinSize(wxSize(needed.x, now.y));
    spin->SetSize(wxSize(needed.x, now.y));
}

wxSpinCtrl* NewSpin(wxWindow* parent, int min, int max, int value, int width) {
    auto* spin = new wxSpinCtrl(parent, wxID_ANY, wxEmptyString, wxDefaultPosition,
                                wxSize(width, -1), wxSP_ARROW_KEYS, min, max, value);
    WideEnoughForArrows(spin);
    return spin;
}

bool PickColour(wxWindow* parent, wxColour& colour) {
    wxColourData data;
    data.SetColour(colour);
    // Opens the dialog with its custom-colour part expanded.
    data.SetChooseFull(true);
    for (int i = 0; i < ConfigManager::kCustomColours; ++i) {
        data.SetCustomColour(i, ToWxColour(ConfigManager::CustomColours[i]));
    }
    wxColourDialog dialog(parent, &data);
    if (dialog.ShowModal() != wxID_OK) return false;
    const wxColourData& chosen = dialog.GetColourData();
    colour = chosen.GetColour();
    for (int i = 0; i < ConfigManager::kCustomColours; ++i) {
        const wxColour c = chosen.GetCustomColour(i);
        // Only valid custom colours replace the shared ones.
        if (c.IsOk()) ConfigManager::CustomColours[i] = FromWxColour(c);
    }
    return true;
}

bool PickColour(wxWindow* parent, int& colour, wxStaticBitmap* swatch) {
    // WindowColour turns the setting, where -1 means the list-box colour, into a real colour for
    // the dialog.
    wxColour c = WindowColour(colour);
    if (!PickColour(parent, c)) return false;
    colour = static_cast<int>(FromWxColour(c));
    if (swatch) PaintSwatch(swatch, c);
    return true;
}

void PaintSwatch(wxStaticBitmap* swatch, const wxColour& colour) {
    const wxSize size = swatch->GetSize();
    // A swatch not yet laid out may report a zero size, which would give an invalid bitmap, so
    // each side is at least 1.
    wxBitmap bitmap(std::max(1, size.x), std::max(1, size.y));
    {
        // The DC is scoped so it lets go of the bitmap before the swatch takes it.
        wxMemoryDC dc(bitmap);
        dc.SetBrush(wxBrush(colour));
        dc.SetPen(*wxBLACK_PEN);
        dc.DrawRectangle(0, 0, bitmap.GetWidth(), bitmap.GetHeight());
    }
    swatch->SetBitmap(bitmap);
}

bool PickFont(wxWindow* parent, wxFont& font, wxColour& colour, wxStaticText* sample) {
    wxFontData data;
    data.SetInitialFont(font);
    data.SetColour(colour);
    wxFontDialog dialog(parent, data);
    if (dialog.ShowModal() != wxID_OK) return false;
    font = dialog.GetFontData().GetChosenFont();
    colour = dialog.GetFontData().GetColour();
    if (sample) ShowFontSample(font, colour, sample);
    return true;
}

bool PickFont(wxWindow* parent, std::string& font, int& colour, wxStaticText* sample) {
    wxFont f = FontFromDescription(font);
    // On Cancel the returned false leaves both the description and the colour untouched.
    wxColour c = ToWxColour(static_cast<ColourValue>(colour));
    if (!PickFont(parent, f, c, sample)) return false;
    font = FontDescription(f);
    colour = static_cast<int>(FromWxColour(c));
    return true;
}

void ShowFontSample(const wxFont& font, const wxColour& colour, wxStaticText* sample) {
    // An invalid font is replaced from a description so the sample always has a font to copy.
    wxFont shown = font.IsOk() ? font : FontFromDescription("");
    // The sample is a copy at 12 points, so it shows the face, not the chosen size.
    shown.SetPointSize(12);
    sample->SetFont(shown);
    sample->SetForegroundColour(colour);
    sample->SetLabel(shown.GetFaceName());
    sample->Refresh();
}
