/*
 * Loads the scenarios from the configuration and links them together once everything is read.
 * CScenarioList::Read builds one CScenario per array element and keeps only those with an ID.
 * CScenarioList::Resolve then sorts the scenarios by ID and gives each one its position. After
 * that it calls every scenario's Resolve, which turns conflict IDs into positions and
 * station/radio pairs into CRadio pointers. CheckConflicts runs only after all of those succeed,
 * because it reads the other scenarios' conflicts as positions. Unknown keys are only logged,
 * while unresolvable references make the post-load step fail.
 */
#include "server/engine/CScenario.h"

#include <algorithm>
#include <string_view>

#include "json/JsonValue.h"
#include "server/log/CLog.h"
#include "server/engine/CScenarioList.h"
#include "server/model/CRadioList.h"
#include "server/model/ConfigArrays.h"

// CScenario::Resolve and CheckConflicts look other scenarios up in this object, whichever list the
// scenario itself belongs to.
CScenarioList theScenarios;

namespace {

// Appends the pairs of an array value; other keys of a pair log unknownFormat.
void ReadPairs(const JsonValue* label, std::vector<CScenarioRadio>& pairs,
               const char* unknownFormat) {
    ForEachEntry(label, [&](const JsonValue* element) {
        // Station and radio start at -1, so a pair missing either key is still appended and then
        // fails to resolve.
        CScenarioRadio pair;
        ForEachMember(element, [&](std::string_view key, const JsonValue* item) {
            if (key == "Station") {
                pair.station = item->GetNumber();
            } else if (key == "Radio") {
                pair.radio = item->GetNumber();
            } else {
                theLog.Print(CLog::kInfo, unknownFormat, item->GetText());
            }
        });
        pairs.push_back(pair);
    });
}

}  // namespace

// Reads only the pairs; the radio vectors stay empty until CScenario::Resolve, a friend, fills
// them.
CScenarioCondition::CScenarioCondition(const JsonValue* object) {
    ForEachMember(object, [&](std::string_view key, const JsonValue* label) {
        if (key == "SameBand") {
            ReadPairs(label, m_sameBand, "Scenario SameBand contains unknown item %s");
        } else if (key == "DifferentBand") {
            ReadPairs(label, m_differentBand, "Scenario DifferentBand contains unknown item %s");
        } else {
            theLog.Print(CLog::kInfo, "Scenario Conditions contains unknown item %s",
                         label->GetText());
        }
    });
}

// A record without "ID" keeps m_id at -1, so HasID is false and CScenarioList::Read drops it;
// "_comment" is skipped without a log entry.
CScenario::CScenario(const JsonValue* object) {
    ForEachMember(object, [&](std::string_view key, const JsonValue* label) {
        if (key == "ID") {
            m_id = label->GetNumber();
        } else if (key == "Conflicts") {
            ReadIntArray(label, m_conflicts);
        } else if (key == "HasPriority") {
            m_hasPriority = label->GetBool();
        } else if (key == "Conditions") {
            // Each entry becomes one alternative; Evaluate stops at the first that holds.
            ForEachEntry(label, [&](const JsonValue* e) { m_conditions.emplace_back(e); });
        } else if (key == "LastChanged") {
            ReadPairs(label, m_lastChanged, "Scenario LastChanged contains unknown item %s");
        } else if (key != "_comment") {
            theLog.Print(CLog::kInfo, "Scenario contains unknown item %s", label->GetText());
        }
    });
}

// Appends and never clears, so callers clear the target first; an unknown pair is skipped, leaving
// radios shorter than pairs, and ok is only ever cleared.
void CScenario::ResolvePairs(const std::vector<CScenarioRadio>& pairs,
                             std::vector<CRadio*>& radios, const char* missingFormat,
                             bool& ok) const {
    for (const CScenarioRadio& pair : pairs) {
        CRadio* radio = theRadios.Find(pair.station, pair.radio);
        if (!radio) {
            theLog.Print(CLog::kError, missingFormat, m_id, pair.station, pair.radio);
            ok = false;
            continue;
        }
        radios.push_back(radio);
    }
}

bool CScenario::Resolve() {
    bool ok = true;
    // Rewrites each entry in place. For example, with ID 3 at position 0 and ID 7 at position 2,
    // the list [7, 3] becomes [2, 0] here and [0, 2] after SortUnique.
    for (int32_t& entry : m_conflicts) {
        const CScenario* other = theScenarios.Find(entry);
        if (!other) {
            theLog.Print(CLog::kError, "Scenario %d conflicts with unknown scenario %d", m_id,
                         entry);
            ok = false;
        } else if (other == this) {
            theLog.Print(CLog::kError, "Scenario %d cannot be in conflict with itself", m_id);
            ok = false;
        } else {
            // This relies on every position being set before any scenario resolves, which
            // CScenarioList::Resolve does in a separate earlier loop.
            entry = other->GetPosition();
        }
    }
    // An entry that failed keeps its ID and is sorted in among the positions.
    SortUnique(m_conflicts);
    // Clearing before resolving means a second call rebinds instead of duplicating the pointers.
    for (CScenarioCondition& condition : m_conditions) {
        condition.m_sameBandRadios.clear();
        condition.m_differentBandRadios.clear();
        ResolvePairs(condition.m_sameBand, condition.m_sameBandRadios,
                     "SameBand for scenario %d specified nonexistent station %d radio %d", ok);
        ResolvePairs(condition.m_differentBand, condition.m_differentBandRadios,
                     "DifferentBand for scenario %d specified nonexistent station %d radio %d", ok);
    }
    m_lastChangedRadios.clear();
    ResolvePairs(m_lastChanged, m_lastChangedRadios,
                 "LastChanged for scenario %d specified nonexistent station %d radio %d", ok);
    return ok;
}

// With A at position 0 listing 1, and B at position 1 listing nothing, A is logged and false
// returned.
bool CScenario::CheckConflicts() const {
    bool ok = true;
    for (int32_t position : m_conflicts) {
        // An entry that could not be resolved still holds an ID; Resolve has failed already.
        if (position < 0 || position >= theScenarios.GetCount()) continue;
        const CScenario& other = *theScenarios.GetAt(position);
        const auto& back = other.m_conflicts;
        if (std::find(back.begin(), back.end(), m_position) == back.end()) {
            theLog.Print(CLog::kError, "Scenario %d conflicts with %d but the reverse is not true",
                         m_id, other.GetID());
            ok = false;
        }
    }
    return ok;
}

bool CScenarioList::Read(const JsonValue* array) {
    // A missing or non-record section reads nothing and still succeeds.
    if (!IsRecordArray(array)) return true;
    for (const JsonValue* element = array->GetChild(); element; element = element->GetNext()) {
        auto scenario = std::make_unique<CScenario>(element);
        if (scenario->HasID()) {
            m_scenarios.push_back(std::move(scenario));
        } else {
            theLog.Print(CLog::kError, "Scenario has no ID");
        }
    }
    return true;
}

bool CScenarioList::Resolve() {
    // From now on the engine tells the scenarios about frequency changes.
    engine::SetScenarios(this);
    // and the antennas, resolved after this, find their scenarios here.
    model::SetScenarios(this);
    // Stable, so that of two scenarios with one ID the first in the file is the one found.
    std::stable_sort(m_scenarios.begin(), m_scenarios.end(),
                     [](const auto& a, const auto& b) { return a->GetID() < b->GetID(); });
    // After the sort, each position equals the scenario's index, which is what GetAt expects; a
    // duplicate ID is logged only at info level.
    for (size_t i = 0; i < m_scenarios.size(); ++i) {
        m_scenarios[i]->SetPosition(int32_t(i));
        if (i > 0 && m_scenarios[i - 1]->GetID() == m_scenarios[i]->GetID()) {
            theLog.Print(CLog::kInfo, "Scenario %d is defined more than once",
                         m_scenarios[i]->GetID());
        }
    }
    for (const auto& scenario : m_scenarios) {
        // The first failure stops the loop, so later scenarios stay unresolved and CheckConflicts
        // never runs.
        if (!scenario->Resolve()) return false;
    }
    for (const auto& scenario : m_scenarios) {
        if (!scenario->CheckConflicts()) return false;
    }
    return true;
}

// Linear search in list order; the sort moves only the unique_ptrs, so a pointer returned before
// Resolve still points at the same scenario.
CScenario* CScenarioList::Find(int32_t id) const {
    for (const auto& scenario : m_scenarios) {
        if (scenario->GetID() == id) return scenario.get();
    }
    return nullptr;
}
