/*
 * Checks how ParseServerCommandLine turns the program's arguments and the most recent file into a
 * ServerStartCommand, with one table row per rule. The rows expect a leading star to start a
 * hand-over only in the first argument, with the rest of that argument as its name. They expect
 * /last to match only as a whole argument and to replace any file with the most recent one, or
 * with nothing when there is none. They also expect options and empty arguments to be skipped and
 * only the first file to count.
 */
#include "server/app/ServerCommandLine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string mostRecent;
    ServerStartCommand expected;
};

// Values follow the field order of ServerStartCommand as these helpers use it: handover,
// handoverName, open, file.
ServerStartCommand Open(const std::string& file) { return {false, "", true, file}; }
ServerStartCommand Empty() { return {}; }
ServerStartCommand Handover(const std::string& name) { return {true, name, false, ""}; }

TEST(ServerCommandLine, DecidesWhatToOpenAtStart) {
    const Case cases[] = {
        {"no arguments", {}, "/cfg/recent.zevo", Empty()},
        {"file", {"/cfg/a.zevo"}, "/cfg/recent.zevo", Open("/cfg/a.zevo")},
        {"relative file", {"a.zevo"}, "", Open("a.zevo")},
        {"first file only", {"a.zevo", "b.zevo"}, "", Open("a.zevo")},
        {"last with recent", {"/last"}, "/cfg/recent.zevo", Open("/cfg/recent.zevo")},
        {"last without recent", {"/last"}, "", Empty()},
        {"last wins over a file", {"/cfg/a.zevo", "/last"}, "/cfg/recent.zevo",
         Open("/cfg/recent.zevo")},
        {"last and a file without recent", {"/last", "/cfg/a.zevo"}, "", Empty()},
        {"path beginning with /last names a file", {"/lastyear.zevo"}, "/cfg/recent.zevo",
         Open("/lastyear.zevo")},
        {"path holding /last names a file", {"/home/op/last/station.zevo"}, "/cfg/r.zevo",
         Open("/home/op/last/station.zevo")},
        {"hand-over", {"*ZEVO_SERVER_1F_676A1B2C"}, "/cfg/recent.zevo",
         Handover("ZEVO_SERVER_1F_676A1B2C")},
        {"hand-over drops a file", {"*X", "/cfg/a.zevo"}, "", Handover("X")},
        {"hand-over with last", {"*X", "/last"}, "/cfg/recent.zevo",
         {true, "X", true, "/cfg/recent.zevo"}},
        {"bare star", {"*"}, "", Handover("")},
        {"star later is a file", {"a.zevo", "*X"}, "", Open("a.zevo")},
        {"options are not files", {"-v", "a.zevo"}, "", Open("a.zevo")},
        {"empty argument", {"", "a.zevo"}, "", Open("a.zevo")},
    };
    // Fields are compared one by one, so a failure names the wrong field, and SCOPED_TRACE names
    // the row.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ServerStartCommand got = ParseServerCommandLine(c.args, c.mostRecent);
        EXPECT_EQ(got.handover, c.expected.handover);
        EXPECT_EQ(got.handoverName, c.expected.handoverName);
        EXPECT_EQ(got.open, c.expected.open);
        EXPECT_EQ(got.file, c.expected.file);
    }
}

}  // namespace
