#include "panels/tessel/RotatorState.h"

#include <cmath>

namespace {
constexpr int32_t kPositionLimit = 10000;   // positions from here on are not real
constexpr double kPi = 3.14159265;
constexpr double kDegreesPerRadian = 57.29577957855229;
constexpr int kCompassCentre = 180;
constexpr double kCompassRadius = 180.0;
}  // namespace

int32_t RotatorHeading(int32_t position, int32_t ccwLimit, int32_t previousHeading) {
    if (position >= kPositionLimit) return RotatorState::kUnknown;
    const int64_t d = int64_t{position} - int64_t{ccwLimit};
    if (d == previousHeading) return previousHeading;
    int64_t heading = d % 360;
    if (d < 0) heading += 360;
    return static_cast<int32_t>(heading);
}

void RotatorState::Update(int32_t newCcwLimit, int32_t newRotation, int32_t newPosition) {
    if (newCcwLimit != kUnknown) ccwLimit = newCcwLimit;
    if (newRotation != kUnknown) rotation = newRotation;
    if (newPosition != kUnknown) position = newPosition;
    heading = RotatorHeading(newPosition, ccwLimit, heading);
}

std::string RotatorState::ButtonText() const {
    if (heading == kUnknown) return shortName;
    return shortName + "\n" + std::to_string(heading);
}

int32_t CompassClickBearing(int x, int y) {
    // In single precision, as the panel has always computed it: the conversion factor is a
    // little above 180 / pi, and only the float rounding makes a click straight above the
    // centre 0 rather than 360.
    const float degrees = static_cast<float>(
        std::atan2(static_cast<double>(y - kCompassCentre), static_cast<double>(x - kCompassCentre)) *
        kDegreesPerRadian);
    float bearing = degrees + 90.0f;
    if (bearing < 0) bearing += 360.0f;
    return static_cast<int32_t>(bearing + 0.5f);
}

CompassPoint CompassRadialEnd(double bearingDegrees) {
    const double radians = bearingDegrees * kPi / 180.0;
    return {static_cast<int>(kCompassRadius * std::sin(radians) + 0.5),
            -static_cast<int>(kCompassRadius * std::cos(radians) + 0.5)};
}
