/*
 * Converts between the stored colour numbers and font descriptions and the wxWidgets types. A
 * negative window colour falls back to the system list-box colour, and an empty or unreadable font
 * description falls back to the default GUI font.
 */
#include "client/windows/WxStyle.h"

#include <wx/settings.h>

wxColour ToWxColour(ColourValue value) {
    return wxColour(ColourRed(value), ColourGreen(value), ColourBlue(value));
}

ColourValue FromWxColour(const wxColour& colour) {
    return MakeColour(colour.Red(), colour.Green(), colour.Blue());
}

wxColour WindowColour(int value) {
    // Any negative value, not only -1, picks the system list-box colour.
    if (value < 0) return wxSystemSettings::GetColour(wxSYS_COLOUR_LISTBOX);
    return ToWxColour(static_cast<ColourValue>(value));
}

wxFont FontFromDescription(const std::string& description) {
    if (!description.empty()) {
        wxFont font;
        if (font.SetNativeFontInfo(wxString::FromUTF8(description.c_str())) && font.IsOk()) {
            return font;
        }
    }
    return wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
}

std::string FontDescription(const wxFont& font) {
    if (!font.IsOk()) return "";
    return font.GetNativeFontInfoDesc().ToStdString(wxConvUTF8);
}
