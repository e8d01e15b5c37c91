// The server's log: one global object (theLog) that every thread writes to. A line is formatted
// on the writer's thread, written to standard error with its "HH:MM:SS " time stamp and handed
// to the window that shows the log (when one is set) through ILogSink, which must pass a copy
// to its own thread and return at once. Lines above the chosen level are dropped where they
// are written.
#pragma once

#include <atomic>
#include <mutex>
#include <string>

/// What the log needs of the window that shows it. The log calls it on the writer's thread (the
/// user-interface thread or the worker) and never twice at the same time; an implementation
/// queues the values to its own thread and returns without blocking.
class ILogSink {
public:
    virtual ~ILogSink() = default;
    /// One shown line: its time stamp ("HH:MM:SS", local time) and its text (no line end).
    virtual void OnLogLine(const std::string& stamp, const std::string& text) = 0;
    /// The status index for the window icon: 0 all switches operational, 1 or 2 not.
    virtual void OnSetStatus(int index) = 0;
};

/// The log. Any thread may write; the level and the window may be changed from any thread
/// while others write (a writer may see a level change one line late). Does not own the sink.
class CLog {
public:
    static constexpr int kError = 0;   ///< errors only
    static constexpr int kInfo = 1;    ///< information
    static constexpr int kDebug = 2;   ///< debug lines

    constexpr CLog() = default;
    CLog(const CLog&) = delete;
    CLog& operator=(const CLog&) = delete;

    /// The window that receives lines and status from now on; null detaches it. After the
    /// call returns the old sink is no longer called.
    void SetWindow(ILogSink* window);
    /// Detaches the window if it is still the one set (a window that goes leaves its successor
    /// in place). After the call returns it is no longer called.
    void DetachWindow(ILogSink* window);
    /// The highest level shown from now on (clamped to 0..2).
    void SetLevel(int level);
    /// The current level; callers use it to skip building a debug text that would be dropped.
    int GetLevel() const { return m_level.load(std::memory_order_relaxed); }

    /// Drops the line when level is above the current level; otherwise fills the printf-style
    /// format and posts the text.
    void Print(int level, const char* format, ...) __attribute__((format(printf, 3, 4)));
    /// Shows the text, whatever the level.
    void Post(const std::string& text);
    /// Fills a format that takes one integer and shows it, whatever the level.
    void PostFormat1(const char* format, int value);
    /// Shows the text, a blank and the system's message for an errno value.
    void PostSystemError(const std::string& text, int err);
    /// Shows the text followed directly by the socket error's name from the error table, or by
    /// the number in decimal when the table has none. err is an errno value (mapped to its
    /// Winsock number) or a Winsock number itself.
    void PostSocketError(const std::string& text, int err);
    /// Hands the status index to the window, when one is set.
    void SetStatus(int index);

private:
    void Show(std::string text);

    std::atomic<int> m_level{kInfo};
    std::mutex m_mutex;                 // guards m_window and orders the lines of all threads
    ILogSink* m_window = nullptr;       // guarded by m_mutex
};

/// The server's log.
extern CLog theLog;
