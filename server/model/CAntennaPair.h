// Public. One combination of a main radio's antenna and its sub-receiver's antenna that can be
// in use together. The switch boxes treat such a pair as one more entry of their antenna
// tables, with its own conflicts and fast transitions. Pairs are built once after loading by
// the antenna list and stored by value in its pair table; they never change afterwards.
#pragma once

#include <cstdint>
#include <vector>

class CAntenna;

class CAntennaPair {
public:
    CAntennaPair(CAntenna* main, CAntenna* sub) : m_main(main), m_sub(sub) {}

    CAntenna* GetMain() const { return m_main; }
    CAntenna* GetSub() const { return m_sub; }
    int32_t GetMainIndex() const;
    int32_t GetSubIndex() const;

    /// Antenna indices and pair numbers the pair conflicts with; sorted, no duplicates.
    const std::vector<int32_t>& GetConflicts() const { return m_conflicts; }
    int GetConflictCount() const { return static_cast<int>(m_conflicts.size()); }
    int32_t GetConflictAt(int i) const { return m_conflicts[i]; }
    /// Common fast antenna indices (ascending), then pair numbers (in pair order).
    const std::vector<int32_t>& GetFast() const { return m_fast; }
    int GetFastCount() const { return static_cast<int>(m_fast.size()); }
    int32_t GetFastAt(int i) const { return m_fast[i]; }

    bool IsSharedTX() const { return m_sharedTXNumber != -1; }
    int32_t GetSharedTXNumber() const { return m_sharedTXNumber; }
    void SetSharedTXNumber(int32_t number) { m_sharedTXNumber = number; }

    /// Appends all entries of the list to the conflicts.
    void AddConflicts(const std::vector<int32_t>& list);
    /// Appends every entry of sorted list a that also occurs in sorted list b to the fast list.
    void IntersectFast(const std::vector<int32_t>& a, const std::vector<int32_t>& b);
    void AddFastIndex(int32_t number) { m_fast.push_back(number); }
    /// Sorts both lists and removes repeated entries.
    void Normalize();

    /// The first antenna, else the first earlier pair (as its pair number), with the same
    /// conflicts and fast lists in the same group: the switch tables give both one slot. -1
    /// when this pair comes first among its equals.
    int32_t GetUniqueIndex() const;
    /// The same among shared-TX antennas and shared-TX pairs; their shared-TX number.
    int32_t GetSharedTXIndex() const;

private:
    CAntenna* m_main;
    CAntenna* m_sub;
    int32_t m_sharedTXNumber = -1;
    std::vector<int32_t> m_conflicts;
    std::vector<int32_t> m_fast;
};
