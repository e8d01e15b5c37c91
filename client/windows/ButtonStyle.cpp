/*
 * Implements ButtonStyle. It holds the role lists for three kinds of button and the default
 * colours. It copies and compares styles, reads and writes them as keys built from a prefix in
 * ConfigManager's settings, and runs the installed dialog. Configure hands the dialog a copy and
 * assigns it back only after OK.
 */
#include "client/windows/ButtonStyle.h"

#include "client/core/ConfigManager.h"

// All seven roles are named, so antenna styles are split (role 4) and start in the "Unavailable"
// state.
const ColourRoles AntennaButtonRoles = {"Unavailable", "Available",     "Selected",
                                        "Top Stripe",  "Bottom Stripe", "Highlight",
                                        "Rollover Tint"};
// Roles 0, 3, 4 and 5 are unnamed, so function buttons have no unavailable state, no stripes and
// are not split.
const ColourRoles FunctionButtonRoles = {"", "Available", "Selected", "", "", "",
                                         "Rollover Tint"};
// This is the role list a ButtonStyle gets by default.
const ColourRoles BackgroundButtonRoles = {"", "Background", "", "", "", "", "Rollover Tint"};

namespace {

// Entry i is colour i's value for a new style, and ReadConfig's fallback when key "_color" + i is
// missing.
constexpr std::array<ColourValue, ButtonStyle::kColours> kDefaultColours = {
    MakeColour(252, 252, 252), MakeColour(240, 240, 240), MakeColour(200, 200, 200),
    MakeColour(240, 0, 0),     MakeColour(240, 128, 128), MakeColour(255, 255, 0),
    MakeColour(136, 136, 136),
};

// Set by SetDialog. While it is null, Configure returns false and leaves the style unchanged.
ButtonStyle::DialogFn g_dialog = nullptr;

// A colour read from the file: the low 24 bits of whatever integer is stored.
ColourValue ReadColour(const SettingsStore& s, const std::string& key, ColourValue def) {
    // Only the low 24 bits are kept, so a stored -1 reads back as 0xFFFFFF.
    return static_cast<ColourValue>(s.ReadInt(key, static_cast<int>(def))) & 0xFFFFFF;
}

}  // namespace

ButtonStyle::ButtonStyle() : colours(kDefaultColours) {}

// The role list is left alone, so assigning the dialog's copy back in Configure cannot change a
// style's kind.
ButtonStyle& ButtonStyle::operator=(const ButtonStyle& other) {
    if (this == &other) return *this;
    colours = other.colours;
    buttonStyle = other.buttonStyle;
    noSplitColor = other.noSplitColor;
    selectShowsStripes = other.selectShowsStripes;
    useBottomStripeColor = other.useBottomStripeColor;
    stripeWidth = other.stripeWidth;
    textColor = other.textColor;
    textFont = other.textFont;
    height = other.height;
    width = other.width;
    return *this;
}

bool ButtonStyle::operator==(const ButtonStyle& o) const {
    return colours == o.colours && buttonStyle == o.buttonStyle &&
           noSplitColor == o.noSplitColor && selectShowsStripes == o.selectShowsStripes &&
           useBottomStripeColor == o.useBottomStripeColor && stripeWidth == o.stripeWidth &&
           textColor == o.textColor && textFont == o.textFont && height == o.height &&
           width == o.width;
}

bool ButtonStyle::HasRole(int k) const {
    // An unset list, or k outside 0..6, gives false. An empty name marks a colour that is not
    // used.
    return colourRoles && k >= 0 && k < kColours && (*colourRoles)[k][0] != '\0';
}

void ButtonStyle::ReadConfig(const std::string& prefix) {
    const SettingsStore& s = *ConfigManager::Settings;
    for (int i = 0; i < kColours; ++i) {
        colours[i] = ReadColour(s, prefix + "_color" + std::to_string(i), kDefaultColours[i]);
    }
    buttonStyle = s.ReadInt(prefix + "_buttonstyle", FLAT);
    noSplitColor = s.ReadBool(prefix + "_nosplitcolor", false);
    selectShowsStripes = s.ReadBool(prefix + "_selectshowsstripes", false);
    // Only split styles read this flag. Others keep the value they already had.
    if (IsSplit()) useBottomStripeColor = s.ReadBool(prefix + "_usebottomstripecolor", false);
    stripeWidth = s.ReadInt(prefix + "_stripewidth", 1);
    textColor = ReadColour(s, prefix + "_textcolor", 0);
    textFont = s.ReadString(prefix + "_textfont", "");
    height = s.ReadInt(prefix + "_height", 23);
    width = s.ReadInt(prefix + "_width", 75);
}

void ButtonStyle::WriteConfig(const std::string& prefix) const {
    SettingsStore& s = *ConfigManager::Settings;
    for (int i = 0; i < kColours; ++i) {
        s.WriteInt(prefix + "_color" + std::to_string(i), colours[i]);
    }
    s.WriteInt(prefix + "_buttonstyle", buttonStyle);
    s.WriteBool(prefix + "_nosplitcolor", noSplitColor);
    s.WriteBool(prefix + "_selectshowsstripes", selectShowsStripes);
    if (IsSplit()) s.WriteBool(prefix + "_usebottomstripecolor", useBottomStripeColor);
    s.WriteInt(prefix + "_stripewidth", stripeWidth);
    s.WriteInt(prefix + "_textcolor", textColor);
    s.Write(prefix + "_textfont", textFont);
    s.WriteInt(prefix + "_height", height);
    s.WriteInt(prefix + "_width", width);
}

void ButtonStyle::SetDialog(DialogFn fn) { g_dialog = fn; }

bool ButtonStyle::Configure(const std::string& title) {
    if (!g_dialog) return false;
    // The copy constructor copies the role list too, so the dialog sees which colours this kind
    // uses. Cancel leaves this style untouched.
    ButtonStyle copy(*this);
    if (!g_dialog(title, copy)) return false;
    *this = copy;
    return true;
}
