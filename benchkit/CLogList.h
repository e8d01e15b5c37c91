// Benchkit's log: every error and every reply of the switch becomes one line of it. The lines
// go to the form view's list box (through ILogTarget) and, with the time of day, to standard
// error. Lines are never removed. No wx here.
//
// Threads: user-interface thread only.
#pragma once

#include <string>

namespace benchkit {

/// The list box that shows the log; implemented by the form view, and by tests.
class ILogTarget {
public:
    virtual ~ILogTarget() = default;
    /// Appends the line at the end and scrolls it into view.
    virtual void AppendLine(const std::string& text) = 0;
};

class CLogList {
public:
    /// target may be null (lines then go to standard error only); it is not owned.
    explicit CLogList(ILogTarget* target = nullptr) : m_target(target) {}
    void SetTarget(ILogTarget* target) { m_target = target; }
    /// Also writes each line to standard error (on by default; tests turn it off).
    void SetEcho(bool on) { m_echo = on; }

    void AddLine(const std::string& text);
    /// printf-style formatting of one or two integers, then AddLine.
    void AddFormat(const char* format, int n);
    void AddFormat2(const char* format, int a, int b);
    /// The two texts with nothing between them, as one line.
    void AddTwo(const std::string& first, const std::string& second);
    /// The prefix followed by the system's message for the errno value.
    void AddSystemError(const std::string& prefix, int err);

    int Count() const { return m_count; }

private:
    ILogTarget* m_target;
    bool m_echo = true;
    int m_count = 0;
};

}  // namespace benchkit
