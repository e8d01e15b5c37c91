// LineRotator: the common part of the drivers whose controllers answer in text lines ended
// by a carriage return (Prosistel D, RC2800P-A, RC2800P-X). It collects the reply bytes and
// hands each non-empty line to the make's parser.
#pragma once

#include <string>

#include "rotator/Rotator.h"

class LineRotator : public Rotator {
public:
    using Rotator::Rotator;
    /// A reply line is at most this long; more without a CR is a bad response.
    static constexpr size_t kMaxLine = 20;

protected:
    void OnChar(unsigned char byte) override;
    virtual void ParseLine(const std::string& line) = 0;

private:
    std::string m_line;
};
