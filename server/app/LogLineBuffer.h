// The lines of the server's log window: a queue that any thread fills and the user-interface
// thread empties in one go, and the lines shown, at most the newest kMaxLines of them. Older
// lines leave the window (every line has gone to standard error as well), so a client that
// makes the server log without pause cannot grow its memory. No wx here.
//
// Push: any thread. Flush, Count and At: the user-interface thread only.
#pragma once

#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

class LogLineBuffer {
public:
    static constexpr size_t kMaxLines = 10000;

    /// Queues a line. True when the queue was empty: the caller then asks the user-interface
    /// thread for one Flush, which takes every line queued until it runs.
    bool Push(std::string line);
    /// Moves the queued lines to the shown ones, dropping the oldest beyond kMaxLines. Returns
    /// the lines that were added (at most kMaxLines), for the caller to measure.
    const std::vector<std::string>& Flush();

    size_t Count() const { return m_shown.size(); }
    /// A shown line, oldest first.
    const std::string& At(size_t i) const { return m_shown[i]; }

private:
    std::mutex m_mutex;
    std::deque<std::string> m_queued;    // guarded by m_mutex; at most kMaxLines
    std::deque<std::string> m_shown;     // at most kMaxLines
    std::vector<std::string> m_added;    // the last Flush's lines
};
