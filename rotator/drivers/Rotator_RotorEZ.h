// Idiom Press Rotor-EZ (and the Hy-Gain DCU-1 with a Rotor-EZ board): "AP1%03d;AM1;" turns,
// ";" stops, "AI1;" asks for the azimuth, which comes back as ";" and three digits.
#pragma once

#include "rotator/Rotator.h"

class Rotator_RotorEZ : public Rotator {
public:
    using Rotator::Rotator;
    void DoStop() override;
    void OnTimer() override;

protected:
    bool DoInitialize() override;
    void DoRotate(int azimuth) override;
    void OnChar(unsigned char byte) override;

private:
    bool m_inReply = false;    // a ";" opened a reply whose digits are coming
    int m_value = 0;
    int m_digits = 0;
};
