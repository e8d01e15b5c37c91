// Public. The look of a kind of owner-drawn button: seven colours named by a role list, a drawing
// style, stripes, a label font and colour, and a fixed size; read from and written to the
// settings file under a key prefix. Toolkit-free: colours are kept as the settings file stores
// them (red + 256 x green + 65536 x blue) and the font as its native description ("" = the
// system's default GUI font). The Button control (Button.h) draws from it.
// User-interface thread only.
#pragma once

#include <array>
#include <cstdint>
#include <string>

/// Seven colour-role names; an empty name is a colour that kind of button does not use.
using ColourRoles = std::array<const char*, 7>;

extern const ColourRoles AntennaButtonRoles;
extern const ColourRoles FunctionButtonRoles;
extern const ColourRoles BackgroundButtonRoles;

/// A colour as the settings file stores it: red + 256 x green + 65536 x blue.
using ColourValue = uint32_t;

constexpr ColourValue MakeColour(int red, int green, int blue) {
    return static_cast<ColourValue>(red & 0xFF) | static_cast<ColourValue>(green & 0xFF) << 8 |
           static_cast<ColourValue>(blue & 0xFF) << 16;
}
constexpr int ColourRed(ColourValue c) { return static_cast<int>(c & 0xFF); }
constexpr int ColourGreen(ColourValue c) { return static_cast<int>((c >> 8) & 0xFF); }
constexpr int ColourBlue(ColourValue c) { return static_cast<int>((c >> 16) & 0xFF); }

class ButtonStyle {
public:
    enum Drawing : int {
        FLAT = 0,
        FLAT_ROUNDED = 1,
        FLAT_WITH_BORDER = 2,
        FLAT_ROUNDED_WITH_BORDER = 3,
        THREE_D = 4,
    };
    static constexpr int kColours = 7;

    ButtonStyle();
    ButtonStyle(const ButtonStyle& other) = default;
    /// Copies every field but the role list.
    ButtonStyle& operator=(const ButtonStyle& other);
    bool operator==(const ButtonStyle& other) const;

    /// Whether role k has a name.
    bool HasRole(int k) const;
    /// Role 4 ("Bottom Stripe") named: upper half transmit, lower half receive.
    bool IsSplit() const { return HasRole(4); }

    /// Reads or writes the style in the settings group that ConfigManager has made current.
    void ReadConfig(const std::string& prefix);
    void WriteConfig(const std::string& prefix) const;

    /// Opens the button style dialog on a copy; on OK the edited style is assigned back and
    /// the result is true.
    bool Configure(const std::string& title);

    /// The dialog behind Configure: edits `style` in place, true after OK. Installed by the
    /// program; without one Configure changes nothing.
    using DialogFn = bool (*)(const std::string& title, ButtonStyle& style);
    static void SetDialog(DialogFn fn);

    const ColourRoles* colourRoles = &BackgroundButtonRoles;
    std::array<ColourValue, kColours> colours;
    int buttonStyle = FLAT;
    bool noSplitColor = false;
    bool selectShowsStripes = false;
    bool useBottomStripeColor = false;
    int stripeWidth = 1;
    ColourValue textColor = 0;
    std::string textFont;   // native description; "" = the default GUI font
    int height = 23;
    int width = 75;
};
