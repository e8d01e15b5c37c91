// Alfa Spid controller (Rot1Prog frames at 1200 baud): every command is a 13-byte frame
// 'W', azimuth digits, elevation digits, command byte, blank; the reply is 'W', three digit
// values (not characters) of azimuth + 360, and a blank.
#pragma once

#include <string>

#include "rotator/Rotator.h"

class Rotator_AlfaSpid : public Rotator {
public:
    using Rotator::Rotator;
    void DoStop() override;
    void OnTimer() override;

    /// The frames, for the tests and the peer comparison.
    static std::string SetFrame(int azimuth);
    static std::string StopFrame();
    static std::string StatusFrame();

protected:
    bool DoInitialize() override;
    void DoRotate(int azimuth) override;
    void OnChar(unsigned char byte) override;

private:
    void Resync();
    std::string m_frame;        // bytes of the reply so far, starting at a 'W'
    bool m_lostSync = false;    // bytes are being skipped while looking for a 'W'
};
