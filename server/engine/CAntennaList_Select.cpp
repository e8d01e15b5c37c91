// Antenna selection: the one entry through which every change of a radio's antennas goes. It
// enforces the sharing rules (conflicts, fast transitions, shared transmit antennas between
// radios that inhibit each other, sub-receivers and alternate receivers, transmit-only and
// receive-only antennas, shared antenna systems, overrides), moves another radio to equivalent
// alternates when that frees an antenna, and degrades radios an overriding antenna displaced.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "server/model/CAntennaList.h"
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

/// Index of a slot's antenna; the slot is known not to be empty.
int32_t TXIndexOf(const CRadio* r) { return r->GetTXAntenna()->GetIndex(); }
int32_t RXIndexOf(const CRadio* r) { return r->GetRXAntenna()->GetIndex(); }

CAntenna* At(int32_t index) { return index < 0 ? nullptr : theAntennas.GetAt(index); }

}  // namespace

bool CAntennaList::SharedTXExempt(const CAntenna* a, const CAntenna* b, const CRadio& r, const CRadio& h,
                                  int32_t f) {
    return a->IsSharedTX() && b->IsSharedTX() && theAntennas.IsFast(a->GetIndex(), b->GetIndex()) &&
           r.IsInhibitedWith(h, f);
}

bool CAntennaList::IsSkipped(const CRadio& r, const CRadio& p, bool skipOutOfBand) const {
    // Out-of-band radios choose again after a selection, so they may be left out of its tests;
    // but not a receiver's own main radio (the two are one radio: a receiver's pick against
    // what its main radio holds would be undone as soon as that radio chooses again), nor the
    // radio whose press is being carried out (its press stands).
    // (A radio's own receivers that give way to it choose again after its selection.)
    if (m_receiversGiveWay == &r && OwnMain(p) == &r && &p != m_pressing) return true;
    return skipOutOfBand && !m_countEveryRadio && p.IsOutOfBand() && &p != OwnMain(r) && &p != m_pressing;
}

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
    // Two antennas without a fast transition are never used together: refused at once when
    // neither can be replaced on the way (a disabled antenna, a member of a shared system) and
    // the radio transmits (the buttons ask this for most antennas of a radio). Not with the
    // index of blockers off, so that the plain path stays whole to compare with.
    if (m_blockerIndexOn && t && x && t != x && !IsFast(t->GetIndex(), x->GetIndex()) && !r->IsSubReceiver() &&
        !r->IsAltReceiver() && t->IsEnabled() && x->IsEnabled() && !t->IsInSharedSystem() && !x->IsInSharedSystem())
        return false;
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
    // (The systems held are remembered as such: the antennas may change below, and a hold
    // taken must be released or followed whatever they become.)
    CAntennaSystem* txHeld = nullptr;
    CAntennaSystem* rxHeld = nullptr;
    auto releaseHolds = [&]() {
        if (txHeld) theRadios.ReleaseSystem(txHeld);
        if (rxHeld) theRadios.ReleaseSystem(rxHeld);
    };
    if (t && t->IsInSharedSystem()) {
        if (curTX && curTX->GetSystem() == t->GetSystem()) {
            if (theRadios.IsAntennaSystemUsedByOther(r, t)) txHeld = t->GetSystem();
        } else {
            CAntenna* const old = t;
            t = t->ResolveForRadio(*r, f);
            if (!t) return false;   // no member serves the radio (logged)
            if (x == old) x = t;
        }
    }
    if (x && x->IsInSharedSystem() && (!t || t->GetSystem() != x->GetSystem())) {
        if (curRX && curRX->GetSystem() == x->GetSystem()) {
            if (theRadios.IsAntennaSystemUsedByOther(r, x)) rxHeld = x->GetSystem();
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

    // (What stands in for a disabled antenna asked for, as OwnCandidates keeps to it.)
    auto disabled = [](CAntenna* a) { return a && !a->IsEnabled() ? a : nullptr; };
    const ScopedSetting<StandInAsked> standIn(m_standIn, {r, disabled(askedTX), disabled(askedRX)});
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
        if (txHeld) theRadios.NotifySystem(txHeld);
        if (rxHeld) theRadios.NotifySystem(rxHeld);
        m_committed = true;
    } else {
        releaseHolds();
    }
    EndSelection();
    engine::Clients().Release();
    return result;
}

bool CAntennaList::SelectDirect(CRadio* r, CAntenna* t, CAntenna* x) {
    if (!r || (t && !t->IsEnabled()) || (x && !x->IsEnabled())) return false;
    engine::Clients().Defer();
    ++m_selectDepth;
    const bool result = TrySelect(r, t, x, true, true, false, false, true, 0);
    if (result) m_committed = true;
    EndSelection();
    engine::Clients().Release();
    return result;
}

bool CAntennaList::TryButton(CRadio* r, CAntenna* t, CAntenna* x) {
    // Only conflicts and equivalent alternates decide when no antenna is disabled, in a shared
    // system or overriding, and the radio is not a receiver of another: then the trial is the
    // selection core's, without its set-up (nothing is deferred, held or counted, nothing
    // recorded).
    auto plain = [](const CAntenna* a) {
        return !a || (a->IsEnabled() && !a->IsInSharedSystem() && !HasOverrides(a));
    };
    if (!r || !BlockersCurrent() || m_keepExact || r->IsSameBandBlocked() || r->IsSubReceiver() ||
        r->IsAltReceiver() || !plain(t) || !plain(x))
        return Select(r, t, x, true, true, false, false, 0);
    if (!t && !x) return false;
    if (t && x && t != x && !IsFast(t->GetIndex(), x->GetIndex())) return false;
    if (!IsUsablePair(r, t, x)) return false;
    CRadio* const h = FindInTheWay(r, t, x, true, false, false, 0);
    return !h || CanMoveAside(r, t, x, h);
}

bool CAntennaList::CanMoveAside(CRadio* r, CAntenna* te, CAntenna* x, CRadio* h) {
    if (!IsAltSkipped(*h, true) && !HasAlternates(te) && !HasAlternates(x) && !HasAlternates(h->GetTXAntenna()) &&
        !HasAlternates(h->GetRXAntenna()))
        return false;
    // (The bits know nothing of a receiver's rule beside its main radio.)
    const MoveRoom* const room = OwnMain(*h) ? nullptr : RoomFor(*r, *h);
    const MovePlaces* const places = room ? PlacesOf(*h) : nullptr;
    if (!places) {
        MoveAside move;
        return FindMoveAside(r, te, x, h, true, true, 0, move);
    }
    const std::vector<int32_t>& teList = OwnCandidates(te, *r, 0, kTransmit);
    const std::vector<int32_t>& xList = OwnCandidates(x, *r, 0, kReceive);
    const uint64_t* const receive = room->free.data();
    const uint64_t* const transmit = receive + m_words;
    auto bit = [](const uint64_t* bits, int32_t i) { return (bits[i / 64] >> (i % 64)) & 1; };
    // The same search as FindMoveAside's, each test read from the room and the places.
    auto anyFree = [&](const std::vector<int32_t>& list, const uint64_t* bits) {
        for (const int32_t c : list)
            if (c < 0 || bit(bits, c)) return true;
        return false;
    };
    if (!anyFree(xList, receive) || !anyFree(teList, transmit)) return false;
    auto open = [&](const Place& p, bool side) {
        return !p.blockedOnce || SlotsBlock(*h, *r, p.antenna, side);
    };
    auto hBlocks = [&](int32_t a, int32_t b, int32_t c, bool asTransmit) {
        if (a >= 0 && (asTransmit ? room->txBlocksTransmit : room->txBlocksReceive) && ConflictsWith(a, c))
            return true;
        return b >= 0 && (asTransmit ? room->rxBlocksTransmit : room->rxBlocksReceive) && ConflictsWith(b, c);
    };
    for (const Place& pb : places->rx) {
        if (!open(pb, kReceive)) continue;
        const int32_t b = pb.antenna;
        for (const Place& pa : places->tx) {
            const int32_t a = pa.antenna;
            if (a >= 0 && b >= 0 && a != b && !IsFast(a, b)) continue;
            if (!open(pa, kTransmit)) continue;
            for (const int32_t rr : xList) {
                if (rr >= 0 && (!bit(receive, rr) || hBlocks(a, b, rr, false))) continue;
                for (const int32_t tt : teList)
                    if (tt < 0 || (bit(transmit, tt) && (rr < 0 || tt == rr || IsFast(tt, rr)) && !hBlocks(a, b, tt, true)))
                        return true;
            }
        }
    }
    return false;
}

const CAntennaList::MovePlaces* CAntennaList::PlacesOf(const CRadio& h) {
    const uint64_t* const hBits[2] = {BlockedBits(h, kReceive), BlockedBits(h, kTransmit)};
    if (!hBits[0] || !hBits[1]) return nullptr;
    const size_t radios = m_blockedRadio.size(), words = m_words;
    if (m_movePlaces.size() != radios) m_movePlaces.assign(radios, {});
    MovePlaces& places = m_movePlaces[static_cast<size_t>(h.GetIndex())];
    if (places.pass == m_blockerPass && places.enableEpoch == CAntenna::GetEnableEpoch() &&
        places.frequency == h.GetFrequency())
        return &places;
    places.pass = m_blockerPass;
    places.enableEpoch = CAntenna::GetEnableEpoch();
    places.frequency = h.GetFrequency();
    // The candidates usable on that side and not blocked by two other radios or more.
    auto collect = [&](const CAntenna* own, bool side, std::vector<Place>& out) {
        out.clear();
        for (const int32_t c : Candidates(own, h, h.GetFrequency())) {
            if (c < 0) {
                out.push_back({c, false});
                continue;
            }
            if (side == kTransmit ? At(c)->IsRXOnly() : At(c)->IsTXOnly()) continue;
            const uint64_t bit = uint64_t(1) << (c % 64);
            const uint64_t* const once = hBits[side];
            if (once[words + c / 64] & bit) continue;
            out.push_back({c, (once[c / 64] & bit) != 0});
        }
    };
    collect(h.GetTXAntenna(), kTransmit, places.tx);
    collect(h.GetRXAntenna(), kReceive, places.rx);
    return &places;
}

const CAntennaList::MoveRoom* CAntennaList::RoomFor(const CRadio& r, const CRadio& h) {
    const uint64_t* const rBits[2] = {BlockedBits(r, kReceive), BlockedBits(r, kTransmit)};
    if (!rBits[0] || !rBits[1] || !BlockedBits(h, kReceive) || &r == &h) return nullptr;
    const size_t radios = m_blockedRadio.size(), words = m_words;
    if (m_moveRoom.size() != radios * radios) m_moveRoom.assign(radios * radios, {});
    MoveRoom& room = m_moveRoom[static_cast<size_t>(r.GetIndex()) * radios + h.GetIndex()];
    if (room.pass == m_blockerPass) return &room;
    room.pass = m_blockerPass;
    // What r may take on each side when h is left out: free of every other radio (and an
    // antenna that may be used on that side).
    auto conflicts = [&](int32_t i) { return m_conflictBits.data() + static_cast<size_t>(i) * words; };
    const bool hCounts = !h.IsOutOfBand() && !h.IsAltReceiver();
    const bool txHeld = h.IsTXHeld(), rxHeld = h.IsRXHeld();
    room.free.resize(2 * words);
    for (const bool side : {kReceive, kTransmit}) {
        const uint64_t* const once = rBits[side];
        const uint64_t* const twice = once + words;
        const uint64_t* const viaTX = hCounts && !txHeld && (side == kTransmit || &h != r.GetMainRadio())
                                          ? conflicts(TXIndexOf(&h))
                                          : nullptr;
        const uint64_t* const viaRX = hCounts && !rxHeld && (side == kReceive || &h != r.GetSubReceiver())
                                          ? conflicts(RXIndexOf(&h))
                                          : nullptr;
        const uint64_t* const usable = side == kTransmit ? m_transmitBits.data() : m_receiveBits.data();
        uint64_t* const free = room.free.data() + (side == kTransmit ? words : 0);
        for (size_t w = 0; w < words; ++w) {
            const uint64_t byH = (viaTX ? viaTX[w] : 0) | (viaRX ? viaRX[w] : 0);
            free[w] = usable[w] & (~once[w] | (~twice[w] & byH));
        }
    }
    // A slot it would leave empty, or one whose system it holds, blocks nothing; nor does an
    // alternate receiver (skipped).
    const bool hIgnored = h.IsAltReceiver();
    room.txBlocksTransmit = !hIgnored && !txHeld;
    room.txBlocksReceive = room.txBlocksTransmit && &h != r.GetMainRadio();
    room.rxBlocksReceive = !hIgnored && !rxHeld;
    room.rxBlocksTransmit = room.rxBlocksReceive && &h != r.GetSubReceiver();
    return &room;
}

bool CAntennaList::TrySelect(CRadio* r, CAntenna* t, CAntenna* x, bool skipOutOfBand, bool skipAltReceivers,
                             bool txOverride, bool rxOverride, bool commit, int32_t f) {
    // Counted as a selection, so that what it records on trial is never taken for a commit.
    struct Depth {
        int& depth;
        explicit Depth(int& d) : depth(d) { ++depth; }
        ~Depth() { --depth; }
    } depth(m_selectDepth);
    if (m_countEveryRadio) skipOutOfBand = skipAltReceivers = false;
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
    if (!IsUsablePair(r, te, x)) return false;
    if (PickFreesMainUnsuited(r, x, skipOutOfBand, rxOverride, f)) return false;

    if (CRadio* const h = FindInTheWay(r, te, x, skipOutOfBand, txOverride, rxOverride, f)) {
        // A radio keeps its pair only when that very pair is free of conflicts; and the radio
        // whose press is being carried out is not moved aside by another radio's choice.
        if (m_keepExact || (h == m_pressing && r != m_pressing)) return false;
        // Try to move the radio in the way onto equivalent alternates.
        MoveAside move;
        if (!FindMoveAside(r, te, x, h, skipOutOfBand, skipAltReceivers, f, move)) return false;
        // An automatic choice moves the radio's own receiver only to where the receiver may stay
        // beside the pair the radio takes: a receiver the refresh judges again (out of band, or
        // an alternate receiver) would otherwise be left with nothing, and a receiver whose
        // press is being carried out would lose its pick (the refresh judges every receiver
        // against its main radio's pair).
        if (m_autoSelectDepth > 0 && (h == r->GetSubReceiver() || h == r->GetAltReceiver()) &&
            (h->IsOutOfBand() || h->IsAltReceiver() || h == m_pressing) &&
            !ReceiverFits(*r, At(move.tx), At(move.rx), *h, At(move.hRX)))
            return false;
        if (commit) {
            // H is recorded once, from the pair it really had, so that its previous antennas
            // and change flags are those of the real move.
            SetRadioFrequency(h, 0, At(move.hTX), At(move.hRX));
            SetRadioFrequency(r, f, At(move.tx), At(move.rx));
        }
        return true;
    }

    if (!commit) return true;
    SetRadioFrequency(r, f, te, x);
    if (!txOverride && !rxOverride) return true;

    // An override was used: settle the radios it displaced (all of them before a refresh
    // judges any).
    const RefreshHold hold(*this);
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

bool CAntennaList::ReceiverFits(const CRadio& main, int32_t mainTX, int32_t mainRX, const CRadio& receiver,
                                int32_t rx) const {
    // A sub-receiver listens apart from what its radio transmits on only with a fast transition
    // (or, persisting, on an antenna that does not conflict); an alternate receiver's antenna
    // needs a fast transition from its radio's receive antenna.
    // (On the very antenna its radio uses there is no transition to make.)
    // On a switch port a sub-receiver's antenna goes to the box with its radio's receive antenna,
    // as one entry of the switch table: only a pair the table holds.
    if (receiver.IsSubReceiver() && mainRX >= 0 && rx >= 0 &&
        !engine::Switches().CarriesPair(main, GetAt(mainRX), GetAt(rx)))
        return false;
    if (receiver.IsSubReceiver() && mainTX >= 0) {
        const bool persist = main.PersistsSubReceiver() || receiver.PersistsSubReceiver();
        return mainTX == rx || !((!persist || ConflictsWith(mainTX, rx)) && !IsFast(mainTX, rx));
    }
    if (receiver.IsAltReceiver() && mainRX >= 0) return mainRX == rx || IsFast(mainRX, rx);
    return true;
}

bool CAntennaList::ReceiverFits(const CRadio& main, const CAntenna* mainTX, const CAntenna* mainRX,
                                const CRadio& receiver, const CAntenna* rx) const {
    return ReceiverFits(main, IndexOf(mainTX), IndexOf(mainRX), receiver, IndexOf(rx));
}

bool CAntennaList::IsUsablePair(const CRadio* r, const CAntenna* te, const CAntenna* x) const {
    if (te && !te->ServesRadio(*r, 0)) return false;
    if (x && !x->ServesRadio(*r, 0)) return false;
    if (te && x && te != x && !IsFast(te->GetIndex(), x->GetIndex())) return false;
    if (const CRadio* main = OwnMain(*r);
        main && !ReceiverFits(*main, main->GetTXAntenna(), main->GetRXAntenna(), *r, x))
        return false;
    // An out-of-band main radio choosing again while its receiver's press is carried out, or one
    // back on its band trying first what suits the pick: only what leaves the receiver's pick
    // usable (the same rules, seen from the main radio).
    if (r->IsOutOfBand() || m_suitPressingReceiver)
        if (const CAntenna* p = PressingPickOf(*r); p && !ReceiverFits(*r, te, x, *m_pressing, p)) return false;
    return !((te && te->IsRXOnly()) || (x && x->IsTXOnly()));
}

bool CAntennaList::PickFreesMainUnsuited(CRadio* r, CAntenna* x, bool skipOutOfBand, bool overrideOn, int32_t f) {
    // The main radio chooses again during the pick: when the pick moves away every radio that
    // kept it off its band (out-of-band radios it conflicts with choose again, radios its
    // override displaces are settled elsewhere), or when the pick overrides and the main radio,
    // in band without antennas, is judged again with every other radio. It is the main radio
    // that keeps its band: the pick stays only when the main radio has a pair there that suits
    // it (which it then prefers) or none at all, so otherwise the pick is refused (its button
    // shows 0).
    CRadio* const main = OwnMain(*r);
    if (!main || !x || !skipOutOfBand || x == r->GetRXAntenna()) return false;
    const int32_t mainF = main->GetFrequency();
    if (main->IsSameBandBlocked()) {
        bool freed = false;
        for (int i = 0; i < theRadios.GetCount(); ++i) {
            const CRadio* const p = theRadios.GetAt(i);
            // (The radios that may protect the main radio's band, as IsFrequencyProtected counts
            // them.)
            if (p == main || p == main->GetSubReceiver() || p == main->GetAltReceiver() || !p->GetTXAntenna() ||
                !p->TXRangeContains(mainF))
                continue;
            const bool hit = HitsSlot(r, x, kReceive, p, true, false, f) || HitsSlot(r, x, kReceive, p, false, false, f);
            const bool displaced = overrideOn && !HitsSlot(r, x, kReceive, p, true, true, f) &&
                                   !HitsSlot(r, x, kReceive, p, false, true, f);
            if (!hit || !(IsSkipped(*r, *p, skipOutOfBand) || displaced)) return false;
            freed = true;
        }
        if (!freed) return false;
    } else if (!overrideOn || main->GetTXAntenna() || main->GetRXAntenna() || main->IsOutOfBand()) {
        return false;
    }
    auto suits = [&](CAntenna* t, CAntenna* mx) {
        return ReceiverFits(*main, t, mx, *r, x) && IsUsablePair(main, t, mx) &&
               !(mx && ConflictsWith(mx->GetIndex(), x->GetIndex())) &&
               (!t || IsFreeOfConflicts(main, t, kTransmit, true, true, r)) &&
               (!mx || IsFreeOfConflicts(main, mx, kReceive, true, true, r));
    };
    if (EachBandChoice(main, mainF, suits)) return false;
    // (Any pair it may use at all counts: whether others are in its way is not worked out here.)
    return EachBandChoice(main, mainF, [&](CAntenna* t, CAntenna* mx) { return IsUsablePair(main, t, mx); });
}

bool CAntennaList::HitsSlot(const CRadio* r, const CAntenna* a, bool side, const CRadio* p, bool viaTX,
                            bool overrideOn, int32_t f) const {
    CAntenna* const own = viaTX ? p->GetTXAntenna() : p->GetRXAntenna();
    // (A receiver's override does not displace its own main radio: settling the radios an
    // override displaced leaves alternate receivers out, so the main radio would either come
    // back onto its antenna, undoing the pick, or be left with nothing for its own receiver; and
    // a main radio settled elsewhere takes a pair its sub-receiver's pick may not suit, which
    // the refresh then takes away.)
    const bool overrides = overrideOn && p != OwnMain(*r);
    if ((viaTX ? p->IsTXHeld() : p->IsRXHeld()) || Overrides(overrides, a, own) ||
        !ConflictsWith(own->GetIndex(), a->GetIndex()))
        return false;
    if (side == kTransmit) {
        // Shared transmit antennas of radios that inhibit each other; a radio's own
        // sub-receiver may listen on what it transmits on.
        if (!viaTX && p == r->GetSubReceiver()) return false;
        return !SharedTXExempt(a, own, *r, *p, f);
    }
    if (!viaTX) return true;
    return p != r->GetMainRadio() && !SharedTXExempt(own, a, *r, *p, f);
}

CRadio* CAntennaList::FindInTheWay(CRadio* r, CAntenna* te, CAntenna* x, bool skipOutOfBand, bool txOverride,
                                   bool rxOverride, int32_t f) const {
    auto counts = [&](const CRadio* p) { return p != r && !IsSkipped(*r, *p, skipOutOfBand); };
    if (!BlockersCurrent()) {
        for (int i = 0; i < theRadios.GetCount(); ++i) {
            CRadio* const p = theRadios.GetAt(i);
            if (!counts(p)) continue;
            if (te && (HitsSlot(r, te, kTransmit, p, true, txOverride, f) ||
                       HitsSlot(r, te, kTransmit, p, false, txOverride, f)))
                return p;
            if (x && (HitsSlot(r, x, kReceive, p, true, rxOverride, f) || HitsSlot(r, x, kReceive, p, false, rxOverride, f)))
                return p;
        }
        return nullptr;
    }
    // Only the radios whose antennas conflict with the two can be in the way: the first of
    // them in list order, over both lists.
    CRadio* first = nullptr;
    auto firstIn = [&](const CAntenna* a, bool side, bool overrideOn) {
        const int32_t ai = a->GetIndex();
        if (ai < 0 || static_cast<size_t>(ai) + 1 >= m_blockerStart.size()) return;
        for (int32_t e = m_blockerStart[ai]; e < m_blockerStart[ai + 1]; ++e) {
            CRadio* const p = m_blockerEntries[e].radio;
            if (first && first->GetIndex() <= p->GetIndex()) return;
            if (counts(p) && HitsSlot(r, a, side, p, m_blockerEntries[e].viaTX, overrideOn, f)) {
                first = p;
                return;
            }
        }
    };
    if (te) firstIn(te, kTransmit, txOverride);
    if (x) firstIn(x, kReceive, rxOverride);
    return first;
}

bool CAntennaList::FindMoveAside(CRadio* r, CAntenna* te, CAntenna* x, CRadio* h, bool skipOutOfBand,
                                 bool skipAltReceivers, int32_t f, MoveAside& move) {
    CAntenna* const ht = h->GetTXAntenna();
    CAntenna* const hx = h->GetRXAntenna();
    // (An alternate receiver left out of the tests of the candidates blocks none of them where
    // it is: the search finds a place whether or not any antenna has alternates.)
    if (!IsAltSkipped(*h, skipAltReceivers) && !HasAlternates(te) && !HasAlternates(x) && !HasAlternates(ht) &&
        !HasAlternates(hx))
        return false;
    const std::vector<int32_t>& teList = OwnCandidates(te, *r, f, kTransmit);
    const std::vector<int32_t>& xList = OwnCandidates(x, *r, f, kReceive);
    const std::vector<int32_t>& htList = Candidates(ht, *h, h->GetFrequency());
    const std::vector<int32_t>& hxList = Candidates(hx, *h, h->GetFrequency());
    // Whether R's candidates are free of every radio but H does not depend on where H is put:
    // worked out once when first needed (0 unknown, 1 free, 2 not), and only the test against
    // H is repeated inside the search.
    // With the bits of the pass (the buttons' trials) each test is a look at two bits, and at
    // one radio's slots when exactly one radio blocks.
    const bool bits = BlockersCurrent() && skipOutOfBand && skipAltReceivers;
    const uint64_t* const rBits[2] = {bits ? BlockedBits(*r, kReceive) : nullptr,
                                      bits ? BlockedBits(*r, kTransmit) : nullptr};
    const uint64_t* const hBits[2] = {bits ? BlockedBits(*h, kReceive) : nullptr,
                                      bits ? BlockedBits(*h, kTransmit) : nullptr};
    const bool useBits = rBits[0] && rBits[1] && hBits[0] && hBits[1];
    std::vector<uint8_t>& freeOfOthers = m_scratchFlags;
    if (!useBits) freeOfOthers.assign(xList.size() + teList.size(), 0);
    auto freeOfAllButH = [&](size_t slot, const CAntenna* a, bool asTransmit) {
        if (useBits) return FreeOfAllBut(rBits[asTransmit], *r, *h, a->GetIndex(), asTransmit);
        if (freeOfOthers[slot] == 0)
            freeOfOthers[slot] = IsFreeOfConflicts(r, a, asTransmit, skipOutOfBand, skipAltReceivers, h) ? 1 : 2;
        return freeOfOthers[slot] == 1;
    };
    // When no candidate on one side is free of the radios other than H, moving H cannot help:
    // stop before trying its combinations.
    bool anyRX = false, anyTX = false;
    for (size_t k = 0; k < xList.size() && !anyRX; ++k) {
        const CAntenna* const a = At(xList[k]);
        anyRX = !a || (!a->IsTXOnly() && freeOfAllButH(k, a, false));
    }
    for (size_t n = 0; n < teList.size() && !anyTX && anyRX; ++n) {
        const CAntenna* const a = At(teList[n]);
        anyTX = !a || (!a->IsRXOnly() && freeOfAllButH(xList.size() + n, a, true));
    }
    if (!anyRX || !anyTX) return false;
    // H is moved only onto antennas it may use on that side and that are free of every radio
    // but R (R's new pair is tested against H below). Worked out once per candidate, when first
    // needed (0 unknown, 1 usable, 2 not). An out-of-band H (counted here as the radio pressing
    // or as R's own main radio) is judged again by the refresh against the out-of-band radios
    // and the alternate receivers too: a place among them would not stay, so they count for it.
    const bool hSkipsOutOfBand = skipOutOfBand && !h->IsOutOfBand();
    const bool hSkipsAltReceivers = skipAltReceivers && !h->IsOutOfBand();
    std::vector<uint8_t>& hUsable = m_scratchHFlags;
    if (!useBits) hUsable.assign(htList.size() + hxList.size(), 0);
    auto usableForH = [&](size_t slot, int32_t c, bool asTransmit) {
        if (c < 0) return true;
        if (useBits) {
            const CAntenna* const a = At(c);
            return (asTransmit ? !a->IsRXOnly() : !a->IsTXOnly()) && FreeOfAllBut(hBits[asTransmit], *h, *r, c, asTransmit);
        }
        if (hUsable[slot] == 0) {
            const CAntenna* const a = At(c);
            hUsable[slot] = (asTransmit ? !a->IsRXOnly() : !a->IsTXOnly()) &&
                                    IsFreeOfConflicts(h, a, asTransmit, hSkipsOutOfBand, hSkipsAltReceivers, r)
                                ? 1
                                : 2;
        }
        return hUsable[slot] == 1;
    };
    // Does H, put on (a, b), block R's candidate c? A slot it would leave empty, or one whose
    // system it holds, blocks nothing. (H is never an out-of-band radio that is skipped: the
    // scan passed over those.)
    const bool hIgnored = IsAltSkipped(*h, skipAltReceivers);
    const bool txHeld = h->IsTXHeld(), rxHeld = h->IsRXHeld();
    auto hBlocks = [&](int32_t a, int32_t b, int32_t c, bool asTransmit) {
        if (hIgnored) return false;
        if (a >= 0 && !txHeld && ConflictsWith(a, c) && (asTransmit || h != r->GetMainRadio())) return true;
        return b >= 0 && !rxHeld && ConflictsWith(b, c) && (!asTransmit || h != r->GetSubReceiver());
    };
    // A receiver's antenna must suit what its main radio is moved to (a sub-receiver's fast
    // transition from the main transmit antenna, an alternate receiver's from the main receive
    // antenna), as it must where the main radio is.
    const bool hIsMain =
        (r->IsSubReceiver() && h == r->GetMainRadio()) || (r->IsAltReceiver() && h == r->GetAltMainRadio());
    auto suitsMain = [&](int32_t a, int32_t b, int32_t rr) { return !hIsMain || ReceiverFits(*h, a, b, *r, rr); };
    // The main radio of a receiver whose press is being carried out is moved only where the
    // receiver's pick stays usable.
    const CAntenna* const pick = m_pressing != r ? PressingPickOf(*h) : nullptr;
    auto keepsPick = [&](int32_t a, int32_t b) {
        return !pick || ReceiverFits(*h, a, b, *m_pressing, pick->GetIndex());
    };
    // A receiver keeps to its own rule wherever it goes: H moved aside beside its main radio
    // (where that radio stays, or where R takes it when R is that radio), R's pick beside its
    // own main radio when that radio is not the one moved.
    const CRadio* const hMain = OwnMain(*h);
    auto hFits = [&](int32_t b, int32_t tt, int32_t rr) {
        if (!hMain || b < 0) return true;
        if (hMain == r) return ReceiverFits(*r, tt, rr, *h, b);
        return ReceiverFits(*hMain, IndexOf(hMain->GetTXAntenna()), IndexOf(hMain->GetRXAntenna()), *h, b);
    };
    // The main radio of the receiver pressing, choosing again (out of band, or back on its band),
    // takes only a pair that leaves the pick usable, whatever alternates it is put on.
    const CAntenna* const ownPick = r->IsOutOfBand() || m_suitPressingReceiver ? PressingPickOf(*r) : nullptr;
    auto keepsOwnPick = [&](int32_t tt, int32_t rr) {
        return !ownPick || ReceiverFits(*r, tt, rr, *m_pressing, ownPick->GetIndex());
    };
    const CRadio* const rMain = hIsMain ? nullptr : OwnMain(*r);
    auto rFits = [&](int32_t rr) {
        return !rMain || rr < 0 ||
               ReceiverFits(*rMain, IndexOf(rMain->GetTXAntenna()), IndexOf(rMain->GetRXAntenna()), *r, rr);
    };
    for (size_t k = 0; k < hxList.size(); ++k) {
        const int32_t b = hxList[k];
        if (!usableForH(htList.size() + k, b, false)) continue;
        if (hMain != r && !hFits(b, -1, -1)) continue;
        for (size_t n = 0; n < htList.size(); ++n) {
            const int32_t a = htList[n];
            if (a >= 0 && b >= 0 && a != b && !IsFast(a, b)) continue;
            if (!keepsPick(a, b) || !usableForH(n, a, true)) continue;
            for (size_t i = 0; i < xList.size(); ++i) {
                const int32_t rr = xList[i];
                const CAntenna* const rx = At(rr);
                if (rx && (rx->IsTXOnly() || hBlocks(a, b, rr, false) || !freeOfAllButH(i, rx, false))) continue;
                if (!suitsMain(a, b, rr) || !rFits(rr)) continue;
                for (size_t j = 0; j < teList.size(); ++j) {
                    const int32_t tt = teList[j];
                    const CAntenna* const tx = At(tt);
                    const bool found =
                        !tx || (!tx->IsRXOnly() && !(rx && tt != rr && !IsFast(tt, rr)) && !hBlocks(a, b, tt, true) &&
                                freeOfAllButH(xList.size() + j, tx, true));
                    if (!found || !hFits(b, tt, rr) || !keepsOwnPick(tt, rr)) continue;
                    move = {a, b, tt, rr};
                    return true;
                }
            }
        }
    }
    return false;
}

const std::vector<int32_t>& CAntennaList::Candidates(const CAntenna* a, const CRadio& radio, int32_t f) {
    static const std::vector<int32_t> kNone = {-1};
    if (!a) return kNone;
    if (f == 0) f = radio.GetFrequency();
    // Kept per antenna and radio: they change only with the radio's frequency and the
    // antennas' enable flags. (Every move-aside search asks for four lists: the kept ones are
    // read here, anything else worked out below.)
    const size_t radios = static_cast<size_t>(theRadios.GetCount()), count = static_cast<size_t>(GetCount());
    const size_t ri = static_cast<size_t>(radio.GetIndex()), ai = static_cast<size_t>(a->GetIndex());
    if (ri < radios && ai < count && m_candidates.size() == count * radios) {
        const EquivalentCandidates& e = m_candidates[ri * count + ai];
        if (e.known && e.frequency == f && e.enableEpoch == CAntenna::GetEnableEpoch()) return e.list;
    }
    return WorkOutCandidates(a, radio, f);
}

const std::vector<int32_t>& CAntennaList::OwnCandidates(const CAntenna* a, const CRadio& radio, int32_t f,
                                                       bool asTransmit) {
    const CAntenna* const disabled = &radio == m_standIn.radio ? (asTransmit ? m_standIn.tx : m_standIn.rx) : nullptr;
    if ((m_pairAsAsked != &radio && !disabled) || !a) return Candidates(a, radio, f);
    std::vector<int32_t>& only = m_candidatesSpare[m_nextSpare++ % 4];
    if (m_pairAsAsked == &radio) {
        only.assign(1, a->GetIndex());
        return only;
    }
    // What stands in for a disabled antenna asked for is one of its own equivalents: not an
    // equivalent of the stand-in that is none of the antenna's.
    only.clear();
    for (const int32_t c : Candidates(a, radio, f))
        if (c < 0 || IsPartOfSelection(*disabled, *At(c)) || At(c)->IsAlternateOf(*disabled)) only.push_back(c);
    return only;
}

const std::vector<int32_t>& CAntennaList::WorkOutCandidates(const CAntenna* a, const CRadio& radio, int32_t f) {
    const int radios = theRadios.GetCount();
    const int32_t ri = radio.GetIndex();
    if (ri < 0 || ri >= radios || a->GetIndex() < 0 || a->GetIndex() >= GetCount()) {
        // Not one of the lists' own (never in a loaded station): worked out afresh, in turn in
        // one of four lists, one for each list a search uses at once.
        std::vector<int32_t>& spare = m_candidatesSpare[m_nextSpare++ % 4];
        a->CollectEquivalentAlternates(radio, f, spare);
        return spare;
    }
    const size_t cells = static_cast<size_t>(GetCount()) * static_cast<size_t>(radios);
    if (m_candidates.size() != cells) m_candidates.assign(cells, {});
    EquivalentCandidates& e = m_candidates[static_cast<size_t>(ri) * GetCount() + a->GetIndex()];
    a->CollectEquivalentAlternates(radio, f, e.list);
    e.known = true;
    e.frequency = f;
    e.enableEpoch = CAntenna::GetEnableEpoch();
    return e.list;
}

bool CAntennaList::IsPartOfSelection(const CAntenna& a, const CAntenna& s) {
    const int count = GetCount();
    const int32_t ai = a.GetIndex(), si = s.GetIndex();
    if (ai < 0 || ai >= count || si < 0 || si >= count) return &a == &s;
    if (m_selectionParts.size() != static_cast<size_t>(count)) m_selectionParts.assign(count, {});
    std::vector<uint64_t>& bits = m_selectionParts[si];
    if (bits.empty()) {
        // Components and alternates never change after loading.
        bits.assign((count + 63) / 64, 0);
        auto mark = [&](int32_t i) {
            if (i >= 0 && i < count) bits[i / 64] |= uint64_t(1) << (i % 64);
        };
        auto markWithComponents = [&](const CAntenna& x) {
            mark(x.GetIndex());
            for (int k = 0; k < x.GetInUseCount(); ++k) mark(x.GetInUseAt(k));
        };
        markWithComponents(s);
        for (int k = 0; k < s.GetAlternateCount(); ++k) markWithComponents(*GetAt(s.GetAlternateAt(k)));
    }
    return (bits[ai / 64] >> (ai % 64)) & 1;
}

void CAntennaList::IndexBlockers() {
    if (BlockersCurrent()) return;
    const size_t count = m_antennas.size();
    const size_t words = m_words;
    if (m_conflictRows.size() != count) {
        // The matrix never changes after loading: each antenna's conflicts as a list, once.
        m_conflictRows.assign(count, {});
        for (size_t a = 0; a < count && m_conflictMatrix.size() == count * count; ++a)
            for (size_t b = 0; b < count; ++b)
                if (m_conflictMatrix[a * count + b]) m_conflictRows[a].push_back(static_cast<int32_t>(b));
    }
    // One list per antenna, all in one array: counted, then filled in radio order.
    m_blockerStart.assign(count + 1, 0);
    auto eachSlot = [&](auto&& visit) {
        for (int i = 0; i < theRadios.GetCount(); ++i) {
            CRadio* const p = theRadios.GetAt(i);
            for (const bool viaTX : {true, false}) {
                const CAntenna* const own = viaTX ? p->GetTXAntenna() : p->GetRXAntenna();
                if (!own || own->GetIndex() < 0 || static_cast<size_t>(own->GetIndex()) >= count) continue;
                for (int32_t c : m_conflictRows[own->GetIndex()]) visit(p, viaTX, c);
            }
        }
    };
    eachSlot([&](CRadio*, bool, int32_t c) { ++m_blockerStart[c + 1]; });
    for (size_t a = 0; a < count; ++a) m_blockerStart[a + 1] += m_blockerStart[a];
    m_blockerEntries.resize(m_blockerStart[count]);
    std::vector<int32_t>& fill = m_blockerFill;
    fill.assign(m_blockerStart.begin(), m_blockerStart.end() - 1);
    eachSlot([&](CRadio* p, bool viaTX, int32_t c) {
        m_blockerEntries[fill[c]++] = {p, viaTX, viaTX ? p->IsTXHeld() : p->IsRXHeld(), p->IsOutOfBand(),
                                       p->IsAltReceiver()};
    });
    // What each radio excludes for the others in the buttons' trials, and the sums before and
    // after it in list order ("at least one", then "at least two" radios).
    const size_t radios = static_cast<size_t>(theRadios.GetCount());
    m_radioBits.assign(radios * words, 0);
    for (size_t i = 0; i < radios; ++i) {
        const CRadio* const p = theRadios.GetAt(static_cast<int>(i));
        if (p->IsOutOfBand() || p->IsAltReceiver()) continue;
        uint64_t* const bits = m_radioBits.data() + i * words;
        for (const bool viaTX : {true, false}) {
            if (viaTX ? p->IsTXHeld() : p->IsRXHeld()) continue;
            const int32_t own = (viaTX ? p->GetTXAntenna() : p->GetRXAntenna())->GetIndex();
            if (own < 0 || static_cast<size_t>(own) >= count) continue;
            const uint64_t* const row = m_conflictBits.data() + static_cast<size_t>(own) * words;
            for (size_t w = 0; w < words; ++w) bits[w] |= row[w];
        }
    }
    const size_t stride = 2 * words;
    m_prefixBits.assign((radios + 1) * stride, 0);
    m_suffixBits.assign((radios + 1) * stride, 0);
    for (size_t i = 0; i < radios; ++i) {
        const uint64_t* const bits = m_radioBits.data() + i * words;
        const uint64_t* const before = m_prefixBits.data() + i * stride;
        uint64_t* const next = m_prefixBits.data() + (i + 1) * stride;
        for (size_t w = 0; w < words; ++w) {
            next[w] = before[w] | bits[w];
            next[words + w] = before[words + w] | (before[w] & bits[w]);
        }
    }
    for (size_t i = radios; i-- > 0;) {
        const uint64_t* const bits = m_radioBits.data() + i * words;
        const uint64_t* const after = m_suffixBits.data() + (i + 1) * stride;
        uint64_t* const here = m_suffixBits.data() + i * stride;
        for (size_t w = 0; w < words; ++w) {
            here[w] = after[w] | bits[w];
            here[words + w] = after[words + w] | (after[w] & bits[w]);
        }
    }
    m_blockedRadio.resize(radios);
    for (size_t i = 0; i < radios; ++i) m_blockedRadio[i] = theRadios.GetAt(static_cast<int>(i));
    if (m_blockedPass.size() != radios || m_blockedBits.size() != radios * 2 * stride) {
        m_blockedPass.assign(radios, 0);
        m_blockedBits.assign(radios * 2 * stride, 0);
    }
    m_blockersEpoch = CRadio::GetSelectionEpoch();
    m_blockersValid = true;
    ++m_blockerPass;
}

bool CAntennaList::SlotsBlock(const CRadio& r, const CRadio& p, int32_t ai, bool asTransmit) const {
    if (&p == &r || p.IsOutOfBand() || p.IsAltReceiver()) return false;
    if (!p.IsTXHeld() && (asTransmit || &p != r.GetMainRadio()) && ConflictsWith(TXIndexOf(&p), ai)) return true;
    return !p.IsRXHeld() && (!asTransmit || &p != r.GetSubReceiver()) && ConflictsWith(RXIndexOf(&p), ai);
}

const uint64_t* CAntennaList::WorkOutBlockedBits(const CRadio& r, bool asTransmit) const {
    const int32_t ri = r.GetIndex();
    const size_t radios = m_blockedRadio.size();
    if (!BlockersCurrent() || ri < 0 || static_cast<size_t>(ri) >= radios || m_blockedRadio[ri] != &r)
        return nullptr;
    // The bits leave out-of-band radios out; a receiver whose main radio is out of band still
    // counts that radio, so its tests scan the radios instead.
    if (const CRadio* const main = OwnMain(r); main && main->IsOutOfBand()) return nullptr;
    const size_t words = m_words, stride = 2 * words;
    uint64_t* const mine = m_blockedBits.data() + static_cast<size_t>(ri) * 2 * stride;
    if (m_blockedPass[ri] != m_blockerPass) {
        m_blockedPass[ri] = m_blockerPass;
        if (!r.GetMainRadio() && !r.GetSubReceiver()) {
            // Every other radio counts as it counts for all: the radios before it and after it.
            const uint64_t* const before = m_prefixBits.data() + static_cast<size_t>(ri) * stride;
            const uint64_t* const after = m_suffixBits.data() + static_cast<size_t>(ri + 1) * stride;
            for (size_t w = 0; w < words; ++w) {
                mine[w] = before[w] | after[w];
                mine[words + w] = before[words + w] | after[words + w] | (before[w] & after[w]);
            }
            std::copy(mine, mine + stride, mine + stride);
        } else {
            // A sub-receiver and its main radio do not block each other on some sides: each
            // radio's slots as they count for this one.
            std::fill(mine, mine + 2 * stride, 0);
            for (const bool side : {kReceive, kTransmit}) {
                uint64_t* const once = mine + (side == kTransmit ? stride : 0);
                uint64_t* const twice = once + words;
                for (size_t i = 0; i < radios; ++i) {
                    const CRadio* const p = theRadios.GetAt(static_cast<int>(i));
                    if (p == &r || p->IsOutOfBand() || p->IsAltReceiver()) continue;
                    const uint64_t* tx = nullptr;
                    const uint64_t* rx = nullptr;
                    if (!p->IsTXHeld() && (side == kTransmit || p != r.GetMainRadio()))
                        tx = m_conflictBits.data() + static_cast<size_t>(TXIndexOf(p)) * words;
                    if (!p->IsRXHeld() && (side == kReceive || p != r.GetSubReceiver()))
                        rx = m_conflictBits.data() + static_cast<size_t>(RXIndexOf(p)) * words;
                    for (size_t w = 0; w < words; ++w) {
                        const uint64_t bits = (tx ? tx[w] : 0) | (rx ? rx[w] : 0);
                        twice[w] |= once[w] & bits;
                        once[w] |= bits;
                    }
                }
            }
        }
    }
    return mine + (asTransmit ? stride : 0);
}

bool CAntennaList::IsFreeOfConflicts(const CRadio* r, const CAntenna* a, bool asTransmit, bool skipOutOfBand,
                                     bool skipAltReceivers, const CRadio* except) const {
    if (BlockersCurrent()) {
        // Only the radios whose antennas conflict with this one need a look.
        const int32_t ai = a->GetIndex();
        if (ai < 0 || static_cast<size_t>(ai) + 1 >= m_blockerStart.size()) return true;
        const CRadio* const main = asTransmit ? nullptr : r->GetMainRadio();
        const CRadio* const sub = asTransmit ? r->GetSubReceiver() : nullptr;
        auto counts = [&](const Blocker& b) {
            return !b.held && b.radio != r && !(b.outOfBand && IsSkipped(*r, *b.radio, skipOutOfBand)) &&
                   !(b.altReceiver && IsAltSkipped(*b.radio, skipAltReceivers)) && b.radio != (b.viaTX ? main : sub);
        };
        for (int32_t e = m_blockerStart[ai]; e < m_blockerStart[ai + 1]; ++e) {
            const Blocker& b = m_blockerEntries[e];
            if (b.radio != except && counts(b)) return false;
        }
        return true;
    }
    // Every radio, with what does not depend on the radio read once.
    const size_t count = m_antennas.size();
    const int32_t ai = a->GetIndex();
    if (ai < 0 || static_cast<size_t>(ai) >= count || m_conflictMatrix.size() != count * count) return true;
    const uint8_t* const column = m_conflictMatrix.data() + ai;   // conflict(i, a) at column[i * count]
    const CRadio* const main = asTransmit ? nullptr : r->GetMainRadio();
    const CRadio* const sub = asTransmit ? r->GetSubReceiver() : nullptr;
    const int radios = theRadios.GetCount();
    for (int i = 0; i < radios; ++i) {
        const CRadio* p = theRadios.GetAt(i);
        if (p == except || p == r || IsSkipped(*r, *p, skipOutOfBand) || IsAltSkipped(*p, skipAltReceivers))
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
    // The switches see a change once it is whole: a call made while a selection, a refresh or
    // an operation is under way waits for its end, and one made while this runs (the refresh's
    // automatic choices, the safety check's moves) is this one's.
    if (m_applying) return;
    if (m_selectDepth > 0 || m_inOperation || m_inRefresh) {
        m_applyPending = true;
        return;
    }
    m_applying = true;
    engine::Clients().Defer();
    // A radio kept off a band stays off only while another radio transmits there: whatever
    // ended that (the other radio left the band, moved to an antenna of another band or gave up
    // transmitting), the refresh lets the blocked radio choose again before the switches and
    // the clients see the result. The same for a receiver whose main radio moved to a pair it
    // may not listen beside.
    for (int i = 0; i < theRadios.GetCount(); ++i) {
        const CRadio* r = theRadios.GetAt(i);
        if ((m_protectSameBand && r->IsSameBandBlocked() && !IsFrequencyProtected(r, r->GetFrequency())) ||
            ReceiverUnsuited(*r)) {
            Refresh();
            break;
        }
    }
    EnforceSafety();
    Settle();
    m_applying = false;
    m_applyPending = false;
    engine::Switches().ApplyChanges();
    engine::Clients().Release();
}

void CAntennaList::EndSelection() {
    if (--m_selectDepth != 0) return;
    if (m_committed) {
        m_committed = false;
        Settle();
    }
    if (m_applyPending) ApplyChanges();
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
    m_safetyMoves = 0;
    m_applying = m_applyPending = m_inOperation = false;
    m_acting = nullptr;
    m_rotatorUsers.clear();
    m_rotatorLastUser.clear();
}
