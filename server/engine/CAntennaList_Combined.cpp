// Combined antennas (an antenna whose "InUse" list names the antennas fed together): finding
// the antenna that stands for a set of components, the largest usable part of a combination a
// radio was displaced from, and the parts of an alternate receiver's last combination.
#include <algorithm>
#include <vector>

#include "server/model/CAntennaList.h"
#include "server/model/CAntenna.h"
#include "server/model/CRadio.h"

namespace {

/// Calls visit with every proper subset of list, by size from n - 1 down to 1 and within a
/// size in lexicographic order of positions; stops when visit returns true.
template <typename Visit>
bool ForEachSubset(const std::vector<int32_t>& list, Visit visit) {
    const int n = static_cast<int>(list.size());
    std::vector<int> pos;
    std::vector<int32_t> subset;
    for (int size = n - 1; size >= 1; --size) {
        pos.resize(size);
        for (int i = 0; i < size; ++i) pos[i] = i;
        for (;;) {
            subset.clear();
            for (int p : pos) subset.push_back(list[p]);
            if (visit(subset)) return true;
            int i = size - 1;
            while (i >= 0 && pos[i] == n - size + i) --i;
            if (i < 0) break;
            ++pos[i];
            for (int j = i + 1; j < size; ++j) pos[j] = pos[j - 1] + 1;
        }
    }
    return false;
}

std::vector<int32_t> SortedUnique(std::vector<int32_t> v) {
    std::sort(v.begin(), v.end());
    v.erase(std::unique(v.begin(), v.end()), v.end());
    return v;
}

}  // namespace

CAntenna* CAntennaList::FindCombined(const CRadio& r, const std::vector<int32_t>& s) const {
    if (s.empty()) return nullptr;
    auto standsFor = [this, &r](const std::vector<int32_t>& set) -> CAntenna* {
        for (int i = 0; i < GetCount(); ++i) {
            CAntenna* a = GetAt(i);
            if (a->HasSameInUse(set) && a->ServesRadio(r, 0)) return a;
        }
        return nullptr;
    };
    if (CAntenna* a = standsFor(s)) return a;

    std::vector<int32_t> fixed;
    std::vector<std::vector<int32_t>> choices;
    for (int32_t m : s) {
        if (m < 0 || m >= GetCount()) return nullptr;
        const CAntenna* member = GetAt(m);
        if (member->GetAlternateCount() == 0) {
            fixed.push_back(m);
            continue;
        }
        std::vector<int32_t> list;
        member->CollectEquivalentAlternates(r, 0, list);
        if (list.empty()) return nullptr;
        choices.push_back(std::move(list));
    }
    std::vector<size_t> counter(choices.size(), 0);
    for (;;) {
        std::vector<int32_t> candidate = fixed;
        for (size_t i = 0; i < choices.size(); ++i) candidate.push_back(choices[i][counter[i]]);
        // (Equivalents that fall together make a set of fewer antennas: no longer the set asked
        // for, and one antenna alone would stand for a pick of two.)
        const std::vector<int32_t> set = SortedUnique(std::move(candidate));
        if (set.size() == s.size())
            if (CAntenna* a = standsFor(set)) return a;
        int i = static_cast<int>(choices.size()) - 1;
        while (i >= 0 && ++counter[i] == choices[i].size()) counter[i--] = 0;
        if (i < 0) return nullptr;
    }
}

CAntenna* CAntennaList::DegradeCombined(CRadio* r, bool degradeTX, bool alsoRX, CAntenna* t, CAntenna* x,
                                        int32_t f) {
    CAntenna* const target = degradeTX ? t : x;
    if (!target || target->GetInUseCount() < 2) return nullptr;
    std::vector<int32_t> components;
    for (int i = 0; i < target->GetInUseCount(); ++i) components.push_back(target->GetInUseAt(i));
    CAntenna* result = nullptr;
    ForEachSubset(components, [&](const std::vector<int32_t>& subset) {
        CAntenna* part = FindCombined(*r, SortedUnique(subset));
        if (!part) return false;
        if (degradeTX) t = part;
        if (alsoRX) x = part;
        if (!Select(r, t, x, true, true, true, false, f)) return false;
        result = part;
        return true;
    });
    return result;
}

bool CAntennaList::SelectRXByComponents(CRadio* r, CAntenna* a, int32_t f) {
    auto select = [&](CAntenna* x, bool commit) { return Select(r, nullptr, x, true, false, true, commit, f); };
    if (select(a, true)) return true;
    if (a->GetInUseCount() == 0) return false;
    std::vector<int32_t> usable;
    for (int i = 0; i < a->GetInUseCount(); ++i)
        if (select(GetAt(a->GetInUseAt(i)), false)) usable.push_back(a->GetInUseAt(i));
    if (usable.empty()) return false;
    if (CAntenna* all = FindCombined(*r, SortedUnique(usable)); all && select(all, true)) return true;
    return ForEachSubset(usable, [&](const std::vector<int32_t>& subset) {
        CAntenna* part = FindCombined(*r, SortedUnique(subset));
        return part && select(part, true);
    });
}
