#include "server/model/CConfiguration.h"

#include <cstring>
#include <string_view>

#include "json/Json.h"
#include "json/JsonValue.h"
#include "server/comms/CLog.h"
#include "server/model/ConfigArrays.h"

#include "server/engine/CAntennaList.h"
#include "server/model/CAntennaSystemList.h"
#include "server/model/CAntennaTemplateList.h"

#if __has_include("server/comms/CIOManager.h")
#include "server/comms/CIOManager.h"
#define ZEVO_HAVE_IOMANAGER 1
#endif

namespace {

// The top-level sections, in no particular order: the file's order decides.
struct SectionReader {
    const char* key;
    const char* found;          // debug line announcing the section
    bool (*read)(const JsonValue* value);
};

bool ReadTemplates(const JsonValue* value) { return theTemplates.Read(value); }
bool ReadAntennas(const JsonValue* value) { return theAntennas.Read(value); }
bool ReadSystems(const JsonValue* value) { return theSystems.Read(value); }
bool ReadNothing(const JsonValue*) { return true; }

const SectionReader kSections[] = {
    {"Templates", "Found Templates in config", &ReadTemplates},
    {"Antennas", "Found Antennas in config", &ReadAntennas},
    {"Systems", "Found Systems in config", &ReadSystems},
    {"Scenarios", "Found Scenarios in config", &ReadNothing},
    {"Functions", "Found Functions in config", &ReadNothing},
    {"Layout", "Found Layout in config", &ReadNothing},
    {"RelativeAntennas", "Found RelativeAntennas in config", &ReadNothing},
    {"Rotators", "Found Rotators in config", &ReadNothing},
    {"Radios", "Found Radios in config", &ReadNothing},
    {"Switches", "Found Switches in config", &ReadNothing},
    {"N1MMLogger", "Found N1MM Logger in config", &ReadNothing},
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

bool IsLiteralTrue(const JsonValue* label) {
    const JsonValue* value = label->GetChild();
    return value && value->GetType() == JSON_TRUE;
}

}  // namespace

void CConfiguration::ReadConfiguration(std::FILE* file) {
    m_read = false;
    m_running = false;
    JsonValue* document = nullptr;
    uint32_t lines = 0;
    if (file) {
        Json json(JsonMode::Server);
        lines = json.ReadFile(file, &document);
    }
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
    // TODO(wiring): theSwitches.ReportDemoMode() once the switch list is in the tree.
    if (m_startServices) {
#ifdef ZEVO_HAVE_IOMANAGER
        theIOManager.Start();
#endif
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
        return;
    }
    if (name == "UDPPort") {
        int32_t port = 12060;
        CountFailure(ReadPort(label, "UDPPort", port));
        return;
    }
    if (name == "UseN1MMLogger") {
        (void)IsLiteralTrue(label);
        return;
    }
    if (name == "ProtectSameBand") {
        theAntennas.SetProtectSameBand(IsLiteralTrue(label));
        return;
    }
    if (name == "StartZEVORotator") {
        (void)IsLiteralTrue(label);
        return;
    }
    if (name == "_comment") return;
    theLog.Print(CLog::kInfo, "Found unknown item %s in config", key);
}

void CConfiguration::RunPostLoadSteps() {
    // The order matters: each step relies on the numbering done by the steps before it.
    CountFailure(theAntennas.Resolve());
    CountFailure(theAntennas.ResolveStations());
    CountFailure(theAntennas.BuildPairTable());
    CountFailure(theSystems.Resolve());
}
