/*
 * Builds one antenna system from its configuration object, links it into the system tree after
 * loading and tells which antenna indices a selection in it rules out. The constructor stores raw
 * IDs. Check runs once per system after all systems and antennas exist: it sets each part's
 * parent, sorts members into plain and shared, checks the enable rules and rewrites the antenna
 * lists as sorted indices. ContainsAntenna and IsAdditiveAntenna are meant for the lists before
 * Check; RemoveExcluded is meant for them after it.
 */
#include "server/model/CAntennaSystem.h"

#include <algorithm>
#include <string_view>

#include "json/JsonValue.h"
#include "server/log/CLog.h"
#include "server/model/CAntennaList.h"
#include "server/model/CAntenna.h"
#include "server/model/CAntennaSystemList.h"
#include "server/model/ConfigArrays.h"

namespace {

// Linear search, since while the lists still hold IDs from the file they are in file order.
bool Contains(const std::vector<int32_t>& list, int32_t value) {
    return std::find(list.begin(), list.end(), value) != list.end();
}

}  // namespace

CAntennaSystem::CAntennaSystem(const JsonValue* node) {
    if (!node || node->GetType() != JSON_OBJECT) return;
    for (const JsonValue* label = node->GetChild(); label; label = label->GetNext()) {
        const std::string_view key = label->GetTextView();
        // An ID below 0, including the default -1, makes HasID false, and the system list then
        // drops the system.
        if (key == "ID") {
            m_id = label->GetNumber();
        } else if (key == "Antennas") {
            m_antennas = label->GetNumber();
        } else if (key == "AdditiveAntennas") {
            ReadIntArray(label, m_additiveAntennas);
        } else if (key == "ExclusiveAntennas") {
            ReadIntArray(label, m_exclusiveAntennas);
        } else if (key == "SharedAntennas") {
            ReadIntArray(label, m_sharedAntennas);
        } else if (key == "AdditiveSystems") {
            ReadIntArray(label, m_additiveSystems);
        } else if (key == "ExclusiveSystems") {
            ReadIntArray(label, m_exclusiveSystems);
        } else if (key == "SharedSystems") {
            ReadIntArray(label, m_sharedSystems);
        } else if (key == "Shared") {
            m_shared = label->GetBool();
        } else if (key == "DisplayName") {
            // accepted and ignored
        } else {
            theLog.Print(CLog::kInfo, "Antenna System contains unknown item %s", label->GetText());
        }
    }
}

bool CAntennaSystem::ContainsAntenna(int32_t antennaID) const {
    return Contains(m_additiveAntennas, antennaID) || Contains(m_exclusiveAntennas, antennaID) ||
           Contains(m_sharedAntennas, antennaID);
}

bool CAntennaSystem::IsAdditiveAntenna(int32_t antennaID) const {
    return Contains(m_additiveAntennas, antennaID);
}

bool CAntennaSystem::Check() {
    bool ok = true;

    // 1.-2. Parts learn their parent.
    for (int32_t id : m_exclusiveSystems) {
        if (CAntennaSystem* part = theSystems.Find(id)) {
            part->m_parent = this;
            part->m_additivePart = false;
        } else {
            theLog.Print(CLog::kError, "Antenna system %d references nonexistent system %d", m_id, id);
            ok = false;
        }
    }
    for (int32_t id : m_additiveSystems) {
        if (CAntennaSystem* part = theSystems.Find(id)) {
            part->m_parent = this;
            part->m_additivePart = true;
        } else {
            theLog.Print(CLog::kError, "Antenna system %d references nonexistent system %d", m_id, id);
            ok = false;
        }
    }

    // 3. Members, split by whether they are also shared antennas.
    for (const std::vector<int32_t>* list : {&m_exclusiveAntennas, &m_additiveAntennas}) {
        for (int32_t id : *list) {
            CAntenna* antenna = theAntennas.FindByID(id);
            if (!antenna) {
                theLog.Print(CLog::kError, "System %d references nonexistent antenna %d", m_id, id);
                ok = false;
            } else if (Contains(m_sharedAntennas, id)) {
                m_sharedMembers.push_back(antenna);
            } else {
                m_plainMembers.push_back(antenna);
            }
        }
    }

    // 4. The enable rules of the starting state.
    if (m_shared) {
        for (const CAntenna* a : m_plainMembers) {
            if (a->IsEnabled()) {
                theLog.Print(CLog::kError, "Non-shared antennas in shared system %d must be disabled", m_id);
                ok = false;
                // One log line per system, however many antennas break the rule.
                break;
            }
        }
    } else {
        for (const CAntenna* a : m_sharedMembers) {
            if (!a->IsEnabled()) {
                theLog.Print(CLog::kError, "Shared antennas in non-shared system %d must be disabled", m_id);
                ok = false;
                break;
            }
        }
    }

    // 5.-6. IDs become antenna indices.
    for (std::vector<int32_t>* list : {&m_exclusiveAntennas, &m_additiveAntennas}) {
        // An unknown ID is left unchanged (step 3 logged it), so it is sorted in among the
        // indices.
        for (int32_t& entry : *list)
            if (const CAntenna* antenna = theAntennas.FindByID(entry)) entry = antenna->GetIndex();
        SortUnique(*list);
    }
    for (int32_t& entry : m_sharedAntennas) {
        if (const CAntenna* antenna = theAntennas.FindByID(entry)) {
            entry = antenna->GetIndex();
        } else {
            theLog.Print(CLog::kError, "System %d references nonexistent shared antenna %d", m_id, entry);
            ok = false;
        }
    }
    SortUnique(m_sharedAntennas);
    return ok;
}

void CAntennaSystem::RemoveOwnAndBelow(std::vector<int32_t>& indices,
                                       std::vector<const CAntennaSystem*>& visited,
                                       const CAntennaSystem* skip) const {
    // visited stops cycles in the parent and part links and keeps any subtree from being walked
    // twice.
    if (std::find(visited.begin(), visited.end(), this) != visited.end()) return;
    visited.push_back(this);
    for (int32_t i : m_exclusiveAntennas) RemoveValue(indices, i);
    for (int32_t i : m_additiveAntennas) RemoveValue(indices, i);
    // Only exclusive parts are descended into, so antennas of additive parts stay in the list.
    // skip is the child the caller climbed up from, which was already handled.
    for (int32_t id : m_exclusiveSystems) {
        const CAntennaSystem* part = theSystems.Find(id);
        if (part && part != skip) part->RemoveOwnAndBelow(indices, visited, nullptr);
    }
}

void CAntennaSystem::RemoveExcluded(std::vector<int32_t>& indices) const {
    std::vector<const CAntennaSystem*> visited;
    RemoveOwnAndBelow(indices, visited, nullptr);
    // Upwards, until an additive part is reached: its parent's antennas may stay combined.
    for (const CAntennaSystem* s = this; s->m_parent && !s->m_additivePart; s = s->m_parent) {
        const CAntennaSystem* parent = s->m_parent;
        // The parent can already be visited only through a cycle of links; the climb ends there.
        if (std::find(visited.begin(), visited.end(), parent) != visited.end()) break;
        parent->RemoveOwnAndBelow(indices, visited, s);
    }
}
