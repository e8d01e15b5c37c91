// Antenna selection: the one entry through which every change of a radio's antennas goes. It
// enforces the sharing rules (conflicts, fast transitions, shared transmit antennas between
// radios that inhibit each other, sub-receivers and alternate receivers, transmit-only and
// receive-only antennas, shared antenna systems, overrides), moves another radio to equivalent
// alternates when that frees an antenna, and degrades radios an overriding antenna displaced.
#include <vector>

#include "server/engine/CAntennaList.h"
#include "server/engine/EngineSeams.h"
#include "server/model/CAntenna.h"
#include "server/model/CAntennaSystem.h"
#include "server/model/CRadio.h"
#include "server/model/CRadioList.h"
#include "server/model/CRotorList.h"

namespace {

bool HasOverrides(const CAntenna* a) { return a && a->GetOverrideCount() > 0; }
bool HasAlternates(const CAntenna* a) { return a && a->GetAlternateCount() > 0; }
int32_t IndexOf(const CAntenna* a) { return a ? a->GetIndex() : -1; }

/// The overriding antenna takes the other's place when overrides are in force.
bool Overrides(bool overrideOn, const CAntenna* a, const CAntenna* other) {
    return overrideOn && other && a->IsOverriding(other->GetIndex());
}

/// Shared transmit antennas may be used at the same time by radios that inhibit each other,
/// judged at the frequency the radio is selecting for (0: its own).
bool SharedTXExempt(const CAntenna* a, const CAntenna* b, const CRadio& r, const CRadio& h, int32_t f) {
    return a->IsSharedTX() && b->IsSharedTX() && theAntennas.IsFast(a->GetIndex(), b->GetIndex()) &&
           r.IsInhibitedWith(h, f);
}

/// Candidates for a trial move: the antenna's enabled equivalents, or just "none".
void Candidates(const CAntenna* a, const CRadio& radio, int32_t f, std::vector<int32_t>& list) {
    if (a) {
        a->CollectEquivalentAlternates(radio, f, list);
    } else {
        list.clear();
        list.push_back(-1);
    }
}

/// Index of a slot's antenna; the slot is known not to be empty.
int32_t TXIndexOf(const CRadio* r) { return r->GetTXAntenna()->GetIndex(); }
int32_t RXIndexOf(const CRadio* r) { return r->GetRXAntenna()->GetIndex(); }

CAntenna* At(int32_t index) { return index < 0 ? nullptr : theAntennas.GetAt(index); }

}  // namespace

bool CAntennaList::CanKeep(CRadio* r, CAntenna* t, CAntenna* x, bool skipOutOfBand, bool skipAltReceivers,
                           int32_t f) {
    // A trial runs no nested selection, so the flag holds for this one call only.
    m_keepExact = true;
    const bool result = Select(r, t, x, skipOutOfBand, skipAltReceivers, true, false, f);
    m_keepExact = false;
    return result;
}

bool CAntennaList::Select(CRadio* r, CAntenna* t, CAntenna* x, bool skipOutOfBand, bool skipAltReceivers,
                          bool noOverrideRetry, bool commit, int32_t f) {
    if (!r) return false;
    // Same-band protection keeps the radio without antennas until the refresh lifts it; no
    // path (an operator function included) may give it any meanwhile.
    if (r->IsSameBandBlocked() && (t || x)) return false;
    CAntenna* const askedTX = t;
    CAntenna* const askedRX = x;
    std::vector<int32_t> equivalents;
    // Disabled antennas give way to their first enabled equivalent.
    if (t && !t->IsEnabled()) {
        t->CollectEquivalentAlternates(*r, f, equivalents);
        if (equivalents.empty()) return false;
        CAntenna* const old = t;
        t = GetAt(equivalents.front());
        if (x == old) x = t;
    }
    if (x && !x->IsEnabled()) {
        x->CollectEquivalentAlternates(*r, f, equivalents);
        if (equivalents.empty()) return false;
        x = GetAt(equivalents.front());
    }
    CAntenna* const curTX = f ? nullptr : r->GetTXAntenna();
    CAntenna* const curRX = f ? nullptr : r->GetRXAntenna();

    // Shared systems: follow the other users, or hold the system for a move.
    bool txHeld = false, rxHeld = false;
    auto releaseHolds = [&]() {
        if (txHeld) theRadios.ReleaseAntennaSystem(t);
        if (rxHeld) theRadios.ReleaseAntennaSystem(x);
    };
    if (t && t->IsInSharedSystem()) {
        if (curTX && curTX->GetSystem() == t->GetSystem()) {
            txHeld = theRadios.IsAntennaSystemUsedByOther(r, t);
        } else {
            CAntenna* const old = t;
            t = t->ResolveForRadio(*r, f);
            if (!t) return false;   // no member serves the radio (logged)
            if (x == old) x = t;
        }
    }
    if (x && x->IsInSharedSystem() && (!t || t->GetSystem() != x->GetSystem())) {
        if (curRX && curRX->GetSystem() == x->GetSystem()) {
            rxHeld = theRadios.IsAntennaSystemUsedByOther(r, x);
        } else {
            x = x->ResolveForRadio(*r, f);
            if (!x) {
                releaseHolds();
                return false;
            }
        }
    }
    if (t && x && t != x && t->IsInSharedSystem() && x->IsInSharedSystem() && t->GetSystem() == x->GetSystem()) {
        CAntennaSystem* const system = t->GetSystem();
        if (t == curTX) {
            if (curRX && curRX->GetSystem() == system) {
                releaseHolds();
                return false;
            }
            x = t;
        } else {
            if (x == curRX) {
                if (curTX && curTX->GetSystem() == system) {
                    releaseHolds();
                    return false;
                }
                t = x;
            }
            x = t->IsTXOnly() ? nullptr : t;
        }
    }

    if (m_keepExact && (t != askedTX || x != askedRX)) {
        // The pair asked for is not the pair that would be used.
        releaseHolds();
        return false;
    }

    engine::Clients().Defer();
    ++m_selectDepth;
    bool result = TrySelect(r, t, x, skipOutOfBand, skipAltReceivers, false, false, commit, f);
    if (!result && !noOverrideRetry) {
        if (t != x) {
            if (HasOverrides(t)) result = TrySelect(r, t, x, skipOutOfBand, skipAltReceivers, true, false, commit, f);
            if (!result && HasOverrides(x))
                result = TrySelect(r, t, x, skipOutOfBand, skipAltReceivers, false, true, commit, f);
        }
        if (!result && HasOverrides(t) && HasOverrides(x))
            result = TrySelect(r, t, x, skipOutOfBand, skipAltReceivers, true, true, commit, f);
    }
    if (result && commit) {
        if (txHeld) theRadios.NotifyAntennaSystem(t);
        if (rxHeld) theRadios.NotifyAntennaSystem(x);
        m_committed = true;
    } else {
        releaseHolds();
    }
    if (--m_selectDepth == 0 && m_committed) {
        m_committed = false;
        Settle();
    }
    engine::Clients().Release();
    return result;
}

bool CAntennaList::SelectDirect(CRadio* r, CAntenna* t, CAntenna* x) {
    if (!r || (t && !t->IsEnabled()) || (x && !x->IsEnabled())) return false;
    engine::Clients().Defer();
    ++m_selectDepth;
    const bool result = TrySelect(r, t, x, true, true, false, false, true, 0);
    if (result) m_committed = true;
    if (--m_selectDepth == 0 && m_committed) {
        m_committed = false;
        Settle();
    }
    engine::Clients().Release();
    return result;
}

bool CAntennaList::TrySelect(CRadio* r, CAntenna* t, CAntenna* x, bool skipOutOfBand, bool skipAltReceivers,
                             bool txOverride, bool rxOverride, bool commit, int32_t f) {
    // Counted as a selection, so that what it records on trial is never taken for a commit.
    struct Depth {
        int& depth;
        explicit Depth(int& d) : depth(d) { ++depth; }
        ~Depth() { --depth; }
    } depth(m_selectDepth);
    CAntenna* te = t;
    if (r->IsAltReceiver()) {
        if (!r->GetAltMainRadio()->IsAltActive()) return false;
        te = nullptr;
    } else if (r->IsSubReceiver()) {
        te = nullptr;
    }
    if (!te && !x) {
        if (!commit) return false;
        SetRadioFrequency(r, f, nullptr, nullptr);
        return true;
    }

    // Validity.
    if (te && !te->ServesRadio(*r, 0)) return false;
    if (x && !x->ServesRadio(*r, 0)) return false;
    if (te && x && te != x && !IsFast(te->GetIndex(), x->GetIndex())) return false;
    if (r->IsSubReceiver()) {
        const CRadio* main = r->GetMainRadio();
        if (const CAntenna* m = main->GetTXAntenna()) {
            const bool persist = main->PersistsSubReceiver() || r->PersistsSubReceiver();
            if ((!persist || ConflictsWith(m->GetIndex(), IndexOf(x))) && !IsFast(m->GetIndex(), IndexOf(x)))
                return false;
        }
    }
    if (r->IsAltReceiver()) {
        if (const CAntenna* m = r->GetAltMainRadio()->GetRXAntenna())
            if (!IsFast(m->GetIndex(), IndexOf(x))) return false;
    }
    if ((te && te->IsRXOnly()) || (x && x->IsTXOnly())) return false;

    // Conflict scan: the first other radio in the way.
    CRadio* h = nullptr;
    for (int i = 0; i < theRadios.GetCount() && !h; ++i) {
        CRadio* other = theRadios.GetAt(i);
        if (other == r || (skipOutOfBand && other->IsOutOfBand())) continue;
        CAntenna* const ht = other->GetTXAntenna();
        CAntenna* const hx = other->GetRXAntenna();
        bool conflict = false;
        if (te) {
            if (!other->IsTXHeld() && !Overrides(txOverride, te, ht) && ConflictsWith(ht->GetIndex(), te->GetIndex()) &&
                !SharedTXExempt(te, ht, *r, *other, f))
                conflict = true;
            if (!other->IsRXHeld() && !Overrides(txOverride, te, hx) && ConflictsWith(hx->GetIndex(), te->GetIndex()) &&
                other != r->GetSubReceiver() && !SharedTXExempt(te, hx, *r, *other, f))
                conflict = true;
        }
        if (x && !conflict) {
            if (!other->IsTXHeld() && !Overrides(rxOverride, x, ht) && ConflictsWith(ht->GetIndex(), x->GetIndex()) &&
                other != r->GetMainRadio() && !SharedTXExempt(ht, x, *r, *other, f))
                conflict = true;
            if (!other->IsRXHeld() && !Overrides(rxOverride, x, hx) && ConflictsWith(hx->GetIndex(), x->GetIndex()))
                conflict = true;
        }
        if (conflict) h = other;
    }

    if (h) {
        // A radio keeps its pair only when that very pair is free of conflicts.
        if (m_keepExact) return false;
        // Try to move the radio in the way onto equivalent alternates.
        CAntenna* const ht = h->GetTXAntenna();
        CAntenna* const hx = h->GetRXAntenna();
        if (!HasAlternates(te) && !HasAlternates(x) && !HasAlternates(ht) && !HasAlternates(hx)) return false;
        // The search runs no nested selection, so the engine's scratch lists serve it.
        std::vector<int32_t>& teList = m_scratch[0];
        std::vector<int32_t>& xList = m_scratch[1];
        std::vector<int32_t>& htList = m_scratch[2];
        std::vector<int32_t>& hxList = m_scratch[3];
        Candidates(te, *r, f, teList);
        Candidates(x, *r, f, xList);
        Candidates(ht, *h, h->GetFrequency(), htList);
        Candidates(hx, *h, h->GetFrequency(), hxList);
        // Whether R's candidates are free of every radio but H does not depend on where H is
        // put: worked out once when first needed (0 unknown, 1 free, 2 not), and only the
        // test against H is repeated inside the search.
        std::vector<uint8_t>& freeOfOthers = m_scratchFlags;
        freeOfOthers.assign(xList.size() + teList.size(), 0);
        auto isFree = [&](size_t slot, CAntenna* a, bool asTransmit) {
            if (BlocksAntenna(h, r, a->GetIndex(), asTransmit, skipOutOfBand, skipAltReceivers)) return false;
            if (freeOfOthers[slot] == 0)
                freeOfOthers[slot] = IsFreeOfConflicts(r, a, asTransmit, skipOutOfBand, skipAltReceivers, h) ? 1 : 2;
            return freeOfOthers[slot] == 1;
        };
        // When no candidate on one side is free of the radios other than H, moving H cannot
        // help: stop before trying its combinations.
        bool anyRX = false, anyTX = false;
        for (size_t k = 0; k < xList.size() && !anyRX; ++k) {
            CAntenna* const a = At(xList[k]);
            if (!a) anyRX = true;
            else if (!a->IsTXOnly())
                anyRX = (freeOfOthers[k] = IsFreeOfConflicts(r, a, false, skipOutOfBand, skipAltReceivers, h) ? 1 : 2) == 1;
        }
        for (size_t n = 0; n < teList.size() && !anyTX && anyRX; ++n) {
            CAntenna* const a = At(teList[n]);
            const size_t slot = xList.size() + n;
            if (!a) anyTX = true;
            else if (!a->IsRXOnly())
                anyTX = (freeOfOthers[slot] = IsFreeOfConflicts(r, a, true, skipOutOfBand, skipAltReceivers, h) ? 1 : 2) == 1;
        }
        if (!anyRX || !anyTX) return false;
        // H is moved only onto antennas it may use on that side and that are free of every
        // radio but R (R's new pair is tested against H below). Worked out once per candidate.
        std::vector<uint8_t>& hUsable = m_scratchHFlags;
        hUsable.assign(htList.size() + hxList.size(), 0);
        for (size_t n = 0; n < htList.size(); ++n) {
            CAntenna* const a = At(htList[n]);
            hUsable[n] = !a || (!a->IsRXOnly() && IsFreeOfConflicts(h, a, true, skipOutOfBand, skipAltReceivers, r));
        }
        for (size_t k = 0; k < hxList.size(); ++k) {
            CAntenna* const b = At(hxList[k]);
            hUsable[htList.size() + k] =
                !b || (!b->IsTXOnly() && IsFreeOfConflicts(h, b, false, skipOutOfBand, skipAltReceivers, r));
        }
        const CRadio::RunState copy = h->SaveRunState();
        for (size_t k = 0; k < hxList.size(); ++k) {
            const int32_t b = hxList[k];
            if (!hUsable[htList.size() + k]) continue;
            for (size_t n = 0; n < htList.size(); ++n) {
                const int32_t a = htList[n];
                if (!hUsable[n]) continue;
                if (a >= 0 && b >= 0 && a != b && !IsFast(a, b)) continue;
                SetRadioFrequency(h, 0, At(a), At(b));
                for (size_t k = 0; k < xList.size(); ++k) {
                    const int32_t rr = xList[k];
                    CAntenna* const rx = At(rr);
                    if (rx && (rx->IsTXOnly() || !isFree(k, rx, false))) continue;
                    for (size_t n = 0; n < teList.size(); ++n) {
                        const int32_t tt = teList[n];
                        CAntenna* const tx = At(tt);
                        bool found = false;
                        if (!tx) {
                            found = true;
                        } else if (!tx->IsRXOnly() && !(rx && tt != rr && !IsFast(tt, rr))) {
                            found = isFree(xList.size() + n, tx, true);
                        }
                        if (!found) continue;
                        // H is recorded once, from the pair it really had, so that its
                        // previous antennas and change flags are those of the real move.
                        h->RestoreRunState(copy);
                        if (commit) {
                            SetRadioFrequency(h, 0, At(a), At(b));
                            SetRadioFrequency(r, f, tx, rx);
                        }
                        return true;
                    }
                }
            }
        }
        h->RestoreRunState(copy);
        return false;
    }

    if (!commit) return true;
    SetRadioFrequency(r, f, te, x);
    if (!txOverride && !rxOverride) return true;

    // An override was used: settle the radios it displaced.
    for (int i = 0; i < theRadios.GetCount(); ++i) {
        CRadio* l = theRadios.GetAt(i);
        if (l == r) continue;
        CAntenna* const origT = l->GetTXAntenna();
        CAntenna* const origX = l->GetRXAntenna();
        if (!origT && !origX) continue;
        if (CanKeep(l, origT, origX, true, true, 0)) continue;
        CAntenna* lt = origT;
        CAntenna* lx = origX;
        const bool same = lt == lx;
        const bool tAlone = !lt || Select(l, lt, nullptr, true, true, true, false, 0);
        const bool xAlone = !lx || Select(l, nullptr, lx, true, true, true, false, 0);
        if (!tAlone) {
            lt = DegradeCombined(l, true, same, lt, lx, f);
            if (same) lx = lt;
        }
        if (!xAlone && !same) lx = DegradeCombined(l, false, true, nullptr, lx, f);
        const bool usable = (!origT || lt) && (!origX || lx) && (lt || lx);
        if (usable && Select(l, lt, lx, true, true, true, true, 0)) continue;
        CAntenna* const pt = l->GetPreviousTX();
        CAntenna* const px = l->GetPreviousRX();
        if (pt && px && !Select(l, pt, px, true, true, true, true, 0)) {
            CAntenna* dt = nullptr;
            CAntenna* dx = nullptr;
            if (pt == px) {
                dt = dx = DegradeCombined(l, true, true, pt, px, f);
            } else {
                dt = DegradeCombined(l, true, false, pt, px, f);
                dx = DegradeCombined(l, false, true, nullptr, px, f);
            }
            Select(l, dt, dx, true, true, true, true, 0);
        }
    }
    for (int i = 0; i < theRadios.GetCount(); ++i)
        if (theRadios.GetAt(i) != r) Reevaluate(theRadios.GetAt(i));
    return true;
}

bool CAntennaList::BlocksAntenna(const CRadio* p, const CRadio* r, int32_t a, bool asTransmit, bool skipOutOfBand,
                                 bool skipAltReceivers) const {
    if (p == r || (skipOutOfBand && p->IsOutOfBand()) || (skipAltReceivers && p->IsAltReceiver())) return false;
    if (!p->IsTXHeld() && ConflictsWith(TXIndexOf(p), a) && (asTransmit || p != r->GetMainRadio())) return true;
    return !p->IsRXHeld() && ConflictsWith(RXIndexOf(p), a) && (!asTransmit || p != r->GetSubReceiver());
}

bool CAntennaList::IsFreeOfConflicts(const CRadio* r, const CAntenna* a, bool asTransmit, bool skipOutOfBand,
                                     bool skipAltReceivers, const CRadio* except) const {
    // The same test as BlocksAntenna for every radio, with what does not depend on the radio
    // read once: this runs for nearly every button of every radio in the availability pass.
    const size_t count = m_antennas.size();
    const int32_t ai = a->GetIndex();
    if (ai < 0 || static_cast<size_t>(ai) >= count || m_conflictMatrix.size() != count * count) return true;
    const uint8_t* const column = m_conflictMatrix.data() + ai;   // conflict(i, a) at column[i * count]
    const CRadio* const main = asTransmit ? nullptr : r->GetMainRadio();
    const CRadio* const sub = asTransmit ? r->GetSubReceiver() : nullptr;
    const int radios = theRadios.GetCount();
    for (int i = 0; i < radios; ++i) {
        const CRadio* p = theRadios.GetAt(i);
        if (p == except || p == r || (skipOutOfBand && p->IsOutOfBand()) || (skipAltReceivers && p->IsAltReceiver()))
            continue;
        if (!p->IsTXHeld() && p != main && column[static_cast<size_t>(TXIndexOf(p)) * count]) return false;
        if (!p->IsRXHeld() && p != sub && column[static_cast<size_t>(RXIndexOf(p)) * count]) return false;
    }
    return true;
}

void CAntennaList::ComputeSharedConflicts() {
    for (int i = 0; i < theRadios.GetCount(); ++i) theRadios.GetAt(i)->SaveConflicts();
    for (int i = 0; i < theRadios.GetCount(); ++i) {
        CRadio* p = theRadios.GetAt(i);
        const CAntenna* pt = p->GetTXAntenna();
        if (!pt || !pt->IsSharedTX()) continue;
        for (int j = 0; j < theRadios.GetCount(); ++j) {
            CRadio* q = theRadios.GetAt(j);
            if (q == p) continue;
            const CAntenna* qt = q->GetTXAntenna();
            if (qt && qt->IsSharedTX() && ConflictsWith(pt->GetIndex(), qt->GetIndex())) {
                p->MarkTXConflict();
                q->MarkTXConflict();
            }
            const CAntenna* qx = q->GetRXAntenna();
            if (qx && q->GetMainRadio() != p && ConflictsWith(pt->GetIndex(), qx->GetIndex())) {
                p->MarkTXConflict();
                q->MarkRXConflict();
            }
        }
    }
}

// --- what follows from committed selections ---

void CAntennaList::ApplyChanges() {
    Settle();
    engine::Switches().ApplyChanges();
}

void CAntennaList::Settle() {
    UpdateRotatorUsers();
    engine::CommitHook().OnSelectionsCommitted();
}

void CAntennaList::UpdateRotatorUsers() {
    const int count = theRotors.GetCount();
    std::vector<int32_t> users(count, 0);
    std::vector<CAntenna*> lastUser(count, nullptr);
    std::vector<CAntenna*> parts;
    for (int i = 0; i < theRadios.GetCount(); ++i) {
        const CRadio* radio = theRadios.GetAt(i);
        for (CAntenna* a : {radio->GetTXAntenna(), radio->GetRXAntenna()}) {
            if (!a) continue;
            a->GetSelfAndComponents(parts);
            for (CAntenna* part : parts) {
                const int32_t rotor = part->GetRotatorIndex();
                if (rotor < 0 || rotor >= count) continue;
                ++users[rotor];
                lastUser[rotor] = part;
            }
        }
    }
    m_rotatorUsers.resize(count, 0);
    m_rotatorLastUser.resize(count, nullptr);
    for (int i = 0; i < count; ++i) {
        // A radio that moves between two antennas of one rotator leaves the count as it was
        // but points the rotator elsewhere (an electrical rotator shows the antenna's heading).
        if (users[i] == m_rotatorUsers[i] && lastUser[i] == m_rotatorLastUser[i]) continue;
        m_rotatorUsers[i] = users[i];
        m_rotatorLastUser[i] = lastUser[i];
        engine::Rotators().OnUsersChanged(i, users[i], lastUser[i]);
    }
}

int32_t CAntennaList::GetRotatorUsers(int32_t rotatorIndex) const {
    if (rotatorIndex < 0 || rotatorIndex >= static_cast<int32_t>(m_rotatorUsers.size())) return 0;
    return m_rotatorUsers[rotatorIndex];
}

void CAntennaList::ResetEngine() {
    m_selectDepth = 0;
    m_committed = false;
    m_inRefresh = false;
    m_refreshAgain = false;
    m_autoSelectDepth = 0;
    m_rotatorUsers.clear();
    m_rotatorLastUser.clear();
}
