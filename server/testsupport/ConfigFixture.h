// Test helpers for the server core: capture the log, load a configuration from a text without
// starting the network, and empty every global record list between cases.
//
//   testsupport::LoadResult r = testsupport::LoadConfigText(R"({"Radios": [{}]})");
//   EXPECT_EQ(r.errors, 0);
//   EXPECT_TRUE(r.Has("There are no stations in the configuration"));
//
// LoadConfigText resets the model first, so every case starts from empty lists.
#pragma once

#include <string>
#include <vector>

#include "server/log/CLog.h"

namespace testsupport {

/// Captures every line the server log shows (and the JSON library's messages, which it routes
/// into the server log as the application does) while it exists. The log level is raised to
/// the given one and restored afterwards. Lines are kept without their time stamps.
class LogCapture : public ILogSink {
public:
    explicit LogCapture(int level = CLog::kDebug);
    ~LogCapture() override;
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<std::string>& Lines() const { return m_lines; }
    void Clear() { m_lines.clear(); }

    void OnLogLine(const std::string& stamp, const std::string& text) override;
    void OnSetStatus(int) override {}

private:
    std::vector<std::string> m_lines;
    int m_oldLevel;
};

/// The outcome of one load.
struct LoadResult {
    int errors = 0;                 ///< the configuration's error count
    bool read = false;              ///< the file was valid JSON with at least one member
    bool running = false;           ///< no error: the server would have started
    std::vector<std::string> lines; ///< every log line of the load, in order

    /// Some line equals the text exactly.
    bool Has(const std::string& line) const;
    /// How many lines equal the text exactly.
    int Count(const std::string& line) const;
    /// Position of the first line equal to the text, -1 when none.
    int IndexOf(const std::string& line) const;
    /// Some line contains the text.
    bool HasSubstring(const std::string& part) const;
    /// All lines, one per line, for failure messages.
    std::string Dump() const;
};

/// The JSON text without the white space outside strings, so that writer output can be
/// compared with a one-line expectation: {"Antenna":7,"Description":[{"Direction":0}]}.
std::string CompactJson(const std::string& text);

/// Empties every global record list (antennas, systems, templates, radios, scenarios …) and
/// puts their settings back to the defaults.
void ResetModel();

/// Resets the model, writes the text to a temporary file and loads it with a configuration
/// that does not start the I/O manager; returns the error count and the log lines. The model
/// stays loaded until the next reset, so a test can inspect the records.
LoadResult LoadConfigText(const std::string& text, int level = CLog::kDebug);

/// A station file's text without its comment lines and with its "Switches" section (the last
/// one of the file) replaced by `tail` (which begins with its own comma), so that no switch link
/// is opened; the text unchanged but for the comments when it has no such section.
std::string StationWithoutSwitches(const std::string& path, const std::string& tail = "\n");

}  // namespace testsupport
