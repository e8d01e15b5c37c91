/*
 * Checks that KeptSettings reads a group's keys, minus the ones it is told to skip, together with
 * all its nested subgroups, and writes them back under another group. Read and Write both leave
 * the store's path where it was. Subgroup names come back with numbers first in numeric order,
 * then the other names.
 */
#include "client/core/KeptSettings.h"

#include <gtest/gtest.h>

#include "client/core/MemorySettings.h"

namespace {

TEST(KeptSettings, UnknownKeysAndSubgroupsSurviveARenumberingSave) {
    MemorySettings store;
    store.SetPath("/configurable/4");
    store.Write("id", "9");
    store.Write("colour", "255");
    store.Write("font", "Sans 10");
    store.SetPath("/configurable/4/1");
    store.Write("station", "2");
    store.SetPath("/configurable/4/0");
    store.Write("station", "1");
    store.SetPath("/configurable/4/0/deep");
    store.Write("x", "y");

    store.SetPath("/configurable/4");
    KeptSettings kept;
    kept.Read(store, {"id"});
    EXPECT_EQ(store.GetPath(), "/configurable/4");
    EXPECT_EQ(kept.Subgroups(), (std::vector<std::string>{"0", "1"}));
    EXPECT_EQ(kept.GetInt("station", 0, "1"), 2);
    EXPECT_EQ(kept.GetInt("colour", 0), 255);
    EXPECT_EQ(kept.GetInt("font", -7), -7);   // not a number

    // Deleting the whole tree first means every value in the dump must come from what Write
    // recreates.
    store.DeleteGroup("/configurable");
    store.SetPath("/configurable/0");
    kept.Write(store);
    EXPECT_EQ(store.GetPath(), "/configurable/0");
    EXPECT_EQ(store.Dump(),
              "/configurable/0/colour=255\n/configurable/0/font=Sans 10\n"
              "/configurable/0/1/station=2\n/configurable/0/0/station=1\n"
              "/configurable/0/0/deep/x=y\n");
}

TEST(KeptSettings, SubgroupsInNumericOrder) {
    KeptSettings kept;
    // As text "10" would sort before "2"; compared as numbers it follows it, and names that are
    // not numbers come last.
    for (const char* sub : {"10", "b", "2", "a", "0"}) kept.Set("k", "v", sub);
    EXPECT_EQ(kept.Subgroups(), (std::vector<std::string>{"0", "2", "10", "a", "b"}));
}

}  // namespace
