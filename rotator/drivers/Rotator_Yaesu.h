// Yaesu GS-232 computer interface: "M%03d\r" turns, "S\r" stops, "C\r" asks for the azimuth,
// which comes back as "+0nnn" or "AZ=nnn" and a line end.
#pragma once

#include "rotator/Rotator.h"

class Rotator_Yaesu : public Rotator {
public:
    using Rotator::Rotator;
    void DoStop() override;
    void OnTimer() override;

protected:
    bool DoInitialize() override;
    void DoRotate(int azimuth) override;
    void OnChar(unsigned char byte) override;

private:
    int m_value = 0;
    int m_digits = 0;          // digits of the reply so far
    bool m_discard = false;    // a bad byte spoilt this reply: skip to its line end
};
