/*
 * Owns the antenna systems, finds them by ID or member antenna, and after loading checks them all
 * and numbers the shared ones for the switch boxes. Read only collects systems. Resolve runs Check
 * on every system, which looks antennas up by ID, so the antenna list must be filled by then.
 */
#include "server/model/CAntennaSystemList.h"

#include <map>

#include "json/JsonValue.h"
#include "server/log/CLog.h"
#include "server/model/CAntennaList.h"
#include "server/model/CAntenna.h"

CAntennaSystemList theSystems;

namespace {

// Shared systems are numbered for the switch boxes, whose group numbers run from 1 to 63.
constexpr int32_t kMaxSharedSystems = 63;

}  // namespace

bool CAntennaSystemList::Read(const JsonValue* value) {
    // A missing section is not an error. A section of the wrong type is reported through
    // TypeMismatch yet still returns true.
    if (!value) return true;
    if (value->GetType() != JSON_ARRAY) {
        value->TypeMismatch(JSON_ARRAY);
        return true;
    }
    for (const JsonValue* element = value->GetChild(); element; element = element->GetNext()) {
        auto system = std::make_unique<CAntennaSystem>(element);
        if (system->HasID())
            m_systems.push_back(std::move(system));
        else
            theLog.Print(CLog::kError, "Antenna system has no ID");
    }
    return true;
}

CAntennaSystem* CAntennaSystemList::Find(int32_t id) const {
    for (const auto& s : m_systems)
        if (s->GetID() == id) return s.get();
    return nullptr;
}

CAntennaSystem* CAntennaSystemList::FindContainingAntenna(int32_t antennaID) const {
    for (const auto& s : m_systems)
        if (s->ContainsAntenna(antennaID)) return s.get();
    return nullptr;
}

// Example: an antenna in no system empties the list, so every candidate index is excluded.
void CAntennaSystemList::RemoveExcludedBy(const CAntenna& antenna, std::vector<int32_t>& indices) const {
    if (const CAntennaSystem* system = antenna.GetSystem())
        system->RemoveExcluded(indices);
    else
        indices.clear();
}

bool CAntennaSystemList::Resolve() {
    // A second system with the same ID is never found by its ID; say so, but load as before.
    std::map<int32_t, int> seen;
    // Only the second occurrence logs, so an ID defined three times gives one line.
    for (const auto& s : m_systems)
        if (++seen[s->GetID()] == 2)
            theLog.Print(CLog::kInfo, "Antenna system %d is defined more than once", s->GetID());

    bool ok = true;
    for (const auto& s : m_systems)
        if (!s->Check()) ok = false;

    // Only systems with shared antennas are numbered. Reaching a 64th such system returns false at
    // once, before it or any later system is numbered.
    int32_t numbered = 0;
    for (const auto& s : m_systems) {
        if (!s->HasSharedAntennas()) continue;
        if (numbered == kMaxSharedSystems) {
            theLog.Print(CLog::kError, "Too many shared antenna systems");
            return false;
        }
        s->SetSharedNumber(++numbered);
        for (int i = 0; i < s->GetSharedAntennaCount(); ++i) s->GetSharedAntennaAt(i)->SetInSharedSystem(true);
        theAntennas.ForgetEquivalences();   // the groups of the switch tables changed
    }
    return ok;
}
