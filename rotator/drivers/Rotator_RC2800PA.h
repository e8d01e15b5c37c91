// M2 RC2800P-A controller: "%03d\r" turns, "S\r" stops, "U\r" asks for the status line
// "A A=nnn S=n ..."; "N\r" gives the controller back to its front panel when we let go.
#pragma once

#include "rotator/drivers/LineRotator.h"

class Rotator_RC2800PA : public LineRotator {
public:
    using LineRotator::LineRotator;
    ~Rotator_RC2800PA() override;
    void DoStop() override;
    void OnTimer() override;

protected:
    bool DoInitialize() override;
    void DoRotate(int azimuth) override;
    void ParseLine(const std::string& line) override;

private:
    int m_lastSpeed = 0;
};
