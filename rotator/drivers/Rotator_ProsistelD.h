// Prosistel D controller: commands start with STX and the axis letter 'A' and end with CR;
// "AG%03d" turns, "AG997" stops, and the azimuth comes back as STX "A,?,nnn,s" CR.
#pragma once

#include "rotator/drivers/LineRotator.h"

class Rotator_ProsistelD : public LineRotator {
public:
    using LineRotator::LineRotator;
    void DoStop() override;
    void OnTimer() override;

protected:
    bool DoInitialize() override;
    void DoRotate(int azimuth) override;
    void ParseLine(const std::string& line) override;
};
