/*
 * Loads configuration text the way the server does, while recording every log line it produces.
 * LogCapture takes over the log's window, level and JSON sink for its lifetime and gives them back
 * when it is destroyed. LoadConfigText empties the global lists and writes the text to a temporary
 * file. It then reads that file inside a capture scope and copies out the error count, the read
 * and running flags and the lines. The remaining functions search captured lines, strip JSON white
 * space, or prepare station files without switch links.
 */
#include "server/testsupport/ConfigFixture.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <unistd.h>

#include "json/JsonLog.h"
#include "server/comms/CN1MMSettings.h"
#include "server/comms/CSwitchList.h"
#include "server/model/CAntennaList.h"
#include "server/engine/CFunctionList.h"
#include "server/engine/CScenarioList.h"
#include "server/model/CAntennaSystemList.h"
#include "server/model/CAntennaTemplateList.h"
#include "server/comms/CConfiguration.h"
#include "server/model/CLayoutList.h"
#include "server/model/CRadioList.h"
#include "server/model/CRelativeAntennaList.h"
#include "server/model/CRotorList.h"

namespace testsupport {

namespace {

// JSON messages keep their own level. Passing the text through "%s" keeps any '%' in a message
// from being read as a format directive.
void JsonToLog(void*, int level, const char* text) { theLog.Print(level, "%s", text); }

}  // namespace

// The old level is saved in the initializer before SetLevel replaces it, so that the destructor
// can restore it.
LogCapture::LogCapture(int level) : m_oldLevel(theLog.GetLevel()) {
    theLog.SetLevel(level);
    theLog.SetWindow(this);
    SetJsonLogSink(&JsonToLog, nullptr);
}

// Undoes the constructor in reverse order: the sink and the window are detached before the level
// goes back.
LogCapture::~LogCapture() {
    SetJsonLogSink(nullptr, nullptr);
    theLog.SetWindow(nullptr);
    theLog.SetLevel(m_oldLevel);
}

// The time stamp is dropped, so the lines can be compared with fixed expectations.
void LogCapture::OnLogLine(const std::string&, const std::string& text) { m_lines.push_back(text); }

bool LoadResult::Has(const std::string& line) const { return IndexOf(line) >= 0; }

int LoadResult::Count(const std::string& line) const {
    int n = 0;
    for (const std::string& l : lines)
        if (l == line) ++n;
    return n;
}

int LoadResult::IndexOf(const std::string& line) const {
    for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i] == line) return static_cast<int>(i);
    return -1;
}

bool LoadResult::HasSubstring(const std::string& part) const {
    for (const std::string& l : lines)
        if (l.find(part) != std::string::npos) return true;
    return false;
}

std::string LoadResult::Dump() const {
    std::string all;
    for (const std::string& l : lines) all += "  | " + l + "\n";
    return all;
}

// Every quote toggles the in-string state, so spaces inside strings survive. For example, {"a b":
// 1} becomes {"a b":1}.
std::string CompactJson(const std::string& text) {
    std::string out;
    bool inString = false;
    for (char c : text) {
        if (c == '"') inString = !inString;
        if (!inString && (c == ' ' || c == '\n' || c == '\r' || c == '\t')) continue;
        out += c;
    }
    return out;
}

void ResetModel() {
    theAntennas.Clear();
    theSystems.Clear();
    theTemplates.Clear();
    theRadios.Clear();
    theRotors.Clear();
    theLayouts.Clear();
    theRelativeAntennas.Clear();
    theScenarios.Clear();
    theFunctions.Clear();
    theSwitches.Clear();
    theN1MMSettings.Clear();
}

// If mkstemp fails, the result has errors -1 and read false, and no load happens. Flushing and
// rewinding are needed so that the reader sees every written byte from the start of the file. The
// capture scope ends before fclose, so the log is restored before the file goes away.
LoadResult LoadConfigText(const std::string& text, int level) {
    ResetModel();
    LoadResult result;
    char path[] = "/tmp/zevo-config-XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0) {
        result.errors = -1;
        return result;
    }
    FILE* file = fdopen(fd, "w+");
    std::fwrite(text.data(), 1, text.size(), file);
    std::fflush(file);
    std::rewind(file);
    {
        LogCapture capture(level);
        CConfiguration configuration(false);
        configuration.ReadConfiguration(file);
        result.errors = configuration.GetErrorCount();
        result.read = configuration.WasRead();
        result.running = configuration.IsRunning();
        result.lines = capture.Lines();
    }
    std::fclose(file);
    unlink(path);
    return result;
}

// Lines whose first non-blank character is '#' are dropped. The section is matched only as a
// comma, a newline and two spaces before "Switches". Everything from that comma up to, but not
// including, the last '}' is replaced by `tail`, so the closing brace stays.
std::string StationWithoutSwitches(const std::string& path, const std::string& tail) {
    std::ifstream in(path);
    std::string text, line;
    while (std::getline(in, line)) {
        const auto first = line.find_first_not_of(" \t");
        if (first != std::string::npos && line[first] == '#') continue;
        text += line + "\n";
    }
    const auto switches = text.find(",\n  \"Switches\"");
    if (switches != std::string::npos) text.replace(switches, text.rfind('}') - switches, tail);
    return text;
}

}  // namespace testsupport
