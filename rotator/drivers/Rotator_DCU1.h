// Hy-Gain DCU-1: "AP1%03d;" sets the heading and "AM1;" about 200 ms later starts the turn.
// The controller cannot be asked for its azimuth, so this driver never reports one.
#pragma once

#include "rotator/Rotator.h"

class Rotator_DCU1 : public Rotator {
public:
    using Rotator::Rotator;
    void OnTimer() override;

protected:
    bool DoInitialize() override;
    void DoRotate(int azimuth) override;
};
