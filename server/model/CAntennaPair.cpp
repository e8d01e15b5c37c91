/*
 * Builds a pair's conflict and fast lists and looks up its table slots. Callers append entries,
 * then call Normalize. The unique and shared-TX indices come from the antenna list, which finds
 * this pair by its own address in its pair table.
 */
#include "server/model/CAntennaPair.h"

#include "server/log/CLog.h"
#include "server/model/CAntennaList.h"
#include "server/model/ConfigArrays.h"

int32_t CAntennaPair::GetMainIndex() const { return m_main->GetIndex(); }
int32_t CAntennaPair::GetSubIndex() const { return m_sub->GetIndex(); }

void CAntennaPair::AddConflicts(const std::vector<int32_t>& list) {
    m_conflicts.insert(m_conflicts.end(), list.begin(), list.end());
}

// Each x of a is searched for in b, keeping a's order. A value repeated in a is appended each time
// and stays until Normalize.
void CAntennaPair::IntersectFast(const std::vector<int32_t>& a, const std::vector<int32_t>& b) {
    for (int32_t x : a)
        if (ContainsSorted(b, x)) m_fast.push_back(x);
}

void CAntennaPair::Normalize() {
    SortUnique(m_conflicts);
    SortUnique(m_fast);
}

int32_t CAntennaPair::GetUniqueIndex() const {
    const int index = theAntennas.PairIndexOf(this);
    if (index < 0) {
        theLog.Print(CLog::kError, "Internal error - Antenna %d + %d not found on list", m_main->GetID(), m_sub->GetID());
        return -1;
    }
    return theAntennas.GetPairUniqueIndexOf(index);
}

int32_t CAntennaPair::GetSharedTXIndex() const {
    const int index = theAntennas.PairIndexOf(this);
    if (index < 0) {
        theLog.Print(CLog::kError, "Internal error - SharedTX Antenna %d + %d not found on list", m_main->GetID(),
                     m_sub->GetID());
        return -1;
    }
    return theAntennas.GetPairSharedTXIndexOf(index);
}
