// M2 RC2800P-X controller: "A%d\r" turns, "S\r" stops; the controller sends "A=nnn S=n"
// lines by itself while it moves, so it is never polled.
#pragma once

#include "rotator/drivers/LineRotator.h"

class Rotator_RC2800PX : public LineRotator {
public:
    using LineRotator::LineRotator;
    void DoStop() override;

protected:
    bool DoInitialize() override;
    void DoRotate(int azimuth) override;
    void ParseLine(const std::string& line) override;

private:
    int m_lastSpeed = 0;
};
