// A log window for tests whose lines are written by the I/O worker while the test reads them.
#pragma once

#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "server/log/CLog.h"

class WorkerLog : public ILogSink {
public:
    explicit WorkerLog(int level = CLog::kDebug) {
        m_level = theLog.GetLevel();
        theLog.SetLevel(level);
        theLog.SetWindow(this);
    }
    ~WorkerLog() override {
        theLog.SetWindow(nullptr);
        theLog.SetLevel(m_level);
    }
    WorkerLog(const WorkerLog&) = delete;
    WorkerLog& operator=(const WorkerLog&) = delete;

    void OnLogLine(const std::string&, const std::string& text) override {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_lines.push_back(text);
    }
    void OnSetStatus(int) override {}

    std::vector<std::string> Lines() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_lines;
    }
    int Count(const std::string& line) {
        int n = 0;
        for (const std::string& l : Lines()) n += l == line;
        return n;
    }
    /// Waits (bounded) until the line has been shown at least once.
    bool WaitFor(const std::string& line) {
        for (int i = 0; i < 1000; ++i) {
            if (Count(line) > 0) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
    std::string Dump() {
        std::string all;
        for (const std::string& l : Lines()) all += l + "\n";
        return all;
    }

private:
    std::mutex m_mutex;
    std::vector<std::string> m_lines;
    int m_level;
};
