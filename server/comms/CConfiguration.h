// Public. The server's configuration: reads the station description (one JSON file) into the
// global record lists, runs their post-load checks in a fixed order, counts the errors, and
// only when there are none reports demo mode and starts the I/O manager.
//
// The application owns one CConfiguration and calls ReadConfiguration once per run, on the
// user-interface thread, before the worker thread exists. The records themselves live in the
// global lists (theAntennas, theRadios …), not here; this object holds only the error count.
#pragma once

#include <cstdint>
#include <cstdio>

class JsonValue;

class CConfiguration {
public:
    /// startServices false: a load that finds no error reports demo mode but does not start
    /// the I/O manager (tests load configurations without bringing up the network).
    explicit CConfiguration(bool startServices = true) : m_startServices(startServices) {}
    CConfiguration(const CConfiguration&) = delete;
    CConfiguration& operator=(const CConfiguration&) = delete;

    /// User-interface thread, once per run. Reads the open file (the caller closes it), fills
    /// the global lists, checks them and starts the server when nothing was wrong. The outcome
    /// is in the log, in GetErrorCount and in IsRunning.
    void ReadConfiguration(std::FILE* file);

    /// Failing sections plus failing post-load steps of the last load.
    int32_t GetErrorCount() const { return m_errorCount; }
    /// The file was read (valid JSON with at least one member), whatever the error count.
    bool WasRead() const { return m_read; }
    /// The load found no error and the I/O manager was asked to start.
    bool IsRunning() const { return m_running; }

private:
    void HandleMember(const JsonValue* label);
    void RunPostLoadSteps();
    void CountFailure(bool ok) {
        if (!ok) ++m_errorCount;
    }

    int32_t m_errorCount = 0;
    bool m_startServices;
    bool m_read = false;
    bool m_running = false;
};
