#include "rotator/drivers/Rotator_RotorEZ.h"

namespace {
constexpr int kReplyDigits = 3;
}

bool Rotator_RotorEZ::DoInitialize() {
    StartPolling();
    return true;
}

void Rotator_RotorEZ::DoRotate(int azimuth) { Send(FormatNumber("AP1%03d;AM1;", azimuth)); }

void Rotator_RotorEZ::DoStop() { Send(";"); }

void Rotator_RotorEZ::OnTimer() { Send("AI1;"); }

void Rotator_RotorEZ::OnChar(unsigned char byte) {
    if (byte == ';') {
        // A reply cut short by the next ";" still counts with the digits it has.
        if (m_inReply && m_digits > 0) ReportPosition(m_value);
        m_inReply = true;
        m_value = 0;
        m_digits = 0;
        return;
    }
    if (byte >= '0' && byte <= '9') {
        if (!m_inReply) return;   // a digit after a whole reply starts no position of its own
        m_value = m_value * 10 + (byte - '0');
        if (++m_digits == kReplyDigits) {
            ReportPosition(m_value);
            m_inReply = false;
        }
        return;
    }
    Bad(std::string(1, static_cast<char>(byte)));
    m_inReply = false;
}
