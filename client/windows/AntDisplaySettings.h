// Public. The antenna display's settings block and its sections, read from and written to the
// display's settings group. Colours are kept as stored (red + 256 x green + 65536 x blue, -1 for
// the system's list-box colour) and fonts as the toolkit's native description (empty for the
// default GUI font), so the block needs no toolkit; the window turns them into colours and fonts.
// User-interface thread only.
#pragma once

#include <climits>
#include <string>
#include <vector>

class MessageConfiguration;
class SettingsStore;

/// A colour as stored: red + 256 x green + 65536 x blue.
constexpr int StoredColour(int red, int green, int blue) {
    return red + 256 * green + 65536 * blue;
}
/// The stored value that stands for the system's list-box background colour.
constexpr int kSystemListBoxColour = -1;

/// The concrete colour written in place of kSystemListBoxColour; the shell installs the
/// toolkit's list-box colour (white until then).
using ListBoxColourFn = int (*)();
void SetListBoxColourSource(ListBoxColourFn fn);
int ConcreteColour(int stored);

/// One followed radio of the display.
struct DisplaySection {
    DisplaySection() = default;
    /// A copy never holds the configuration: only the display's own sections do.
    DisplaySection(const DisplaySection& other);
    DisplaySection& operator=(const DisplaySection& other);

    int station = 0;
    int radio = 0;
    std::string label;
    bool showtxrx = false;
    bool center = false;
    int maxantennas = 1;
    int firstShown = INT_MIN;     // window state, not stored
    int lastTxIndex = INT_MIN;    // window state, not stored
    /// The last "Configuration" for the pair, held with one reference by the display; null when
    /// none is held. Not owned by the section: the display releases it.
    MessageConfiguration* configuration = nullptr;

    /// Lines of the section: maxantennas, or 2 for a single-line section with showtxrx.
    int LineCount() const;
};

struct DisplaySettings {
    std::vector<DisplaySection> sections;
    bool returntologger = false;
    bool allowresize = true;
    bool selectantennas = false;
    std::string font;                                  // "" = the default GUI font
    int normalcolor = StoredColour(0, 0, 0);
    int selectedcolor = StoredColour(0, 0, 0);
    int unavailablecolor = StoredColour(128, 128, 128);
    int backgroundcolor = kSystemListBoxColour;
    bool boldselected = true;
    bool italicunavailable = true;
    int initialwidth = 20;

    /// Reads the keys of the selected group (the display's group, whose index ConfigManager
    /// remembers) and its section subgroups 0, 1, ... as many as it has subgroups.
    void Read(SettingsStore& store);
    /// Writes the keys and the sections; the background colour is written as a concrete colour.
    void Write(SettingsStore& store) const;
};
