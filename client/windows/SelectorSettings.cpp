/*
 * Loads, stores and copies the antenna selector's settings block through the settings store that
 * ConfigManager::Settings points at. ReadConfig and WriteConfig visit the keys in the same order
 * and give each button style its own key prefix; name is copied but neither read nor written here.
 * A negative colour is written as the number a process-wide hook returns: the list-box hook for
 * window colours, the text hook for font colours. Both hooks start as built-in fallbacks until
 * SetSystemColours installs others. Construction binds each button style to its role list, and
 * copying runs through that constructor so the binding survives.
 */
#include "client/windows/SelectorSettings.h"

#include "client/core/ConfigManager.h"

namespace {

// Fallback list-box colour, white; WriteColour uses it for window colours until SetSystemColours
// installs another.
ColourValue DefaultListBox() { return MakeColour(255, 255, 255); }
ColourValue DefaultText() { return 0; }

// One pair of hooks shared by every SelectorSettings object; once SetSystemColours replaces them,
// every later WriteConfig of any object writes through the new ones.
SelectorSettings::SystemColourFn g_listBox = &DefaultListBox;
SelectorSettings::SystemColourFn g_text = &DefaultText;

// Any negative value, not only -1, is replaced by the hook's number, so the file gets a real
// colour; zero and above are written unchanged. Example: backgroundcolor -1 with the fallback hook
// writes 255 + 255 x 256 + 255 x 65536 = 16777215.
void WriteColour(SettingsStore& s, const char* key, int value, SelectorSettings::SystemColourFn system) {
    s.WriteInt(key, value < 0 ? static_cast<long>(system()) : value);
}

}  // namespace

// The role list decides which keys a style reads and writes: the tests show that the function list
// has no bottom-stripe key and the antenna list does.
SelectorSettings::SelectorSettings() {
    trbuttonconfig.colourRoles = &FunctionButtonRoles;
    buttonconfig.colourRoles = &AntennaButtonRoles;
}

// Default construction binds this object's role lists first; the assignment then copies values,
// and ButtonStyle's assignment keeps those lists instead of taking the other's.
SelectorSettings::SelectorSettings(const SelectorSettings& other) : SelectorSettings() {
    *this = other;
}

SelectorSettings& SelectorSettings::operator=(const SelectorSettings& other) {
    if (this == &other) return *this;
    // Every field by value; the styles keep their role lists (ButtonStyle's assignment).
    name = other.name;
    returntologger = other.returntologger;
    allowresize = other.allowresize;
    showtxrxstate = other.showtxrxstate;
    backgroundcolor = other.backgroundcolor;
    inoperativecolor = other.inoperativecolor;
    inhibitedcolor = other.inhibitedcolor;
    receivecolor = other.receivecolor;
    transmitcolor = other.transmitcolor;
    showfocus = other.showfocus;
    station = other.station;
    radio = other.radio;
    showradiointitle = other.showradiointitle;
    showfrequencyintitle = other.showfrequencyintitle;
    showantenna = other.showantenna;
    showrxantenna = other.showrxantenna;
    showrxantennaonly = other.showrxantennaonly;
    antennafont = other.antennafont;
    antennafontcolor = other.antennafontcolor;
    showtrbuttons = other.showtrbuttons;
    trbuttonconfig = other.trbuttonconfig;
    txlabel = other.txlabel;
    rxlabel = other.rxlabel;
    showlogger = other.showlogger;
    loggerfont = other.loggerfont;
    loggerfontcolor = other.loggerfontcolor;
    loggerStation = other.loggerStation;
    loggerRadio = other.loggerRadio;
    loggerTimeout = other.loggerTimeout;
    doubleclick = other.doubleclick;
    rightclick = other.rightclick;
    rows = other.rows;
    columns = other.columns;
    gap = other.gap;
    gaplocation = other.gaplocation;
    layout = other.layout;
    trtype = other.trtype;
    buttonconfig = other.buttonconfig;
    return *this;
}

// A null argument puts the built-in fallback back, so the hooks are never null and WriteColour
// calls them without a check.
void SelectorSettings::SetSystemColours(SystemColourFn listBox, SystemColourFn text) {
    g_listBox = listBox ? listBox : &DefaultListBox;
    g_text = text ? text : &DefaultText;
}

// ConfigManager::Settings is dereferenced without a check, so a store must be installed first. A
// missing key takes the fallback given here, which for showfrequencyintitle, showantenna,
// showrxantenna, showtrbuttons, loggerfontcolor, loggerStation and loggerRadio differs from the
// member's initial value; an empty group therefore does not give the same block as a newly
// constructed one.
void SelectorSettings::ReadConfig() {
    const SettingsStore& s = *ConfigManager::Settings;
    returntologger = s.ReadBool("returntologger", false);
    allowresize = s.ReadBool("allowresize", true);
    showtxrxstate = s.ReadBool("showtxrxstate", false);
    backgroundcolor = s.ReadInt("backgroundcolor", -1);
    inoperativecolor = s.ReadInt("inoperativecolor", -1);
    inhibitedcolor = s.ReadInt("inhibitedcolor", -1);
    receivecolor = s.ReadInt("receivecolor", -1);
    transmitcolor = s.ReadInt("transmitcolor", -1);
    showfocus = s.ReadBool("showfocus", false);
    station = s.ReadInt("station", 1);
    radio = s.ReadInt("radio", 1);
    showradiointitle = s.ReadBool("showradiointitle", false);
    showfrequencyintitle = s.ReadBool("showfrequencyintitle", false);
    showantenna = s.ReadBool("showantenna", false);
    showrxantenna = s.ReadBool("showrxantenna", false);
    showrxantennaonly = s.ReadBool("showrxantennaonly", false);
    antennafont = s.ReadString("antennafont", "");
    antennafontcolor = s.ReadInt("antennafontcolor", 0);
    showtrbuttons = s.ReadBool("showtrbuttons", false);
    trbuttonconfig.ReadConfig("trbuttonconfig");
    txlabel = s.ReadString("txlabel", "TX");
    rxlabel = s.ReadString("rxlabel", "RX");
    showlogger = s.ReadBool("showlogger", false);
    loggerfont = s.ReadString("loggerfont", "");
    loggerfontcolor = s.ReadInt("loggerfontcolor", 0);
    loggerStation = s.ReadInt("loggerStation", 1);
    loggerRadio = s.ReadInt("loggerRadio", 1);
    loggerTimeout = s.ReadInt("loggerTimeout", 0);
    doubleclick = s.ReadBool("doubleclick", true);
    rightclick = s.ReadBool("rightclick", true);
    rows = s.ReadInt("rows", 4);
    columns = s.ReadInt("columns", 4);
    gap = s.ReadInt("gap", 0);
    gaplocation = s.ReadInt("gaplocation", 1);
    layout = s.ReadInt("layout", 0);
    trtype = s.ReadInt("trtype", 2);
    buttonconfig.ReadConfig("buttonconfig");
}

// Const only towards this object: every value goes to the store ConfigManager::Settings points at,
// and colours pass through WriteColour instead of being written raw.
void SelectorSettings::WriteConfig() const {
    SettingsStore& s = *ConfigManager::Settings;
    s.WriteBool("returntologger", returntologger);
    s.WriteBool("allowresize", allowresize);
    s.WriteBool("showtxrxstate", showtxrxstate);
    WriteColour(s, "backgroundcolor", backgroundcolor, g_listBox);
    WriteColour(s, "inoperativecolor", inoperativecolor, g_listBox);
    WriteColour(s, "inhibitedcolor", inhibitedcolor, g_listBox);
    WriteColour(s, "receivecolor", receivecolor, g_listBox);
    WriteColour(s, "transmitcolor", transmitcolor, g_listBox);
    s.WriteBool("showfocus", showfocus);
    s.WriteInt("station", station);
    s.WriteInt("radio", radio);
    s.WriteBool("showradiointitle", showradiointitle);
    s.WriteBool("showfrequencyintitle", showfrequencyintitle);
    s.WriteBool("showantenna", showantenna);
    s.WriteBool("showrxantenna", showrxantenna);
    s.WriteBool("showrxantennaonly", showrxantennaonly);
    s.Write("antennafont", antennafont);
    // A font colour of 0 is written as 0; only a negative one takes the text hook's number.
    WriteColour(s, "antennafontcolor", antennafontcolor, g_text);
    s.WriteBool("showtrbuttons", showtrbuttons);
    trbuttonconfig.WriteConfig("trbuttonconfig");
    s.Write("txlabel", txlabel);
    s.Write("rxlabel", rxlabel);
    s.WriteBool("showlogger", showlogger);
    s.Write("loggerfont", loggerfont);
    WriteColour(s, "loggerfontcolor", loggerfontcolor, g_text);
    s.WriteInt("loggerStation", loggerStation);
    s.WriteInt("loggerRadio", loggerRadio);
    s.WriteInt("loggerTimeout", loggerTimeout);
    s.WriteBool("doubleclick", doubleclick);
    s.WriteBool("rightclick", rightclick);
    s.WriteInt("rows", rows);
    s.WriteInt("columns", columns);
    s.WriteInt("gap", gap);
    s.WriteInt("gaplocation", gaplocation);
    s.WriteInt("layout", layout);
    s.WriteInt("trtype", trtype);
    buttonconfig.WriteConfig("buttonconfig");
}
