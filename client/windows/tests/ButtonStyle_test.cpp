// Button styles in the settings file: keys under a prefix, in table order, the bottom-stripe key
// only for split styles, defaults for missing keys, and assignment that keeps the role list.
#include <gtest/gtest.h>

#include "client/core/ConfigManager.h"
#include "client/core/MemorySettings.h"
#include "client/windows/ButtonStyle.h"

namespace {

// Points the process-wide ConfigManager::Settings at an in-memory store in group /configurable/0,
// so every ReadConfig and WriteConfig here lands in it. TearDown sets it back to null so that no
// later test writes into this fixture's store.
class ButtonStyleFile : public ::testing::Test {
protected:
    void SetUp() override {
        ConfigManager::Settings = &store;
        store.SetPath("/configurable/0");
    }
    void TearDown() override { ConfigManager::Settings = nullptr; }
    MemorySettings store;
};

TEST_F(ButtonStyleFile, WritesEveryKeyUnderItsPrefixInTableOrder) {
    struct Case {
        const char* name;
        const ColourRoles* roles;
        const char* prefix;
        const char* expected;
    };
    // The two dumps differ only in prefix and in the antenna list's extra usebottomstripecolor
    // key; the values are those of a default-constructed style.
    const Case cases[] = {
        {"antenna buttons", &AntennaButtonRoles, "buttonconfig",
         "/configurable/0/buttonconfig_color0=16579836\n"
         "/configurable/0/buttonconfig_color1=15790320\n"
         "/configurable/0/buttonconfig_color2=13158600\n"
         "/configurable/0/buttonconfig_color3=240\n"
         "/configurable/0/buttonconfig_color4=8421616\n"
         "/configurable/0/buttonconfig_color5=65535\n"
         "/configurable/0/buttonconfig_color6=8947848\n"
         "/configurable/0/buttonconfig_buttonstyle=0\n"
         "/configurable/0/buttonconfig_nosplitcolor=0\n"
         "/configurable/0/buttonconfig_selectshowsstripes=0\n"
         "/configurable/0/buttonconfig_usebottomstripecolor=0\n"
         "/configurable/0/buttonconfig_stripewidth=1\n"
         "/configurable/0/buttonconfig_textcolor=0\n"
         "/configurable/0/buttonconfig_textfont=\n"
         "/configurable/0/buttonconfig_height=23\n"
         "/configurable/0/buttonconfig_width=75\n"},
        {"on/off buttons have no bottom stripe key", &FunctionButtonRoles, "trbuttonconfig",
         "/configurable/0/trbuttonconfig_color0=16579836\n"
         "/configurable/0/trbuttonconfig_color1=15790320\n"
         "/configurable/0/trbuttonconfig_color2=13158600\n"
         "/configurable/0/trbuttonconfig_color3=240\n"
         "/configurable/0/trbuttonconfig_color4=8421616\n"
         "/configurable/0/trbuttonconfig_color5=65535\n"
         "/configurable/0/trbuttonconfig_color6=8947848\n"
         "/configurable/0/trbuttonconfig_buttonstyle=0\n"
         "/configurable/0/trbuttonconfig_nosplitcolor=0\n"
         "/configurable/0/trbuttonconfig_selectshowsstripes=0\n"
         "/configurable/0/trbuttonconfig_stripewidth=1\n"
         "/configurable/0/trbuttonconfig_textcolor=0\n"
         "/configurable/0/trbuttonconfig_textfont=\n"
         "/configurable/0/trbuttonconfig_height=23\n"
         "/configurable/0/trbuttonconfig_width=75\n"},
    };
    // Each case deletes the whole group and sets the path again, so Dump holds only the keys
    // written by that case.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        store.DeleteGroup("/configurable");
        store.SetPath("/configurable/0");
        ButtonStyle style;
        style.colourRoles = c.roles;
        style.WriteConfig(c.prefix);
        EXPECT_EQ(store.Dump(), c.expected);
    }
}

TEST_F(ButtonStyleFile, MissingKeysReadAsDefaults) {
    store.Write("other_width", "150");   // another prefix is not looked at
    ButtonStyle style;
    style.colourRoles = &AntennaButtonRoles;
    style.width = 10;
    style.textFont = "Sans 20";
    // The store holds no buttonconfig_ keys, so every field, including the width 10 and the font
    // set above, must come back as its default.
    style.ReadConfig("buttonconfig");
    ButtonStyle defaults;
    EXPECT_TRUE(style == defaults);
    EXPECT_EQ(style.textFont, "");
}

TEST_F(ButtonStyleFile, ReadsWhatWasWrittenAndNonZeroAsTrue) {
    ButtonStyle written;
    written.colourRoles = &AntennaButtonRoles;
    written.colours[3] = MakeColour(1, 2, 3);
    written.buttonStyle = ButtonStyle::THREE_D;
    written.noSplitColor = true;
    written.selectShowsStripes = true;
    written.useBottomStripeColor = true;
    written.stripeWidth = 4;
    written.textColor = MakeColour(9, 8, 7);
    written.textFont = "Serif Bold 11";
    written.height = 40;
    written.width = 120;
    written.WriteConfig("buttonconfig");
    // Overwrites the stored flag with 7 to check that any non-zero number reads as true.
    store.Write("buttonconfig_nosplitcolor", "7");

    ButtonStyle read;
    read.colourRoles = &AntennaButtonRoles;
    read.ReadConfig("buttonconfig");
    EXPECT_TRUE(read == written);
    // MakeColour(1, 2, 3) is stored as 1 + 512 + 196608 = 197121.
    EXPECT_EQ(store.ReadInt("buttonconfig_color3", 0), 1 + 2 * 256 + 3 * 65536);

    // A style without the bottom stripe neither reads nor writes it.
    ButtonStyle onOff;
    onOff.colourRoles = &FunctionButtonRoles;
    // The group still holds buttonconfig_usebottomstripecolor as true from above, yet a style with
    // the function role list leaves the flag false.
    onOff.ReadConfig("buttonconfig");
    EXPECT_FALSE(onOff.useBottomStripeColor);
}

// Assignment changes values but keeps the target's role list; copy construction takes the source's
// list.
TEST(ButtonStyle, AssignmentKeepsTheRoleListAndCopyTakesIt) {
    ButtonStyle antenna;
    antenna.colourRoles = &AntennaButtonRoles;
    ButtonStyle plain;
    plain.colourRoles = &BackgroundButtonRoles;
    plain.width = 99;
    antenna = plain;
    EXPECT_EQ(antenna.colourRoles, &AntennaButtonRoles);
    EXPECT_EQ(antenna.width, 99);
    ButtonStyle copy(plain);
    EXPECT_EQ(copy.colourRoles, &BackgroundButtonRoles);
}

TEST(ButtonStyle, ConfigureAssignsOnlyAfterOk) {
    // Static so that the lambda reads it without a capture; it decides what the dialog hook
    // answers for each Configure call.
    static bool answer = false;
    ButtonStyle::SetDialog([](const std::string& title, ButtonStyle& s) {
        EXPECT_EQ(title, "Antenna selection buttons");
        s.width = 111;
        return answer;
    });
    ButtonStyle style;
    style.colourRoles = &AntennaButtonRoles;
    // The hook set width 111 but answered false, and width is still the default 75, so the
    // dialog's edits reach the style only after OK.
    EXPECT_FALSE(style.Configure("Antenna selection buttons"));
    EXPECT_EQ(style.width, 75);
    answer = true;
    EXPECT_TRUE(style.Configure("Antenna selection buttons"));
    EXPECT_EQ(style.width, 111);
    EXPECT_EQ(style.colourRoles, &AntennaButtonRoles);
    // Sets the hook to null so this lambda, with its title check, is not used by any later test.
    ButtonStyle::SetDialog(nullptr);
}

}  // namespace
