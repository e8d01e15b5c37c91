// The configuration loader: what a whole file gives in the log, in the error count and in
// whether the server would start.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "server/model/CAntennaList.h"
#include "server/model/CAntenna.h"
#include "server/comms/CConfiguration.h"
#include "server/model/CAntennaTemplateList.h"
#include "server/testsupport/ConfigFixture.h"

using testsupport::LoadConfigText;
using testsupport::LoadResult;

namespace {

// Whenever the tests below count an error, this is the last log line, and the server is not
// running.
const char kRefusal[] = "Configuration errors prevent startup.  Fix and restart";

// The smallest station that loads cleanly.
const std::string kStation = R"("Radios": [{"Station": 1, "Radio": 1}])";

// With a start position of 0, rfind can only match at index 0, so this is a prefix test that does
// not search the rest of the string.
bool StartsWith(const std::string& s, const std::string& prefix) { return s.rfind(prefix, 0) == 0; }

// Text the JSON parser rejects, including a file with nothing in it, gives exactly one log line:
// the parser's message, prefixed "JSON: ". Nothing else runs, so there is no "Read N lines" count,
// no refusal, and the configuration is neither read nor running.
TEST(CConfiguration, FilesThatAreNotJsonStopAfterTheParsersMessage) {
    struct Case {
        const char* name;
        std::string text;
    };
    const Case cases[] = {
        {"empty file", ""},
        {"breaks off inside the root", "{\n  \"TCPPort\": 12059,\n"},
        {"not JSON at all", "this is not a configuration\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const LoadResult r = LoadConfigText(c.text);
        ASSERT_EQ(r.lines.size(), 1u) << r.Dump();
        EXPECT_TRUE(StartsWith(r.lines[0], "JSON: ")) << r.Dump();
        EXPECT_FALSE(r.HasSubstring("Read ")) << r.Dump();
        EXPECT_FALSE(r.Has(kRefusal));
        EXPECT_FALSE(r.read);
        EXPECT_FALSE(r.running);
    }
}

// A null file is reported with one line and no parser message. An empty string, by contrast,
// reaches the parser (see the first case above). The model reset and log capture are set up by
// hand here because the configuration is built directly.
TEST(CConfiguration, NoFileIsReportedAsUnreadable) {
    testsupport::ResetModel();
    testsupport::LogCapture log;
    CConfiguration configuration(false);
    configuration.ReadConfiguration(nullptr);
    EXPECT_EQ(log.Lines(), std::vector<std::string>{"Configuration file is empty or unreadable"});
    EXPECT_FALSE(configuration.WasRead());
    EXPECT_FALSE(configuration.IsRunning());
}

// Three newlines are counted as 4 lines, so the count is the number of newlines plus one. The
// leading '#' line does not upset the parser. An object with no members is reported like an
// unreadable file, not as a station without stations.
TEST(CConfiguration, EmptyObjectIsReportedAsEmpty) {
    const LoadResult r = LoadConfigText("# a station with nothing in it\n{\n}\n");
    const std::vector<std::string> expected = {"Read 4 lines from configuration file",
                                               "Configuration file is empty or unreadable"};
    EXPECT_EQ(r.lines, expected) << r.Dump();
    EXPECT_FALSE(r.read);
    EXPECT_FALSE(r.running);
}

// Each case adds one member beside the minimal station, and none of them counts as an error.
// Misspelt or wrongly cased keys only log "Found unknown item". Flags given as a string or a
// number load silently.
TEST(CConfiguration, SettingsAndUnknownKeysAreNotErrors) {
    struct Case {
        const char* name;
        std::string member;
        std::vector<std::string> lines;   // lines expected besides the fixed ones
    };
    const Case cases[] = {
        {"comment is silent", R"("_comment": "hello")", {}},
        {"unknown key", R"("Antenas": [])", {"Found unknown item Antenas in config"}},
        {"key case matters", R"("tcpport": 1)", {"Found unknown item tcpport in config"}},
        {"N1MM flag as a string", R"("UseN1MMLogger": "true")", {}},
        {"rotator flag as a number", R"("StartZEVORotator": 1)", {}},
        {"good ports", R"("TCPPort": 12100, "UDPPort": 65535)", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Loaded at information level so that the unknown-item lines are visible to the checks
        // below.
        const LoadResult r = LoadConfigText("{" + kStation + ", " + c.member + "}", CLog::kInfo);
        EXPECT_EQ(r.errors, 0) << r.Dump();
        EXPECT_TRUE(r.running);
        for (const std::string& line : c.lines) EXPECT_TRUE(r.Has(line)) << line << "\n" << r.Dump();
        // Nothing but the read line, the expected lines and the demo banner.
        for (const std::string& line : r.lines) {
            // Blank lines and the switch and banner lines come from demo mode. The minimal station
            // has no switches, so they appear in every case.
            const bool known = StartsWith(line, "Read ") || line.empty() || line == "No switches configured" ||
                               line == "* * *    D E M O   M O D E   * * *" ||
                               std::find(c.lines.begin(), c.lines.end(), line) != c.lines.end();
            EXPECT_TRUE(known) << "unexpected line: " << line;
        }
    }
}

// A LongName that is not valid UTF-8 is re-read byte by byte as Windows-1252 and stored as UTF-8,
// with one log line naming the item and its line. For example, 0xFC becomes C3 BC and 0x80 becomes
// E2 82 AC. A lone C3 lead byte is not kept as it is: it becomes C3 83. A JSON escape is kept as
// its six literal characters.
TEST(CConfiguration, TextThatIsNotUtf8IsReadAsWindows1252) {
    struct Case {
        const char* name;
        std::string longName;   // as the file holds it
        std::string read;       // as the server keeps (and sends) it
        bool logged;
    };
    const Case cases[] = {
        {"ASCII", "Beam", "Beam", false},
        {"UTF-8 stays", "S\xc3\xbc" "d \xe2\x82\xac", "S\xc3\xbc" "d \xe2\x82\xac", false},
        {"Latin letters", "S\xfc" "d Yagi \xe9", "S\xc3\xbc" "d Yagi \xc3\xa9", true},
        {"euro sign and quotes", "\x80 \x93x\x94", "\xe2\x82\xac \xe2\x80\x9cx\xe2\x80\x9d", true},
        {"undefined byte", "a\x81", "a\xc2\x81", true},
        {"a lone UTF-8 lead byte", "\xc3", "\xc3\x83", true},
        {"escapes stay as written", "\\u00e9\xe9", "\\u00e9\xc3\xa9", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const LoadResult r = LoadConfigText(
            "{" + kStation + ",\n\"Antennas\": [{\"ID\": 1, \"ShortName\": \"A\", \"LongName\": \"" +
                c.longName + "\"}]}",
            CLog::kInfo);
        EXPECT_EQ(r.errors, 0) << r.Dump();
        // The load fills the global antenna list, so the result is read from there rather than
        // from the LoadResult.
        const CAntenna* antenna = theAntennas.FindByID(1);
        ASSERT_NE(antenna, nullptr);
        EXPECT_EQ(antenna->GetLongName().value_or(""), c.read);
        EXPECT_EQ(r.Count("Configuration item LongName around line 2 is not UTF-8 - read as Windows-1252"),
                  c.logged ? 1 : 0)
            << r.Dump();
    }
}

// Each port outside 1..65535 counts as exactly one error. A string where a number is expected is
// read as 0. A number too large for int saturates at 2147483647 and is then reported as out of
// range.
TEST(CConfiguration, PortsOutsideTheRangeAreCountedErrors) {
    struct Case {
        const char* name;
        std::string member;
        const char* line;
    };
    const Case cases[] = {
        {"TCP port 0", R"("TCPPort": 0)", "TCPPort 0 is not a port number from 1 to 65535"},
        {"TCP port too large", R"("TCPPort": 65536)", "TCPPort 65536 is not a port number from 1 to 65535"},
        {"UDP port negative", R"("UDPPort": -1)", "UDPPort -1 is not a port number from 1 to 65535"},
        {"UDP port as text", R"("UDPPort": "12060")", "UDPPort 0 is not a port number from 1 to 65535"},
        {"huge number saturates", R"("TCPPort": 99999999999)",
         "TCPPort 2147483647 is not a port number from 1 to 65535"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const LoadResult r = LoadConfigText("{" + kStation + ", " + c.member + "}");
        EXPECT_EQ(r.errors, 1) << r.Dump();
        EXPECT_TRUE(r.Has(c.line)) << r.Dump();
        ASSERT_FALSE(r.lines.empty());
        EXPECT_EQ(r.lines.back(), kRefusal);
        EXPECT_FALSE(r.running);
    }
}

// Every top-level member logs "Found ... in config" in the order it appears in the file. The
// N1MMLogger key is reported as "N1MM Logger". The second Templates member is read again and adds
// to the list, because both "A" and "B" are found afterwards.
TEST(CConfiguration, SectionsAreAnnouncedInFileOrderAndRepeatedSectionsAreReadAgain) {
    const LoadResult r = LoadConfigText(R"({
        "Templates": [{"Name": "A"}],
        "Radios": [{"Station": 1, "Radio": 1}],
        "N1MMLogger": [],
        "Templates": [{"Name": "B"}],
        "Switches": [], "RelativeAntennas": [], "Layout": [], "Functions": [], "Scenarios": [],
        "Rotators": [], "Systems": [], "Antennas": []
    })");
    EXPECT_EQ(r.errors, 0) << r.Dump();
    std::vector<std::string> found;
    for (const std::string& line : r.lines)
        if (StartsWith(line, "Found ")) found.push_back(line);
    const std::vector<std::string> expected = {
        "Found Templates in config", "Found Radios in config", "Found N1MM Logger in config",
        "Found Templates in config", "Found Switches in config", "Found RelativeAntennas in config",
        "Found Layout in config", "Found Functions in config", "Found Scenarios in config",
        "Found Rotators in config", "Found Systems in config", "Found Antennas in config"};
    EXPECT_EQ(found, expected);
    EXPECT_NE(theTemplates.FindByName("A"), nullptr);
    EXPECT_NE(theTemplates.FindByName("B"), nullptr);
}

// The "Found" lines are debug level, so they vanish at information level while the read count
// stays. One line without a newline counts as 1.
TEST(CConfiguration, DebugSectionLinesAreHiddenAtInformationLevel) {
    const LoadResult r = LoadConfigText("{" + kStation + "}", CLog::kInfo);
    EXPECT_FALSE(r.HasSubstring("Found Radios in config")) << r.Dump();
    EXPECT_TRUE(r.Has("Read 1 lines from configuration file")) << r.Dump();
}

// ProtectSameBand starts on. Only a JSON false turns it off for good; a string or a number also
// reads as off, yet neither is an error. When the key is repeated, the last occurrence wins. The
// "absent" case uses a comment member so that every text has the same shape.
TEST(CConfiguration, ProtectSameBandIsOnOnlyForLiteralTrue) {
    struct Case {
        const char* name;
        std::string member;
        bool on;
    };
    const Case cases[] = {
        {"absent keeps the default", R"("_comment": 0)", true},
        {"literal true", R"("ProtectSameBand": true)", true},
        {"literal false", R"("ProtectSameBand": false)", false},
        {"string true", R"("ProtectSameBand": "true")", false},
        {"number", R"("ProtectSameBand": 1)", false},
        {"last occurrence counts", R"("ProtectSameBand": false, "ProtectSameBand": true)", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const LoadResult r = LoadConfigText("{" + kStation + ", " + c.member + "}");
        EXPECT_EQ(r.errors, 0) << r.Dump();
        EXPECT_EQ(theAntennas.GetProtectSameBand(), c.on);
    }
}

// The size check pins these four lines to the very end: the switch message, a blank line, the
// banner and another blank line.
TEST(CConfiguration, ACleanStationWithoutSwitchesStartsInDemoMode) {
    const LoadResult r = LoadConfigText("{" + kStation + "}");
    EXPECT_EQ(r.errors, 0) << r.Dump();
    EXPECT_TRUE(r.running);
    const int at = r.IndexOf("No switches configured");
    ASSERT_GE(at, 0) << r.Dump();
    ASSERT_EQ(r.lines.size(), static_cast<size_t>(at) + 4) << r.Dump();
    EXPECT_EQ(r.lines[at + 1], "");
    EXPECT_EQ(r.lines[at + 2], "* * *    D E M O   M O D E   * * *");
    EXPECT_EQ(r.lines[at + 3], "");
    EXPECT_FALSE(r.Has(kRefusal));
}

// Antennas without any Radios give one counted error, and the refusal comes in place of the demo
// banner.
TEST(CConfiguration, AFileWithoutStationsIsRefused) {
    const LoadResult r = LoadConfigText(R"({"Antennas": [{"ID": 1}]})");
    EXPECT_EQ(r.errors, 1) << r.Dump();
    EXPECT_TRUE(r.Has("There are no stations in the configuration")) << r.Dump();
    EXPECT_EQ(r.lines.back(), kRefusal);
    EXPECT_FALSE(r.HasSubstring("D E M O")) << r.Dump();
    EXPECT_FALSE(r.running);
}

// One failing section reader and failing post-load steps each add one; every step still runs,
// in the fixed order, and the refusal comes last.
TEST(CConfiguration, PostLoadStepsRunInTheirOrderAndEachFailureCountsOnce) {
    // Each member is built to fail one check. The first layout's button at row 5 does not fit a
    // 1x1 grid and is caught while reading. The second layout names antenna 97, which is never
    // defined, and is caught later.
    const LoadResult r = LoadConfigText(R"({
        "Switches": [{"ID": 1, "Transport": "TCP", "Address": "127.0.0.1", "TCPPort": 28050}],
        "RelativeAntennas": [{"Antennas": [{"IDs": [98]}]}],
        "Rotators": [{"ID": 3}],
        "Layout": [{"Rows": 1, "Columns": 1, "Matrix": [{"Buttons": [{"Row": 5, "Column": 0, "Type": "Antenna", "ID": 1}]}]},
                   {"Rows": 1, "Columns": 1, "Matrix": [{"Buttons": [{"Row": 0, "Column": 0, "Type": "Antenna", "ID": 97}]}]}],
        "Systems": [{"ID": 1, "ExclusiveSystems": [77]}],
        "Antennas": [{"ID": 1, "Conflicts": [99]}, {"ID": 2, "Conflicts": [96]}],
        "Scenarios": [{"ID": 1, "Conflicts": [55]}],
        "Radios": [{"Station": 1, "Radio": 1, "Ports": [{"Switch": 1, "Port": 9}],
                    "Always": [{"Station": 9, "Radio": 9}]}],
        "TCPPort": 0
    })");
    const char* inOrder[] = {
        "Button at row 5 column 0 does not fit in layout",                       // section reader
        "TCPPort 0 is not a port number from 1 to 65535",                        // setting
        "Scenario 1 conflicts with unknown scenario 55",                         // step 2
        "Antenna 1 conflicts with unknown antenna 99",                           // step 3
        "Always for station 1 radio 1 specified nonexistent station 9 radio 9",  // step 5
        "Layout contains unused antenna 97",                                     // step 8
        "Antenna system 1 references nonexistent system 77",                     // step 9
        "Relative antenna references nonexistent antenna 98",                    // step 10
        "Rotator 3 has no control information",                                  // step 11
        "Station 1 Radio 1 specifies switch 1 port 9 which is out of range",     // step 12
        kRefusal,
    };
    // A missing line has a negative index, which fails its check without moving `last`, so the
    // lines after it are still compared with the last one that was found.
    int last = -1;
    for (const char* line : inOrder) {
        const int at = r.IndexOf(line);
        EXPECT_GT(at, last) << line << "\n" << r.Dump();
        if (at >= 0) last = at;
    }
    EXPECT_FALSE(r.Has("Antenna 2 conflicts with unknown antenna 96")) << "the antenna check stops at the first";
    // Ten error lines precede the refusal, one per entry in the list above, so every failing check
    // adds exactly one.
    EXPECT_EQ(r.errors, 10) << r.Dump();
    EXPECT_EQ(r.lines.back(), kRefusal);
    EXPECT_FALSE(r.running);
}

}  // namespace

namespace {

// Reads from ZEVO_SOURCE_DIR, or from the working directory when the variable is unset. A file
// that cannot be opened yields an empty string, which the caller asserts against.
std::string ReadSourceFile(const std::string& rel) {
    const char* root = std::getenv("ZEVO_SOURCE_DIR");
    std::ifstream in(std::string(root ? root : ".") + "/" + rel);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The example station is the demo's configuration: it must load without a single error line.
TEST(CConfiguration, ExampleStationLoadsCleanly) {
    const std::string text = ReadSourceFile("examples/station.zevo");
    ASSERT_FALSE(text.empty());
    const LoadResult errorsOnly = LoadConfigText(text, CLog::kError);
    EXPECT_EQ(errorsOnly.errors, 0);
    EXPECT_TRUE(errorsOnly.lines.empty()) << errorsOnly.Dump();
    EXPECT_TRUE(errorsOnly.running);
    const LoadResult all = LoadConfigText(text, CLog::kInfo);
    EXPECT_FALSE(all.HasSubstring("unknown item")) << all.Dump();
    EXPECT_FALSE(all.HasSubstring("D E M O")) << "the example has a switch box";
    EXPECT_GE(theAntennas.GetCount(), 12);
}

}  // namespace
