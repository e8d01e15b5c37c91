// The firmware loader: the Intel HEX reader over a table of good and bad files with their exact
// log lines, and the bootloader conversation against a fake bootloader on a pty pair.
#include "benchkit/CFirmwareLoader.h"
#include "benchkit/tests/FakeBootloader.h"
#include "benchkit/tests/LinkFixture.h"

#include <gtest/gtest.h>

#include <sstream>

namespace benchkit {
namespace {

using Lines = std::vector<std::string>;

// One record with its checksum.
std::string Rec(int type, int address, const std::vector<int>& data) {
    // The checksum is the two's complement of the low byte of the sum of the count, both address
    // bytes, the type and the data. For Rec(1, 0, {}) the sum is 1 and -1 & 0xFF is 0xFF, which
    // gives exactly kEnd. buf has room for the nine-character header and its terminator.
    char buf[16];
    int sum = int(data.size()) + (address >> 8) + (address & 0xFF) + type;
    std::snprintf(buf, sizeof buf, ":%02X%04X%02X", unsigned(data.size()), unsigned(address), unsigned(type));
    std::string out = buf;
    for (int b : data) {
        std::snprintf(buf, sizeof buf, "%02X", unsigned(b));
        out += buf;
        sum += b;
    }
    std::snprintf(buf, sizeof buf, "%02X", unsigned(-sum & 0xFF));
    return out + buf + "\r\n";
}
// End-of-file record: type 01, no data, checksum 0xFF.
const std::string kEnd = ":00000001FF\r\n";
// Five data bytes at 0x0100 to 0x0104, which is why accepted files built on it log "Min 100, Max
// 104".
const std::string kFiveBytes = Rec(0, 0x0100, {1, 2, 3, 4, 5});

// name goes to SCOPED_TRACE, accepted is what ReadHex must return, and logged is the exact,
// ordered list of log lines.
struct HexCase {
    const char* name;
    std::string text;
    bool accepted;
    Lines logged;
};

const HexCase kHexFiles[] = {
    {"data at 0x0100", kFiveBytes + kEnd, true, {"Min 100, Max 104", "Initializing communication with Tarnel"}},
    {"lower-case digits and blank lines", "\n; comment\n" + Rec(0, 0x7FFF, {0xab}) + ":00000001ff  \n", true,
     {"Min 7fff, Max 7fff", "Initializing communication with Tarnel"}},
    {"no data", kEnd, true, {"Min 8000, Max 0", "Initializing communication with Tarnel"}},
    {"zero bases and a start address", Rec(2, 0, {0, 0}) + Rec(4, 0, {0, 0}) + Rec(3, 0, {0, 0, 1, 0}) +
     kFiveBytes + kEnd, true, {"Min 100, Max 104", "Initializing communication with Tarnel"}},
    {"unknown record type", Rec(5, 0, {1, 2, 3, 4}) + kFiveBytes + kEnd, true,
     {"Unknown record type at line 1", "Min 100, Max 104", "Initializing communication with Tarnel"}},
    {"no end record", kFiveBytes, false, {"File does not end with end of file record at line 1"}},
    {"data after the end record", kEnd + kFiveBytes, false,
     {"File does not end with end of file record at line 2"}},
    {"empty file", "", false, {"File does not end with end of file record at line 0"}},
    {"wrong checksum", ":0501000001020304050A\n" + kEnd, false, {"Incorrect checksum on line 1"}},
    {"too short", ":0000000\n" + kEnd, false, {"Line 1 is too short"}},
    {"bad characters", ":0100000000FG\n:01000000xx" "00\n" + kEnd, false,
     {"Bad character in line 1", "Incorrect checksum on line 1", "Bad character in line 2",
      "Bad character in line 2", "Incorrect checksum on line 2"}},
    {"wrong length", ":0200000000FE\n" + kEnd, false, {"Incorrect line length"}},
    {"bad end record", Rec(1, 0x10, {}) + kEnd, false, {"Bad end of file record at line 1"}},
    {"non-zero segment base", Rec(2, 0, {0x10, 0}) + kFiveBytes + kEnd, false,
     {"Unsupported base address on line 1"}},
    {"non-zero linear base", Rec(4, 0, {0, 1}) + kFiveBytes + kEnd, false,
     {"Unsupported base address on line 1"}},
    {"data beyond 0x7FFF", kFiveBytes + Rec(0, 0x7FFE, {1, 2, 3}) + kEnd, false,
     {"Data beyond address 0x7FFF on line 2"}},
};

// Each case gets a fresh log and loader, so lines from one case cannot leak into the next. nullptr
// is passed where LoaderOnPty passes its message-box callback.
TEST(HexReader, AcceptsOrRefusesEachFileWithItsLogLines) {
    for (const auto& c : kHexFiles) {
        SCOPED_TRACE(c.name);
        RecordingLog log;
        CFirmwareLoader loader(log.list, nullptr);
        std::istringstream in(c.text);
        EXPECT_EQ(loader.ReadHex(in), c.accepted);
        EXPECT_EQ(log.lines, c.logged);
    }
}

// The byte right after the five data bytes (0x0105) reads 0, so the image is zero wherever no
// record wrote. Lowest and Highest follow the first and last byte written.
TEST(HexReader, DataLandsAtItsAddressesInAZeroedImage) {
    RecordingLog log;
    CFirmwareLoader loader(log.list, nullptr);
    std::istringstream in(kFiveBytes + Rec(0, 0x7F80, {0xEE}) + kEnd);
    ASSERT_TRUE(loader.ReadHex(in));
    EXPECT_EQ(loader.Image()[0x0100], 1);
    EXPECT_EQ(loader.Image()[0x0104], 5);
    EXPECT_EQ(loader.Image()[0x0105], 0);
    EXPECT_EQ(loader.Image()[0x7F80], 0xEE);
    EXPECT_EQ(loader.Lowest(), 0x100);
    EXPECT_EQ(loader.Highest(), 0x7F80);
}

// Load writes the HEX text to a file through ports.Write and hands the returned path to
// LoadAndUpload for the port named "COM7". Message-box texts land in boxes.
class LoaderOnPty : public PtyPortTest {
protected:
    void Load(const std::string& hex) {
        CFirmwareLoader loader(log.list, [this](const std::string& t) { boxes.push_back(t); });
        loader.LoadAndUpload(ports.Write("fw.hex", hex), "COM7");
    }
    RecordingLog log;
    Lines boxes;
};

// The page address is 0x100, and the checksum adds its low byte (0x00) and high byte (0x01) to the
// five data bytes: 0 + 1 + 15 = 0x10.
TEST_F(LoaderOnPty, WritesReadsBackAndEndsOnePage) {
    FakeBootloader boot(line.Master(), {});
    Load(kFiveBytes + kEnd);
    EXPECT_EQ(log.lines, (Lines {"Min 100, Max 104", "Initializing communication with Tarnel",
                                 "Tarnel upload complete"}));
    EXPECT_EQ(boot.PagesWritten(), std::vector<int> {0x100});
    EXPECT_EQ(boot.Checksums(), std::vector<int> {(0x00 + 0x01 + 1 + 2 + 3 + 4 + 5) & 0xFF});
    EXPECT_EQ(boot.PagesRead(), std::vector<int> {0x100});
    EXPECT_TRUE(boot.Ended());
    EXPECT_EQ(boot.Memory(0x104), 5);
    const std::string sent = boot.Received();
    // The length 4 is needed because the low address byte is a NUL. The write command is "$W"
    // followed by the page address, low byte first.
    EXPECT_EQ(sent.substr(0, 4), std::string("$W\x00\x01", 4));
    // The last byte received from the loader is '0', and the fake also reports Ended().
    EXPECT_EQ(sent.back(), '0');
}

// A byte at 0x7FFF falls in the page at 0x7F80, so pages are aligned to 0x80. The checksum is 0x80
// + 0x7F + 0x01, masked to 8 bits.
TEST_F(LoaderOnPty, TheLastPageChecksumUsesItsAddressBytes) {
    FakeBootloader boot(line.Master(), {});
    Load(Rec(0, 0x7FFF, {0x01}) + kEnd);
    EXPECT_EQ(boot.PagesWritten(), std::vector<int> {0x7F80});
    EXPECT_EQ(boot.Checksums(), std::vector<int> {(0x80 + 0x7F + 0x01) & 0xFF});
    EXPECT_TRUE(log.Has("Tarnel upload complete"));
}

// The options vary the version character, silence, the answer character and a changed read-back.
// 'Q' is reported as its hex code 51. A version mismatch and a timeout do not add the "Upload
// failed" line.
TEST_F(LoaderOnPty, BootloaderFaultsEndTheUploadWithTheirTexts) {
    struct Case { const char* name; FakeBootloader::Options opt; Lines tail; };
    const Case cases[] = {
        {"wrong version", {'1', false, 'Y', false}, {"Incorrect bootloader version in Tarnel"}},
        {"bad checksum", {'2', false, 'C', false},
         {"Tarnel received bad data (incorrect checksum)", "Upload failed -- Restart Tarnel"}},
        {"unknown command", {'2', false, '?', false},
         {"Tarnel received unknown command", "Upload failed -- Restart Tarnel"}},
        {"bad page write", {'2', false, 'B', false}, {"Bad page write in Tarnel", "Upload failed -- Restart Tarnel"}},
        {"communications error", {'2', false, 'X', false},
         {"Tarnel detected a communications error", "Upload failed -- Restart Tarnel"}},
        {"unknown answer", {'2', false, 'Q', false},
         {"Unknown response from controller - 51", "Upload failed -- Restart Tarnel"}},
        {"memory differs", {'2', false, 'Y', true},
         {"Memory compare failure at address 0x100", "Expected 0x1, found 0xfe", "Upload failed -- Restart Tarnel"}},
        {"silent", {'2', true, 'Y', false}, {"Tarnel timed out"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The fixture's log outlives each loop pass, so it is cleared here. A new fake is built
        // for every case.
        log.lines.clear();
        FakeBootloader boot(line.Master(), c.opt);
        Load(kFiveBytes + kEnd);
        Lines expected = {"Min 100, Max 104", "Initializing communication with Tarnel"};
        expected.insert(expected.end(), c.tail.begin(), c.tail.end());
        EXPECT_EQ(log.lines, expected);
        EXPECT_FALSE(boot.Ended());
    }
}

// Without an end record the file is refused before any port traffic. The 200 ms sleep gives any
// stray bytes time to reach the fake before Received is read.
TEST_F(LoaderOnPty, ARefusedFileSendsNothing) {
    FakeBootloader boot(line.Master(), {});
    Load(kFiveBytes);   // no end record
    EXPECT_EQ(log.lines, Lines {"File does not end with end of file record at line 1"});
    ::usleep(200 * 1000);
    EXPECT_EQ(boot.Received(), "");
}

// An unopenable file goes to the message-box callback, not to the log.
TEST_F(LoaderOnPty, AFileThatCannotBeOpenedIsAMessageBox) {
    CFirmwareLoader loader(log.list, [this](const std::string& t) { boxes.push_back(t); });
    loader.LoadAndUpload("/nonexistent/fw.hex", "COM7");
    EXPECT_EQ(boxes, Lines {"Cannot open file /nonexistent/fw.hex"});
    EXPECT_TRUE(log.lines.empty());
}

TEST_F(LoaderOnPty, APortThatCannotBeOpenedIsLoggedWithTheSystemsText) {
    // The dangling symlink makes opening the port fail with ENOENT, and the logged text ends with
    // the system's message for it.
    ASSERT_EQ(::symlink("/nonexistent/tty", ports.File("COM9").c_str()), 0);
    CFirmwareLoader loader(log.list, nullptr);
    loader.LoadAndUpload(ports.Write("fw.hex", kFiveBytes + kEnd), "COM9");
    EXPECT_EQ(log.lines.back(), "Could not open COM port: No such file or directory");
}

// Both counters 1 and 4 rise, but index 1 is reported, so the earliest changed condition wins.
// With no change the text is empty and which is reset to -1.
TEST(LineStatus, ConditionsAreReportedInOrder) {
    const int before[5] = {0, 0, 0, 0, 0};
    const int after[5] = {0, 2, 0, 0, 1};
    int which = -1;
    EXPECT_EQ(LineStatusText(before, after, which), "The hardware detected a framing error.");
    EXPECT_EQ(which, 1);
    EXPECT_EQ(LineStatusText(after, after, which), "");
    EXPECT_EQ(which, -1);
}

}  // namespace
}  // namespace benchkit
