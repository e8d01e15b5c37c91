/*
 * Drives the RC2800P-A by line commands: start-up asks for status and starts polling, and each
 * timer tick asks again. ParseLine turns each "A A=nnn S=n ..." reply into a position report, and
 * into a status line when the speed changes.
 */
#include "rotator/drivers/Rotator_RC2800PA.h"

#include "rotator/TextFields.h"

Rotator_RC2800PA::~Rotator_RC2800PA() {
    if (PortOpen()) Send("N\r");
}

bool Rotator_RC2800PA::DoInitialize() {
    Send("U\r");
    StartPolling();
    return true;
}

void Rotator_RC2800PA::DoRotate(int azimuth) { Send(FormatNumber("%03d\r", azimuth)); }

void Rotator_RC2800PA::DoStop() { Send("S\r"); }

void Rotator_RC2800PA::OnTimer() { Send("U\r"); }

void Rotator_RC2800PA::ParseLine(const std::string& line) {
    const auto fields = rotator::SplitFields(line, ' ');
    int azimuth = 0;
    int speed = 0;
    if (fields.size() < 4 || fields[0] != "A" || fields[1].size() < 3 || fields[2].size() < 3 ||
        !rotator::ParseNumber(fields[1].substr(2), azimuth) ||
        !rotator::ParseNumber(fields[2].substr(2), speed)) {
        Bad("");
        return;
    }
    ReportPosition(azimuth);
    // m_lastSpeed starts at 0, so replies at speed 0 never post a status.
    if (speed != m_lastSpeed) {
        Host().SetStatus("Rotator " + Port() + " Speed " + std::to_string(speed));
        m_lastSpeed = speed;
    }
}
