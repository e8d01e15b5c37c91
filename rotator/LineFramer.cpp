/*
 * Feed walks the bytes one at a time. m_buffer, m_afterCr and m_dropping persist between calls, so
 * a line or a CR-LF pair may be split across Feed calls.
 */
#include "rotator/LineFramer.h"

void LineFramer::Reset() {
    m_buffer.clear();
    m_afterCr = false;
    m_dropping = false;
}

void LineFramer::Feed(const char* data, size_t n, Sink& sink) {
    for (size_t i = 0; i < n; ++i) {
        const char c = data[i];
        if (c == '\n' && m_afterCr) {
            m_afterCr = false;
            continue;
        }
        m_afterCr = (c == '\r');
        if (c == '\r') {
            if (m_dropping) {
                m_dropping = false;
            } else if (!m_buffer.empty()) {
                std::string line;
                line.swap(m_buffer);
                sink.OnLine(line);
            }
            continue;
        }
        if (m_dropping) continue;
        // The buffer holds at most kMaxLine bytes: a 1024-byte line is kept, and its 1025th byte
        // drops it.
        if (m_buffer.size() >= kMaxLine) {
            m_dropping = true;
            m_buffer.clear();
            sink.OnLineTooLong();
            continue;
        }
        m_buffer += c;
    }
}
