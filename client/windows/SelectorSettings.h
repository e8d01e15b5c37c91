// Public. The antenna selector's settings block: every key of its settings group with the value
// a new selector has and the value read when the key is missing. Window colours are -1 for the
// system's list-box colour (the logger line's colour -1: the system's text colour); they are
// written as numbers, never as -1. Held by the selector, read by its window, edited as a copy
// by its settings dialog. Toolkit-free; user-interface thread only.
#pragma once

#include <string>

#include "client/windows/ButtonStyle.h"

struct SelectorSettings {
    SelectorSettings();
    SelectorSettings(const SelectorSettings& other);
    SelectorSettings& operator=(const SelectorSettings& other);

    /// Reads every key from the group that ConfigManager has made current, in table order.
    void ReadConfig();
    void WriteConfig() const;

    /// The numbers written for the system colours (-1); the program installs the toolkit's.
    using SystemColourFn = ColourValue (*)();
    static void SetSystemColours(SystemColourFn listBox, SystemColourFn text);

    std::string name = "Selector";
    bool returntologger = false;
    bool allowresize = true;
    bool showtxrxstate = false;
    int backgroundcolor = -1;
    int inoperativecolor = -1;
    int inhibitedcolor = -1;
    int receivecolor = -1;
    int transmitcolor = -1;
    bool showfocus = false;
    int station = 1;
    int radio = 1;
    bool showradiointitle = false;
    bool showfrequencyintitle = true;
    bool showantenna = true;
    bool showrxantenna = true;
    bool showrxantennaonly = false;
    std::string antennafont;
    int antennafontcolor = 0;
    bool showtrbuttons = true;
    ButtonStyle trbuttonconfig;   // FunctionButtonRoles
    std::string txlabel = "TX";
    std::string rxlabel = "RX";
    bool showlogger = false;
    std::string loggerfont;
    int loggerfontcolor = -1;
    int loggerStation = 0;
    int loggerRadio = 0;
    int loggerTimeout = 0;
    bool doubleclick = true;
    bool rightclick = true;
    int rows = 4;
    int columns = 4;
    int gap = 0;
    int gaplocation = 1;
    int layout = 0;
    int trtype = 2;
    ButtonStyle buttonconfig;     // AntennaButtonRoles
};
