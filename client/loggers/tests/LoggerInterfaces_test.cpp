// The logger interfaces without a display: the tag reader, each interface's datagrams against a
// recording server connection, the iconize timer, the return to the logger, the rig links'
// connect/read/retry cycle and the WriteLog poll, all on fakes.
#include <climits>

#include "client/loggers/DxlogInterface.h"
#include "client/loggers/N1mmInterface.h"
#include "client/loggers/OrInterface.h"
#include "client/loggers/BroadcastAddresses.h"
#include "client/loggers/WlInterface.h"
#include "client/loggers/WtInterface.h"
#include "client/loggers/tests/LoggerTestSupport.h"

namespace {

using Strings = std::vector<std::string>;
using Focus = std::vector<std::pair<int, int>>;

// The cases fix how the number after the first copy of the tag is read: blanks and tabs are
// skipped, one sign is allowed, and digits are taken up to the first other character, so "12.7"
// gives 12. No digits, a bare sign, a value outside int, or exactly INT_MAX all give FieldAbsent.
// INT_MAX therefore cannot be told apart from a missing field, while INT_MIN is an ordinary value.
// A second RadioNr tag later in the text is never reached.
TEST(ReadTagValue, ReadsTheNumberRightAfterTheFirstTag) {
    const struct {
        const char* text;
        int value;
    } cases[] = {
        {"<RadioNr>2</RadioNr>", 2},
        {"<RadioNr> 2</RadioNr>", 2},
        {"<RadioNr>\t-15<", -15},
        {"<RadioNr>+7", 7},
        {"<RadioNr>x2", FieldAbsent},
        {"<RadioNr>-", FieldAbsent},
        {"<RadioNr>", FieldAbsent},
        {"<RadioNr>99999999999", FieldAbsent},
        {"<RadioNr>2147483647", FieldAbsent},   // the largest number means absent
        {"<RadioNr>2147483646", 2147483646},
        {"<RadioNr>-2147483648", INT_MIN},
        {"<RadioNr>-2147483649", FieldAbsent},
        {"<RadioNr>1</RadioNr><RadioNr>2", 1},
        {"<Radio>1", FieldAbsent},
        {"<RadioNr>12.7", 12},
    };
    for (const auto& c : cases) {
        // All cases share one EXPECT, so the trace puts the failing text into the report.
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ReadTagValue(c.text, "<RadioNr>"), c.value);
    }
}

// A title is taken only when it starts with the kHz digits, followed by a point and two digits.
// Text after that is allowed, but one digit after the point, no digits before it, leading words,
// or a kHz part too large for int make the parse fail.
TEST(ParseTitleFrequency, NeedsDigitsAPointAndTwoDigits) {
    const struct {
        const char* title;
        bool ok;
        int kHz, fraction;
    } cases[] = {
        {"14025.10 CW Entry", true, 14025, 10}, {"14025.1 CW", false, 0, 0},
        {"14025.10", true, 14025, 10},          {".10 x", false, 0, 0},
        {"Entry 14025.10", false, 0, 0},        {"99999999999.10", false, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        // kHz and fraction are compared only for the cases that succeed. After a failure their
        // contents are not checked.
        int kHz = 0, fraction = 0;
        EXPECT_EQ(ParseTitleFrequency(c.title, kHz, fraction), c.ok);
        if (c.ok) {
            EXPECT_EQ(std::make_pair(kHz, fraction), std::make_pair(c.kHz, c.fraction));
        }
    }
}

// An N1MM Logger "<RadioInfo>" with the fields a test names, among the others it always has.
std::string RadioInfo(int radioNr, int freq, int txFreq, const std::string& more = "") {
    // Freq and TXFreq go in as given, and the expectations divide them by 100 with truncation. For
    // example, 1402510 and 1402599 both become 14025, and 705000 becomes 7050.
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<RadioInfo>\r\n"
           "<StationName>OH2-PC1</StationName>\r\n<RadioNr>" + std::to_string(radioNr) +
           "</RadioNr>\r\n<Freq>" + std::to_string(freq) + "</Freq>\r\n<TXFreq>" +
           std::to_string(txFreq) + "</TXFreq>\r\n<Mode>CW</Mode>\r\n<OpCall>OH2XX</OpCall>\r\n" +
           more + "<IsRunning>False</IsRunning>\r\n</RadioInfo>";
}

using N1mm = LoggerTest<N1mmInterface>;

// sendFKeyStatus is turned on so that the caption steps produce "Logger" lines. The other settings
// are left at their defaults, under which radio 1 maps to station 1, radio 1.
TEST_F(N1mm, RadioInfoTable) {
    Configure({{"sendFKeyStatus", "1"}});
    // Only TXFreq counts: a change of Freq alone, or a TXFreq change that keeps the same kHz
    // (1402510 to 1402599), sends nothing. Radio 2 reports although it is not in use, and radio 3
    // is outside the table. Without the RadioInfo tag, with a bad radio number, or without TXFreq,
    // nothing happens. The first Antenna value only records the number, and each later change
    // sends the fixed Antenna line. Captions lose their spaces, a repeated caption is not sent
    // again, and a missing caption sends an empty Message. TX 0 sends a Radio line with no
    // Frequency.
    RunSteps({
        {"frequency change", RadioInfo(1, 1402510, 1402510), {"Radio Station:1,Radio:1,Frequency:14025"}},
        {"same TX, other RX", RadioInfo(1, 1402590, 1402510), {}},
        {"TX differs below 100", RadioInfo(1, 1402590, 1402599), {}},
        {"an unused radio still sends", RadioInfo(2, 705000, 705012), {"Radio Station:1,Radio:2,Frequency:7050"}},
        {"no RadioInfo tag", "<RadioNr>1</RadioNr><Freq>1</Freq><TXFreq>700000</TXFreq>", {}},
        {"malformed radio number", "<RadioInfo><RadioNr>x1</RadioNr><Freq>1</Freq><TXFreq>700000</TXFreq>", {}},
        {"radio 3", RadioInfo(3, 700000, 700000), {}},
        {"no TXFreq", "<RadioInfo><RadioNr>1</RadioNr><Freq>700000</Freq>", {}},
        {"first antenna number primes", RadioInfo(1, 1402510, 1402510, "<Antenna>3</Antenna>"), {}},
        {"antenna 3 to 1", RadioInfo(1, 1402510, 1402510, "<Antenna>1</Antenna>"), {"Antenna Station:1,Radio:1,Antennas:[{TX:6,Antenna:0},{RX:6,Antenna:0}]"}},
        {"antenna 1 to 3", RadioInfo(1, 1402510, 1402510, "<Antenna>3</Antenna>"), {"Antenna Station:1,Radio:1,Antennas:[{TX:6,Antenna:0},{RX:6,Antenna:0}]"}},
        {"a caption", RadioInfo(1, 1402510, 1402510, "<Antenna>3</Antenna><FunctionKeyCaption>CQ TEST</FunctionKeyCaption>"), {"Logger Station:1,Radio:1,Message:CQTEST"}},
        {"the same caption", RadioInfo(1, 1402510, 1402510, "<Antenna>3</Antenna><FunctionKeyCaption>CQ TEST</FunctionKeyCaption>"), {}},
        {"no caption: empty text", RadioInfo(1, 1402510, 1402510, "<Antenna>3</Antenna>"), {"Logger Station:1,Radio:1,Message:"}},
        {"TX 0 is sent too", RadioInfo(1, 0, 0), {"Radio Station:1,Radio:1"}},
    }, [&](const std::string& d) { logger->HandleStatus(d); });
    // Only the used radio's frequency is sent again after a Hello.
    logger->ResendFrequencies();
    // The last table step left radio 1 at 0, and a zero frequency is not resent.
    EXPECT_TRUE(Sent().empty());   // radio 1 is at 0
    logger->HandleStatus(RadioInfo(1, 2100000, 2100000));
    // Calling Sent() here discards the Radio line this datagram caused, so the next check sees
    // only what the resend produces.
    Sent();
    logger->ResendFrequencies();
    // Radio 2 reported 7050 earlier but is not in use, so only radio 1's 21000 comes back.
    EXPECT_EQ(Sent(), Strings{"Radio Station:1,Radio:1,Frequency:21000"});
}

TEST_F(N1mm, AWholeLongDatagramIsRead) {
    // Tags well after byte 1024 of a datagram still count.
    Configure({});
    // Activate opens the status socket, so the datagram travels the whole receive path and not
    // only HandleStatus.
    logger->Activate();
    const std::string padding = "<StationName>" + std::string(1500, 'X') + "</StationName>";
    // The padding is over 1500 bytes long, which puts RadioNr, Freq and TXFreq far past byte 1024
    // of the datagram.
    ASSERT_TRUE(platform.Deliver("127.0.0.1:12060", RadioInfo(1, 1402510, 1402510, padding)));
    EXPECT_EQ(Sent(), Strings{"Radio Station:1,Radio:1,Frequency:14025"});
}

TEST_F(N1mm, FocusMovesWhenTheEntryWindowChanges) {
    // Radio 2 is switched on and mapped to station 2, radio 1. A focus on radio 2 therefore shows
    // up as the pair {2, 1}, while radio 1 stays at {1, 1}.
    Configure({{"use_2", "1"}, {"station_2", "2"}, {"radio_2", "1"}});
    // Under Wine the handles name no X11 window: the active window at the change stands for it.
    platform.desktop.windows[500] = {"7005.00 Entry Window VFO B"};
    platform.desktop.windows[600] = {"14025.10 Entry Window VFO A"};
    platform.desktop.active = 600;
    // These two datagrams set each radio's frequency first, so the titles below have something to
    // match.
    logger->HandleStatus(RadioInfo(2, 700500, 700500));
    logger->HandleStatus(RadioInfo(1, 1402510, 1402510));   // no FocusEntry: nothing to follow
    EXPECT_TRUE(recorder->focus.empty());

    const struct {
        const char* name;
        std::string more;
        DesktopWindow active;
        Focus focus;
    } steps[] = {
        {"FocusRadioNr names radio 2", "<FocusEntry>1000</FocusEntry><FocusRadioNr>2</FocusRadioNr>", 600, {{2, 1}}},
        {"same entry window: nothing", "<FocusEntry>1000</FocusEntry><FocusRadioNr>1</FocusRadioNr>", 600, {}},
        {"no FocusRadioNr: the title decides", "<FocusEntry>2000</FocusEntry>", 600, {{1, 1}}},
        {"FocusRadioNr 0: the title decides", "<FocusEntry>3000</FocusEntry><FocusRadioNr>0</FocusRadioNr>", 500, {{2, 1}}},
        {"a title that matches no radio", "<FocusEntry>4000</FocusEntry>", 0, {}},
    };
    // Step 1 follows FocusRadioNr. Step 2 keeps the same FocusEntry, so even a different
    // FocusRadioNr is ignored. Steps 3 and 4 bring new handles with no usable radio number, so the
    // title of the active window decides: 600 gives radio 1 and 500 gives radio 2. Step 5 has no
    // active window and gives no focus.
    for (const auto& s : steps) {
        SCOPED_TRACE(s.name);
        // The record is cleared before each step so that each expectation sees only that step's
        // focus calls.
        recorder->focus.clear();
        platform.desktop.active = s.active;
        logger->HandleStatus(RadioInfo(1, 1402510, 1402510, s.more));
        EXPECT_EQ(recorder->focus, s.focus);
    }
}

// 37748741 is 0x2400005 written in decimal. The fake desktop has a window with that id, so the
// handle is used as the window itself and the active window 0x77 is not taken.
TEST_F(N1mm, AHandleThatNamesAWindowIsThatWindow) {
    Configure({});
    platform.desktop.windows[0x2400005] = {"14025.10 native entry"};
    platform.desktop.active = 0x77;
    // No handle has arrived yet, so there is no logger window to return to.
    EXPECT_FALSE(logger->ReturnToLogger());
    logger->HandleStatus(RadioInfo(1, 1402510, 1402510, "<FocusEntry>37748741</FocusEntry>"));
    EXPECT_EQ(recorder->focus, Focus({{1, 1}}));
    EXPECT_TRUE(logger->ReturnToLogger());
    // A handle standing for no window still answers true; the activation finds nothing.
    logger->HandleStatus(RadioInfo(1, 1402510, 1402510, "<FocusEntry>12</FocusEntry>"));
    platform.desktop.windows.clear();
    EXPECT_TRUE(logger->ReturnToLogger());
    EXPECT_EQ(platform.desktop.activated, (std::vector<DesktopWindow>{0x2400005, 0x77}));
}

TEST_F(N1mm, TheClientsOwnWindowNeverStandsForTheLoggerWindow) {
    // Under Wine, at start or just after the client's dialog closed, the client's window is the
    // active one when the handle changes: the stand-in is the next window active that is not
    // the client's.
    Configure({{"minimize", "1"}});
    logger->Activate();
    const std::string go = "<N1MMRotor><rotor>Tower</rotor><goazi>90</goazi></N1MMRotor>";
    platform.desktop.windows[50] = {"ZEVO Client"};
    platform.desktop.windows[51] = {"Selector"};
    platform.desktop.own = {50, 51};
    platform.desktop.windows[600] = {"14025.10 Entry Window"};
    platform.desktop.active = 50;
    logger->HandleStatus(RadioInfo(1, 1402510, 1402510, "<FocusEntry>99</FocusEntry>"));
    Sent();
    FakeTimer* watch = platform.Timer(1);
    ASSERT_NE(watch, nullptr);
    EXPECT_TRUE(watch->running);
    EXPECT_EQ(watch->lastMs, ReportingLoggerInterface::kStandInWatchMs);
    // Another of the client's windows, then none: still nothing stands for the logger.
    for (DesktopWindow active : {DesktopWindow(51), DesktopWindow(0)}) {
        platform.desktop.active = active;
        watch->Fire();
        EXPECT_TRUE(watch->running);
        logger->HandleRotator(go);
        EXPECT_TRUE(Sent().empty());
        EXPECT_TRUE(logger->ReturnToLogger());
    }
    EXPECT_EQ(platform.desktop.activated, (std::vector<DesktopWindow>{0, 0}));
    EXPECT_TRUE(recorder->focus.empty());
    // The operator goes into the logger: that window is the stand-in from now on, and its title
    // names the radio with the focus.
    platform.desktop.active = 600;
    watch->Fire();
    EXPECT_FALSE(watch->running);
    EXPECT_EQ(recorder->focus, Focus({{1, 1}}));
    platform.desktop.active = 51;
    logger->HandleRotator(go);
    EXPECT_EQ(Sent(), Strings{"Direction Station:1,Radio:1,Direction:90"});
    platform.desktop.activated.clear();
    EXPECT_TRUE(logger->ReturnToLogger());
    EXPECT_EQ(platform.desktop.activated, std::vector<DesktopWindow>{600});
    platform.desktop.windows[600].minimised = true;
    platform.Timer(0)->Fire();
    EXPECT_EQ(recorder->iconized, std::vector<bool>{true});
    // The same handle again keeps the stand-in; a new one while the client's window is active
    // waits for the next foreign window, which a rotator request also looks for.
    logger->HandleStatus(RadioInfo(1, 1402510, 1402510, "<FocusEntry>99</FocusEntry>"));
    platform.desktop.activated.clear();
    EXPECT_TRUE(logger->ReturnToLogger());
    EXPECT_EQ(platform.desktop.activated, std::vector<DesktopWindow>{600});
    recorder->focus.clear();
    logger->HandleStatus(RadioInfo(1, 1402510, 1402510, "<FocusEntry>98</FocusEntry>"));
    EXPECT_TRUE(watch->running);
    EXPECT_TRUE(recorder->focus.empty());
    platform.desktop.active = 600;
    logger->HandleRotator(go);
    EXPECT_EQ(Sent(), Strings{"Direction Station:1,Radio:1,Direction:90"});
    EXPECT_EQ(recorder->focus, Focus({{1, 1}}));
}

// Rotator requests go to the radio the focus names. With no focus yet, the first request is
// dropped.
TEST_F(N1mm, RotatorRequestsGoToTheFocusedRadio) {
    Configure({});
    const std::string go = "<N1MMRotor><rotor>Tower</rotor><goazi>270.5</goazi></N1MMRotor>";
    const std::string stop = "<N1MMRotor><rotor>Tower</rotor><stop>1</stop><goazi>90</goazi></N1MMRotor>";
    logger->HandleRotator(go);   // no focus known yet
    EXPECT_TRUE(Sent().empty());
    platform.desktop.windows[600] = {"14025.10 Entry"};
    platform.desktop.active = 600;
    logger->HandleStatus(RadioInfo(1, 1402510, 1402510, "<FocusEntry>99</FocusEntry>"));
    Sent();
    // goazi 270.5 is truncated to 270. A stop tag wins over a heading, and a request needs both
    // the rotor tag and a heading.
    RunSteps({
        {"go", go, {"Direction Station:1,Radio:1,Direction:270"}},
        {"stop wins over go", stop, {"Direction Station:1,Radio:1,Stop:true"}},
        {"no rotor tag", "<N1MMRotor><goazi>90</goazi>", {}},
        {"no heading", "<N1MMRotor><rotor>x</rotor>", {}},
    }, [&](const std::string& d) { logger->HandleRotator(d); });
    // With one digit after the point the title no longer parses. The request after it sends
    // nothing, which shows the focus is looked up again from the title for each request.
    platform.desktop.windows[600].title = "14025.1 Entry";   // the radio can no longer be matched
    logger->HandleRotator(go);
    EXPECT_TRUE(Sent().empty());
}

TEST_F(N1mm, SocketsOpenInOrderAndAFailureStopsThere) {
    Configure({{"statusaddress", "0.0.0.0"}, {"rotatorport", "12041"}});
    ClientLogCapture log;
    // The refused rotator socket is opened second. The test expects the failure to be logged once
    // and no iconize timer to be started.
    platform.refused.insert("127.0.0.1:12041");
    logger->Activate();
    EXPECT_EQ(platform.opened, (Strings{"0.0.0.0:12060", "127.0.0.1:12041"}));
    EXPECT_EQ(log.lines, Strings{"Unable to initialize N1MM Logger rotator socket"});
    EXPECT_TRUE(platform.timers.empty());   // the iconize timer is not started
    // The status socket is still there and reports a bad status through its own log line.
    platform.sinks["0.0.0.0:12060"]->OnBadStatus();
    EXPECT_EQ(log.Count("Bad status on N1MM Logger status socket"), 1);
}

TEST_F(N1mm, TheClientsWindowsFollowTheLoggerWindow) {
    Configure({});
    // Under the default settings Activate starts the 1000 ms iconize timer, as the next test
    // confirms by turning minimize off.
    logger->Activate();
    ASSERT_EQ(platform.timers.size(), 1u);
    FakeTimer* timer = platform.Timer(0);
    EXPECT_TRUE(timer->running);
    EXPECT_EQ(timer->lastMs, 1000);
    timer->Fire();   // no window known yet
    EXPECT_TRUE(recorder->iconized.empty());
    platform.desktop.windows[600] = {"14025.10 Entry"};
    platform.desktop.active = 600;
    logger->HandleStatus(RadioInfo(1, 1402510, 1402510, "<FocusEntry>99</FocusEntry>"));
    // Each state is checked by two timer fires, yet only changes are reported: three cycles give
    // six entries, not twelve.
    for (int i = 0; i < 3; ++i) {
        platform.desktop.windows[600].minimised = true;
        timer->Fire();
        timer->Fire();
        platform.desktop.windows[600].minimised = false;
        timer->Fire();
        timer->Fire();
    }
    EXPECT_EQ(recorder->iconized, (std::vector<bool>{true, false, true, false, true, false}));
    EXPECT_TRUE(timer->running);
}

// Turning minimize off leaves Activate with no timer to start.
TEST_F(N1mm, MinimizeOffStartsNoTimer) {
    Configure({{"minimize", "0"}});
    logger->Activate();
    EXPECT_TRUE(platform.timers.empty());
}

TEST_F(N1mm, SettingsKeysInOrder) {
    // use_1 set to "2" counts as not used, because only "1" means used. The unknown key "extra" is
    // kept.
    Configure({{"use_1", "2"}, {"statusport", "12070"}, {"extra", "kept"}});
    EXPECT_FALSE(logger->Radios()[0].use);   // only 1 means used
    EXPECT_EQ(logger->statusPort, 12070);
    // The group is emptied first, so EntryNames shows only what WriteConfig writes. The keys come
    // in a fixed order, with "extra" at the end, use_1 written back as 0 and altf9 as its default
    // of 1.
    settings.DeleteGroup("/configurable/1");
    settings.SetPath("/configurable/1");
    logger->WriteConfig();
    EXPECT_EQ(settings.EntryNames(),
              (Strings{"id", "type", "name", "use_1", "station_1", "radio_1", "use_2", "station_2",
                       "radio_2", "statusaddress", "statusport", "rotatoraddress", "rotatorport",
                       "altf9", "sendFKeyStatus", "minimize", "extra"}));
    EXPECT_EQ(settings.ReadInt("use_1", -1), 0);
    EXPECT_EQ(settings.ReadInt("altf9", -1), 1);
}

TEST_F(N1mm, NoRadioInUseRegistersAndResendsNothing) {
    Configure({{"use_1", "0"}});
    // Radio 1 has a frequency but is not in use, so RegisterLoggerRadios returns false and the
    // resend stays silent.
    logger->Radios()[0].frequency = 14025;
    EXPECT_FALSE(logger->RegisterLoggerRadios(recorder, 4, 4, false));
    logger->ResendFrequencies();
    EXPECT_TRUE(Sent().empty());
}

// A DXLog "<RadioInfo>" with all seven fields unless one is left out.
std::string DxRadioInfo(int radioNr, int txFreq, int focusRadio, int antenna = 1,
                        const std::string& leaveOut = "", int freq = 1402500) {
    // The tags are written in this order, and FocusEntry is always 4242. leaveOut drops the one
    // tag a step needs to be missing.
    const std::pair<std::string, int> fields[] = {
        {"RadioNr", radioNr}, {"Freq", freq}, {"TXFreq", txFreq}, {"FocusEntry", 4242},
        {"Antenna", antenna}, {"FocusRadioNr", focusRadio}};
    std::string text = "<RadioInfo>";
    for (const auto& [tag, value] : fields) {
        if (tag != leaveOut) text += "<" + tag + ">" + std::to_string(value) + "</" + tag + ">";
    }
    return text + "</RadioInfo>";
}

using Dxlog = LoggerTest<DxlogInterface>;

// A RadioInfo lacking any one field is dropped. Data for an unused radio sends nothing, not even
// focus, but a focus on unused radio 2 from radio 1's datagram is reported as {1, 2}. Frequency
// comes from TXFreq, so a change of Freq alone is silent. A rotator turn needs go written exactly
// "True", stop "True" wins, and either one needs an azimuth. The radio must be given and in use,
// and the root tag must be Rotator.
TEST_F(Dxlog, RadioInfoAndRotatorTable) {
    Configure({});
    const std::string antenna = "Antenna Station:1,Radio:1,Antennas:[{TX:6,Antenna:0},{RX:6,Antenna:0}]";
    RunSteps({
        {"lacking FocusRadioNr", DxRadioInfo(1, 1402500, 1, 3, "FocusRadioNr"), {}, {}},
        {"lacking Freq", DxRadioInfo(1, 1402500, 1, 3, "Freq"), {}, {}},
        {"unused radio: nothing at all", DxRadioInfo(2, 700000, 2, 3), {}, {}},
        {"first complete one", DxRadioInfo(1, 1402500, 1, 3), {"Radio Station:1,Radio:1,Frequency:14025"}, {{1, 1}}},
        {"only Freq differs", DxRadioInfo(1, 1402500, 1, 3, "", 1402590), {}, {}},
        {"focus on unused radio 2", DxRadioInfo(1, 1402500, 2, 3), {}, {{1, 2}}},
        {"antenna 3 to 1", DxRadioInfo(1, 1402500, 2, 1), {antenna}, {}},
        {"antenna 1 to 3", DxRadioInfo(1, 1402500, 2, 3), {antenna}, {}},
        {"go True", "<Rotator><radio>1</radio><go>True</go><azimuth>45</azimuth>", {"Direction Station:1,Radio:1,Direction:45"}, {}},
        {"go true is no turn; stop True", "<Rotator><radio>1</radio><go>true</go><stop>True</stop><azimuth>45</azimuth>", {"Direction Station:1,Radio:1,Stop:true"}, {}},
        {"turn without azimuth", "<Rotator><radio>1</radio><go>True</go><stop>True</stop>", {}, {}},
        {"rotator of unused radio", "<Rotator><radio>2</radio><go>True</go><azimuth>45</azimuth>", {}, {}},
        {"rotator without radio", "<Rotator><go>True</go><azimuth>45</azimuth>", {}, {}},
        {"another kind", "<Other><radio>1</radio><go>True</go><azimuth>45</azimuth>", {}, {}},
    }, [&](const std::string& d) { logger->HandleDatagram(d); });
}

TEST_F(Dxlog, TheWindowIsTakenOnlyFromAnAppliedDatagram) {
    Configure({});
    platform.desktop.windows[77] = {"DXLog.net"};
    platform.desktop.active = 77;
    // Radio 2 is not in use, so this datagram is not applied and the active window 77 is not taken
    // from it.
    logger->HandleDatagram(DxRadioInfo(2, 700000, 2));   // radio 2 not in use
    EXPECT_FALSE(logger->ReturnToLogger());
    logger->HandleDatagram(DxRadioInfo(1, 700000, 1));
    EXPECT_TRUE(logger->ReturnToLogger());
    EXPECT_EQ(platform.desktop.activated, std::vector<DesktopWindow>{77});
}

// A Win-Test datagram: the text, its checksum byte (top bit set) and a NUL.
std::string Wt(const std::string& text) { return text + "\xC7" + std::string(1, '\0'); }

using WinTest = LoggerTest<WtInterface>;

TEST_F(WinTest, StatusAndSetAzimuthTable) {
    Configure({{"use_2", "1"}, {"station_2", "2"}, {"radio_2", "1"}});
    logger->Activate();
    // After the quoted station, and once four tokens are skipped, come the focus (0 means radio
    // 1), radio 1's frequency in tenths of a kHz, one skipped token, and radio 2's frequency.
    // 140255 becomes 14025 and 70005 becomes 7000. Tabs and line ends separate tokens too. A 0
    // frequency is ignored, and six tokens carry only the focus. SETAZIMUTH goes to the focused
    // radio. The byte before the NUL is always taken as the checksum, so a final '9' cuts 71009 to
    // 7100, which gives 710.
    RunSteps({
        {"azimuth before any status", Wt("SETAZIMUTH: \"STN1\" a b c 90"), {}, {}},
        {"two bytes", "ab", {}, {}},
        {"unquoted station", Wt("STATUS: STN1 a b c d 0 140255 x 70000"), {}, {}},
        {"another station", Wt("STATUS: \"STN2\" a b c d 0 140255 x 70000"), {}, {}},
        {"first status: focus radio 1", Wt("STATUS: \"STN1\" a b c d 0 140255 x 70005"), {"Radio Station:1,Radio:1,Frequency:14025", "Radio Station:2,Radio:1,Frequency:7000"}, {{1, 1}}},
        {"same kHz, tabs and line ends", Wt("STATUS:\t\"STN1\" a b c d\r\n0 140259 x 70009"), {}, {}},
        {"token 0 sends nothing", Wt("STATUS: \"STN1\" a b c d 0 0 x 70009"), {}, {}},
        {"six tokens: focus only", Wt("STATUS: \"STN1\" a b c d 1"), {}, {{2, 1}}},
        {"azimuth for radio 2", Wt("SETAZIMUTH: \"STN1\" a b c 135"), {"Direction Station:2,Radio:1,Direction:135"}, {}},
        {"azimuth without a number", Wt("SETAZIMUTH: \"STN1\" a b c east"), {}, {}},
        {"the checksum never reaches the tokens", std::string("STATUS: \"STN1\" a b c d 1 140255 x 7100") + "9" + std::string(1, '\0'), {"Radio Station:2,Radio:1,Frequency:710"}, {}},
        {"text after a NUL is not read", Wt(std::string("STATUS: \"STN1\" a b c d 0\0 210000", 32)), {}, {{1, 1}}},
        {"another command", Wt("RCVDPKT: \"STN1\" a b c 90"), {}, {}},
    }, [&](const std::string& d) { EXPECT_TRUE(platform.Deliver("0.0.0.0:9871", d)); });
    // Radio 1 is now unused while it still holds the focus, so the azimuth is dropped.
    Configure({{"use_1", "0"}});
    logger->HandleDatagram(Wt("SETAZIMUTH: \"STN1\" a b c 90"));   // radio 1 focused, not used
    EXPECT_TRUE(Sent().empty());
}

TEST_F(WinTest, FindsItsWindowByTitleAndKeepsTheStarAddress) {
    Configure({});
    EXPECT_EQ(logger->address, "*");
    logger->Activate();
    EXPECT_EQ(platform.opened, Strings{"0.0.0.0:9871"});
    // Only window 12 is expected to be activated. Window 10 differs from it only by a trailing
    // space, and window 11 by its whole title. Window 12 starts minimised, which the timer then
    // reports.
    platform.desktop.windows[10] = {"WT - CQWW.wtb [STN1] "};
    platform.desktop.windows[11] = {"Win-Test [STN1]"};
    platform.desktop.windows[12] = {"WT - CQWW.wtb [STN1]", true};
    EXPECT_FALSE(logger->ReturnToLogger());   // no STATUS yet
    // Until a STATUS arrives there is nothing to match a window against. After it, the title
    // search succeeds.
    logger->HandleDatagram(Wt("STATUS: \"STN1\" a b c d 0 140255 x 0"));
    EXPECT_TRUE(logger->ReturnToLogger());
    EXPECT_EQ(platform.desktop.activated, std::vector<DesktopWindow>{12});
    platform.Timer(0)->Fire();
    EXPECT_EQ(recorder->iconized, std::vector<bool>{true});
    // When the window is gone, ReturnToLogger fails, and the timer neither reports a change nor
    // stops.
    platform.desktop.windows.erase(12);
    EXPECT_FALSE(logger->ReturnToLogger());
    platform.Timer(0)->Fire();   // gone: the state is kept, the search goes on
    EXPECT_EQ(recorder->iconized, std::vector<bool>{true});
    EXPECT_TRUE(platform.Timer(0)->running);

    settings.SetPath("/configurable/1");
    logger->WriteConfig();
    EXPECT_EQ(settings.ReadString("address", ""), "*");
}

using OmniRig = LoggerTest<OrInterface>;

TEST_F(OmniRig, ConnectReadAndRetry) {
    Configure({{"rigctld_1", "127.0.0.1:5000"}});
    ClientLogCapture log;
    logger->Activate();
    FakeRigs& rigs = *platform.rigs;
    EXPECT_EQ(platform.rigAddresses, std::make_pair(std::string("127.0.0.1:5000"), std::string("127.0.0.1:4533")));
    // Timer 0 retries the connection and timer 1 reads the rigs.
    ASSERT_EQ(platform.timers.size(), 2u);
    FakeTimer& retry = *platform.Timer(0);
    FakeTimer& read = *platform.Timer(1);
    // Radio 2 is not used: its rig is never linked or read.
    EXPECT_EQ(rigs.connects, std::vector<int>{0});
    EXPECT_EQ(log.lines, (Strings{"Connecting to OmniRig", "Connected to OmniRig"}));
    EXPECT_TRUE(Sent().empty());   // the rig reads 0 Hz at first: no change

    const struct {
        const char* name;
        int64_t hz;
        Strings sent;
    } reads[] = {
        {"14250999 Hz", 14250999, {"Radio Station:1,Radio:1,Frequency:14250"}},
        {"14250400 Hz: the same kHz", 14250400, {}},
        {"7050000 Hz", 7050000, {"Radio Station:1,Radio:1,Frequency:7050"}},
        {"0 Hz: no Frequency", 0, {"Radio Station:1,Radio:1"}},
    };
    // The Hz are truncated to kHz: 14250999 gives 14250, and 14250400 is the same kHz and sends
    // nothing. 0 Hz sends the Radio line with no Frequency. The read timer is re-armed at 250 ms
    // each time.
    for (const auto& r : reads) {
        SCOPED_TRACE(r.name);
        rigs.hz[0] = r.hz;
        read.Fire();
        EXPECT_EQ(Sent(), r.sent);
        EXPECT_EQ(read.lastMs, 250);
    }
    // The last reading was 0 Hz, which is not resent.
    logger->ResendFrequencies();
    EXPECT_TRUE(Sent().empty());

    // The daemon goes away: disconnect, one immediate attempt, then once a second, quietly.
    rigs.up[0] = false;
    // A failed read logs the disconnect once, stops reading and arms the 1000 ms retry. Retries
    // that fail do not log "Connecting" again.
    read.Fire();
    EXPECT_EQ(log.Count("Disconnected from OmniRig"), 1);
    EXPECT_FALSE(read.running);
    EXPECT_TRUE(retry.running);
    EXPECT_EQ(retry.lastMs, 1000);
    retry.Fire();
    retry.Fire();
    EXPECT_TRUE(retry.running);
    EXPECT_EQ(log.Count("Connecting to OmniRig"), 1);
    rigs.up[0] = true;
    rigs.hz[0] = 21000000;
    // A successful retry logs the connection and sends the current frequency at once, without
    // waiting for the read timer, and reading starts again.
    retry.Fire();
    EXPECT_EQ(log.Count("Connected to OmniRig"), 2);
    EXPECT_EQ(Sent(), Strings{"Radio Station:1,Radio:1,Frequency:21000"});
    EXPECT_TRUE(read.running);
}

TEST_F(OmniRig, AReadThatKeepsFailingIsLeftToTheTimer) {
    Configure({{"use_2", "1"}});
    ClientLogCapture log;
    logger->Activate();
    FakeRigs& rigs = *platform.rigs;
    // With radio 2 in use, Activate reads both rigs once.
    EXPECT_EQ(rigs.reads, (std::vector<int>{0, 1}));
    rigs.failReads = true;   // links are made, reads fail
    // After the failed reads only the one Activate connection is logged as made. The interface
    // ends up not connected and is left to the retry timer.
    platform.Timer(1)->Fire();
    // Each rig is tried once more at once; a link whose read fails does not count.
    EXPECT_EQ(rigs.connects, (std::vector<int>{0, 1, 0, 0, 1}));
    EXPECT_EQ(log.Count("Disconnected from OmniRig"), 1);
    EXPECT_EQ(log.Count("Connected to OmniRig"), 1);
    EXPECT_FALSE(logger->IsConnected());
    EXPECT_FALSE(platform.Timer(1)->running);
    EXPECT_TRUE(platform.Timer(0)->running);
}

TEST_F(OmniRig, ARigThatDoesNotAnswerLeavesTheOtherReported) {
    Configure({{"use_2", "1"}});
    // The rig template is changed before Activate, so radio 2's rig is down from the start.
    platform.rigsTemplate.up[1] = false;   // radio 2's rig is off
    ClientLogCapture log;
    logger->Activate();
    FakeRigs* rigs = platform.rigs;
    ASSERT_TRUE(rigs);
    FakeTimer& retry = *platform.Timer(0);
    FakeTimer& read = *platform.Timer(1);
    // One rig answering is enough to count as connected. The retry timer keeps running for the
    // missing one.
    EXPECT_TRUE(logger->IsConnected());
    EXPECT_EQ(log.lines, (Strings{"Connecting to OmniRig", "Connected to OmniRig"}));
    rigs->hz[0] = 14074000;
    read.Fire();
    EXPECT_EQ(Sent(), Strings{"Radio Station:1,Radio:1,Frequency:14074"});
    EXPECT_TRUE(retry.running);

    rigs->up[1] = true;   // switched on: linked at the next attempt
    rigs->hz[1] = 7074000;
    // When the late rig links, its frequency is sent at once and the retry stops, since both rigs
    // are now linked.
    retry.Fire();
    EXPECT_EQ(Sent(), Strings{"Radio Station:1,Radio:2,Frequency:7074"});
    EXPECT_FALSE(retry.running);

    // Losing one rig restarts the retry but does not count as a disconnect while the other rig
    // still reads.
    rigs->up[1] = false;  // and off again: radio 1 is still followed
    rigs->hz[0] = 21074000;
    read.Fire();
    EXPECT_EQ(Sent(), Strings{"Radio Station:1,Radio:1,Frequency:21074"});
    EXPECT_TRUE(read.running);
    EXPECT_TRUE(retry.running);
    EXPECT_EQ(log.Count("Disconnected from OmniRig"), 0);
}

TEST_F(OmniRig, DeletingAConnectedInterfaceDisconnectsWithoutANewAttempt) {
    Configure({});
    ClientLogCapture log;
    logger->Activate();
    // The erase is expected to destroy the connected interface. The log then ends with the
    // disconnect, and no new "Connecting" line follows.
    ConfigManager::Configurables->erase(ConfigManager::Configurables->begin() + 1);
    EXPECT_EQ(log.lines, (Strings{"Connecting to OmniRig", "Connected to OmniRig",
                                  "Disconnected from OmniRig"}));
}

using WriteLog = LoggerTest<WlInterface>;

TEST_F(WriteLog, PollFocusAndRotorRequests) {
    // Radio 3 is switched on and the poll is set to 5 ms. The log shows the interface connects
    // during Activate.
    Configure({{"use_3", "1"}, {"poll", "5"}});
    ClientLogCapture log;
    platform.writeLogTemplate.kHz[0] = 14025.7;
    platform.writeLogTemplate.focusResult = WriteLogPort::Result::Ok;
    platform.writeLogTemplate.focus = 1;
    logger->Activate();
    EXPECT_EQ(log.lines, (Strings{"Connecting to WriteLog", "Connected to WriteLog"}));
    EXPECT_EQ(platform.rotorClass, "TfrmTransmit");
    FakeWriteLog& wl = *platform.writeLog;
    FakeTimer& poll = *platform.Timer(1);
    EXPECT_EQ(poll.lastMs, 5);   // armed before the interval was mended
    EXPECT_EQ(logger->pollInterval, 200);

    const struct {
        const char* name;
        double kHz1, kHz3;
        WriteLogPort::Result read3;
        int focus;
        Strings sent;
        Focus focused;
    } polls[] = {
        {"first poll", 14025.7, 0, WriteLogPort::Result::Failed, 1, {"Radio Station:1,Radio:1,Frequency:14025"}, {{1, 1}}},
        {"same double", 14025.7, 0, WriteLogPort::Result::Failed, 1, {}, {}},
        {"another double, same kHz", 14025.9, 0, WriteLogPort::Result::Failed, 2, {"Radio Station:1,Radio:1,Frequency:14025"}, {{1, 2}}},
        {"radio 3 reads", 14025.9, 21000.0, WriteLogPort::Result::Ok, 2, {"Radio Station:1,Radio:3,Frequency:21000"}, {}},
        {"radio 3 fails once", 14025.9, 21000.0, WriteLogPort::Result::NoRadio, 9, {}, {}},
        {"radio 3 again", 14025.9, 21000.0, WriteLogPort::Result::Ok, 1, {"Radio Station:1,Radio:3,Frequency:21000"}, {{1, 1}}},
    };
    for (const auto& p : polls) {
        SCOPED_TRACE(p.name);
        recorder->focus.clear();
        wl.kHz[0] = p.kHz1;
        wl.kHz[2] = p.kHz3;
        wl.read[2] = p.read3;
        wl.focus = p.focus;
        wl.asked.clear();
        poll.Fire();
        EXPECT_EQ(wl.asked, (std::vector<int>{0, 2}));
        EXPECT_EQ(Sent(), p.sent);
        EXPECT_EQ(recorder->focus, p.focused);
        EXPECT_EQ(poll.lastMs, 200);
    }

    // Rotor requests apply to the focused radio, when it is used.
    EXPECT_EQ(platform.rotorHandler(0x9400, 270, 0), 0);
    EXPECT_EQ(platform.rotorHandler(0x9400, 0x80000000u, 0), 0);
    EXPECT_EQ(platform.rotorHandler(0x9401, 90, 0), 0);
    EXPECT_EQ(Sent(), (Strings{"Direction Station:1,Radio:1,Direction:270",
                               "Direction Station:1,Radio:1,Stop:true"}));
    // Focus on radio 2, which is not used, drops the rotor request.
    wl.focus = 2;
    platform.rotorHandler(0x9400, 90, 0);
    EXPECT_TRUE(Sent().empty());

    // A failed read of radio 1 disconnects and attaches again at once.
    wl.read[0] = WriteLogPort::Result::Failed;
    wl.running = false;
    poll.Fire();
    EXPECT_EQ(log.Count("Disconnected from WriteLog"), 1);
    EXPECT_FALSE(poll.running);
    EXPECT_TRUE(platform.Timer(0)->running);
    EXPECT_FALSE(logger->ReturnToLogger());
    wl.running = true;
    wl.read[0] = WriteLogPort::Result::Ok;
    // The retry reconnects quietly: only one "Connecting" line in total, but a second "Connected".
    // A resend then covers both used radios.
    platform.Timer(0)->Fire();
    EXPECT_EQ(log.Count("Connected to WriteLog"), 2);
    EXPECT_EQ(log.Count("Connecting to WriteLog"), 1);
    EXPECT_TRUE(logger->ReturnToLogger());
    logger->ResendFrequencies();
    EXPECT_EQ(Sent(), (Strings{"Radio Station:1,Radio:1,Frequency:14025",
                               "Radio Station:1,Radio:3,Frequency:21000"}));
}

TEST_F(WriteLog, FollowsTheMainWindowAndLogsAMissingRotorWindow) {
    Configure({});
    ClientLogCapture log;
    // The rotor connection is refused, and Activate logs it but goes on to start the iconize
    // timer, which is timer 2.
    platform.refuseRotor = true;
    platform.desktop.windows[5] = {"WriteLog - contest.wl"};
    platform.desktop.windows[6] = {"contest.wl - WriteLog", true};
    logger->Activate();
    EXPECT_EQ(log.Count("Unable to create WriteLog rotor connection"), 1);
    FakeTimer& iconize = *platform.Timer(2);
    ASSERT_TRUE(iconize.running);
    // Window 6 starts minimised and is then restored, so the two fires report true and then false.
    // Window 6 is the one taken as the logger's, not window 5.
    iconize.Fire();
    platform.desktop.windows[6].minimised = false;
    iconize.Fire();
    EXPECT_EQ(recorder->iconized, (std::vector<bool>{true, false}));
    EXPECT_TRUE(logger->IsLoggerWindow(6));
    EXPECT_FALSE(logger->IsLoggerWindow(5));
}

}  // namespace

namespace {

TEST(BroadcastAddresses, ASocketOnTheComputersAddressAlsoHearsItsNetworksBroadcasts) {
    const std::vector<LocalInterfaceAddress> interfaces = {
        {"127.0.0.1", ""}, {"192.168.1.10", "192.168.1.255"}, {"10.1.2.3", "10.1.255.255"}};
    const struct {
        const char* address;
        std::vector<std::string> broadcasts;
    } cases[] = {
        {"192.168.1.10", {"192.168.1.255", "255.255.255.255"}},
        {"10.1.2.3", {"10.1.255.255", "255.255.255.255"}},
        {"127.0.0.1", {}},         // loopback has no broadcasts: nothing from the network
        {"0.0.0.0", {}},           // hears them already
        {"192.168.1.11", {}},      // not this computer's
        {"localhost", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        EXPECT_EQ(BroadcastAddressesFor(c.address, interfaces), c.broadcasts);
    }
}

TEST(BroadcastAddresses, TheComputersOwnAddressesAreListed) {
    const std::vector<LocalInterfaceAddress> list = LocalInterfaceAddresses();
    bool loopback = false;
    for (const LocalInterfaceAddress& i : list) loopback = loopback || i.address == "127.0.0.1";
    EXPECT_TRUE(loopback);
}

}  // namespace
