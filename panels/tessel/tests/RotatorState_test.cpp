// Tessel's rotator arithmetic: headings from positions and limits, the bearing of a click on
// the compass, the ends of the dead zone's radials, and the button text.
#include "panels/tessel/RotatorState.h"

#include <gtest/gtest.h>

namespace {

constexpr int32_t kUnknown = RotatorState::kUnknown;

// The heading is the position minus the CCW limit, brought into 0 to 360. For example, 270 - 180
// gives 90, and 90 - 180 = -90 gives 270.
TEST(RotatorHeading, BringsPositionMinusLimitIntoACircle) {
    struct Case {
        int32_t position, ccwLimit, previous, heading;
    };
    // 10000 is out of range and gives unknown, while 9999 gives 279. A multiple of 360 gives 0 or
    // 360: 360 keeps a previous 360 and otherwise gives 0. The last case, -2147483648 - 2147483647
    // = -4294967295, leaves a remainder of -255 and so gives 105, with no int32 overflow.
    const Case cases[] = {
        {270, 180, kUnknown, 90},  {90, 180, kUnknown, 270},     {20000, 180, 45, kUnknown},
        {10000, 0, 45, kUnknown},  {9999, 0, kUnknown, 279},      {-360, 0, kUnknown, 360},
        {-10, 0, kUnknown, 350},   {720, 0, kUnknown, 0},         {360, 0, 360, 360},
        {360, 0, 10, 0},           {-2147483647 - 1, 2147483647, kUnknown, 105},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.position << " - " << c.ccwLimit);
        EXPECT_EQ(RotatorHeading(c.position, c.ccwLimit, c.previous), c.heading);
    }
}

TEST(RotatorState, KeepsWhatARotationLeavesOutAndUsesTheStoredLimit) {
    RotatorState r;
    r.shortName = "Tower";
    // The arguments are CCW limit, rotation and position: 270 - 180 = 90. A rotation of 450 covers
    // the whole circle, so there is no dead zone.
    r.Update(180, 450, 270);
    EXPECT_EQ(r.heading, 90);
    EXPECT_EQ(r.ButtonText(), "Tower\n90");
    EXPECT_FALSE(r.HasDeadZone());
    // The heading uses the stored limit, 200 - 180 = 20. A rotation of 270 leaves a 90-degree dead
    // zone.
    r.Update(kUnknown, 270, 200);   // no "CCWLimit": the stored 180 counts
    EXPECT_EQ(r.ccwLimit, 180);
    EXPECT_EQ(r.rotation, 270);
    EXPECT_EQ(r.heading, 20);
    EXPECT_TRUE(r.HasDeadZone());
    r.Update(0, kUnknown, kUnknown);  // no "Position": unknown heading, stored position kept
    EXPECT_EQ(r.position, 200);
    EXPECT_EQ(r.heading, kUnknown);
    // With an unknown heading the button shows only the short name, without a second line.
    EXPECT_EQ(r.ButtonText(), "Tower");
}

// The compass is centred at (180, 180) with y growing downward. (300, 180) lies east, giving 90.
// (179, 0) gives 360, not 0. The centre itself gives 90.
TEST(CompassClickBearing, TurnsAPointIntoABearing) {
    struct Case {
        int x, y, bearing;
    };
    const Case cases[] = {{300, 180, 90}, {180, 50, 0},  {180, 300, 180}, {60, 180, 270},
                          {179, 0, 360},  {300, 60, 45}, {180, 180, 90}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        EXPECT_EQ(CompassClickBearing(c.x, c.y), c.bearing);
    }
}

TEST(CompassRadialEnd, EndsOnTheCircle) {
    struct Case {
        double bearing;
        int x, y;
    };
    // Radial ends are offsets from the centre on a circle of radius 180, with y negative upward.
    // At 45 degrees, 180 x sin 45 = 127.3 gives 127 and -127. At 180 and 270 the expected value is
    // 179.
    const Case cases[] = {{0, 0, -180}, {90, 180, 0}, {180, 0, 179}, {270, -179, 0}, {45, 127, -127}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bearing);
        const CompassPoint p = CompassRadialEnd(c.bearing);
        EXPECT_EQ(p.x, c.x);
        EXPECT_EQ(p.y, c.y);
    }
}

}  // namespace
