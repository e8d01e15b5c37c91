// Public. One rotator that the server announced to Tessel: its record, the heading shown on its
// button and compass, and the compass arithmetic (bearing of a click, ends of the dead zone).
// No wx; the panel owns the records (TesselPanel), the shell draws them.
#pragma once

#include <cstdint>
#include <string>

#include "panels/common/PanelHost.h"

struct RotatorState {
    /// An unknown position or heading, also the value of an absent number.
    static constexpr int32_t kUnknown = 2147483647;

    int32_t rotatorId = -1;
    std::string shortName;          // button text and dialog caption
    OptionalText longName;          // kept, not shown
    bool hasStop = false;           // the Stop button is offered
    int32_t ccwLimit = 0;           // last "CCWLimit"
    int32_t rotation = 360;         // last "Rotation": range clockwise from ccwLimit
    int32_t position = kUnknown;    // last "Position"
    int32_t heading = kUnknown;     // bearing shown, 0 to 360
    bool inUse = false;             // an antenna on the panel lists this rotator
    bool highlighted = false;       // a selected antenna on the panel lists it

    /// Stores the values of a "Rotation" that are present and computes the heading from the
    /// position and the limit (the stored limit when the message left it out).
    void Update(int32_t newCcwLimit, int32_t newRotation, int32_t newPosition);
    /// The button's text: the short name, and the heading on a second line when known.
    std::string ButtonText() const;
    /// True when the compass shades the bearings the rotator cannot reach.
    bool HasDeadZone() const { return rotation < 360; }
};

/// The heading for a position and a limit: unknown from 10000 on; else position - limit brought
/// into 0 to 359 (a negative multiple of 360 gives 360), kept as it is when it equals the
/// previous heading.
int32_t RotatorHeading(int32_t position, int32_t ccwLimit, int32_t previousHeading);

/// The compass of 360 x 360 pixels: the bearing of a click at (x, y), 0 to 360.
int32_t CompassClickBearing(int x, int y);

/// Where the radial at a bearing meets the compass circle of radius 180, relative to the
/// centre (y grows downward).
struct CompassPoint {
    int x;
    int y;
};
CompassPoint CompassRadialEnd(double bearingDegrees);
