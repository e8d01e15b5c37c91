/*
 * Checks RotatorCore against a recording view and a DisplayServer that delivers server messages
 * and records what is sent back. Helper functions build the JSON parameter fragments of Rotators,
 * Rotation, Configuration and State messages. RotatorTest::Start configures the settings, builds
 * the server and opens the window, in that order, before any message is sent. The cases cover how
 * each selection mode fills the pointer slots, how antenna descriptions supply offsets, widths and
 * fixed antennas, which turn commands go out, and the answers to window messages. They also check
 * how RotatorSettings writes and reads its keys through ConfigManager's memory backend.
 */
#include "client/windows/RotatorCore.h"

#include "client/tests/DisplayTestSupport.h"

namespace {

class FakeRotatorView : public RotatorView {
public:
    // Records what RotatorCore asks of its window: the slots shown, counts of updates and clears,
    // and six selection button labels; at() makes a label index beyond the six throw.
    void ShowSlot(int j) override { shownSlots.push_back(j); }
    void UpdateDisplay() override { ++updates; }
    void ClearDisplay() override { ++clears; }
    void BlankSelectionButtons() override { labels.assign(6, ""); }
    void LabelSelectionButton(int index, const std::string& label) override {
        labels.at(static_cast<size_t>(index)) = label;
    }
    int CheckedSlots() const override { return checked; }
    std::string Title() const override { return title; }

    std::string title = "Rot";
    std::vector<int> shownSlots;
    int updates = 0;
    int clears = 0;
    std::vector<std::string> labels;
    // The value CheckedSlots reports. Set to 2, only slot 1's rotator turns, so it is read as a
    // bit mask of slots.
    int checked = -1;
};

// A logging program's interface that registers the radios (1, 1) and (2, 1) for a subscriber.
class FakeLogger : public Configurable {
public:
    FakeLogger() : Configurable(CONFIGURABLE_N1MM, "Logger") {}
    // Registers stations 1 and 2, both on radio 1, with the communications manager for the
    // subscriber, so the focus modes have two pairs to choose between.
    bool RegisterLoggerRadios(Configurable* subscriber, int rows, int columns, bool tr) override {
        for (int station : {1, 2}) {
            ConfigManager::GetCommunicationsManager()->Register(rows, columns, station, 1, tr,
                                                                subscriber);
        }
        return true;
    }
};

std::string Rotators(const std::vector<std::tuple<int, std::string, bool>>& rotators) {
    // Each long name is "Long " plus the short name, and that long name is what a slot shows as
    // its name, e.g. "Long R5".
    std::string r;
    for (const auto& [id, name, hasStop] : rotators) {
        if (!r.empty()) r += ", ";
        r += "{\"Rotator\" : " + std::to_string(id) + ", \"ShortName\" : \"" + name +
             "\", \"LongName\" : \"Long " + name + "\", \"HasStop\" : " +
             (hasStop ? "true" : "false") + "}";
    }
    return "\"Rotators\" : [" + r + "]";
}

std::string Rotation(int id, int ccw, int rotation, int position) {
    return "\"Rotator\" : " + std::to_string(id) + ", \"CCWLimit\" : " + std::to_string(ccw) +
           ", \"Rotation\" : " + std::to_string(rotation) + ", \"Position\" : " +
           std::to_string(position);
}

// An antenna with its descriptions, written as the server does.
std::string Antenna(int id, const std::string& descriptions) {
    return "{\"Antenna\" : " + std::to_string(id) + ", \"ShortName\" : \"A" + std::to_string(id) +
           "\", \"LongName\" : \"Antenna " + std::to_string(id) + "\", \"Row\" : 0, \"Column\" : 0, " +
           "\"Description\" : [" + descriptions + "]}";
}
std::string OnRotator(int rotator, int offset = 0, int width = 0, int lobes = 1) {
    // A description on a rotator with its offset, 3 dB width and lobes; Fixed below gives one at a
    // fixed direction with no rotator.
    return "{\"Rotator\" : " + std::to_string(rotator) + ", \"Offset\" : " + std::to_string(offset) +
           ", \"3dBWidth\" : " + std::to_string(width) + ", \"Lobes\" : " + std::to_string(lobes) + "}";
}
std::string Fixed(int direction, int width) {
    return "{\"Direction\" : " + std::to_string(direction) + ", \"3dBWidth\" : " +
           std::to_string(width) + "}";
}
std::string Configuration(int station, int radio, const std::vector<std::string>& antennas) {
    std::string a;
    for (const std::string& x : antennas) a += (a.empty() ? "" : ", ") + x;
    return "\"Station\" : " + std::to_string(station) + ", \"Radio\" : " + std::to_string(radio) +
           ", \"Antennas\" : [" + a + "]";
}
// A State in which the listed antennas are selected for transmit.
std::string State(int station, int radio, const std::vector<int>& selected) {
    std::string a;
    for (int id : selected) {
        a += (a.empty() ? "" : ", ") + std::string("{\"Antenna\" : ") + std::to_string(id) +
             ", \"TX\" : 2, \"RX\" : 0}";
    }
    return "\"Station\" : " + std::to_string(station) + ", \"Radio\" : " + std::to_string(radio) +
           ", \"Antennas\" : [" + a + "]";
}

class RotatorTest : public ::testing::Test {
protected:
    // Starts a rotator display (its settings set by `configure`) with its window open.
    template <typename F>
    void Start(F configure) {
        // Settings come before the server, because a mode of 4 or more puts a FakeLogger at the
        // front of the server's list; the window opens last, once the server exists.
        rotator = new RotatorCore();
        configure(rotator->settings);
        std::vector<Configurable*> objects{rotator};
        if (rotator->settings.rotatorselection >= 4) objects.insert(objects.begin(), new FakeLogger());
        server = std::make_unique<DisplayServer>(objects);
        rotator->WindowOpened(&view);
    }
    // Loops over cases reset the server themselves at the end of each case, so the next Start can
    // build a new one.
    void TearDown() override { server.reset(); }

    // The rotator ids shown in the slots, by the rotator table; 0 for a slot without one.
    std::vector<int> ShownIds() const {
        // One entry per shown slot, 0 where the slot's rotator is not in the table. For example, a
        // slot on rotator 2 when only 5 was announced gives {0, 5}.
        std::vector<int> ids(static_cast<size_t>(rotator->ShownCount()), 0);
        for (const auto& [id, info] : rotator->Rotators()) {
            if (info.slot >= 0) ids.at(static_cast<size_t>(info.slot)) = id;
        }
        return ids;
    }
    const PointerSlot& Slot(int j) const { return rotator->Slots()[j]; }

    RotatorCore* rotator = nullptr;
    FakeRotatorView view;
    std::unique_ptr<DisplayServer> server;
};

// Every key: the value a new display writes and the value written after reading an empty group.
struct KeyCase {
    const char* key;
    const char* created;
    const char* missing;
};
// The two columns differ only for selectionbuttons, digital, and button_1 to button_5. A new
// display has buttons in 60-degree steps, while a read of nothing gives 0 for every button.
const KeyCase kKeys[] = {
    {"showrotatorname", "0", "0"}, {"showrotatordirection", "0", "0"},
    {"showifnorotator", "1", "1"}, {"returntologger", "1", "1"},
    {"allowresize", "1", "1"}, {"backgroundcolor", "16448250", "16448250"},
    {"rotatorselection", "5", "5"}, {"useOffset", "0", "0"},
    {"showfixed", "0", "0"}, {"fixed", "Fixed", "Fixed"},
    {"selectionconfig_width", "75", "75"}, {"station", "1", "1"},
    {"radio", "1", "1"}, {"rotatorname", "", ""},
    {"rotator", "1", "1"}, {"selectionbuttons", "0", "1"},
    {"selectionrows", "2", "2"}, {"selectioncolumns", "3", "3"},
    {"compass", "2", "2"}, {"compassallowinput", "1", "1"},
    {"compassshownames", "0", "0"}, {"compassnamesfont", "", ""},
    {"compassnamesfontcolor", "0", "0"}, {"pointerlength", "90", "90"},
    {"compassshowbeamwidth", "0", "0"}, {"compassshowlobes", "1", "1"},
    {"compassnumber", "1", "1"}, {"compassfile", "", ""},
    {"compasspointer1", "1052927", "1052927"}, {"compasspointer2", "1113872", "1113872"},
    {"compasspointer3", "16715792", "16715792"}, {"compasspointer4", "1114111", "1114111"},
    {"digital", "1", "0"}, {"digitalallowinput", "0", "0"},
    {"digitalconfig_width", "75", "75"}, {"digitalbuttontext", "Rotate", "Rotate"},
    {"digitalfont", "", ""}, {"digitalfontcolor", "0", "0"},
    {"buttons", "1", "1"}, {"buttonsrows", "2", "2"},
    {"buttonscolumns", "3", "3"}, {"buttonsconfig_width", "75", "75"},
    {"ccw", "CCW", "CCW"}, {"cw", "CW", "CW"},
    {"stop", "STOP", "STOP"}, {"button_0", "0", "0"},
    {"button_1", "60", "0"}, {"button_2", "120", "0"},
    {"button_3", "180", "0"}, {"button_4", "240", "0"},
    {"button_5", "300", "0"},
};

// The style keys but the last ("_width") are the button style's own business.
bool StyleDetail(const std::string& key) {
    // Keys under one of the three style prefixes are dropped unless they are that prefix's width
    // key, so the order check pins only the width keys; "digitalconfig_width" stays, any other
    // "digitalconfig_" key goes.
    for (const char* prefix : {"selectionconfig_", "digitalconfig_", "buttonsconfig_"}) {
        if (key.rfind(prefix, 0) == 0 && key != std::string(prefix) + "width") return true;
    }
    return false;
}

class RotatorSettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ConfigManager::SetBackend(&backend);
        ConfigManager::Initialize();
        // The colour source gives 250, 250, 250, which packs to 250*65536 + 250*256 + 250 =
        // 16448250, the backgroundcolor expected in both columns.
        SetListBoxColourSource([] { return StoredColour(250, 250, 250); });
    }
    void TearDown() override {
        SetListBoxColourSource(nullptr);
        ConfigManager::DeleteSettings();
        ConfigManager::SetBackend(nullptr);
    }
    SettingsStore& Store() { return *ConfigManager::Settings; }
    MemoryBackend backend;
};

TEST_F(RotatorSettingsTest, EveryKeyInOrderWithNewAndMissingValues) {
    Store().SetPath("/a");
    // A new RotatorSettings written to /a gives the created values; one that reads the empty /b
    // and then writes gives the missing values.
    RotatorSettings().Write();
    Store().SetPath("/b");
    RotatorSettings missing;
    missing.Read();
    missing.Write();

    for (const char* group : {"/a", "/b"}) {
        SCOPED_TRACE(group);
        Store().SetPath(group);
        std::vector<std::string> keys;
        for (const KeyCase& k : kKeys) {
            keys.push_back(k.key);
            std::string v;
            EXPECT_TRUE(Store().Read(k.key, v)) << k.key;
            EXPECT_EQ(v, group[1] == 'a' ? k.created : k.missing) << k.key;
        }
        std::vector<std::string> written = Store().EntryNames();
        // With the style details removed, the written names must equal kKeys in order, so every
        // key is written once and no other key is.
        written.erase(std::remove_if(written.begin(), written.end(), StyleDetail), written.end());
        EXPECT_EQ(written, keys);
    }
}

TEST_F(RotatorSettingsTest, StylesAndActionsRoundTrip) {
    RotatorSettings s;
    s.buttonsrows = 3;
    s.buttonscolumns = 1;
    // Four actions on a 3 by 1 grid: only three buttons exist, so 99 is not among the actions read
    // back.
    s.actions = {kTurnCcw, 45, kStopTurning, 99};
    s.digitalconfig.width = 120;
    s.buttonsconfig.colours[1] = MakeColour(1, 2, 3);
    s.Write();
    RotatorSettings r;
    r.Read();
    EXPECT_EQ(r.actions, (std::vector<int>{kTurnCcw, 45, kStopTurning}));
    EXPECT_EQ(r.digitalconfig.width, 120);
    EXPECT_EQ(r.buttonsconfig.colours[1], MakeColour(1, 2, 3));
    // selectionconfig was not touched, so its width reads back as the default 75.
    EXPECT_EQ(r.selectionconfig.width, 75);
}

TEST_F(RotatorSettingsTest, ActionsFollowTheGridAndBadGridsAreBounded) {
    SettingsStore& s = Store();
    s.Write("buttonsrows", "3");
    s.Write("buttonscolumns", "3");
    // A 3 by 3 grid reads button_0 to button_8. The absent ones give 0, the top int value is kept,
    // and button_9 lies outside the grid.
    s.Write("button_8", "2147483647");
    s.Write("button_9", "77");
    RotatorSettings r;
    r.Read();
    EXPECT_EQ(r.actions, (std::vector<int>{0, 0, 0, 0, 0, 0, 0, 0, 2147483647}));

    ClientLogCapture log;
    // 100000 rows are cut to kMaxButtons actions with one log line; negative rows give no actions
    // at all.
    s.Write("buttonsrows", "100000");
    r.Read();
    EXPECT_EQ(r.actions.size(), static_cast<size_t>(RotatorSettings::kMaxButtons));
    EXPECT_EQ(log.lines.size(), 1u);
    s.Write("buttonsrows", "-2");
    r.Read();
    EXPECT_TRUE(r.actions.empty());
}

// Selection modes: what the slots show after the server's messages.
struct ModeCase {
    const char* name;
    // mode, rotatorSetting and pointers go into rotatorselection, rotator and compassnumber; the
    // messages are sent in order, and shown is the expected ShownIds.
    int mode;
    int rotatorSetting;
    int pointers;
    std::vector<std::pair<std::string, std::string>> messages;   // name, parameters
    std::vector<int> shown;
};

const std::string kThree = Rotators({{7, "R7", true}, {3, "R3", false}, {5, "R5", true}});
const std::string kNamed = Rotators({{9, "Tower", true}, {4, "Tower", true}, {2, "Other", true}});

// kThree sorted by id is 3, 5, 7. With two pointers starting at candidate 1 the slots show 3 and
// 5, starting at 2 they show 5 and 7, and starting at 4 nothing. kNamed has two "Tower" rotators,
// 9 and 4, and the lower id wins. In the station modes only station 1 radio 1's antennas count. In
// the focus modes a pair without the focus is only held.
const ModeCase kModes[] = {
    {"all: the lowest ids", 0, 1, 2, {{"Rotators", kThree}}, {3, 5}},
    {"all, second candidate on", 0, 2, 2, {{"Rotators", kThree}}, {5, 7}},
    {"all, fourth candidate on: none", 0, 4, 2, {{"Rotators", kThree}}, {}},
    {"by name: the lower id", 1, 1, 1, {{"Rotators", kNamed}}, {4}},
    {"available for the station",
     2, 1, 4,
     {{"Rotators", kThree},
      {"Configuration", Configuration(1, 1, {Antenna(1, OnRotator(7)), Antenna(2, OnRotator(3))})},
      {"Configuration", Configuration(2, 1, {Antenna(1, OnRotator(5))})}},
     {3, 7}},
    {"in use by the station",
     3, 1, 4,
     {{"Rotators", kThree},
      {"State", State(1, 1, {1})},
      {"Configuration", Configuration(1, 1, {Antenna(1, OnRotator(7)), Antenna(2, OnRotator(3))})},
      {"State", State(1, 1, {1})}},
     {7}},
    {"in use: a State before the Configuration is ignored",
     3, 1, 4,
     {{"Rotators", kThree}, {"State", State(1, 1, {1})}},
     {}},
    {"available for the focus: another pair is only held",
     4, 1, 4,
     {{"Rotators", kThree}, {"Configuration", Configuration(2, 1, {Antenna(1, OnRotator(5))})}},
     {}},
    {"in use by the focus: another pair is only held",
     5, 1, 4,
     {{"Rotators", kThree},
      {"Configuration", Configuration(2, 1, {Antenna(1, OnRotator(5))})},
      {"State", State(2, 1, {1})}},
     {}},
};

TEST_F(RotatorTest, SelectionModesChooseTheShownRotators) {
    for (const ModeCase& c : kModes) {
        SCOPED_TRACE(c.name);
        Start([&](RotatorSettings& s) {
            s.rotatorselection = c.mode;
            s.rotator = c.rotatorSetting;
            s.compassnumber = c.pointers;
            s.rotatorname = "Tower";
        });
        // Order matters here: a State that arrives before any Configuration selects nothing.
        for (const auto& [name, parameters] : c.messages) server->Send(name, parameters);
        EXPECT_EQ(ShownIds(), c.shown);
        server.reset();
    }
}

TEST_F(RotatorTest, FocusModesFollowTheLoggersFocus) {
    for (int mode : {4, 5}) {
        SCOPED_TRACE(mode);
        Start([&](RotatorSettings& s) { s.rotatorselection = mode; });
        server->Send("Rotators", kThree);
        server->Send("Configuration", Configuration(2, 1, {Antenna(1, OnRotator(5))}));
        server->Send("State", State(2, 1, {1}));
        EXPECT_EQ(ShownIds(), std::vector<int>{});
        // Giving station 2 radio 1 the focus brings out the held rotator 5, named by its long
        // name.
        rotator->SetStationHasFocus(2, 1);
        EXPECT_EQ(ShownIds(), std::vector<int>{5});
        EXPECT_EQ(Slot(0).name, "Long R5");
        server.reset();
    }
}

TEST_F(RotatorTest, ByNameWithoutMatchLogsAndKeepsTheSlots) {
    Start([](RotatorSettings& s) {
        s.rotatorselection = 1;
        s.rotatorname = "Tower";
    });
    server->Send("Rotators", kNamed);
    ClientLogCapture log;
    rotator->settings.rotatorname = "Gone";
    server->Send("Rotators", kNamed);
    // A name with no match logs one line and keeps the one slot shown before.
    EXPECT_EQ(log.lines, std::vector<std::string>{"Cannot find rotator Gone."});
    EXPECT_EQ(rotator->ShownCount(), 1);
}

TEST_F(RotatorTest, TheLowestAntennaOnARotatorGivesItsData) {
    Start([](RotatorSettings& s) {
        s.rotatorselection = 2;
        s.useOffset = true;
        s.compassshowbeamwidth = true;
        s.compassshowlobes = true;
    });
    server->Send("Rotators", kThree);
    // Both antennas sit on rotator 5. Antenna 8 has the lower id, though it is listed second, so
    // it supplies offset 180, width 40 and 2 lobes.
    server->Send("Configuration", Configuration(1, 1, {Antenna(12, OnRotator(5, 0, 60, 1)),
                                                       Antenna(8, OnRotator(5, 180, 40, 2))}));
    EXPECT_EQ(Slot(0).offset, 180);
    EXPECT_EQ(Slot(0).beamWidth, 40);
    EXPECT_EQ(Slot(0).lobes, 2);
    // No Rotation has arrived yet, so the heading is unknown.
    EXPECT_EQ(Slot(0).heading, kUnknownAngle);
    server->Send("Rotation", Rotation(5, 0, 360, 10));
    EXPECT_EQ(Slot(0).direction, 10);
    // Position 10 with the CCW limit at 0 shows direction 10, and the 180 offset gives heading
    // 190.
    EXPECT_EQ(Slot(0).heading, 190);
}

TEST_F(RotatorTest, AFixedAntennaShowsWhenNoRotatorIsFound) {
    Start([](RotatorSettings& s) {
        s.rotatorselection = 2;
        s.showfixed = true;
        s.fixed = "Yagi";
        s.compassshowbeamwidth = true;
    });
    server->Send("Rotators", kThree);
    // Neither antenna is on a listed rotator, so with showfixed one slot shows the fixed name.
    // Antenna 3, the lower id, gives heading 45 and width 70, and the fixed slot shows a full 360
    // rotation.
    server->Send("Configuration", Configuration(1, 1, {Antenna(5, Fixed(90, 400)),
                                                       Antenna(3, Fixed(45, 70))}));
    ASSERT_EQ(rotator->ShownCount(), 1);
    EXPECT_EQ(Slot(0).name, "Yagi");
    EXPECT_TRUE(Slot(0).fixed);
    EXPECT_EQ(Slot(0).heading, 45);
    EXPECT_EQ(Slot(0).rotation, 360);
    EXPECT_EQ(Slot(0).beamWidth, 70);
}

TEST_F(RotatorTest, SelectionButtonsOfferTheCandidatesAndAClickIsRemembered) {
    Start([](RotatorSettings& s) {
        s.rotatorselection = 0;
        s.selectionbuttons = true;
        s.selectionrows = 2;
        s.selectioncolumns = 1;
    });
    server->Send("Rotators", Rotators({{9, "R9", true}, {5, "R5", true}, {2, "R2", true}}));
    // A 2 by 1 grid labels two buttons with the two lowest candidates; the other four of the six
    // stay blank.
    EXPECT_EQ(view.labels, (std::vector<std::string>{"R2", "R5", "", "", "", ""}));
    EXPECT_EQ(rotator->Candidates(), (std::vector<int>{2, 5, 9}));
    EXPECT_EQ(ShownIds(), std::vector<int>{2});
    rotator->SelectionButton(1);
    EXPECT_EQ(ShownIds(), std::vector<int>{5});
    // Button 7 has no candidate and changes nothing.
    rotator->SelectionButton(7);
    EXPECT_EQ(ShownIds(), std::vector<int>{5});
    // The next assignment keeps the chosen rotator while it is still offered.
    server->Send("Rotators", Rotators({{9, "R9", true}, {5, "R5", true}, {2, "R2", true}}));
    EXPECT_EQ(ShownIds(), std::vector<int>{5});
    // With 5 gone from the list the slot falls back to 2.
    server->Send("Rotators", Rotators({{9, "R9", true}, {2, "R2", true}}));
    EXPECT_EQ(ShownIds(), std::vector<int>{2});
}

TEST_F(RotatorTest, HeadingsAndOffsets) {
    Start([](RotatorSettings& s) {
        s.rotatorselection = 2;
        s.useOffset = true;
    });
    server->Send("Rotators", kThree);
    server->Send("Configuration", Configuration(1, 1, {Antenna(1, OnRotator(5, -30))}));
    server->Send("Rotation", Rotation(5, 350, 360, 10));
    // Position 10 against a CCW limit of 350 shows direction 20, and the -30 offset gives heading
    // 350. Turning to heading 350 then sends direction 20, taking the offset back out.
    EXPECT_EQ(Slot(0).direction, 20);
    EXPECT_EQ(Slot(0).heading, 350);
    server->Clear();
    rotator->RotateTo(350, RotatorCore::kEveryShown);
    EXPECT_EQ(server->Sent(), std::vector<std::string>{"Rotator:5,Direction:20"});
}

// Turning: action codes and headings, by the rotator's stop and limits.
struct TurnCase {
    const char* name;
    bool hasStop;
    std::string rotation;   // the Rotation message's parameters; empty for none
    int value;
    std::vector<std::string> sent;
};

// Without an offset a heading goes out as given, 360 included. CCW goes to the CCW limit. A full
// turn's CW end is one degree before that limit (89 for 90, 359 for 0), while a half turn from 180
// ends at 0. Stop and CCW send nothing for a rotator without a stop. CCW and CW send nothing while
// the limits are unknown, including when the Rotation message lacks its Rotation key.
const TurnCase kTurns[] = {
    {"heading", false, "", 123, {"Rotator:5,Direction:123"}},
    {"heading 360 stays 360", false, "", 360, {"Rotator:5,Direction:360"}},
    {"stop", true, "", kStopTurning, {"Rotator:5,Stop:true"}},
    {"stop without a stop", false, Rotation(5, 0, 360, 10), kStopTurning, {}},
    {"ccw", true, Rotation(5, 90, 360, 100), kTurnCcw, {"Rotator:5,Direction:90"}},
    {"cw wraps onto the ccw limit", true, Rotation(5, 90, 360, 100), kTurnCw,
     {"Rotator:5,Direction:89"}},
    {"cw from north", true, Rotation(5, 0, 360, 100), kTurnCw, {"Rotator:5,Direction:359"}},
    {"cw of a half turn", true, Rotation(5, 180, 180, 0), kTurnCw, {"Rotator:5,Direction:0"}},
    {"ccw without a stop", false, Rotation(5, 90, 360, 100), kTurnCcw, {}},
    {"ccw with unknown limits", true, "", kTurnCcw, {}},
    {"cw with unknown limits", true, "", kTurnCw, {}},
    {"cw with a missing Rotation key", true, "\"Rotator\" : 5, \"CCWLimit\" : 0, \"Position\" : 3",
     kTurnCw, {}},
};

TEST_F(RotatorTest, RotateToSendsHeadingsAndActions) {
    for (const TurnCase& c : kTurns) {
        SCOPED_TRACE(c.name);
        Start([](RotatorSettings& s) { s.rotatorselection = 0; });
        server->Send("Rotators", Rotators({{5, "R5", c.hasStop}}));
        // Only cases with limits get a Rotation message, and Clear drops everything sent before
        // the turn.
        if (!c.rotation.empty()) server->Send("Rotation", c.rotation);
        server->Clear();
        rotator->RotateTo(c.value, 0);
        EXPECT_EQ(server->Sent(), c.sent);
        server.reset();
    }
}

TEST_F(RotatorTest, LimitsAreUnknownAgainAfterEveryRotatorsMessage) {
    Start([](RotatorSettings& s) { s.rotatorselection = 0; });
    server->Send("Rotators", Rotators({{5, "R5", true}}));
    server->Send("Rotation", Rotation(5, 90, 360, 100));
    server->Clear();
    rotator->RotateTo(kTurnCcw, 0);
    EXPECT_EQ(server->Sent(), std::vector<std::string>{"Rotator:5,Direction:90"});
    // A new Rotators message forgets the limits: afterwards CCW and CW send nothing, while stop
    // and a plain heading still go out.
    server->Send("Rotators", Rotators({{5, "R5", true}}));
    server->Clear();
    rotator->RotateTo(kTurnCcw, 0);
    rotator->RotateTo(kTurnCw, 0);
    rotator->RotateTo(kStopTurning, 0);
    rotator->RotateTo(10, 0);
    EXPECT_EQ(server->Sent(), (std::vector<std::string>{"Rotator:5,Stop:true", "Rotator:5,Direction:10"}));
}

TEST_F(RotatorTest, AMissingRotationKeyIsAnUnknownAngle) {
    Start([](RotatorSettings& s) { s.rotatorselection = 0; });
    server->Send("Rotators", Rotators({{5, "R5", true}}));
    server->Send("Rotation", "\"Rotator\" : 5, \"CCWLimit\" : 0, \"Position\" : 3");
    EXPECT_EQ(Slot(0).rotation, kUnknownAngle);
    EXPECT_EQ(Slot(0).heading, kUnknownAngle);
    // 0x8001 with wParam 1 asks for a slot's heading, and an unknown heading is answered with -2.
    EXPECT_EQ(rotator->WindowMessage(0x8001, 1, 0), -2);
}

TEST_F(RotatorTest, AnInvisibleRotatorKeepsItsSlotAndTurnsGoByTheSlot) {
    Start([](RotatorSettings& s) {
        s.rotatorselection = 3;
        s.compassnumber = 2;
        s.useOffset = true;
    });
    server->Send("Rotators", Rotators({{5, "R5", true}}));
    server->Send("Configuration", Configuration(1, 1, {Antenna(1, OnRotator(2, 10)),
                                                       Antenna(2, OnRotator(5, 30))}));
    // Both antennas are selected, but rotator 2 was never announced. Its slot 0 is kept with no
    // rotator, and slot 1 shows rotator 5 at 100 + 30 = 130.
    server->Send("State", State(1, 1, {1, 2}));
    server->Send("Rotation", Rotation(5, 0, 360, 100));
    ASSERT_EQ(rotator->ShownCount(), 2);
    EXPECT_EQ(ShownIds(), (std::vector<int>{0, 5}));
    EXPECT_EQ(Slot(1).heading, 130);
    server->Clear();
    // A turn for slot 0 sends nothing; for slot 1, heading 100 goes out as direction 70 with the
    // offset removed.
    rotator->RotateTo(100, 0);
    EXPECT_TRUE(server->Sent().empty());
    rotator->RotateTo(100, 1);
    EXPECT_EQ(server->Sent(), std::vector<std::string>{"Rotator:5,Direction:70"});
    EXPECT_EQ(rotator->WindowMessage(0x8001, 1, 0), -2);
    EXPECT_EQ(rotator->WindowMessage(0x8001, 1, 1), 130);
}

struct RotatorMessageCase {
    const char* name;
    uint32_t wParam;
    int32_t lParam;
    long result;
    std::string log;
};

// With four pointers and two rotators the count is 2. Slots 0 to 3 are valid and answer -2 when
// they have no heading. Slots 4 and -1 and an unknown operation give -1 and log a line naming the
// window title.
const RotatorMessageCase kQueries[] = {
    {"count", 0, 0, 2, ""},
    {"heading of slot 0", 1, 0, 20, ""},
    {"slot 1 has not reported", 1, 1, -2, ""},
    {"slot 3 shows nothing", 1, 3, -2, ""},
    {"slot 4", 1, 4, -1, "Invalid rotator number in SendMessage to rotator \"Rot - 20\""},
    {"slot -1", 1, -1, -1, "Invalid rotator number in SendMessage to rotator \"Rot - 20\""},
    {"operation 2", 2, 0, -1, "Invalid operation in SendMessage to rotator \"Rot - 20\""},
};

TEST_F(RotatorTest, AnswersWindowMessages) {
    auto* logger = new RecordingConfigurable(CONFIGURABLE_N1MM, nullptr);
    // After a turn by message, ConfigManager::LoggerTarget must be this logger.
    logger->returnsToLogger = true;
    rotator = new RotatorCore();
    rotator->settings.rotatorselection = 0;
    rotator->settings.compassnumber = 4;
    rotator->settings.name = "Rot";
    view.title = "Rot - 20";   // the window's title, not the name of the settings
    server = std::make_unique<DisplayServer>(std::vector<Configurable*>{rotator, logger});
    rotator->WindowOpened(&view);
    server->Send("Rotators", Rotators({{3, "R3", true}, {4, "R4", false}}));
    server->Send("Rotation", Rotation(3, 0, 360, 20));
    for (const RotatorMessageCase& c : kQueries) {
        SCOPED_TRACE(c.name);
        ClientLogCapture log;
        EXPECT_EQ(rotator->WindowMessage(0x8001, c.wParam, c.lParam), c.result);
        EXPECT_EQ(log.lines, c.log.empty() ? std::vector<std::string>{}
                                           : std::vector<std::string>{c.log});
    }
    server->Clear();
    // 0x8002 turns by heading or action and answers 0; the stop goes only to rotator 3, the one
    // with a stop.
    EXPECT_EQ(rotator->WindowMessage(0x8002, kStopTurning, 0), 0);
    EXPECT_EQ(server->Sent(), std::vector<std::string>{"Rotator:3,Stop:true"});
    EXPECT_EQ(ConfigManager::LoggerTarget, logger);

    // With legend check boxes only the checked slots turn.
    server->Clear();
    view.checked = 2;
    rotator->WindowMessage(0x8002, 45, 0);
    EXPECT_EQ(server->Sent(), std::vector<std::string>{"Rotator:4,Direction:45"});

    // After the connection is lost, the heading is unknown again and the slot's name is cleared.
    rotator->ConnectionLost();
    EXPECT_EQ(rotator->WindowMessage(0x8001, 1, 0), -2);
    EXPECT_EQ(Slot(0).name, "");
}

// A turn by window message takes a heading from 0 to 360 or one of the three actions; any
// other number is refused with a line and turns nothing (20000 would otherwise become a stop,
// and numbers near the top of the range overflow once the offset is applied).
struct TurnMessageCase {
    uint32_t wParam;
    std::vector<std::string> sent;
    std::string log;
};

const TurnMessageCase kTurnMessages[] = {
    {0, {"Rotator:5,Direction:340"}, ""},
    {360, {"Rotator:5,Direction:340"}, ""},
    {kStopTurning, {"Rotator:5,Stop:true"}, ""},
    {kTurnCcw, {"Rotator:5,Direction:0"}, ""},
    {kTurnCw, {"Rotator:5,Direction:359"}, ""},
    {361, {}, "Invalid heading 361 in PostMessage to rotator \"Rot\""},
    {static_cast<uint32_t>(kUnknownAngle), {}, "Invalid heading 20000 in PostMessage to rotator \"Rot\""},
    {static_cast<uint32_t>(kTurnCcw) - 1, {}, "Invalid heading 2147483644 in PostMessage to rotator \"Rot\""},
    {0xFFFFFFFFu, {}, "Invalid heading 4294967295 in PostMessage to rotator \"Rot\""},
};

TEST_F(RotatorTest, ATurnByWindowMessageTakesOnlyHeadingsAndActions) {
    Start([](RotatorSettings& s) {
        s.rotatorselection = 2;
        s.useOffset = true;
    });
    // Log lines name the rotator by this window title.
    view.title = "Rot";
    server->Send("Rotators", Rotators({{5, "R5", true}}));
    // Offset 20 and a CCW limit of 0: headings 0 and 360 both go out as 340, CCW turns to 0 and CW
    // to 359.
    server->Send("Configuration", Configuration(1, 1, {Antenna(1, OnRotator(5, 20))}));
    server->Send("Rotation", Rotation(5, 0, 360, 10));
    ASSERT_EQ(rotator->ShownCount(), 1);
    for (const TurnMessageCase& c : kTurnMessages) {
        SCOPED_TRACE(c.wParam);
        server->Clear();
        ClientLogCapture log;
        // Every case answers 0, refused ones included; a refused value sends nothing and only
        // logs.
        EXPECT_EQ(rotator->WindowMessage(0x8002, c.wParam, 0), 0);
        EXPECT_EQ(server->Sent(), c.sent);
        EXPECT_EQ(log.lines, c.log.empty() ? std::vector<std::string>{}
                                           : std::vector<std::string>{c.log});
    }
}

}  // namespace
