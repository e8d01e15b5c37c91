// Public. Conversions between the settings file's colours and fonts and the toolkit's: colours
// as red + 256 x green + 65536 x blue (window colours: -1 = the system's list-box colour), fonts
// as the toolkit's native description ("" = the system's default GUI font).
#pragma once

#include <wx/colour.h>
#include <wx/font.h>

#include <string>

#include "client/windows/ButtonStyle.h"

wxColour ToWxColour(ColourValue value);
ColourValue FromWxColour(const wxColour& colour);
/// A window colour of the settings: -1 (or any negative value) is the system's list-box colour.
wxColour WindowColour(int value);
/// The font of a stored description; the default GUI font for "" or a description the toolkit
/// cannot read.
wxFont FontFromDescription(const std::string& description);
std::string FontDescription(const wxFont& font);
