// Public. Where Tessel keeps its settings and how it reads them: the file
// "$XDG_CONFIG_HOME/PLIX Client/tessel.ini" (else "~/.config/PLIX Client/tessel.ini"), sections
// "Server" (Address, Port, Station, Radio) and "Color" (Unavailable, Available, Selected, Text as
// decimal 0x00BBGGRR values). The file itself is read and written by the shell (wxFileConfig);
// the rules live here.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

/// The settings file's sections and keys, as the shell stores them. Section names are
/// case-insensitive.
class IniStore {
public:
    virtual ~IniStore() = default;
    /// The value, or none when the key is missing.
    virtual std::optional<std::string> Read(const std::string& section, const std::string& key) = 0;
    virtual void Write(const std::string& section, const std::string& key,
                       const std::string& value) = 0;
};

/// The settings folder, "<config home>/PLIX Client".
std::string TesselSettingsFolder();
/// The settings file in it.
std::string TesselSettingsPath();
/// Creates the settings folder (and its parents) when missing; false when that fails.
bool EnsureSettingsFolder(const std::string& folder);

/// A colour as Windows stores it: red + 256 x green + 65536 x blue.
using ColorRef = uint32_t;
constexpr ColorRef MakeColorRef(int red, int green, int blue) {
    return static_cast<ColorRef>(red) | (static_cast<ColorRef>(green) << 8) |
           (static_cast<ColorRef>(blue) << 16);
}
constexpr int ColorRed(ColorRef c) { return static_cast<int>(c & 0xFF); }
constexpr int ColorGreen(ColorRef c) { return static_cast<int>((c >> 8) & 0xFF); }
constexpr int ColorBlue(ColorRef c) { return static_cast<int>((c >> 16) & 0xFF); }

/// The panel's four colours.
struct TesselColors {
    ColorRef unavailable = 16744576;   // red 128, green 128, blue 255
    ColorRef available = 16711680;     // blue 255
    ColorRef selected = 255;           // red 255
    ColorRef text = 7929855;           // red 255, green 255, blue 120
};

/// A colour key of the "color" section: missing or beginning with "*" gives the default,
/// anything else its atol value (letters read as 0, black).
ColorRef ReadColorSetting(IniStore& store, const char* key, ColorRef fallback);
TesselColors ReadColors(IniStore& store);
/// Writes the four colours to section "Color" as decimal text.
void WriteColors(IniStore& store, const TesselColors& colors);
/// A key of section "Server", or the default when missing.
std::string ReadServerSetting(IniStore& store, const std::string& fallback, const char* key);
