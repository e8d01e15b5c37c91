#include "server/model/CConfiguration.h"

#include <string_view>

#include "json/Json.h"
#include "json/JsonValue.h"
#include "server/comms/CClientList.h"
#include "server/comms/CIOManager.h"
#include "server/comms/CLog.h"
#include "server/comms/CN1MMSettings.h"
#include "server/comms/CSwitchList.h"
#include "server/comms/PlixText.h"
#include "server/engine/CAntennaList.h"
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

// The name of the item a value belongs to: the label above it (through any arrays).
std::string ItemName(const JsonValue* value) {
    for (const JsonValue* node = value->GetParent(); node; node = node->GetParent()) {
        if (node->GetType() == JSON_LABEL) return plix::Printable(node->GetTextView());
    }
    return "?";
}

// A configuration saved by a Windows editor in its code page has text that is not UTF-8; such
// strings are read as Windows-1252, so that clients get UTF-8 (valid JSON text) for them.
void ReadWindowsTextAsUtf8(JsonValue* document) {
    JsonValue* node = document;
    while (node) {
        if (node->GetType() == JSON_STRING && !plix::IsValidUtf8(node->GetTextView())) {
            theLog.Print(CLog::kInfo, "Configuration item %s around line %u is not UTF-8 - read as Windows-1252",
                         ItemName(node).c_str(), node->GetLine());
            node->SetText(plix::Windows1252ToUtf8(node->GetTextView()));
        }
        // Depth first without recursion: child, else the next sibling of the nearest node
        // that has one.
        if (node->GetChild()) {
            node = node->GetChild();
            continue;
        }
        while (node && node != document && !node->GetNext()) node = node->GetParent();
        node = (node && node != document) ? node->GetNext() : nullptr;
    }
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
    JsonValue* document = nullptr;
    Json json(JsonMode::Server);
    const uint32_t lines = json.ReadFile(file, &document);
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
    ReadWindowsTextAsUtf8(document);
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
