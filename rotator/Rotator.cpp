/*
 * Initialize gets a port and a timer from the host under identifiers made from the list position,
 * then hands start-up to DoInitialize, which drivers override; the base version always refuses.
 * After that the host routes port bytes through OnSerialEvent to the driver's OnChar and timer
 * expiries to OnTimer. The driver answers through ReportPosition, Bad, Send and the two timer
 * starters.
 */
#include "rotator/Rotator.h"

#include <cstdio>

#include "platform/SystemError.h"
#include "rotator/RotatorMakes.h"
#include "rotator/TextFields.h"

namespace {

constexpr int kMinPollMs = 50;    // a shorter poll period would keep the controller busy
// Used in place of the configured period for makes whose poll mode is Every5s.
constexpr int kFixedPollMs = 5000;

}  // namespace

Rotator::Rotator(RotatorHost& host, const RotatorMake& make) : m_host(host), m_make(make) {}

Rotator::~Rotator() {
    m_serial.reset();   // the port first (its worker ends), then the timer
    m_timer.reset();
}

bool Rotator::Initialize(int position, int index, const std::string& port, int poll) {
    m_port = port;
    m_poll = poll;
    m_index = index;
    LineSettings line;
    line.baud = m_make.baud;
    // Position 3, for example, gets serial event 503 and timer 124; the manager subtracts the same
    // bases to find the rotator again.
    m_serial = m_host.OpenPort(kSerialIdBase + position, port, line);
    if (!m_serial) return false;
    m_timer = m_host.MakeTimer(kTimerIdBase + position);
    if (DoInitialize()) {
        m_host.SetStatus(m_port + " created");
        return true;
    }
    m_serial.reset();
    m_timer.reset();
    return false;
}

bool Rotator::DoInitialize() {
    m_host.Log(LogLevel::Message, "Rotor type is not implemented");
    return false;
}

void Rotator::Rotate(int azimuth) {
    if (azimuth < m_make.minAzimuth || azimuth > m_make.maxAzimuth) {
        char buf[100];
        std::snprintf(buf, sizeof buf, "Azimuth %d is outside %d to %d for the rotator on ",
                      azimuth, m_make.minAzimuth, m_make.maxAzimuth);
        // Logged as, for example, "Azimuth 500 is outside 0 to 450 for the rotator on " followed
        // by the port name; both ends of the range are accepted.
        m_host.Log(LogLevel::Message, buf + m_port);
        return;
    }
    m_host.SetStatus(m_port + " rotate to " + std::to_string(azimuth));
    DoRotate(azimuth);
}

void Rotator::OnSerialEvent(int kind, long value) {
    // Events queued before the port closed are dropped here.
    if (!PortOpen()) return;
    if (kind == kSerialByte) {
        OnChar(static_cast<unsigned char>(value & 0xFF));
    } else if (kind == kSerialError) {
        // The port's own error line: the message, the port, a colon and the system's text.
        m_host.Log(LogLevel::Message, "Error getting status for " + m_port + " " + m_port + ": " +
                                          platform::SystemErrorText(static_cast<int>(value)));
    }
}

void Rotator::ReportPosition(int azimuth) {
    if (azimuth != m_lastReported) {
        char buf[40];
        // Index 2 at 45 degrees sends "2 045\r". m_lastReported starts at INT_MIN, so the first
        // position is always sent.
        std::snprintf(buf, sizeof buf, "%d %03d\r", m_index, azimuth);
        m_host.SendToClient(buf);
    }
    m_lastReported = azimuth;
}

void Rotator::Bad(const std::string& text) {
    const std::string msg = text.empty()
        ? "Bad response from rotator on " + m_port
        : "Bad response \"" + rotator::Printable(text) + "\" from rotator on " + m_port;
    m_host.SetStatus(msg);
    if (!m_badResponse) {
        m_host.Log(LogLevel::Error, msg);
        m_badResponse = true;
    }
}

void Rotator::Send(const std::string& bytes) {
    if (m_serial) m_serial->Write(bytes);
}

void Rotator::StartPolling() {
    if (!m_timer) return;
    // Every5s ignores the configured period, and None returns without starting the timer. A
    // configured 20 ms is raised to 50 ms with a log line.
    int period = m_make.poll == PollMode::Every5s ? kFixedPollMs : m_poll;
    if (m_make.poll == PollMode::None) return;
    if (period < kMinPollMs) {
        m_host.Log(LogLevel::Message, "Poll period " + std::to_string(period) + " ms for " + m_port +
                                          " is too short, polling every " +
                                          std::to_string(kMinPollMs) + " ms");
        period = kMinPollMs;
    }
    m_timer->Start(period, false);
}

void Rotator::StartOnce(int ms) {
    if (m_timer) m_timer->Start(ms, true);
}

bool Rotator::PortOpen() const { return m_serial && m_serial->IsOpen(); }

std::string Rotator::FormatNumber(const char* fmt, int value) {
    char buf[64];
    std::snprintf(buf, sizeof buf, fmt, value);
    return buf;
}
