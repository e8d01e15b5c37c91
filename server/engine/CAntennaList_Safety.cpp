// The last safety check. Whatever path an operation took (a press, a function, a frequency
// change, the refresh, a scenario), the selection it leaves is tested as a whole before any of
// it reaches a switch or a client: no two radios on conflicting antennas, counted with every
// radio (out of band, sub-receivers and alternate receivers too), and the receivers beside
// their main radio only where a fast transition allows. A radio that breaks a rule gives way:
// it chooses again with every radio counted, and where nothing fits it is left without an
// antenna on that side, as same-band protection leaves a radio.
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

CRadio* CAntennaList::Yielder(CRadio* a, CRadio* b) const {
    // The acting radio stands; then the radio out of band gives way to the one in band, a
    // receiver to a main radio, and the later radio in list order to the earlier one.
    if (a == m_acting || a == m_pressing) return b;
    if (b == m_acting || b == m_pressing) return a;
    if (a->IsOutOfBand() != b->IsOutOfBand()) return a->IsOutOfBand() ? a : b;
    if (IsReceiver(*a) != IsReceiver(*b)) return IsReceiver(*a) ? a : b;
    return a->GetIndex() > b->GetIndex() ? a : b;
}

bool CAntennaList::FindSafetyFault(SafetyFault& fault) const {
    const int radios = theRadios.GetCount();
    // The rules of each radio alone: the pair itself, and a receiver beside its main radio.
    for (int i = 0; i < radios; ++i) {
        CRadio* const r = theRadios.GetAt(i);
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
    for (int i = 0; i < radios; ++i) {
        CRadio* const r = theRadios.GetAt(i);
        const CAntenna* const te = r->GetTXAntenna();
        const CAntenna* const x = r->GetRXAntenna();
        if (!te && !x) continue;
        for (int j = 0; j < radios; ++j) {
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
    for (int n = 0; n < 8 * tries && FindSafetyFault(fault); ++n) {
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
