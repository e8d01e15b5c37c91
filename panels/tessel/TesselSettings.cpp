/*
 * Finds the settings folder and reads and writes Tessel's colour and server values through an
 * IniStore. Colours are cut to nine characters and read as numbers, and they fall back to the
 * TesselColors defaults when absent or starting with '*'. Server values are cut to 1023 characters
 * and returned as text, with a fallback the caller chooses.
 */
#include "panels/tessel/TesselSettings.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>

#include "panels/common/PanelText.h"

namespace {
// The buffer sizes of the profile reads: longer values are cut.
constexpr std::size_t kServerValueMax = 1023;
constexpr std::size_t kColorValueMax = 9;
}  // namespace

// XDG_CONFIG_HOME counts only when absolute; otherwise HOME/.config is used, or ./.config with no
// HOME, and the client's folder name is appended.
std::string TesselSettingsFolder() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    std::string base;
    if (config != nullptr && config[0] == '/') {
        base = config;
    } else {
        const char* home = std::getenv("HOME");
        base = std::string(home != nullptr ? home : ".") + "/.config";
    }
    return base + "/PLIX Client";
}

std::string TesselSettingsPath() { return TesselSettingsFolder() + "/tessel.ini"; }

// Creates each prefix that ends at a slash and then the whole path, ignoring those that exist:
// /a/b makes /a, then /a/b. An existing file at the final path fails the directory check.
bool EnsureSettingsFolder(const std::string& folder) {
    for (std::size_t at = 1; at <= folder.size(); ++at) {
        if (at != folder.size() && folder[at] != '/') continue;
        const std::string part = folder.substr(0, at);
        if (mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) return false;
    }
    struct stat info{};
    return stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

ColorRef ReadColorSetting(IniStore& store, const char* key, ColorRef fallback) {
    std::optional<std::string> value = store.Read("color", key);
    // A key that is there with nothing after "=" reads as its number, 0, like any other text.
    if (!value || (!value->empty() && (*value)[0] == '*')) return fallback;
    // Only the first nine characters count: "1234567890" reads as 123456789.
    if (value->size() > kColorValueMax) value->resize(kColorValueMax);
    return static_cast<ColorRef>(TextNumber(*value));
}

TesselColors ReadColors(IniStore& store) {
    const TesselColors defaults;
    TesselColors c;
    c.unavailable = ReadColorSetting(store, "Unavailable", defaults.unavailable);
    c.available = ReadColorSetting(store, "Available", defaults.available);
    c.selected = ReadColorSetting(store, "Selected", defaults.selected);
    c.text = ReadColorSetting(store, "Text", defaults.text);
    return c;
}

void WriteColors(IniStore& store, const TesselColors& colors) {
    store.Write("Color", "Unavailable", std::to_string(static_cast<int32_t>(colors.unavailable)));
    store.Write("Color", "Available", std::to_string(static_cast<int32_t>(colors.available)));
    store.Write("Color", "Selected", std::to_string(static_cast<int32_t>(colors.selected)));
    store.Write("Color", "Text", std::to_string(static_cast<int32_t>(colors.text)));
}

// A present but empty value comes back empty, not as the fallback; OnConnect opens the dialog on
// an empty Address.
std::string ReadServerSetting(IniStore& store, const std::string& fallback, const char* key) {
    std::optional<std::string> value = store.Read("Server", key);
    if (!value) return fallback;
    if (value->size() > kServerValueMax) value->resize(kServerValueMax);
    return *value;
}
