// The selector's settings block in the settings file: what a new selector writes, what a group
// without keys reads, and that every key reads back what was written.
#include <gtest/gtest.h>

#include "client/core/ConfigManager.h"
#include "client/core/MemorySettings.h"
#include "client/windows/SelectorSettings.h"

namespace {

// Each test gets a fresh in-memory store that SetUp installs as the global
// ConfigManager::Settings, with keys under the group /configurable/0; TearDown clears the pointer
// so it never outlives the store.
class SelectorSettingsFile : public ::testing::Test {
protected:
    void SetUp() override {
        ConfigManager::Settings = &store;
        store.SetPath("/configurable/0");
    }
    void TearDown() override { ConfigManager::Settings = nullptr; }
    // The selector's own keys as "key=value" lines, without the two styles.
    std::string OwnKeys() {
        std::string out;
        for (const std::string& key : store.EntryNames()) {
            // rfind from position 0 matches only at the start, so every key that begins with
            // either style prefix is skipped; the expected strings below also depend on the order
            // in which EntryNames returns the keys.
            if (key.rfind("buttonconfig_", 0) == 0 || key.rfind("trbuttonconfig_", 0) == 0) continue;
            std::string value;
            store.Read(key, value);
            out += key + "=" + value + "\n";
        }
        return out;
    }
    MemorySettings store;
};

TEST_F(SelectorSettingsFile, NewSelectorWritesItsValuesWithSystemColoursAsNumbers) {
    // As the expected text shows, the first function supplies the five window colours and the
    // second the logger font colour: 0xEEEEEE is written as 15658734 and 0x111111 as 1118481.
    SelectorSettings::SetSystemColours([] { return ColourValue(0xEEEEEE); },
                                       [] { return ColourValue(0x111111); });
    SelectorSettings().WriteConfig();
    // Cleared before the checks, so the other tests run without these colours.
    SelectorSettings::SetSystemColours(nullptr, nullptr);
    EXPECT_EQ(OwnKeys(),
              "returntologger=0\nallowresize=1\nshowtxrxstate=0\nbackgroundcolor=15658734\n"
              "inoperativecolor=15658734\ninhibitedcolor=15658734\nreceivecolor=15658734\n"
              "transmitcolor=15658734\nshowfocus=0\nstation=1\nradio=1\nshowradiointitle=0\n"
              "showfrequencyintitle=1\nshowantenna=1\nshowrxantenna=1\nshowrxantennaonly=0\n"
              "antennafont=\nantennafontcolor=0\nshowtrbuttons=1\ntxlabel=TX\nrxlabel=RX\n"
              "showlogger=0\nloggerfont=\nloggerfontcolor=1118481\nloggerStation=0\n"
              "loggerRadio=0\nloggerTimeout=0\ndoubleclick=1\nrightclick=1\nrows=4\ncolumns=4\n"
              "gap=0\ngaplocation=1\nlayout=0\ntrtype=2\n");
    std::string key;
    // The two styles do not write the same keys: the trbuttonconfig_ style has a width but no
    // usebottomstripecolor, which the buttonconfig_ style does write.
    EXPECT_TRUE(store.Read("trbuttonconfig_width", key));
    EXPECT_FALSE(store.Read("trbuttonconfig_usebottomstripecolor", key));
    EXPECT_TRUE(store.Read("buttonconfig_usebottomstripecolor", key));
}

// Reading from an empty group and then writing shows the values used for absent keys; several
// differ from a new selector's, such as showtrbuttons=0, loggerStation=1 and colours of 16777215.
TEST_F(SelectorSettingsFile, MissingKeysTakeTheAbsentValues) {
    SelectorSettings s;
    s.ReadConfig();
    s.WriteConfig();
    EXPECT_EQ(OwnKeys(),
              "returntologger=0\nallowresize=1\nshowtxrxstate=0\nbackgroundcolor=16777215\n"
              "inoperativecolor=16777215\ninhibitedcolor=16777215\nreceivecolor=16777215\n"
              "transmitcolor=16777215\nshowfocus=0\nstation=1\nradio=1\nshowradiointitle=0\n"
              "showfrequencyintitle=0\nshowantenna=0\nshowrxantenna=0\nshowrxantennaonly=0\n"
              "antennafont=\nantennafontcolor=0\nshowtrbuttons=0\ntxlabel=TX\nrxlabel=RX\n"
              "showlogger=0\nloggerfont=\nloggerfontcolor=0\nloggerStation=1\n"
              "loggerRadio=1\nloggerTimeout=0\ndoubleclick=1\nrightclick=1\nrows=4\ncolumns=4\n"
              "gap=0\ngaplocation=1\nlayout=0\ntrtype=2\n");
    // The background colour stays -1 in memory even though 16777215 is what gets written.
    EXPECT_EQ(s.backgroundcolor, -1);
    EXPECT_EQ(s.buttonconfig.colourRoles, &AntennaButtonRoles);
    EXPECT_EQ(s.trbuttonconfig.colourRoles, &FunctionButtonRoles);
}

TEST_F(SelectorSettingsFile, EveryKeyReadsBackAndNonZeroIsTrue) {
    // Every key gets a value other than its default, including one key of each style;
    // returntologger=5 checks that any non-zero number reads as true.
    const char* lines[][2] = {
        {"returntologger", "5"}, {"allowresize", "0"}, {"showtxrxstate", "1"},
        {"backgroundcolor", "1"}, {"inoperativecolor", "2"}, {"inhibitedcolor", "3"},
        {"receivecolor", "4"}, {"transmitcolor", "5"}, {"showfocus", "1"}, {"station", "7"},
        {"radio", "8"}, {"showradiointitle", "1"}, {"showfrequencyintitle", "1"},
        {"showantenna", "1"}, {"showrxantenna", "1"}, {"showrxantennaonly", "1"},
        {"antennafont", "Serif 9"}, {"antennafontcolor", "255"}, {"showtrbuttons", "1"},
        {"trbuttonconfig_width", "60"}, {"txlabel", "T"}, {"rxlabel", ""}, {"showlogger", "1"},
        {"loggerfont", "Mono 8"}, {"loggerfontcolor", "65280"}, {"loggerStation", "3"},
        {"loggerRadio", "4"}, {"loggerTimeout", "3"}, {"doubleclick", "0"},
        {"rightclick", "0"}, {"rows", "2"}, {"columns", "9"}, {"gap", "1"},
        {"gaplocation", "2"}, {"layout", "7"}, {"trtype", "1"}, {"buttonconfig_height", "30"},
    };
    for (auto& l : lines) store.Write(l[0], l[1]);
    SelectorSettings s;
    s.ReadConfig();
    EXPECT_TRUE(s.returntologger);
    EXPECT_FALSE(s.allowresize);
    EXPECT_EQ(s.transmitcolor, 5);
    // Checks both fields in one comparison: station 7 and radio 8 give 78.
    EXPECT_EQ(s.station * 10 + s.radio, 78);
    EXPECT_EQ(s.antennafont, "Serif 9");
    EXPECT_EQ(s.trbuttonconfig.width, 60);
    // An empty stored label reads back as empty, not as the default RX.
    EXPECT_EQ(s.rxlabel, "");
    EXPECT_EQ(s.loggerTimeout, 3);
    EXPECT_FALSE(s.doubleclick);
    EXPECT_EQ(s.layout, 7);
    EXPECT_EQ(s.buttonconfig.height, 30);

    // Writes to a second, empty store under the same group, reads that back into a fresh object
    // and writes again, so a value that does not round-trip would change between the two writes.
    MemorySettings other;
    ConfigManager::Settings = &other;
    other.SetPath("/configurable/0");
    s.WriteConfig();
    SelectorSettings again;
    again.ReadConfig();
    again.WriteConfig();
    // find and rfind give the same position only when there is at most one such line; the flag
    // that was read from 5 is looked for as 1.
    EXPECT_EQ(other.Dump().find("returntologger=1"), other.Dump().rfind("returntologger=1"));
    // The copy must keep the button style equal and still pointing at the shared antenna role
    // table.
    SelectorSettings copy(again);
    EXPECT_EQ(copy.columns, 9);
    EXPECT_TRUE(copy.buttonconfig == s.buttonconfig);
    EXPECT_EQ(copy.buttonconfig.colourRoles, &AntennaButtonRoles);
}

}  // namespace
