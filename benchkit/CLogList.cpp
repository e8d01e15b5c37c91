/*
 * Every entry passes through AddLine, which counts it and hands it to the target if one is set.
 * When echo is on, AddLine also prints it to standard error after the local time as HH:MM:SS. The
 * other adders only build the text first, and snprintf cuts it at 511 characters.
 */
#include "benchkit/CLogList.h"

#include "platform/SystemError.h"

#include <cstdio>
#include <ctime>

namespace benchkit {

void CLogList::AddLine(const std::string& text) {
    ++m_count;
    if (m_target) m_target->AppendLine(text);
    if (m_echo) {
        const std::time_t now = std::time(nullptr);
        std::tm tm {};
        localtime_r(&now, &tm);
        std::fprintf(stderr, "%02d:%02d:%02d %s\n", tm.tm_hour, tm.tm_min, tm.tm_sec, text.c_str());
        std::fflush(stderr);
    }
}

void CLogList::AddFormat(const char* format, int n) {
    char line[512];
    std::snprintf(line, sizeof line, format, n);
    AddLine(line);
}

void CLogList::AddFormat2(const char* format, int a, int b) {
    char line[512];
    std::snprintf(line, sizeof line, format, a, b);
    AddLine(line);
}

void CLogList::AddTwo(const std::string& first, const std::string& second) { AddLine(first + second); }

void CLogList::AddSystemError(const std::string& prefix, int err) {
    AddLine(prefix + platform::SystemErrorText(err));
}

}  // namespace benchkit
