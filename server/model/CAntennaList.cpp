#include "server/model/CAntennaList.h"

#include <algorithm>
#include <functional>
#include <set>
#include <unordered_map>

#include "json/JsonValue.h"
#include "server/log/CLog.h"
#include "server/model/ConfigArrays.h"
#include "server/model/CRadioList.h"

CAntennaList theAntennas;

bool CAntennaList::Read(const JsonValue* value) {
    if (!value) return true;
    if (value->GetType() != JSON_ARRAY) {
        value->TypeMismatch(JSON_ARRAY);
        return true;
    }
    for (const JsonValue* element = value->GetChild(); element; element = element->GetNext()) {
        auto antenna = std::make_unique<CAntenna>(element);
        if (antenna->HasID())
            m_antennas.push_back(std::move(antenna));
        else
            theLog.Print(CLog::kError, "Antenna has no ID");
    }
    return true;
}

bool CAntennaList::Resolve() {
    // 1. Sort by ID; equal IDs keep their file order, so the first of them is the one found.
    std::stable_sort(m_antennas.begin(), m_antennas.end(),
                     [](const auto& a, const auto& b) { return a->GetID() < b->GetID(); });
    m_sorted = true;
    ForgetEquivalences();
    const int count = GetCount();
    for (int i = 1; i < count; ++i) {
        const int32_t id = m_antennas[i]->GetID();
        if (id == m_antennas[i - 1]->GetID() && (i < 2 || m_antennas[i - 2]->GetID() != id))
            theLog.Print(CLog::kInfo, "Antenna %d is defined more than once", id);
    }

    // 2.-3. Indices, then shared-TX numbers after them.
    for (int i = 0; i < count; ++i) m_antennas[i]->SetIndex(i);
    m_nextNumber = count;
    for (const auto& a : m_antennas)
        if (a->IsSharedTX()) a->SetSharedTXNumber(m_nextNumber++);

    // The matrices below take count × count bytes each.
    if (count > kMaxAntennas) {
        theLog.Print(CLog::kError, "Too many antennas (%d, at most %d)", count, kMaxAntennas);
        return false;
    }

    // 4.-5. Checks stop at the first faulty antenna.
    for (const auto& a : m_antennas)
        if (!a->Check()) return false;
    for (const auto& a : m_antennas)
        if (!a->PropagateToAlternates()) return false;

    // 6.-7. Matrices, made symmetric.
    const size_t cells = static_cast<size_t>(count) * count;
    m_conflictMatrix.assign(cells, 0);
    m_conflictRows.clear();
    m_selectionParts.clear();
    m_fastMatrix.assign(cells, 0);
    for (const auto& a : m_antennas) a->CheckSymmetry(m_conflictMatrix, m_fastMatrix, count);
    // The same as bits, eight times smaller: the engine reads them in every trial. With them the
    // antennas that may be used on each side.
    m_words = (static_cast<size_t>(count) + 63) / 64;
    m_conflictBits.assign(static_cast<size_t>(count) * m_words, 0);
    m_fastBits.assign(static_cast<size_t>(count) * m_words, 0);
    m_receiveBits.assign(m_words, 0);
    m_transmitBits.assign(m_words, 0);
    for (size_t a = 0; a < static_cast<size_t>(count); ++a) {
        for (size_t b = 0; b < static_cast<size_t>(count); ++b) {
            const uint64_t bit = uint64_t(1) << (b % 64);
            if (m_conflictMatrix[a * count + b]) m_conflictBits[a * m_words + b / 64] |= bit;
            if (m_fastMatrix[a * count + b]) m_fastBits[a * m_words + b / 64] |= bit;
        }
        if (!m_antennas[a]->IsTXOnly()) m_receiveBits[a / 64] |= uint64_t(1) << (a % 64);
        if (!m_antennas[a]->IsRXOnly()) m_transmitBits[a / 64] |= uint64_t(1) << (a % 64);
    }

    // 8. Band edges.
    m_bandEdges.clear();
    for (const auto& a : m_antennas) {
        for (int r = 0; r < a->GetControlCount(); ++r) {
            m_bandEdges.push_back(a->GetControlLower(r));
            m_bandEdges.push_back(a->GetControlUpper(r));
        }
    }
    SortUnique(m_bandEdges);
    return true;
}

bool CAntennaList::ResolveStations() {
    for (const auto& a : m_antennas) {
        a->ResolveStations();
        a->BuildServedMask(theRadios.GetCount());
    }
    return true;
}

bool CAntennaList::BuildPairTable() {
    const int count = GetCount();
    if (m_conflictMatrix.size() != static_cast<size_t>(count) * count) return true;   // not resolved
    ForgetEquivalences();

    // 1. Pairs, per main radio with a sub-receiver. Only antennas that serve the radio at all
    // can take part, so the scan looks at those alone (in index order, as the full scan would).
    std::set<std::pair<int32_t, int32_t>> present;
    auto servedBy = [&](const CRadio& radio) {
        std::vector<CAntenna*> served;
        for (const auto& a : m_antennas)
            for (int r = 0; r < a->GetControlCount(); ++r)
                if (a->RangeServesRadio(radio, r)) {
                    served.push_back(a.get());
                    break;
                }
        return served;
    };
    for (int m = 0; m < theRadios.GetCount(); ++m) {
        const CRadio* main = theRadios.GetAt(m);
        const CRadio* sub = main->GetSubReceiver();
        if (!sub) continue;
        const std::vector<CAntenna*> mains = servedBy(*main);
        const std::vector<CAntenna*> subs = servedBy(*sub);
        for (CAntenna* a : mains) {
            for (CAntenna* b : subs) {
                if (!a->SharesControlWith(*main, *sub, *b)) continue;
                if (!present.insert({a->GetIndex(), b->GetIndex()}).second) continue;
                if (static_cast<int>(m_pairs.size()) == kMaxPairs) {
                    // Each pair's lists hold the numbers of the pairs it meets, so the table
                    // grows with the square of its size; past this it would exhaust memory.
                    theLog.Print(CLog::kError, "Too many antenna pairs for main radios and sub-receivers (at most %d)",
                                 kMaxPairs);
                    m_pairs.clear();
                    return false;
                }
                m_pairs.emplace_back(a, b);
            }
        }
    }
    const int pairCount = GetPairCount();

    // 2. Antennas learn the pairs they conflict with.
    for (const auto& x : m_antennas) {
        const size_t xi = static_cast<size_t>(x->GetIndex());
        for (int j = 0; j < pairCount; ++j) {
            const size_t mainRow = static_cast<size_t>(m_pairs[j].GetMainIndex()) * count;
            const size_t subRow = static_cast<size_t>(m_pairs[j].GetSubIndex()) * count;
            if (m_conflictMatrix[mainRow + xi] || m_conflictMatrix[subRow + xi])
                x->AddConflictIndex(m_nextNumber + j);
        }
    }

    // 3. Each pair's own lists.
    for (CAntennaPair& p : m_pairs) {
        p.AddConflicts(p.GetMain()->GetConflicts());
        p.AddConflicts(p.GetSub()->GetConflicts());
        p.IntersectFast(p.GetMain()->GetFast(), p.GetSub()->GetFast());
        p.Normalize();
    }

    // 4. Fast transitions between antennas and pairs and between pairs; the pair numbers.
    // Pair j is fast from pair i when both of j's antennas are fast from both of i's: the
    // pairs are found through their main antennas among the antennas fast from both of i's.
    std::vector<std::vector<int32_t>> pairsByMain(count);
    for (int j = 0; j < pairCount; ++j) pairsByMain[m_pairs[j].GetMainIndex()].push_back(j);
    std::vector<uint8_t> fastFromBoth(count);
    std::vector<int32_t> fastPairs;
    for (int i = 0; i < pairCount; ++i) {
        CAntennaPair& p = m_pairs[i];
        for (int32_t e : p.GetFast())
            if (e >= 0 && e < count) m_antennas[e]->AddFastIndex(m_nextNumber + i);
        const int32_t mi = p.GetMainIndex(), si = p.GetSubIndex();
        const uint8_t* mainRow = &m_fastMatrix[static_cast<size_t>(mi) * count];
        const uint8_t* subRow = &m_fastMatrix[static_cast<size_t>(si) * count];
        fastPairs.clear();
        for (int x = 0; x < count; ++x) {
            fastFromBoth[x] = mainRow[x] && subRow[x];
            if (!fastFromBoth[x]) continue;
            for (int32_t j : pairsByMain[x]) fastPairs.push_back(j);
        }
        std::sort(fastPairs.begin(), fastPairs.end());
        for (int32_t j : fastPairs)
            if (fastFromBoth[m_pairs[j].GetSubIndex()]) p.AddFastIndex(m_nextNumber + j);
        m_pairNumbers[{mi, si}] = m_nextNumber + i;
    }

    // 5. A pair whose main antenna is a shared transmit antenna gets its own shared-TX number,
    // after all pair numbers; the switch tables find it under (that number, sub antenna index),
    // and a radio that shares the main antenna finds it under (the main antenna's shared-TX
    // number, sub antenna index).
    int32_t sharedNumber = m_nextNumber + pairCount;
    for (CAntennaPair& p : m_pairs) {
        if (!p.GetMain()->IsSharedTX()) continue;
        p.SetSharedTXNumber(sharedNumber);
        m_pairNumbers[{sharedNumber, p.GetSubIndex()}] = sharedNumber;
        m_pairNumbers[{p.GetMain()->GetSharedTXNumber(), p.GetSubIndex()}] = sharedNumber;
        ++sharedNumber;
    }
    return true;
}

CAntenna* CAntennaList::FindByID(int32_t id) const {
    if (m_sorted) {
        // Equal IDs keep their file order, so the first of them is the first in list order.
        auto it = std::lower_bound(m_antennas.begin(), m_antennas.end(), id,
                                   [](const auto& a, int32_t value) { return a->GetID() < value; });
        return it != m_antennas.end() && (*it)->GetID() == id ? it->get() : nullptr;
    }
    for (const auto& a : m_antennas)
        if (a->GetID() == id) return a.get();
    return nullptr;
}

namespace {

size_t HashOfLists(const std::vector<int32_t>& conflicts, const std::vector<int32_t>& fast) {
    size_t h = conflicts.size() * 31 + fast.size();
    // Unsigned throughout: an ID from the file may be any int32_t.
    for (int32_t v : conflicts) h = h * 1000003u ^ std::hash<uint32_t>()(uint32_t(v));
    for (int32_t v : fast) h = h * 998244353u ^ std::hash<uint32_t>()(uint32_t(v) + 7u);
    return h;
}

}  // namespace

void CAntennaList::WorkOutEquivalences() const {
    // Equal lists and the same group form classes; the first member of a class is the one
    // every later member refers to. Antennas come first, then pairs in pair order; hashing the
    // lists keeps this one pass.
    using Candidates = std::unordered_map<size_t, std::vector<int32_t>>;
    Candidates antennas, antennasSharedTX, pairs, pairsSharedTX;
    auto sameLists = [](const auto& a, const auto& b) {
        return a.GetConflicts() == b.GetConflicts() && a.GetFast() == b.GetFast();
    };
    // The first candidate that passes the test; a first of its kind joins the candidates.
    auto find = [](std::vector<int32_t>& candidates, int32_t self, bool joins, const auto& matches) -> int32_t {
        for (int32_t j : candidates)
            if (matches(j)) return j;
        if (joins) candidates.push_back(self);
        return -1;
    };

    m_equivalences.assign(m_antennas.size(), Equivalence{});
    for (size_t i = 0; i < m_antennas.size(); ++i) {
        const CAntenna& a = *m_antennas[i];
        const size_t h = HashOfLists(a.GetConflicts(), a.GetFast());
        auto matches = [&](int32_t j) { return sameLists(*m_antennas[j], a) && m_antennas[j]->InSameGroup(a); };
        m_equivalences[i].unique = find(antennas[h], static_cast<int32_t>(i), true, matches);
        const int32_t j = find(antennasSharedTX[h], static_cast<int32_t>(i), a.IsSharedTX(), matches);
        m_equivalences[i].sharedTX = j < 0 ? -1 : m_antennas[j]->GetSharedTXNumber();
    }

    m_pairEquivalences.assign(m_pairs.size(), Equivalence{});
    for (size_t i = 0; i < m_pairs.size(); ++i) {
        const CAntennaPair& p = m_pairs[i];
        const size_t h = HashOfLists(p.GetConflicts(), p.GetFast());
        auto antennaMatches = [&](int32_t j) { return sameLists(*m_antennas[j], p) && m_antennas[j]->InSameGroup(*p.GetMain()); };
        auto pairMatches = [&](int32_t j) { return sameLists(m_pairs[j], p) && m_pairs[j].GetMain()->InSameGroup(*p.GetMain()); };
        const int32_t self = static_cast<int32_t>(i);
        Equivalence& e = m_pairEquivalences[i];
        if (const int32_t a = find(antennas[h], self, false, antennaMatches); a >= 0)
            e.unique = a;
        else if (const int32_t j = find(pairs[h], self, true, pairMatches); j >= 0)
            e.unique = m_nextNumber + j;
        if (const int32_t a = find(antennasSharedTX[h], self, false, antennaMatches); a >= 0)
            e.sharedTX = m_antennas[a]->GetSharedTXNumber();
        else if (const int32_t j = find(pairsSharedTX[h], self, p.IsSharedTX(), pairMatches); j >= 0)
            e.sharedTX = m_pairs[j].GetSharedTXNumber();
    }
}

int32_t CAntennaList::GetUniqueIndexOf(int32_t index) const {
    if (index < 0 || index >= GetCount()) return -1;
    if (m_equivalences.size() != m_antennas.size()) WorkOutEquivalences();
    return m_equivalences[index].unique;
}

int32_t CAntennaList::GetSharedTXIndexOf(int32_t index) const {
    if (index < 0 || index >= GetCount()) return -1;
    if (m_equivalences.size() != m_antennas.size()) WorkOutEquivalences();
    return m_equivalences[index].sharedTX;
}

int CAntennaList::PairIndexOf(const CAntennaPair* pair) const {
    if (m_pairs.empty() || pair < m_pairs.data() || pair >= m_pairs.data() + m_pairs.size()) return -1;
    return static_cast<int>(pair - m_pairs.data());
}

int32_t CAntennaList::GetPairUniqueIndexOf(int index) const {
    if (index < 0 || index >= GetPairCount()) return -1;
    if (m_pairEquivalences.size() != m_pairs.size() || m_equivalences.size() != m_antennas.size())
        WorkOutEquivalences();
    return m_pairEquivalences[index].unique;
}

int32_t CAntennaList::GetPairSharedTXIndexOf(int index) const {
    if (index < 0 || index >= GetPairCount()) return -1;
    if (m_pairEquivalences.size() != m_pairs.size() || m_equivalences.size() != m_antennas.size())
        WorkOutEquivalences();
    return m_pairEquivalences[index].sharedTX;
}

CAntenna* CAntennaList::FindNextWithRotator(int32_t rotatorIndex, int& position) const {
    for (int i = std::max(position + 1, 0); i < GetCount(); ++i) {
        if (m_antennas[i]->GetRotatorIndex() == rotatorIndex) {
            position = i;
            return m_antennas[i].get();
        }
    }
    return nullptr;
}

const CAntennaPair* CAntennaList::FindPair(const CAntenna* main, const CAntenna* sub) const {
    for (const CAntennaPair& p : m_pairs)
        if (p.GetMain() == main && p.GetSub() == sub) return &p;
    return nullptr;
}

int32_t CAntennaList::GetPairNumber(int32_t mainIndex, int32_t subIndex) {
    return m_pairNumbers[{mainIndex, subIndex}];
}

int32_t CAntennaList::GetSharedNumber(int32_t index) const {
    if (index >= 0 && index < GetCount()) return m_antennas[index]->GetSharedTXNumber();
    if (index >= m_nextNumber && index < m_nextNumber + GetPairCount())
        return m_pairs[index - m_nextNumber].GetSharedTXNumber();
    theLog.Print(CLog::kError, "No shared for unknown index %d", index);
    return -1;
}

CAntennaHistory* CAntennaList::GetHistory(History which) const {
    switch (which) {
        case History::Main: return m_mainHistory;
        case History::Sub: return m_subHistory;
        case History::Alternate: return m_alternateHistory;
    }
    return nullptr;
}

CAntennaHistory* CAntennaList::AddHistory(History which, int32_t lower, int32_t upper, CAntenna* tx,
                                          CAntenna* rx) {
    CAntennaHistory** head = which == History::Main  ? &m_mainHistory
                             : which == History::Sub ? &m_subHistory
                                                     : &m_alternateHistory;
    auto node = std::make_unique<CAntennaHistory>();
    node->next = *head;
    node->lower = lower;
    node->upper = upper;
    node->tx = tx;
    node->rx = rx;
    *head = node.get();
    m_historyNodes.push_back(std::move(node));
    return *head;
}
