/*
 * Tests the export and import of the settings file. It checks byte-exact copies in both
 * directions, exactly one logged message per failure, and that failures leave the settings file
 * and its ".import" neighbour as they were. It also checks the extension added to an exported
 * name. Each case works in its own temporary directory and captures the client log so it can
 * compare the logged lines.
 */
#include "client/core/SettingsFileCopy.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include "client/core/tests/ClientTestSupport.h"
#include "tests/e2e/harness/Testkit.h"

namespace {

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

bool Exists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

// Larger than one copy buffer, with every byte value.
std::string Content() {
    std::string text;
    // The 10000 bytes cycle through 0..255 about 39 times, so NUL and high bytes both appear
    // several times. A copy that stops at a NUL or translates line ends would fail the
    // comparisons.
    for (int i = 0; i < 10000; ++i) text += static_cast<char>(i % 256);
    return text;
}

TEST(SettingsFileCopy, ExportAndImportCopyBytes) {
    testkit::TempDir dir;
    const std::string settings = dir.Write("tolv_zc.ini", Content());
    ClientLogCapture log;
    ASSERT_TRUE(ExportSettingsFile(settings, dir.File("saved.ZEVOCL")));
    EXPECT_EQ(ReadAll(dir.File("saved.ZEVOCL")), Content());

    const std::string other = dir.Write("other.ZEVOCL", "[main]\nx=1\n");
    ASSERT_TRUE(ImportSettingsFile(other, settings));
    EXPECT_EQ(ReadAll(settings), "[main]\nx=1\n");
    // A successful import must not leave a file named after the settings file plus ".import"
    // behind it.
    EXPECT_FALSE(Exists(settings + ".import"));
    EXPECT_TRUE(log.lines.empty());
}

struct FailureCase {
    const char* name;
    bool exporting;
    std::string source;   // relative to the temp dir
    std::string target;
    const char* message;
};

TEST(SettingsFileCopy, FailuresAreLoggedAndLeaveTheSettingsFileIntact) {
    const FailureCase cases[] = {
        {"export: no settings file", true, "missing.ini", "out.ZEVOCL", "Cannot read configuration"},
        {"export: target cannot be created", true, "tolv_zc.ini", "nodir/out.ZEVOCL",
         "Cannot save configuration in file '@/nodir/out.ZEVOCL'."},
        {"export: settings file unreadable", true, "adir", "out.ZEVOCL",
         "Error reading configuration"},
        {"import: source unreadable half-way", false, "adir", "tolv_zc.ini",
         "Unable to read file @/adir"},
        {"import: source missing", false, "missing", "tolv_zc.ini", "Unable to read file @/missing"},
        {"import: settings folder missing", false, "other", "nodir/tolv_zc.ini",
         "Cannot write configuration file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testkit::TempDir dir;
        dir.Write("tolv_zc.ini", Content());
        dir.Write("other", "x");
        // "adir" is a directory, so naming it as the file to read makes the "unreadable" cases,
        // while "missing" names nothing at all.
        mkdir(dir.File("adir").c_str(), 0700);
        ClientLogCapture log;
        const bool ok = c.exporting ? ExportSettingsFile(dir.File(c.source), dir.File(c.target))
                                    : ImportSettingsFile(dir.File(c.source), dir.File(c.target));
        EXPECT_FALSE(ok);
        std::string expected = c.message;
        // An '@' in an expected message stands for the temporary directory and is replaced once.
        // For example, "@/missing" becomes "<dir>/missing", matching the absolute path that is
        // logged.
        if (const auto at = expected.find('@'); at != std::string::npos) {
            expected.replace(at, 1, dir.Path());
        }
        EXPECT_EQ(log.lines, (std::vector<std::string>{expected}));
        // After every failure, export or import, the settings file must still hold its original
        // 10000 bytes and no ".import" file may exist.
        EXPECT_EQ(ReadAll(dir.File("tolv_zc.ini")), Content());
        EXPECT_FALSE(Exists(dir.File("tolv_zc.ini.import")));
    }
}

TEST(SettingsFileCopy, AnExportNameWithoutExtensionGetsZevocl) {
    const struct {
        const char* chosen;
        const char* saved;
    } cases[] = {
        {"/home/op/contest", "/home/op/contest.ZEVOCL"},
        {"/home/op/contest.ZEVOCL", "/home/op/contest.ZEVOCL"},
        {"/home/op/contest.zevocl", "/home/op/contest.zevocl"},
        {"/home/op/contest.ini", "/home/op/contest.ini"},
        {"/home/op/.contest", "/home/op/.contest.ZEVOCL"},
        {"/home/op/cq.ww/contest", "/home/op/cq.ww/contest.ZEVOCL"},
        {"contest", "contest.ZEVOCL"},
    };
    for (const auto& c : cases) {
        // The cases show the rule. An extension in the last path component is kept in any letter
        // case. A dot in a directory name or a leading dot in the name does not count, so
        // ".ZEVOCL" is appended.
        EXPECT_EQ(SavedConfigurationName(c.chosen), c.saved) << c.chosen;
    }
}

}  // namespace
