// The switch link: replies into log lines, the digit alphabet, every command text, the table
// upload stream, the memory dump, and the port and reader on a pty pair.
#include "benchkit/CSwitchLink.h"
#include "benchkit/tests/LinkFixture.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>

namespace benchkit {
namespace {

using Lines = std::vector<std::string>;

// bytes is fed to the link as received, and logged is the exact set of lines it must produce.
struct ReplyCase {
    const char* name;
    std::string bytes;
    Lines logged;
};

// Digits use the 64-character alphabet, with antenna numbers logged one higher: '5' is 6, 'a' (36)
// is 37 and '}' (63) is 64. In a status reply the six letters are followed by six TX, six RX and
// six alternate digits, so station 1 gets '5' (06), '7' (08) and '}' (64). A relay report holds 11
// digits, most significant first at 6 bits each, and relay n is bit n-1. "8000000001X" gives bits
// 0, 5, 6 and 63, which are relays 1, 6, 7 and 64. An identity reply is one major digit, two minor
// digits and then the ID: "1017" is 1.1 with ID 7. More than eleven relays wrap onto an indented
// line.
const ReplyCase kReplies[] = {
    {"TX conflict", "!3C5;", {"Station 3 TX conflict for antenna 6"}},
    {"RX conflict", "!1c};", {"Station 1 RX conflict for antenna 64"}},
    {"TX fast", "!2Fa;", {"Station 2 TX antenna now 37 (fast)"}},
    {"RX fast", "!2fA;", {"Station 2 RX antenna now 11 (fast)"}},
    {"TX slow", "!6S0;", {"Station 6 TX antenna now 1 (slow)"}},
    {"RX slow", "!6s{;", {"Station 6 RX antenna now 63 (slow)"}},
    {"alternate", "!4A9;", {"Station 4 alternate antenna now 10 (no conflict)"}},
    {"alternate by conflict", "!4a9;", {"Station 4 alternate antenna now 10 (conflict)"}},
    {"extra relays", "!3X;", {"Station 3 extra relays have changed"}},
    {"common relays", "!0X;", {"Station 0 relays have changed"}},
    {"unknown station report", "!3Q5;", {"Unknown antenna status!3Q5;"}},
    {"status", "\"BRTIRRR5}}}}}7}}}}}}}}}}};",
     {"Station 1 (R): TX Ant 06   RX Ant 08   Alt Ant 64", "Station 2 (T): TX Ant 64   RX Ant 64   Alt Ant 64",
      "Station 3 (I): TX Ant 64   RX Ant 64   Alt Ant 64", "Station 4 (R): TX Ant 64   RX Ant 64   Alt Ant 64",
      "Station 5 (R): TX Ant 64   RX Ant 64   Alt Ant 64", "Station 6 (R): TX Ant 64   RX Ant 64   Alt Ant 64"}},
    {"status of the wrong length", "\"BRR;", {"Bad status reply \"BRR;"}},
    {"inhibit list", "(135;", {"Inhibited: 1, 3, 5"}},
    {"inhibit clear list", ")2;", {"Inhibited: 2"}},
    {"debug outside a dump", "#0-4F;", {"Debug: #0-4F;"}},
    {"identity", ":1017;", {"Switch version 1.1"}},
    {"identity of version 2.13", ":21342;", {"Switch version 2.13"}},
    {"identity without version or ID", ":;", {"Bad identity reply :;"}},
    {"identity without an ID", ":101;", {"Bad identity reply :101;"}},
    {"identity with a letter", ":1A17;", {"Bad identity reply :1A17;"}},
    {"transmitting", "<2A;", {"Station 2 is transmitting on antenna 11"}},
    {"receiving", ">5};", {"Station 5 is receiving on antenna 64"}},
    {"error", "?U;", {"Switch reports error: ?U;"}},
    {"no relays", "|00000000000;", {"No relays set"}},
    {"relays 1, 6, 7, 64", "|8000000001X;", {"Relays: 01 06 07 64 "}},
    {"eleven relays", "|000000000V};", {"Relays: 01 02 03 04 05 06 07 08 09 10 11 "}},
    {"twelve relays", "|000000000}};",
     {"Relays: 01 02 03 04 05 06 07 08 09 10 11 ", "        12 "}},
    {"relay report of the wrong length", "|00;", {"Bad relay report |00;"}},
    {"poll answer in operate mode", "';", {}},
    {"poll answer otherwise", ".;", {}},
    {"anything else", "xyz;", {}},
};

TEST_F(LinkOnPty, RepliesBecomeTheirLogLines) {
    for (const auto& c : kReplies) {
        SCOPED_TRACE(c.name);
        Feed(c.bytes);
        EXPECT_EQ(log.Take(), c.logged);
    }
}

// The ID is -1 until a valid identity reply arrives. ":10142;" is major 1, minor 01 and ID 42.
TEST_F(LinkOnPty, IdentityReplySetsTheUnitId) {
    EXPECT_EQ(link.GetUnitId(), -1);
    Feed(":1017;");
    EXPECT_EQ(link.GetUnitId(), 7);
    Feed(":10142;");
    EXPECT_EQ(link.GetUnitId(), 42);
    Feed(":101999999999999999;");   // saturates instead of overflowing
    EXPECT_GT(link.GetUnitId(), 0);
    Feed(":10142;");
    // Each malformed reply is refused as a whole, so the ID set just before it stays.
    for (const char* bad : {":;", ":1;", ":101;", ":10x4;"}) {
        SCOPED_TRACE(bad);
        Feed(bad);   // refused: the good ID stays
        EXPECT_EQ(link.GetUnitId(), 42);
    }
}

// Each reply posts one mask with bit n-1 set for station digit n. "136" gives 1 + 4 + 32 = 0x25,
// "6}1" gives 0x20 | 0x01 = 0x21, and an empty list gives 0.
TEST_F(LinkOnPty, PolarityReplyPostsTheMaskOfStationsOneToSix) {
    Feed("\"I;");
    Feed("\"I136;");
    Feed("\"I0789:A;");   // nothing outside '1' to '6' counts
    Feed("\"I6}1;");
    EXPECT_EQ(window.polarity, (std::vector<int> {0, 0x25, 0, 0x21}));
}

// 128 bytes with no terminator are held silently. The next byte logs the overflow with the first
// 127 held bytes and empties the buffer, so the following reply parses normally.
TEST_F(LinkOnPty, ABufferOverflowIsLoggedAndTheNextByteStartsAfresh) {
    const std::string junk(128, 'x');
    Feed(junk);
    EXPECT_TRUE(log.lines.empty());
    Feed("y");   // the 129th byte: logged and dropped
    EXPECT_EQ(log.Take(), Lines {"Buffer Overflow" + junk.substr(0, 127)});
    Feed(":1013;");
    EXPECT_EQ(log.Take(), Lines {"Switch version 1.1"});
}

// The error code is turned into the system's text for it.
TEST_F(LinkOnPty, ReadErrorsAreLoggedWithTheSystemsText) {
    link.ParseReply(EIO, CSwitchLink::kReadError);
    EXPECT_EQ(log.Take(), Lines {"Read Error: Input/output error"});
}

// The injected clock fixes the time. The reply time only changes when the ';' that completes a
// reply arrives.
TEST_F(LinkOnPty, OnlyACompleteReplyCountsAsAnAnswer) {
    int64_t now = 1000;
    link.SetClock([&] { return now; });
    Feed("'");
    EXPECT_EQ(link.GetLastReplyTime(), 0);
    Feed(";");
    EXPECT_EQ(link.GetLastReplyTime(), 1000);
}

// Every value outside the alphabet, negatives and values above a byte included, decodes to 63.
// Digit clamps out-of-range values to the first and last characters.
TEST(SwitchDigits, DecodeTheAlphabetAndNothingElse) {
    const std::string alphabet = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz{}";
    for (int i = 0; i < 64; ++i) {
        EXPECT_EQ(CSwitchLink::DecodeDigit(alphabet[i]), i) << alphabet[i];
        EXPECT_EQ(CSwitchLink::Digit(i), alphabet[i]);
    }
    for (int ch : std::initializer_list<int> {0, ' ', '/', ':', '@', '[', '`', '|', '~', 0x7F, -1, -128, 0xFFFF})
        EXPECT_EQ(CSwitchLink::DecodeDigit(ch), 63) << ch;
    EXPECT_EQ(CSwitchLink::Digit(-5), '0');
    EXPECT_EQ(CSwitchLink::Digit(99), '}');
}

// After the antenna digit, SendAntenna appends the indices of the set relays in
// m_relays[station-1][antenna] as digits. Relays 0 and 10 give "0A", and relay 63 gives "}". In
// alternate lists each station's set entries are sent as index+1: station 1 lists 2 and 6, and
// station 6 lists 1.
TEST_F(LinkOnPty, EveryCommandWritesItsText) {
    OpenLink();
    SwitchTables t;
    t.m_relays[1][5][0] = t.m_relays[1][5][10] = 1;
    t.m_relays[0][63][63] = 1;
    struct Case { const char* name; std::function<void()> send; std::string text; };
    const Case cases[] = {
        {"reset", [&] { link.Reset(); }, "*0;"},
        {"wait mode", [&] { link.SetWaitMode(2, true); }, "/W2;"},
        {"interrupt mode", [&] { link.SetWaitMode(6, false); }, "/I6;"},
        {"polarity set", [&] { link.SetPolarity(1, true); }, "^E1;"},
        {"polarity clear", [&] { link.SetPolarity(3, false); }, "^I3;"},
        {"inhibit", [&] { link.SetInhibit(4); }, "(4;"},
        {"inhibit clear", [&] { link.ClearInhibit(5); }, ")5;"},
        {"receive delay", [&] { link.SetRxDelay(2, 9999); }, "\\29999;"},
        {"wait delay", [&] { link.SetWaitDelay(20); }, "[20;"},
        {"interrupt delay", [&] { link.SetInterruptDelay(0); }, "]0;"},
        {"unit id", [&] { link.SetUnitId(42); }, ":42;"},
        {"poll", [&] { link.Poll(); }, "';"},
        {"bootloader", [&] { link.EnterBootloader(); }, "#X;"},
        {"relays", [&] { link.QueryRelays(); }, "|;"},
        {"status", [&] { link.QueryStatus(); }, "\"B;"},
        {"resolver on", [&] { link.SetConflictResolver(true); }, "*R;"},
        {"resolver off", [&] { link.SetConflictResolver(false); }, "*r;"},
        {"silent", [&] { link.SetSilent(true); }, "*ati;"},
        {"not silent", [&] { link.SetSilent(false); }, "*ATI;"},
        {"TX alone", [&] { link.SendAntenna(2, 5, -1, t.m_relays); }, "!2T50A;"},
        {"RX alone", [&] { link.SendAntenna(2, -1, 5, t.m_relays); }, "!2R50A;"},
        {"both", [&] { link.SendAntenna(2, 5, 5, t.m_relays); }, "!2B50A;"},
        {"RX to no antenna", [&] { link.SendAntenna(1, -1, 63, t.m_relays); }, "!1R}};"},
        {"alternate", [&] { link.SendAlternate(2, 5, t.m_relays); }, "!2A50A;"},
        {"alternate lists", [&] {
             t.m_alternates[0][1] = t.m_alternates[0][5] = t.m_alternates[5][0] = 1;
             link.SendAlternateLists(t.m_alternates);
         }, "@126;@2;@3;@4;@5;@61;"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.send();
        EXPECT_EQ(Sent(c.text), c.text);
    }
    // None of these commands logs anything.
    EXPECT_TRUE(log.lines.empty());
}

// UploadPieces returns the stream in pieces, and joining them gives the exact byte stream the
// tests compare.
std::string Joined(const SwitchTables& t) {
    std::string s;
    for (const auto& p : CSwitchLink::UploadPieces(t)) s += p;
    return s;
}

// A default table gives 63 conflict pairs, each an antenna digit doubled, for digits 0 to 62. They
// are sent in groups of up to 20, each group opened by the poll "';". The fast table is all set by
// default, which gives "&1".
TEST(TableUpload, NewDocumentStream) {
    std::string expected = "%0";
    for (int i = 0; i < 63; ++i) {
        if (i % 20 == 0) expected += ";';%C";
        expected += std::string(2, CSwitchLink::Digit(i));
    }
    expected += ";~1;~2;~3;~4;~5;~6;&1;";
    expected += "!1S0;!2S0;!3S0;!4S0;!5S0;!6S0;!1C0;!2C0;!3C0;!4C0;!5C0;!6C0;";
    expected += "@1;@2;@3;@4;@5;@6;*ATI;*1;";
    EXPECT_EQ(Joined(SwitchTables()), expected);
}

// Antenna 30 ('U') conflicts with 0 to 20, so 21 pairs become a group of 20 plus "UK". Inhibits
// and set/reset lists send their entries as station number then index+1 or digits. Two set fast
// pairs are listed after "&0" as "10" and "}{".
TEST(TableUpload, ChangedDocumentStream) {
    SwitchTables t;
    std::memset(t.m_conflicts, 0, sizeof t.m_conflicts);
    for (int j = 0; j < 21; ++j) t.m_conflicts[30][j] = 1;   // 21 pairs: two groups
    t.m_inhibits[0][1] = t.m_inhibits[0][2] = t.m_inhibits[5][5] = 1;
    std::memset(t.m_fast, 0, sizeof t.m_fast);
    t.m_fast[1][0] = t.m_fast[63][62] = 1;
    t.m_setOnTransmit[0][0] = t.m_setOnTransmit[0][63] = 1;
    t.m_resetOnTransmit[2][10] = 1;
    t.m_alternates[1][0] = 1;
    std::string expected = "%0;';%C";
    for (int j = 0; j < 20; ++j) expected += std::string("U") + CSwitchLink::Digit(j);
    expected += ";';%CUK;";
    expected += "~123;~2;~3;~4;~5;~66;";
    expected += "&0;';&F10}{;";
    expected += "!1S00};!2S0;!3S0;!4S0;!5S0;!6S0;!1C0;!2C0;!3C0A;!4C0;!5C0;!6C0;";
    expected += "@1;@21;@3;@4;@5;@6;*ATI;*1;";
    EXPECT_EQ(Joined(t), expected);
}

// The lower triangle (j <= i) has 64 * 65 / 2 = 2080 pairs. With 2048 pairs set, the stream sends
// "&1" and then the 32 cleared pairs in two "&f" groups. With 2047 set, it sends "&0" and lists
// the set pairs in ceil(2047 / 20) = 103 groups.
TEST(TableUpload, FastTableGoesByTheCountOfSetPairs) {
    SwitchTables t;   // all 2080 pairs set
    int cleared = 0;
    for (int i = 0; i < 64 && cleared < 32; ++i)
        for (int j = 0; j <= i && cleared < 32; ++j, ++cleared) t.m_fast[i][j] = 0;
    std::string s = Joined(t);
    size_t at = s.find("&1");
    ASSERT_NE(at, std::string::npos);
    EXPECT_EQ(s.compare(at, 8, "&1;';&f0"), 0);
    size_t clearGroups = 0;
    for (size_t p = s.find(";';&f"); p != std::string::npos; p = s.find(";';&f", p + 1)) ++clearGroups;
    EXPECT_EQ(clearGroups, 2u);   // 32 pairs: two commands

    t.m_fast[63][63] = 0;   // 2047 set: the set pairs are listed
    s = Joined(t);
    at = s.find("&0");
    ASSERT_NE(at, std::string::npos);
    size_t groups = 0;
    for (size_t p = s.find(";';&F"); p != std::string::npos; p = s.find(";';&F", p + 1)) ++groups;
    EXPECT_EQ(groups, 103u);   // 2047 pairs in groups of 20
}

// The whole stream ends with "*ATI;*1;", so reading up to that tail captures everything
// UploadTables wrote. Reset clears the operating flag again.
TEST_F(LinkOnPty, UploadWritesTheStreamAndMarksTheSwitchOperating) {
    OpenLink();
    EXPECT_FALSE(link.IsOperating());
    link.UploadTables(SwitchTables());
    EXPECT_EQ(Sent("*ATI;*1;"), Joined(SwitchTables()));
    EXPECT_TRUE(link.IsOperating());
    link.Reset();
    EXPECT_FALSE(link.IsOperating());
}

// The next request is written only after the previous answer, which is why each Sent must come
// before its Feed. An empty path sends the dump to the log, eight bytes per line. The ASCII column
// turns control bytes into '.'.
TEST_F(LinkOnPty, RegisterDumpAsksByteByByteAndListsEightALine) {
    OpenLink();
    link.StartDump(0, 31, "");
    for (int a = 0; a <= 31; ++a) {
        char req[16];
        std::snprintf(req, sizeof req, "#%X;", a);
        ASSERT_EQ(Sent(req), req);
        char answer[16];
        std::snprintf(answer, sizeof answer, "#0-%02x;", a == 1 ? 0x41 : a == 2 ? 0x7f : a);
        Feed(answer);
    }
    EXPECT_FALSE(link.IsDumpActive());
    EXPECT_EQ(log.Take(), (Lines {
        "0000: 00 41 7f 03 04 05 06 07    . A \x7f . . . . . ",
        "0008: 08 09 0a 0b 0c 0d 0e 0f    . . . . . . . . ",
        "0010: 10 11 12 13 14 15 16 17    . . . . . . . . ",
        "0018: 18 19 1a 1b 1c 1d 1e 1f    . . . . . . . . ",
    }));
}

// 114 lines come from two 16-byte lines of registers (0x00 to 0x1F) plus 0x700 / 16 = 112 lines
// from 0x0100 to 0x07FF. Addresses 0x20 to 0xFF are still asked for but not written to the file.
// The log only gets the completion line.
TEST_F(LinkOnPty, MemoryDumpToAFileListsTheRegistersAndMemoryFrom0100) {
    OpenLink();
    const std::string path = ports.File("dump.txt");
    link.StartDump(0, 2047, path);
    for (int a = 0; a <= 2047; ++a) {
        ASSERT_TRUE(line.ReadUntil(";", 5000)) << a;
        line.Take();
        Feed(a == 256 ? "#0-5A;" : "#0-00;");
    }
    EXPECT_EQ(log.Take(), Lines {"Memory dump complete"});
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    ASSERT_EQ(lines.size(), 114u);
    EXPECT_EQ(lines[0].substr(0, 6), "0000: ");
    EXPECT_EQ(lines[1].substr(0, 6), "0010: ");
    EXPECT_EQ(lines[2], "0100: 5a 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00    "
                        "Z . . . . . . . . . . . . . . . ");
    EXPECT_EQ(lines[113].substr(0, 6), "07f0: ");
}

// The file is checked before any request goes out, and the failure is logged rather than shown in
// a box.
TEST_F(LinkOnPty, ADumpThatCannotOpenItsFileSendsNothing) {
    OpenLink();
    link.StartDump(0, 2047, "/nonexistent/dir/dump.txt");
    EXPECT_EQ(log.Take(), Lines {"Cannot open file /nonexistent/dir/dump.txt"});
    EXPECT_FALSE(link.IsDumpActive());
    EXPECT_EQ(line.ReadSome(200), "");
}

// The last answer came at time 100. At 105 the five-unit limit is reached but not passed, and at
// 107 it is passed. The timeout message names the address still waiting for its answer.
TEST_F(LinkOnPty, ADumpWhoseAnswersStopEndsAfterTheTimeOut) {
    OpenLink();
    int64_t now = 100;
    link.SetClock([&] { return now; });
    link.StartDump(0, 31, "");
    Feed("#0-01;");
    now = 105;
    link.CheckDumpTimeout(5);
    EXPECT_TRUE(link.IsDumpActive());
    now = 107;
    link.CheckDumpTimeout(5);
    EXPECT_FALSE(link.IsDumpActive());
    EXPECT_EQ(log.Take(), Lines {"Memory dump timed out at address 0x1"});
    Feed("#0-01;");   // a late answer is only a debug line now
    EXPECT_EQ(log.Take(), Lines {"Debug: #0-01;"});
}

// Opening sends the identity query ":;" and then the polarity query "\"I;". Pump runs the reader
// for up to 5000 ms or until the stop condition holds.
TEST_F(LinkOnPty, OpensOnceQueriesTheSwitchAndPostsWhatItReads) {
    ASSERT_TRUE(link.Open("COM7"));
    EXPECT_TRUE(link.Open("COM7"));   // already open: no second handle
    EXPECT_EQ(Sent(":;\"I;"), ":;\"I;");
    EXPECT_TRUE(link.IsConnected());
    EXPECT_TRUE(link.IsKeepaliveEnabled());
    ASSERT_TRUE(line.Write(":1013;\"I2;"));
    window.Pump(link, 5000, [] {}, [&] { return !window.polarity.empty(); });
    EXPECT_EQ(log.Take(), Lines {"Switch version 1.1"});
    EXPECT_EQ(window.polarity, std::vector<int> {2});

    link.SetSilent(true);   // received bytes are dropped
    Sent("*ati;");
    ASSERT_TRUE(line.Write("?U;"));
    window.Pump(link, 300, [] {}, [] { return false; });
    EXPECT_TRUE(log.lines.empty());

    link.Close();
    EXPECT_FALSE(link.IsConnected());
    link.Poll();   // a write on the closed port fails and says so
    EXPECT_EQ(log.Take(), Lines {"Could write to switch: Bad file descriptor"});
}

// A failed open logs a generic line and then the port name with the system's text.
TEST_F(LinkOnPty, APortThatCannotBeOpenedIsLogged) {
    ASSERT_EQ(::symlink("/nonexistent/tty", ports.File("COM9").c_str()), 0);
    EXPECT_FALSE(link.Open("COM9"));
    EXPECT_EQ(log.Take(), (Lines {"Could not open COM port", "Port COM9: No such file or directory"}));
    EXPECT_FALSE(link.IsConnected());
}

// With keepalive on, a quiet line gives exactly one tick within the 6000 ms wait. With keepalive
// off, 2500 ms passes with none.
TEST_F(LinkOnPty, TheReaderTicksAfterTwoSecondsWithoutBytes) {
    OpenLink();
    int ticks = 0;
    window.Pump(link, 6000, [&] { ++ticks; }, [&] { return ticks > 0; });
    EXPECT_EQ(ticks, 1);
    link.SetKeepalive(false);
    ticks = 0;
    window.Pump(link, 2500, [&] { ++ticks; }, [] { return false; });
    EXPECT_EQ(ticks, 0);
}

}  // namespace
}  // namespace benchkit
