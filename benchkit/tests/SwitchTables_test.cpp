// The switch-table file: the new document's bytes at the layout's offsets, a round trip, and a
// file that ends early.
#include "benchkit/SwitchTables.h"

#include <gtest/gtest.h>

#include <cstring>

namespace benchkit {
namespace {

// bytes.at throws past the end, so a short file fails the test instead of reading out of bounds.
uint8_t At(const std::string& bytes, size_t offset) { return uint8_t(bytes.at(offset)); }

// A triangle of 64 rows takes 64·65/2 = 2080 bytes at index r(r+1)/2 + c, so [62][62] is 1953 + 62
// = 2015 and [63][63] is 2079; then come 36 inhibit bytes, 24576 relay bytes, the 2080-byte fast
// triangle, 6 wait flags, 384 + 384 + 36 bytes, six 4-byte receive delays, and the wait and
// interrupt delays, with 20 stored as 14 00 00 00.
TEST(SwitchTables, NewDocumentFileHasTheLayoutsBytes) {
    const std::string f = SwitchTables().Store();
    ASSERT_EQ(f.size(), kTableFileSize);
    EXPECT_EQ(At(f, 0), 1);      // [0][0]
    EXPECT_EQ(At(f, 1), 0);      // [1][0]
    EXPECT_EQ(At(f, 2), 1);      // [1][1]
    EXPECT_EQ(At(f, 2015), 1);   // [62][62]
    EXPECT_EQ(At(f, 2078), 0);   // [63][62]
    EXPECT_EQ(At(f, 2079), 0);   // [63][63]: antenna 63 is no antenna
    for (size_t i = 2080; i < 26692; ++i) ASSERT_EQ(At(f, i), 0) << i;   // inhibits, relays
    for (size_t i = 26692; i < 28772; ++i) ASSERT_EQ(At(f, i), 1) << i;  // fast
    for (size_t i = 28772; i < 28778; ++i) EXPECT_EQ(At(f, i), 1) << i;  // wait flags
    for (size_t i = 28778; i < 29606; ++i) ASSERT_EQ(At(f, i), 0) << i;
    EXPECT_EQ(f.substr(29606, 4), std::string("\x14\0\0\0", 4));
    EXPECT_EQ(f.substr(29610, 4), std::string(4, '\0'));
}

TEST(SwitchTables, MembersLandAtTheirOffsets) {
    SwitchTables t;
    t.m_conflicts[2][1] = 1;            // triangle index 3 + 1
    t.m_inhibits[1][2] = 1;             // 2080 + 6 + 2
    // Relays sit at 2116 + station·4096 + row·64 + column: 5·4096 + 63·64 + 63 = 24575.
    t.m_relays[5][63][63] = 1;          // 2116 + 24575
    t.m_fast[63][0] = 0;                // 26692 + 2016
    t.m_waitFlags[5] = 0;               // 28772 + 5
    t.m_setOnTransmit[1][0] = 1;        // 28778 + 64
    t.m_resetOnTransmit[5][63] = 1;     // 29162 + 383
    t.m_alternates[5][5] = 1;           // 29546 + 35
    t.m_rxDelays[1] = 0x01020304;       // 29582 + 4
    t.m_waitDelay = -2;
    t.m_interruptDelay = 99;
    const std::string f = t.Store();
    ASSERT_EQ(f.size(), kTableFileSize);
    EXPECT_EQ(At(f, 4), 1);
    EXPECT_EQ(At(f, 2088), 1);
    EXPECT_EQ(At(f, 2116 + 24575), 1);
    EXPECT_EQ(At(f, 26692 + 2016), 0);
    EXPECT_EQ(At(f, 28777), 0);
    EXPECT_EQ(At(f, 28778 + 64), 1);
    EXPECT_EQ(At(f, 29162 + 383), 1);
    EXPECT_EQ(At(f, 29546 + 35), 1);
    EXPECT_EQ(f.substr(29586, 4), "\x04\x03\x02\x01");
    // Integers are stored little-endian, so 0x01020304 is 04 03 02 01 and -2 in two's complement
    // is FE FF FF FF.
    EXPECT_EQ(f.substr(29606, 4), "\xFE\xFF\xFF\xFF");
    EXPECT_EQ(At(f, 29610), 99);

    SwitchTables back;
    // SetNew resets back first, so the round trip shows that Load replaced every member.
    back.SetNew();
    ASSERT_TRUE(back.Load(f));
    EXPECT_EQ(back.Store(), f);
    EXPECT_EQ(back.m_rxDelays[1], 0x01020304);
    EXPECT_EQ(back.m_waitDelay, -2);
}

TEST(SwitchTables, AShortFileIsRefusedAndChangesNothing) {
    SwitchTables changed;
    changed.m_waitDelay = 777;
    const std::string full = changed.Store();
    for (size_t len : {size_t(0), size_t(100), kTableFileSize - 1}) {
        SCOPED_TRACE(len);
        SwitchTables t;
        EXPECT_FALSE(t.Load(full.substr(0, len)));
        // A refused file leaves t equal to a fresh default document, not partly loaded.
        EXPECT_EQ(t.Store(), SwitchTables().Store());
    }
    SwitchTables longer;
    // Bytes past kTableFileSize are ignored, so a longer file loads.
    EXPECT_TRUE(longer.Load(full + "trailing bytes are not looked at"));
    EXPECT_EQ(longer.m_waitDelay, 777);
}

}  // namespace
}  // namespace benchkit
