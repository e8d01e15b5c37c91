/*
 * Gathers reply bytes into lines ended by CR, skipping LF, passes non-empty lines to ParseLine and
 * reports over-long lines as bad.
 */
#include "rotator/drivers/LineRotator.h"

void LineRotator::OnChar(unsigned char byte) {
    if (byte == '\n') return;
    if (byte == '\r') {
        std::string line;
        line.swap(m_line);
        if (!line.empty()) ParseLine(line);
        return;
    }
    m_line += static_cast<char>(byte);
    if (m_line.size() > kMaxLine) {
        Bad(m_line);
        m_line.clear();
    }
}
