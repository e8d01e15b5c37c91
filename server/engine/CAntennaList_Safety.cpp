// The last safety check. Whatever path an operation took (a press, a function, a frequency
// change, the refresh, a scenario), the selection it leaves is tested as a whole before any of
// it reaches a switch or a client: no two radios on conflicting antennas, counted with every
// radio (out of band, sub-receivers and alternate receivers too), and the receivers beside
// their main radio only where a fast transition allows and, on a switch port, only on a pair
// the switch table holds. A radio that breaks a rule gives way:
// it chooses again with every radio counted, and where nothing fits it is left without an
// antenna on that side, as same-band protection leaves a radio.
//
// The check runs after every operation, so it tests only what changed: the radios whose
// antennas, frequency or inhibit busses differ from what its last look that found nothing saw,
// each against every radio (and a receiver whose main radio changed). The radios that did not
// change broke no rule together then and still do not. The first fault it finds is the one the
// whole scan finds first, so the two mend alike (tests compare them).
#include "server/engine/EngineSeams.h"
#include "server/log/CLog.h"
#include "server/model/CAntenna.h"
#include "server/model/CAntennaList.h"
#include "server/model/CRadio.h"
#include "server/model/CRadioList.h"

namespace {

int32_t IDOf(const CAntenna* a) { return a ? a->GetID() : 0; }

/// The antenna has a control range with an entry for the radio (at some frequency).
bool HasRangeFor(const CAntenna& a, const CRadio& r) {
    for (int c = 0; c < a.GetControlCount(); ++c)
        if (a.Serves(r, c)) return true;
    return false;
}

bool IsReceiver(const CRadio& r) { return r.IsSubReceiver() || r.IsAltReceiver(); }

const char* SideName(bool viaTX) { return viaTX ? "TX" : "RX"; }

const char kUncarriedPair[] = "the switch cannot carry it beside its main radio's receive antenna";

bool SameFault(const CAntennaList::SafetyFault& a, const CAntennaList::SafetyFault& b) {
    return a.radio == b.radio && a.viaTX == b.viaTX && a.antenna == b.antenna && a.other == b.other &&
           a.otherViaTX == b.otherViaTX && a.otherAntenna == b.otherAntenna && a.rule == b.rule;
}

}  // namespace

CAntennaList::Acting::Acting(CAntennaList& list, const CRadio* radio)
    : m_list(list), m_outermost(!list.m_inOperation) {
    if (!m_outermost) return;
    list.m_inOperation = true;
    list.m_acting = radio;
    engine::Clients().Defer();
}

CAntennaList::Acting::~Acting() {
    if (!m_outermost) return;
    m_list.m_inOperation = false;
    // The switches, then the clients, see the whole change; the acting radio still stands
    // while the last check runs.
    if (m_list.m_applyPending) m_list.ApplyChanges();
    m_list.m_acting = nullptr;
    engine::Clients().Release();
}

CAntennaList::Press::Press(CAntennaList& list, const CRadio* radio) : m_list(list), m_before(list.m_pressing) {
    engine::Clients().Defer();
    list.m_pressing = radio;
}

CAntennaList::Press::~Press() {
    m_list.m_pressing = m_before;
    // (Only now: an update sent while the press was in force would show another radio's
    // Recall, say, refused for a radio the press counted that a press of its own skips.)
    engine::Clients().Release();
}

CRadio* CAntennaList::Yielder(CRadio* a, CRadio* b) const {
    // The acting radio stands; then the radio out of band gives way to the one in band, a
    // receiver to a main radio, and the later radio in list order to the earlier one.
    if (a == m_acting || a == m_pressing) return b;
    if (b == m_acting || b == m_pressing) return a;
    if (a->IsOutOfBand() != b->IsOutOfBand()) return a->IsOutOfBand() ? a : b;
    if (IsReceiver(*a) != IsReceiver(*b)) return IsReceiver(*a) ? a : b;
    return a->GetIndex() > b->GetIndex() ? a : b;
}

bool CAntennaList::SwitchesCarry(const CRadio& subReceiver, const CAntenna* x) const {
    CRadio* const main = subReceiver.GetMainRadio();
    const CAntenna* const mx = main ? main->GetRXAntenna() : nullptr;
    return !x || !mx || engine::Switches().CarriesPair(*main, mx, x);
}

bool CAntennaList::FindSafetyFault(SafetyFault& fault) const { return ScanSafety(fault, nullptr, nullptr, true); }

CAntennaList::SafetyMark CAntennaList::MarkOf(const CRadio& r) {
    return {r.GetTXAntenna(), r.GetRXAntenna(), r.GetFrequency(), r.GetTXLower(), r.GetTXUpper(), r.GetInhibitBussChanges()};
}

bool CAntennaList::FindChangedSafetyFault(SafetyFault& fault) {
    const int radios = theRadios.GetCount();
    const size_t count = static_cast<size_t>(radios);
    const void* const switches = &engine::Switches();
    const bool known = m_safeMarks.size() == count && m_safeSwitches == switches;
    if (!known || m_safetyLinks.size() != count) {
        // Which radio is whose receiver holds for the whole run of a station.
        m_safetyLinks.resize(count);
        for (int i = 0; i < radios; ++i) {
            const CRadio& r = *theRadios.GetAt(i);
            const CRadio* const sub = r.GetSubReceiver();
            const CRadio* const main = OwnMain(r);
            m_safetyLinks[i] = {sub ? sub->GetIndex() : -1, main ? main->GetIndex() : -1};
        }
    }
    m_safetyNow.resize(count);
    m_safetyAt.resize(count);
    m_safetyChanged.assign(count, 0);
    m_safetyChangedList.clear();
    for (int i = 0; i < radios; ++i) {
        const SafetyMark& now = m_safetyNow[i] = MarkOf(*theRadios.GetAt(i));
        m_safetyAt[i] = {now.tx ? now.tx->GetIndex() : -1, now.rx ? now.rx->GetIndex() : -1};
        if (known && now == m_safeMarks[i]) continue;
        m_safetyChanged[i] = kSafetyChanged;
        m_safetyChangedList.push_back(i);
    }
    bool found = false;
    if (!m_safetyChangedList.empty()) {
        // A receiver's rules read its main radio too.
        for (int i = 0; i < radios; ++i) {
            const int32_t main = m_safetyLinks[i].main;
            if (!m_safetyChanged[i] && main >= 0 && (m_safetyChanged[main] & kSafetyChanged))
                m_safetyChanged[i] = kSafetyMainChanged;
        }
        // Whether any changed radio's antennas conflict with another radio's at all (most often
        // none do); only then are the pairs scanned.
        // (The conflict matrix's rows of the changed radio's two antennas, read as bits.)
        const size_t antennas = m_antennas.size();
        const bool rows = m_conflictBits.size() == antennas * m_words;
        auto row = [&](int32_t a) -> const uint64_t* {
            return rows && a >= 0 && static_cast<size_t>(a) < antennas ? &m_conflictBits[static_cast<size_t>(a) * m_words]
                                                                      : nullptr;
        };
        auto hits = [](const uint64_t* bits, int32_t b) { return bits && b >= 0 && ((bits[b / 64] >> (b % 64)) & 1); };
        bool pairs = false;
        for (size_t k = 0; k < m_safetyChangedList.size() && !pairs; ++k) {
            const int c = m_safetyChangedList[k];
            const uint64_t* const ct = row(m_safetyAt[c].tx);
            const uint64_t* const cx = row(m_safetyAt[c].rx);
            if (!ct && !cx) continue;
            const int32_t cSub = m_safetyLinks[c].sub;
            for (int j = 0; j < radios && !pairs; ++j) {
                if (j == c) continue;
                const int32_t ht = m_safetyAt[j].tx, hx = m_safetyAt[j].rx;
                // (A main radio's transmit antenna beside its own sub-receiver's is no conflict.)
                pairs = hits(ct, ht) || (j != cSub && hits(ct, hx)) || hits(cx, hx) ||
                        (c != m_safetyLinks[j].sub && hits(cx, ht));
            }
        }
        found = ScanSafety(fault, m_safetyChanged.data(), &m_safetyChangedList, pairs);
    }
    if (m_safetyCrossCheck) {
        SafetyFault whole;
        const bool wholeFound = FindSafetyFault(whole);
        if (wholeFound != found || (found && !SameFault(fault, whole))) {
            ++m_safetyDifferences;
            theLog.Print(CLog::kError, "The last check's look at %zu changed radios found %s, the whole scan %s",
                         m_safetyChangedList.size(), found ? fault.rule : "nothing",
                         wholeFound ? whole.rule : "nothing");
        }
    }
    if (!found) {
        m_safeMarks.swap(m_safetyNow);
        m_safeSwitches = switches;
    }
    return found;
}

bool CAntennaList::ScanSafety(SafetyFault& fault, const uint8_t* changed, const std::vector<int>* changedList,
                              bool pairs) const {
    const int radios = theRadios.GetCount();
    // The rules of each radio alone: the pair itself, and a receiver beside its main radio.
    for (int i = 0; i < radios; ++i) {
        CRadio* const r = theRadios.GetAt(i);
        if (changed && !changed[i]) continue;
        CAntenna* const t = r->GetTXAntenna();
        CAntenna* const x = r->GetRXAntenna();
        auto alone = [&](bool viaTX, const char* rule) {
            fault = {r, viaTX, viaTX ? t : x, nullptr, false, nullptr, rule};
            return true;
        };
        if (t && IsReceiver(*r)) return alone(true, "a receiver transmits");
        if (t && (t->IsRXOnly() || !HasRangeFor(*t, *r))) return alone(true, "the antenna may not transmit for it");
        if (x && (x->IsTXOnly() || !HasRangeFor(*x, *r))) return alone(false, "the antenna may not receive for it");
        if (t && x && t != x && !IsFast(t->GetIndex(), x->GetIndex()))
            return alone(false, "no fast transition from its transmit antenna");
        if (!x) continue;
        CRadio* const main = OwnMain(*r);
        if (!main) continue;
        // The switch sends a sub-receiver's antenna with its main radio's receive antenna, as one
        // entry of its table: without one, the box would keep what it had.
        if (r->IsSubReceiver() && !SwitchesCarry(*r, x)) {
            fault = {r, false, x, main, false, main->GetRXAntenna(), kUncarriedPair};
            return true;
        }
        // A sub-receiver listens apart from what its main radio transmits on only with a fast
        // transition (kept, on an antenna that does not conflict); an alternate receiver needs
        // one from its main radio's receive antenna.
        const CAntenna* const m = r->IsSubReceiver() ? main->GetTXAntenna() : main->GetRXAntenna();
        if (!m || m == x || IsFast(m->GetIndex(), x->GetIndex())) continue;
        if (r->IsSubReceiver() && (main->PersistsSubReceiver() || r->PersistsSubReceiver()) &&
            !ConflictsWith(m->GetIndex(), x->GetIndex()))
            continue;
        // The receiver gives way, unless it is the one acting: then its main radio moves.
        const bool mainYields = r == m_acting || r == m_pressing;
        const bool mainSide = r->IsSubReceiver();   // the main radio's side the rule reads
        const char* const rule = r->IsSubReceiver() ? "no fast transition from its main radio's transmit antenna"
                                                    : "no fast transition from its main radio's receive antenna";
        if (mainYields)
            fault = {main, mainSide, m, r, false, x, rule};
        else
            fault = {r, false, x, main, mainSide, m, rule};
        return true;
    }
    // Pairs of radios, as the selection's conflict scan reads them; the receive side against the
    // other's transmit antenna is the second test seen from the other radio.
    // A pair of radios neither of which changed is left out, and every pair when no changed
    // radio's antennas conflict with another's; the changed ones are visited in list order, so
    // the first fault is the whole scan's first.
    if (!pairs) return false;
    for (int i = 0; i < radios; ++i) {
        CRadio* const r = theRadios.GetAt(i);
        const CAntenna* const te = r->GetTXAntenna();
        const CAntenna* const x = r->GetRXAntenna();
        if (!te && !x) continue;
        const bool everyOther = !changed || (changed[i] & kSafetyChanged);
        const int others = everyOther ? radios : static_cast<int>(changedList->size());
        for (int k = 0; k < others; ++k) {
            const int j = everyOther ? k : (*changedList)[static_cast<size_t>(k)];
            CRadio* const h = theRadios.GetAt(j);
            if (h == r) continue;
            const CAntenna* const ht = h->GetTXAntenna();
            const CAntenna* const hx = h->GetRXAntenna();
            // (Shared transmit antennas are exempt as either radio's selection would see them.)
            auto exempt = [&](const CAntenna* a, const CAntenna* b) {
                return SharedTXExempt(a, b, *r, *h, 0) || SharedTXExempt(b, a, *h, *r, 0);
            };
            auto conflict = [&](bool viaTX, const CAntenna* a, bool otherViaTX, const CAntenna* b) {
                // The users of a shared system share the member they are on.
                if (a == b && a->IsInSharedSystem()) return false;
                CRadio* const yields = Yielder(r, h);
                if (yields == r)
                    fault = {r, viaTX, a, h, otherViaTX, b, "conflicting antennas"};
                else
                    fault = {h, otherViaTX, b, r, viaTX, a, "conflicting antennas"};
                return true;
            };
            if (te && ht && ConflictsWith(te->GetIndex(), ht->GetIndex()) && !exempt(te, ht) &&
                conflict(true, te, true, ht))
                return true;
            if (te && hx && h != r->GetSubReceiver() && ConflictsWith(te->GetIndex(), hx->GetIndex()) &&
                !exempt(te, hx) && conflict(true, te, false, hx))
                return true;
            if (x && hx && ConflictsWith(x->GetIndex(), hx->GetIndex()) && conflict(false, x, false, hx)) return true;
        }
    }
    return false;
}

void CAntennaList::EnforceSafety() {
    // (Called by ApplyChanges alone, which holds back the client updates and the switch updates
    // the moves below ask for until it is done.)
    SafetyFault fault;
    // Each move takes antennas away or settles a radio where every radio is counted; after a
    // bounded number of tries the radio that gives way is only cleared, which always ends.
    const int tries = 4 * theRadios.GetCount() + 4;
    for (int n = 0; n < 8 * tries && FindChangedSafetyFault(fault); ++n) {
        CRadio* const y = fault.radio;
        ++m_safetyMoves;
        if (fault.other)
            theLog.Print(CLog::kError,
                         "Station %d radio %d %s antenna %d and station %d radio %d %s antenna %d break the "
                         "sharing rules (%s): station %d radio %d gives way",
                         y->GetStation(), y->GetRadio(), SideName(fault.viaTX), IDOf(fault.antenna),
                         fault.other->GetStation(), fault.other->GetRadio(), SideName(fault.otherViaTX),
                         IDOf(fault.otherAntenna), fault.rule, y->GetStation(), y->GetRadio());
        else
            theLog.Print(CLog::kError, "Station %d radio %d %s antenna %d breaks the sharing rules (%s): it gives way",
                         y->GetStation(), y->GetRadio(), SideName(fault.viaTX), IDOf(fault.antenna), fault.rule);
        CAntenna* const t = y->GetTXAntenna();
        CAntenna* const x = y->GetRXAntenna();
        if (n < tries && y->GetFrequency() != 0) {
            // The usual automatic choice, with nobody left out of its tests.
            const EveryRadioCounts every(*this);
            AutoSelect(y, y->GetFrequency(), y->IsOutOfBand());
            // It found something else (or moved the other radio aside): judge the whole again.
            if (y->GetTXAntenna() != t || y->GetRXAntenna() != x) continue;
        }
        // Nothing fits: that side is left empty.
        SetRadioFrequency(y, 0, fault.viaTX ? nullptr : t, fault.viaTX ? x : nullptr);
    }
}
