/*
 * Collects a main/sub antenna pair's conflict and fast lists, normalizes them, and looks up which
 * shared index the pair maps to. The lookup first checks single antennas with identical lists in
 * the same group as the main antenna. It then checks earlier pairs, numbering them from
 * GetNextNumber().
 */
#include "server/engine/CAntennaPair.h"

#include <algorithm>

#include "server/comms/CLog.h"
#include "server/engine/CAntennaList.h"
#include "server/model/ConfigArrays.h"

int32_t CAntennaPair::GetMainIndex() const { return m_main->GetIndex(); }
int32_t CAntennaPair::GetSubIndex() const { return m_sub->GetIndex(); }

void CAntennaPair::AddConflicts(const std::vector<int32_t>& list) {
    m_conflicts.insert(m_conflicts.end(), list.begin(), list.end());
}

// Keeps each entry of a that also appears in b. b must already be sorted for ContainsSorted.
// Duplicates from a survive until Normalize.
void CAntennaPair::IntersectFast(const std::vector<int32_t>& a, const std::vector<int32_t>& b) {
    for (int32_t x : a)
        if (ContainsSorted(b, x)) m_fast.push_back(x);
}

// The lookups compare lists with ==, so both lists must be sorted and deduplicated first, or equal
// sets in a different order would not match.
void CAntennaPair::Normalize() {
    SortUnique(m_conflicts);
    SortUnique(m_fast);
}

int32_t CAntennaPair::GetUniqueIndex() const {
    for (int i = 0; i < theAntennas.GetCount(); ++i) {
        const CAntenna* a = theAntennas.GetAt(i);
        if (a->GetConflicts() == m_conflicts && a->GetFast() == m_fast && a->InSameGroup(*m_main)) return i;
    }
    const int32_t first = theAntennas.GetNextNumber();
    for (int j = 0; j < theAntennas.GetPairCount(); ++j) {
        const CAntennaPair& p = theAntennas.GetPairAt(j);
        // Reaching this pair means no earlier pair matched, so -1 marks it as the first of its
        // kind. If pair 2 matches pair 0, the result is first + 0.
        if (&p == this) return -1;
        if (p.m_conflicts == m_conflicts && p.m_fast == m_fast && p.m_main->InSameGroup(*m_main)) return first + j;
    }
    theLog.Print(CLog::kError, "Internal error - Antenna %d + %d not found on list", m_main->GetID(), m_sub->GetID());
    return -1;
}

int32_t CAntennaPair::GetSharedTXIndex() const {
    for (int i = 0; i < theAntennas.GetCount(); ++i) {
        const CAntenna* a = theAntennas.GetAt(i);
        if (!a->IsSharedTX()) continue;
        if (a->GetConflicts() == m_conflicts && a->GetFast() == m_fast && a->InSameGroup(*m_main))
            return a->GetSharedTXNumber();
    }
    for (int j = 0; j < theAntennas.GetPairCount(); ++j) {
        const CAntennaPair& p = theAntennas.GetPairAt(j);
        // As in GetUniqueIndex, only pairs before this one count; non-shared pairs are skipped.
        if (&p == this) return -1;
        if (!p.IsSharedTX()) continue;
        if (p.m_conflicts == m_conflicts && p.m_fast == m_fast && p.m_main->InSameGroup(*m_main))
            return p.m_sharedTXNumber;
    }
    theLog.Print(CLog::kError, "Internal error - SharedTX Antenna %d + %d not found on list", m_main->GetID(),
                 m_sub->GetID());
    return -1;
}
