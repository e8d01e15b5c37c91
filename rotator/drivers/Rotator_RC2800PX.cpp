/*
 * Drives the RC2800P-X, which sends replies by itself, so start-up only sends a bare CR and starts
 * no polling. Each turn is also logged. Each reply line must open with A= and S= fields before its
 * azimuth is reported.
 */
#include "rotator/drivers/Rotator_RC2800PX.h"

#include "rotator/TextFields.h"

bool Rotator_RC2800PX::DoInitialize() {
    Send("\r");
    return true;
}

void Rotator_RC2800PX::DoRotate(int azimuth) {
    Send(FormatNumber("A%d\r", azimuth));
    Host().Log(LogLevel::Message, FormatNumber("Sending %d to RC2800PX", azimuth));
}

void Rotator_RC2800PX::DoStop() { Send("S\r"); }

void Rotator_RC2800PX::ParseLine(const std::string& line) {
    if (line[0] == 'M') return;   // the controller's own messages
    const auto fields = rotator::SplitFields(line, ' ');
    int azimuth = 0;
    int speed = 0;
    // "A=045 S=3": two fields are a whole reply; more may follow.
    if (fields.size() < 2 || fields[0].size() < 3 || fields[0].compare(0, 2, "A=") != 0 ||
        fields[1].size() < 3 || fields[1].compare(0, 2, "S=") != 0 ||
        !rotator::ParseNumber(fields[0].substr(2), azimuth) ||
        !rotator::ParseNumber(fields[1].substr(2), speed)) {
        Bad(line);
        return;
    }
    // For "A=045 S=3" the fields after their two-character prefixes give 45 and 3, so 45 is
    // reported, and a status is posted only if 3 differs from the last speed.
    ReportPosition(azimuth);
    if (speed != m_lastSpeed) {
        Host().SetStatus("Rotator " + Port() + " Speed " + std::to_string(speed));
        m_lastSpeed = speed;
    }
}
