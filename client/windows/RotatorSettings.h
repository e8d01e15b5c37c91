// Public. The rotator display's settings block, read from and written to the display's settings
// group with its keys in a fixed order. Colours are kept as stored (red + 256 x green + 65536 x
// blue; -1 for the system's list-box colour) and fonts as the toolkit's native description (empty
// for the default GUI font). The three button styles are read and written with their own keys
// at their places among the display's. User-interface thread only.
#pragma once

#include <string>
#include <vector>

#include "client/windows/AntDisplaySettings.h"
#include "client/windows/ButtonStyle.h"

/// Direction-button actions that are not headings.
enum RotatorAction : int {
    kTurnCcw = 2147483645,
    kTurnCw = 2147483646,
    kStopTurning = 2147483647,
};

/// The value of an unknown angle.
constexpr int kUnknownAngle = 20000;

struct RotatorSettings {
    /// The number of direction-button actions for rows x columns; 0 for a product below 1 and
    /// at most kMaxButtons (a larger grid is logged and cut).
    static constexpr int kMaxButtons = 100 * 100;
    static int ButtonCount(int rows, int columns, const char* what);

    std::string name;   // the window name: a copy of the configurable's name

    bool showrotatorname = false;
    bool showrotatordirection = false;
    bool showifnorotator = true;
    bool returntologger = true;
    bool allowresize = true;
    int backgroundcolor = kSystemListBoxColour;
    int rotatorselection = 5;
    bool useOffset = false;
    bool showfixed = false;
    std::string fixed = "Fixed";
    ButtonStyle selectionconfig;   // roles BackgroundButtonRoles, as are the other two
    int station = 1;
    int radio = 1;
    std::string rotatorname;
    int rotator = 1;
    bool selectionbuttons = false;
    int selectionrows = 2;
    int selectioncolumns = 3;
    int compass = 2;
    bool compassallowinput = true;
    bool compassshownames = false;
    std::string compassnamesfont;
    int compassnamesfontcolor = StoredColour(0, 0, 0);
    int pointerlength = 90;
    bool compassshowbeamwidth = false;
    bool compassshowlobes = true;
    int compassnumber = 1;
    std::string compassfile;
    int compasspointer[4] = {StoredColour(255, 16, 16), StoredColour(16, 255, 16),
                             StoredColour(16, 16, 255), StoredColour(255, 255, 16)};
    bool digital = true;
    bool digitalallowinput = false;
    ButtonStyle digitalconfig;
    std::string digitalbuttontext = "Rotate";
    std::string digitalfont;
    int digitalfontcolor = StoredColour(0, 0, 0);
    int buttons = 1;
    int buttonsrows = 2;
    int buttonscolumns = 3;
    ButtonStyle buttonsconfig;
    std::string ccw = "CCW";
    std::string cw = "CW";
    std::string stop = "STOP";
    std::vector<int> actions = {0, 60, 120, 180, 240, 300};   // "button_%d"

    /// Every key in order from the settings group ConfigManager has made current, with the
    /// defaults of a missing key; the action list holds exactly "buttonsrows" x
    /// "buttonscolumns" entries afterwards.
    void Read();
    /// Every key in order; actions for the current grid from the list (0 where it is short).
    void Write() const;
};
