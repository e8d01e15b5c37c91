// Public. What the settings dialogs of the operator windows share: the colour picker with the
// 16 custom colours that every picker of the program shares (ConfigManager::CustomColours), the
// colour swatch, the font picker and font sample, the Cancel handler and the default handler of
// the generated forms. User-interface thread only.
#pragma once

#include <wx/colour.h>
#include <wx/dialog.h>
#include <wx/font.h>
#include <wx/spinctrl.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

#include "client/shell/SpinControls.h"

/// Default of every handler of a generated form: marks the event skipped, so it has no effect.
inline void GeneratedSkipHandler(wxEvent& event) { event.Skip(); }

/// Ends a modal dialog with wxID_CANCEL and changes nothing else.
void EndModalCancel(wxDialog* dialog);

/// Shows the colour dialog over parent with `colour` as the initial colour and the shared custom
/// colours; on OK `colour` takes the chosen one, the dialog's custom colours are copied back to
/// the shared ones and the result is true. On Cancel nothing changes.
bool PickColour(wxWindow* parent, wxColour& colour);
/// PickColour on a window colour of the settings (-1 = the system's list-box colour), then
/// paints the swatch on OK.
bool PickColour(wxWindow* parent, int& colour, wxStaticBitmap* swatch);

/// Fills a bitmap of the swatch's current size with the colour, outlined in black.
void PaintSwatch(wxStaticBitmap* swatch, const wxColour& colour);

/// Shows the font dialog over parent with the font and colour as its initial values; on OK both
/// take the chosen ones, the sample shows them and the result is true.
bool PickFont(wxWindow* parent, wxFont& font, wxColour& colour, wxStaticText* sample);
/// PickFont on a stored font description and colour of the settings.
bool PickFont(wxWindow* parent, std::string& font, int& colour, wxStaticText* sample);

/// Shows the font's face name in the sample, in a 12-point copy of the font, in the colour.
void ShowFontSample(const wxFont& font, const wxColour& colour, wxStaticText* sample);
