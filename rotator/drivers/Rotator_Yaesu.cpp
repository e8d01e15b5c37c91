#include "rotator/drivers/Rotator_Yaesu.h"

namespace {
constexpr int kMaxDigits = 5;   // "+0359" has four; more is no azimuth
}

bool Rotator_Yaesu::DoInitialize() {
    StartPolling();
    return true;
}

void Rotator_Yaesu::DoRotate(int azimuth) { Send(FormatNumber("M%03d\r", azimuth)); }

void Rotator_Yaesu::DoStop() { Send("S\r"); }

void Rotator_Yaesu::OnTimer() { Send("C\r"); }

void Rotator_Yaesu::OnChar(unsigned char byte) {
    if (byte == '\r' || byte == '\n') {
        if (!m_discard && m_digits > 0) ReportPosition(m_value);
        m_value = 0;
        m_digits = 0;
        m_discard = false;
        return;
    }
    if (m_discard) return;
    if (byte == '+' || byte == 'A' || byte == 'Z' || byte == '=') return;
    if (byte >= '0' && byte <= '9' && m_digits < kMaxDigits) {
        m_value = m_value * 10 + (byte - '0');
        ++m_digits;
        return;
    }
    // Anything else, or a run of digits too long for an azimuth: the whole reply is lost.
    Bad(std::string(1, static_cast<char>(byte)));
    m_value = 0;
    m_digits = 0;
    m_discard = true;
}
