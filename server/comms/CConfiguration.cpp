#include "server/comms/CConfiguration.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>

#include "json/Json.h"
#include "json/JsonValue.h"
#include "server/comms/CClientList.h"
#include "server/comms/CIOManager.h"
#include "server/log/CLog.h"
#include "server/comms/CN1MMSettings.h"
#include "server/comms/CSwitchList.h"
#include "server/comms/PlixText.h"
#include "server/model/CAntennaList.h"
#include "server/engine/CFunctionList.h"
#include "server/engine/CScenarioList.h"
#include "server/model/CAntennaSystemList.h"
#include "server/model/CAntennaTemplateList.h"
#include "server/model/CLayoutList.h"
#include "server/model/CRadioList.h"
#include "server/model/CRelativeAntennaList.h"
#include "server/model/CRotorList.h"

namespace {

// The top-level sections; the file's order decides the order in which they are read.
struct SectionReader {
    const char* key;
    const char* found;          // debug line announcing the section
    bool (*read)(const JsonValue* value);
};

const SectionReader kSections[] = {
    {"Templates", "Found Templates in config", +[](const JsonValue* v) { return theTemplates.Read(v); }},
    {"Antennas", "Found Antennas in config", +[](const JsonValue* v) { return theAntennas.Read(v); }},
    {"Systems", "Found Systems in config", +[](const JsonValue* v) { return theSystems.Read(v); }},
    {"Scenarios", "Found Scenarios in config", +[](const JsonValue* v) { return theScenarios.Read(v); }},
    {"Functions", "Found Functions in config", +[](const JsonValue* v) { return theFunctions.Read(v); }},
    {"Layout", "Found Layout in config", +[](const JsonValue* v) { return theLayouts.Read(v); }},
    {"RelativeAntennas", "Found RelativeAntennas in config", +[](const JsonValue* v) { return theRelativeAntennas.Read(v); }},
    {"Rotators", "Found Rotators in config", +[](const JsonValue* v) { return theRotors.Read(v); }},
    {"Radios", "Found Radios in config", +[](const JsonValue* v) { return theRadios.Read(v); }},
    {"Switches", "Found Switches in config", +[](const JsonValue* v) { return theSwitches.Read(v); }},
    {"N1MMLogger", "Found N1MM Logger in config", +[](const JsonValue* v) { return theN1MMSettings.Read(v); }},
};

// A port setting must name a real port; the getter's 0 for a value of the wrong type and any
// number outside 1..65535 are refused (a server listening on "port 0" would take a random one).
bool ReadPort(const JsonValue* label, const char* key, int32_t& port) {
    const int32_t value = label->GetNumber();
    if (value < 1 || value > 65535) {
        theLog.Print(CLog::kError, "%s %d is not a port number from 1 to 65535", key, value);
        return false;
    }
    port = value;
    return true;
}

// A configuration saved by a Windows editor in its code page has text that is not UTF-8. Each
// string of the file text (outside "#" comment lines) that is not UTF-8 is read as
// Windows-1252, with one line naming the item it belongs to (the label before it), so that
// clients get UTF-8, valid JSON text, for it. Lines keep their numbers.
std::string ReadWindowsTextAsUtf8(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    std::string item = "?";
    uint32_t line = 1;
    bool lineStart = true;
    for (size_t i = 0; i < text.size();) {
        const char c = text[i];
        if (c == '\n') {
            ++line;
            lineStart = true;
            out += c;
            ++i;
            continue;
        }
        if (lineStart && c == '#') {   // a comment line, as the reader skips it
            const size_t end = text.find('\n', i);
            const size_t stop = end == std::string::npos ? text.size() : end;
            out.append(text, i, stop - i);
            i = stop;
            continue;
        }
        if (c != ' ' && c != '\t' && c != '\r') lineStart = false;
        if (c != '"') {
            out += c;
            ++i;
            continue;
        }
        // A string: up to the closing quote that no backslash escapes (never past the line).
        size_t end = i + 1;
        while (end < text.size() && text[end] != '"' && text[end] != '\n') end += text[end] == '\\' ? 2 : 1;
        end = std::min(end, text.size());
        const std::string_view content(text.data() + i + 1, end - i - 1);
        size_t after = end + 1;
        while (after < text.size() && (text[after] == ' ' || text[after] == '\t')) ++after;
        const bool label = after < text.size() && text[after] == ':';
        out += '"';
        if (plix::IsValidUtf8(content)) {
            out.append(content);
        } else {
            theLog.Print(CLog::kInfo, "Configuration item %s around line %u is not UTF-8 - read as Windows-1252",
                         label ? plix::Printable(content).c_str() : item.c_str(), line);
            out += plix::Windows1252ToUtf8(content);
        }
        if (label) item = plix::Printable(content);
        i = end;
    }
    return out;
}

// The whole file as text (a station file is small); empty when it cannot be read.
std::string ReadAll(std::FILE* file) {
    std::string text;
    char buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, n);
    return text;
}

bool IsLiteralTrue(const JsonValue* label) {
    const JsonValue* value = label->GetChild();
    return value && value->GetType() == JSON_TRUE;
}

}  // namespace

void CConfiguration::ReadConfiguration(std::FILE* file) {
    m_read = false;
    m_running = false;
    if (!file) {
        theLog.Print(CLog::kError, "Configuration file is empty or unreadable");
        return;
    }
    // Text in a Windows code page is made UTF-8 before the reader sees it.
    std::string text = ReadWindowsTextAsUtf8(ReadAll(file));
    std::FILE* converted = text.empty() ? nullptr : ::fmemopen(text.data(), text.size(), "r");
    JsonValue* document = nullptr;
    Json json(JsonMode::Server);
    const uint32_t lines = json.ReadFile(converted ? converted : file, &document);
    if (converted) std::fclose(converted);
    if (lines == 0) {
        Json::FreeDocument(&document);
        return;   // the parser has said why
    }
    theLog.Print(CLog::kInfo, "Read %d lines from configuration file", static_cast<int>(lines));
    if (!document || !document->GetChild()) {
        theLog.Print(CLog::kError, "Configuration file is empty or unreadable");
        Json::FreeDocument(&document);
        return;
    }
    m_read = true;
    m_errorCount = 0;
    for (const JsonValue* label = document->GetChild(); label; label = label->GetNext())
        HandleMember(label);
    Json::FreeDocument(&document);

    RunPostLoadSteps();

    if (m_errorCount != 0) {
        theLog.Print(CLog::kError, "Configuration errors prevent startup.  Fix and restart");
        return;
    }
    theSwitches.ReportDemoMode();
    if (m_startServices) {
        theClients.Install();
        theIOManager.Start();
    }
    m_running = true;
}

void CConfiguration::HandleMember(const JsonValue* label) {
    const char* key = label->GetText();
    if (!key) return;
    const std::string_view name(key);
    for (const SectionReader& s : kSections) {
        if (name == s.key) {
            theLog.Print(CLog::kDebug, "%s", s.found);
            CountFailure(s.read(label->GetChild()));
            return;
        }
    }
    if (name == "TCPPort") {
        int32_t port = 12059;
        CountFailure(ReadPort(label, "TCPPort", port));
        theIOManager.SetTCPPort(port);
        return;
    }
    if (name == "UDPPort") {
        int32_t port = 12060;
        CountFailure(ReadPort(label, "UDPPort", port));
        theIOManager.SetUDPPort(port);
        return;
    }
    if (name == "UseN1MMLogger") {
        const bool on = IsLiteralTrue(label);
        theIOManager.SetUseN1MMLogger(on);
        return;
    }
    if (name == "ProtectSameBand") {
        theAntennas.SetProtectSameBand(IsLiteralTrue(label));
        return;
    }
    if (name == "StartZEVORotator") {
        theRotors.SetStartZEVORotator(IsLiteralTrue(label));
        return;
    }
    if (name == "_comment") return;
    theLog.Print(CLog::kInfo, "Found unknown item %s in config", key);
}

void CConfiguration::RunPostLoadSteps() {
    // The order matters: each step relies on the numbering done by the steps before it.
    theRotors.Number();                                    // 1
    CountFailure(theScenarios.Resolve());                  // 2
    CountFailure(theAntennas.Resolve());                   // 3
    CountFailure(theFunctions.CreateAll());                // 4
    CountFailure(theRadios.Resolve());                     // 5
    CountFailure(theAntennas.ResolveStations());           // 6
    CountFailure(theAntennas.BuildPairTable());            // 7
    CountFailure(theLayouts.Resolve());                    // 8
    CountFailure(theSystems.Resolve());                    // 9
    CountFailure(theRelativeAntennas.Resolve());           // 10
    CountFailure(theRotors.Resolve());                     // 11
    CountFailure(theSwitches.Check());                     // 12
}
