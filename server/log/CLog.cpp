/*
 * A process-wide logger formats printf-style messages, drops those above the current level, stamps
 * each with the local time and writes it to stderr and to an optional window sink. A mutex guards
 * the window pointer and serialises output, so lines and status changes from different threads
 * never interleave; the level is atomic and read without the lock.
 */
#include "server/log/CLog.h"

#include <cstdarg>
#include <cstdio>
#include <ctime>

#include "platform/SystemError.h"

CLog theLog;

namespace {

// Fills a printf-style format; never fails on a long result.
std::string FormatV(const char* format, va_list args) {
    if (!format) return std::string();
    char small[512];
    va_list copy;
    // The list is used twice, once here and once for a long result, so this pass takes a copy.
    va_copy(copy, args);
    const int n = std::vsnprintf(small, sizeof small, format, copy);
    va_end(copy);
    if (n < 0) return std::string();
    if (static_cast<size_t>(n) < sizeof small) return std::string(small, static_cast<size_t>(n));
    // A 600-character result gives n = 600: the buffer gets 601 bytes for the terminator, then is
    // cut back to 600.
    std::string big(static_cast<size_t>(n) + 1, '\0');
    std::vsnprintf(big.data(), big.size(), format, args);
    big.resize(static_cast<size_t>(n));
    return big;
}

std::string Format(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string s = FormatV(format, args);
    va_end(args);
    return s;
}

// "HH:MM:SS" of the local time now.
std::string TimeStamp() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", local.tm_hour, local.tm_min, local.tm_sec);
    return buf;
}

}  // namespace

void CLog::SetWindow(ILogSink* window) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_window = window;
}

void CLog::DetachWindow(ILogSink* window) {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Clears only if this sink is still the one registered, so a late detach cannot remove a newer
    // window.
    if (m_window == window) m_window = nullptr;
}

void CLog::SetLevel(int level) {
    // Out-of-range levels are clamped to kError..kDebug rather than rejected.
    if (level < kError) level = kError;
    if (level > kDebug) level = kDebug;
    m_level.store(level, std::memory_order_relaxed);
}

void CLog::Print(int level, const char* format, ...) {
    // Checked before formatting, so suppressed messages cost no formatting.
    if (level > GetLevel()) return;
    va_list args;
    va_start(args, format);
    std::string text = FormatV(format, args);
    va_end(args);
    Show(std::move(text));
}

void CLog::Post(const std::string& text) { Show(text); }

void CLog::PostFormat1(const char* format, int value) { Show(Format(format, value)); }

void CLog::PostSystemError(const std::string& text, int err) {
    Show(text + " " + platform::SystemErrorText(err));
}

void CLog::PostSocketError(const std::string& text, int err) {
    Show(text + platform::SocketErrorName(err));
}

void CLog::SetStatus(int index) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_window) m_window->OnSetStatus(index);
}

void CLog::Show(std::string text) {
    // A line end at the end of a format would leave an empty line behind; the list shows lines.
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    std::lock_guard<std::mutex> lock(m_mutex);
    const std::string stamp = TimeStamp();   // taken in turn, so stamps never go back
    std::string line;
    line.reserve(stamp.size() + text.size() + 2);
    line.append(stamp).append(" ").append(text).append("\n");
    std::fwrite(line.data(), 1, line.size(), stderr);
    // The window gets the stamp and text separately, without the line end written to stderr.
    if (m_window) m_window->OnLogLine(stamp, text);
}
