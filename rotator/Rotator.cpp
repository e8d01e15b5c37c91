#include "rotator/Rotator.h"

#include <cstdio>

#include "platform/SystemError.h"
#include "rotator/RotatorMakes.h"

namespace {

constexpr int kStatusPollMinMs = 50;    // a shorter poll period would keep the controller busy
constexpr int kFixedPollMs = 5000;

std::string Format(const char* fmt, const std::string& a) {
    char buf[512];
    std::snprintf(buf, sizeof buf, fmt, a.c_str());
    return buf;
}

// Controller bytes shown in the log: printable ASCII as it is, anything else as \xNN, so
// that a stray CR or escape sequence cannot break a log line.
std::string Printable(const std::string& text) {
    std::string out;
    for (unsigned char c : text) {
        if (c >= 0x20 && c < 0x7F) {
            out += static_cast<char>(c);
        } else {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02X", c);
            out += buf;
        }
    }
    return out;
}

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
    m_serial = m_host.OpenPort(kSerialIdBase + position, port, line);
    if (!m_serial) return false;
    m_timer = m_host.MakeTimer(kTimerIdBase + position);
    if (DoInitialize()) {
        m_host.SetStatus(Format("%s created", m_port));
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
        char buf[300];
        std::snprintf(buf, sizeof buf, "Azimuth %d is outside %d to %d for the rotator on %s",
                      azimuth, m_make.minAzimuth, m_make.maxAzimuth, m_port.c_str());
        m_host.Log(LogLevel::Message, buf);
        return;
    }
    char buf[300];
    std::snprintf(buf, sizeof buf, "%s rotate to %d", m_port.c_str(), azimuth);
    m_host.SetStatus(buf);
    DoRotate(azimuth);
}

void Rotator::OnSerialEvent(int kind, long value) {
    if (!PortOpen()) return;
    if (kind == kSerialByte) {
        OnChar(static_cast<unsigned char>(value & 0xFF));
    } else if (kind == kSerialError) {
        // The port's own error line: the message, the port, a colon and the system's text.
        m_host.Log(LogLevel::Message, Format("Error getting status for %s", m_port) + " " + m_port +
                                          ": " + platform::SystemErrorText(static_cast<int>(value)));
    }
}

void Rotator::ReportPosition(int azimuth) {
    if (azimuth != m_lastReported) {
        char buf[40];
        std::snprintf(buf, sizeof buf, "%d %03d\r", m_index, azimuth);
        m_host.SendToClient(buf);
    }
    m_lastReported = azimuth;
}

void Rotator::Bad(const std::string& text) {
    const std::string msg = text.empty()
        ? Format("Bad response from rotator on %s", m_port)
        : "Bad response \"" + Printable(text) + "\" from rotator on " + m_port;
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
    int period = m_make.poll == PollMode::Every5s ? kFixedPollMs : m_poll;
    if (m_make.poll == PollMode::None) return;
    if (period < kStatusPollMinMs) {
        char buf[300];
        std::snprintf(buf, sizeof buf, "Poll period %d ms for %s is too short, polling every %d ms",
                      period, m_port.c_str(), kStatusPollMinMs);
        m_host.Log(LogLevel::Message, buf);
        period = kStatusPollMinMs;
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
