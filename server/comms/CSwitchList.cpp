#include "server/comms/CSwitchList.h"

#include "json/JsonValue.h"
#include "server/log/CLog.h"
#include "server/model/ConfigArrays.h"
#include "server/model/CAntennaList.h"

CSwitchList theSwitches;

bool CSwitchList::Read(const JsonValue* array) {
    model::SetRelays(this);   // the records' relay numbers are checked against these switches
    if (!IsRecordArray(array)) return true;
    bool ok = true;
    for (const JsonValue* element = array->GetChild(); element; element = element->GetNext()) {
        auto record = std::make_unique<CSwitch>(element);
        if (!record->Validate()) {
            ok = false;
            continue;
        }
        const int32_t id = record->GetID();
        if (m_known[id]) {
            // A second record of one box would open a second link to it: the first record
            // stands, as the first of two antennas with one ID does.
            if (!m_duplicateLogged[id])
                theLog.Print(CLog::kInfo, "Switch %d is defined more than once", id);
            m_duplicateLogged[id] = true;
            continue;
        }
        m_known[id] = true;
        m_switches.push_back(std::move(record));
    }
    return ok;
}

bool CSwitchList::CheckRelay(int32_t relay) {
    if (m_switches.empty()) return true;
    // A negative number would name no switch and no relay digit of the alphabet.
    if (relay < 0) {
        theLog.Print(CLog::kError, "Relay %d is not a valid relay number", relay);
        return false;
    }
    const int32_t id = relay / 100 + 1;
    if (id > kMaxSwitches) {
        theLog.Print(CLog::kError, "Relay %d is beyond the maximum %d switches", relay,
                     kMaxSwitches);
        return false;
    }
    if (!m_known[id]) {
        theLog.Print(CLog::kError, "Relay %d has no corresponding switch", relay);
        m_known[id] = true;   // one complaint per missing switch
        return false;
    }
    m_hasRelays[id] = true;
    if (relay % 100 >= kRelaysPerSwitch) {
        theLog.Print(CLog::kError, "Relay %d is beyond the maximum %d relays per ZEVO switch",
                     relay, kRelaysPerSwitch);
        return false;
    }
    return true;
}

bool CSwitchList::Check() {
    // Every antenna and pair is offered to every switch, also after a failure, so that each
    // switch that runs out of slots says so.
    bool ok = true;
    for (int a = 0; a < theAntennas.GetCount(); ++a) {
        for (const auto& record : m_switches) {
            if (!record->CheckConflictCapacity(*theAntennas.GetAt(a))) ok = false;
        }
    }
    for (int p = 0; p < theAntennas.GetPairCount(); ++p) {
        for (const auto& record : m_switches) {
            if (!record->CheckPairCapacity(theAntennas.GetPairAt(p))) ok = false;
        }
    }
    if (!ok) return false;
    for (int a = 0; a < theAntennas.GetCount(); ++a) {
        for (const auto& record : m_switches) record->AddAntennaTables(*theAntennas.GetAt(a));
    }
    for (int p = 0; p < theAntennas.GetPairCount(); ++p) {
        for (const auto& record : m_switches) record->AddPairTables(theAntennas.GetPairAt(p));
    }
    for (const auto& record : m_switches) {
        if (!record->CheckPorts()) ok = false;
    }
    return ok;
}

void CSwitchList::ReportDemoMode() const {
    if (!m_switches.empty()) return;
    theLog.Print(CLog::kInfo, "No switches configured");
    theLog.Print(CLog::kInfo, "%s", "");
    theLog.Print(CLog::kInfo, "* * *    D E M O   M O D E   * * *");
    theLog.Print(CLog::kInfo, "%s", "");
}

void CSwitchList::Clear() {
    for (const auto& record : m_switches) record->CloseLink();
    m_switches.clear();
    ForgetRunTime();
    m_known.fill(false);
    m_hasRelays.fill(false);
    m_duplicateLogged.fill(false);
}
