// Frequency changes and automatic selection: nothing while a radio stays between two band
// edges, keep the antennas while they still cover the frequency, otherwise protect a band
// another radio transmits on, let the scenarios react and choose antennas automatically (band
// memory, the first plain antenna, a transmit-only with a receive-only antenna, and as the last
// resort the nearest antennas, out of band). Also the re-evaluation and refresh passes.
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <functional>

#include "server/log/CLog.h"
#include "server/model/CAntennaList.h"
#include "server/engine/EngineSeams.h"
#include "server/model/CAntenna.h"
#include "server/model/CRadio.h"
#include "server/model/CRadioList.h"

namespace {

CAntennaList::History HistoryOf(const CRadio& r) {
    if (r.IsSubReceiver()) return CAntennaList::History::Sub;
    if (r.IsAltReceiver()) return CAntennaList::History::Alternate;
    return CAntennaList::History::Main;
}

bool IsAltInactive(const CRadio& r) { return r.IsAltReceiver() && !r.GetAltMainRadio()->IsAltActive(); }

}  // namespace

void CAntennaList::StoreFrequency(CRadio* r, int32_t f) {
    const auto it = std::lower_bound(m_bandEdges.begin(), m_bandEdges.end(), f);
    if (it != m_bandEdges.end() && *it == f) {
        r->SetSegmentLower(f);
        r->SetSegmentUpper(f);
    } else {
        r->SetSegmentLower(it == m_bandEdges.begin() ? 0 : *(it - 1));
        r->SetSegmentUpper(it == m_bandEdges.end() ? INT32_MAX : *it);
    }
    r->SetFrequency(f);
}

void CAntennaList::SetRadioFrequency(CRadio* r, int32_t f, CAntenna* t, CAntenna* x) {
    if (f != 0) {
        CAntenna* const curT = r->GetTXAntenna();
        CAntenna* const curX = r->GetRXAntenna();
        const int32_t oldF = r->GetFrequency();
        if (!(curT && curT->HasNoHistory()) && !(curX && curX->HasNoHistory())) {
            int32_t lower = 0, upper = 0;
            if (r->IsSubReceiver() || r->IsAltReceiver()) {
                if (curX) curX->GetBandLimits(*r, oldF, lower, upper);
            } else if (curT) {
                curT->GetBandLimits(*r, oldF, lower, upper);
                if (curX && curX != curT) {
                    int32_t l2 = 0, u2 = 0;
                    curX->GetBandLimits(*r, oldF, l2, u2);
                    lower = std::max(lower, l2);
                    upper = std::min(upper, u2);
                }
            }
            // Both limits known and the two antennas' bands overlap.
            if (lower != 0 && upper != 0 && lower <= upper) {
                bool stored = false;
                for (CAntennaHistory* node = GetHistory(HistoryOf(*r)); node; node = node->next) {
                    if (node->lower >= lower && node->upper <= upper) {
                        node->lower = lower;
                        node->upper = upper;
                        node->tx = curT;
                        node->rx = curX;
                        stored = true;
                        continue;
                    }
                    const bool lowerIn = lower <= node->lower && node->lower <= upper;
                    const bool upperIn = lower <= node->upper && node->upper <= upper;
                    if (lowerIn) node->lower = upper + 1;
                    if (upperIn) node->upper = lower - 1;
                }
                if (!stored) AddHistory(HistoryOf(*r), lower, upper, curT, curX);
            }
        }
        StoreFrequency(r, f);
    }
    r->SetSelection(t, x);
    // Outside a selection this is a commit of its own (clearing a radio, an alternate receiver
    // going inactive): bring what follows from it up to date at once.
    if (m_selectDepth == 0) Settle();
}

void CAntennaList::OnFrequencyChange(CRadio* r, int32_t f) {
    if (!r) return;
    const Acting acting(*this, r);
    if (IsAltInactive(*r)) {
        // An inactive receiver holds nothing and protects nothing: it is kept off no band (the
        // selection when it becomes active judges the band).
        r->SetSameBandBlocked(false);
        if (r->GetRXAntenna()) {
            SetRadioFrequency(r, f, nullptr, nullptr);
            r->SetOutOfBand(false);
            ApplyChanges();
            engine::Clients().UpdateAll();
        } else if (f != 0) {
            // Keep the frequency, so that the receiver selects on the right band when it
            // becomes active.
            StoreFrequency(r, f);
        }
        return;
    }
    if (f == 0 || f == r->GetFrequency()) return;
    if (r->GetSegmentLower() < f && f < r->GetSegmentUpper()) return;

    const int32_t oldF = r->GetFrequency();
    CAntenna* const t = r->GetTXAntenna();
    CAntenna* const x = r->GetRXAntenna();
    bool needNew = false;
    if (!r->IsSubReceiver() && !r->IsAltReceiver() && (!t || !t->CoversFrequencyChange(*r, oldF, f))) needNew = true;
    if (!x || !x->CoversFrequencyChange(*r, oldF, f)) needNew = true;
    // A radio coming back into band may have been passed over while it was out: it keeps what
    // it holds only when nobody took a conflicting antenna meanwhile.
    if (!needNew && r->IsOutOfBand() && !CanKeep(r, t, x, true, true, f)) needNew = true;
    if (!needNew) {
        SetRadioFrequency(r, f, t, x);
        r->SetOutOfBand(false);
        ApplyChanges();
        engine::Clients().UpdateAll();
        return;
    }
    if (m_protectSameBand) {
        r->SetSameBandBlocked(IsFrequencyProtected(r, f));
        if (r->IsSameBandBlocked()) {
            SetRadioFrequency(r, f, nullptr, nullptr);
            r->SetOutOfBand(false);
            // What it transmitted on may have kept other radios off a band: they choose again.
            Refresh();
            ApplyChanges();
            engine::Clients().UpdateAll();
        }
    }
    engine::Scenarios().OnFrequencyChange(*r, f);
    if (r->IsSameBandBlocked()) return;
    AutoSelect(r, f, true);
}

void CAntennaList::AutoSelect(CRadio* r, int32_t f, bool fallback) {
    // A blocked radio keeps no antennas (only the refresh that lifts the block selects for it
    // again). A radio with no frequency yet is served by no band: only the fallback to the
    // nearest antennas, when asked for, finds it any; that is how one that took antennas by
    // hand before its first frequency is moved off an antenna another radio now needs.
    if (!r || r->IsSameBandBlocked()) return;
    if (m_autoSelectDepth >= kMaxAutoSelectDepth) {
        theLog.Print(CLog::kError, "Automatic antenna selection for station %d radio %d nested too deeply",
                     r->GetStation(), r->GetRadio());
        return;
    }
    ++m_autoSelectDepth;
    AutoSelectBody(r, f, fallback);
    --m_autoSelectDepth;
}

CAntenna* CAntennaList::FindNearest(CRadio* r, int32_t f, bool transmit) {
    CAntenna* best = nullptr;
    int64_t bestDistance = 0;
    CAntenna* const current = transmit ? r->GetTXAntenna() : r->GetRXAntenna();
    for (int i = 0; i < GetCount(); ++i) {
        CAntenna* a = GetAt(i);
        if (a->IsNoSelect() || (transmit ? a->IsRXOnly() : a->IsTXOnly())) continue;
        int accepted = -1;   // worked out once, when a range makes the antenna a candidate
        for (int c = 0; c < a->GetControlCount(); ++c) {
            if (!a->Serves(*r, c)) continue;
            const int64_t dl = std::llabs(int64_t(a->GetControlLower(c)) - f);
            const int64_t du = std::llabs(int64_t(a->GetControlUpper(c)) - f);
            const int64_t d = dl < du ? dl : du;
            const bool better = !best || d < bestDistance || (d == bestDistance && a == current && best != a);
            if (!better) continue;
            if (accepted < 0)
                accepted = (transmit ? Select(r, a, nullptr, false, false, true, false, f)
                                     : Select(r, nullptr, a, false, false, true, false, f))
                               ? 1
                               : 0;
            if (!accepted) break;
            best = a;
            bestDistance = d;
        }
    }
    return best;
}

void CAntennaList::AutoSelectBody(CRadio* r, int32_t f, bool fallback) {
    auto commit = [&](CAntenna* t, CAntenna* x, bool skipOutOfBand, bool skipAlt) {
        return Select(r, t, x, skipOutOfBand, skipAlt, true, true, f);
    };
    CAntenna* const beforeTX = r->GetTXAntenna();
    CAntenna* const beforeRX = r->GetRXAntenna();
    bool done = false;

    if (r->IsSubReceiver()) {
        for (CAntennaHistory* n = GetHistory(History::Sub); n && !done; n = n->next)
            if (n->lower <= f && f <= n->upper && n->rx && n->rx->ServesRadio(*r, f)) done = commit(n->tx, n->rx, true, true);
        for (int i = 0; i < GetCount() && !done; ++i) {
            CAntenna* a = GetAt(i);
            if (!a->IsNoSelect() && !a->IsTXOnly() && a->ServesRadio(*r, f)) done = commit(nullptr, a, true, true);
        }
        if (done) {
            r->SetOutOfBand(false);
            Refresh();
        } else {
            if (!fallback) return;
            r->SetOutOfBand(true);
            CAntenna* const nr = FindNearest(r, f, false);
            if (!(nr && commit(nullptr, nr, false, false))) ClearOutOfBand(r, f);
            else Refresh();
        }
    } else if (r->IsAltReceiver()) {
        if (!r->GetAltMainRadio()->IsAltActive()) return;
        // (Out-of-band radios count here: they leave the alternate receivers out of their own
        // choices, so with each skipping the other both could take one antenna.)
        for (CAntennaHistory* n = GetHistory(History::Alternate); n && !done; n = n->next)
            if (n->lower <= f && f <= n->upper && n->rx && n->rx->ServesRadio(*r, f)) done = commit(n->tx, n->rx, false, false);
        if (done) {
            r->SetOutOfBand(false);
            Refresh();
        } else {
            if (r->GetLastAltRX()) done = SelectRXByComponents(r, r->GetLastAltRX(), f);
            for (int i = 0; i < GetCount() && !done; ++i) {
                CAntenna* a = GetAt(i);
                if (!a->IsNoSelect() && !a->IsTXOnly() && a->ServesRadio(*r, f)) done = commit(nullptr, a, false, false);
            }
            if (!done) {
                // Nothing to listen on here: the receiver is left without an antenna, and its
                // clients still hear of the new frequency (their band and buttons follow it).
                SetRadioFrequency(r, f, nullptr, nullptr);
                ApplyChanges();
                engine::Clients().UpdateAll();
                return;
            }
            r->SetOutOfBand(false);
            RefreshBlockedRadios();
        }
    } else {
        auto inBand = [&](CAntenna* t, CAntenna* x) { return commit(t, x, true, true); };
        // Chosen during its receiver's press (back on a band it was kept off): only a pair that
        // leaves the receiver's pick usable, else none, and the press stands. (A pick that frees
        // the band itself where nothing there suits it was refused beforehand.)
        if (PressingPickOf(*r) && !r->IsOutOfBand()) {
            m_suitPressingReceiver = true;
            done = EachBandChoice(r, f, inBand);
            m_suitPressingReceiver = false;
        } else {
            done = EachBandChoice(r, f, inBand);
        }
        if (done) {
            r->SetOutOfBand(false);
            Refresh();
        } else {
            if (!fallback) return;
            r->SetOutOfBand(true);
            CAntenna* const nr = FindNearest(r, f, false);
            CAntenna* const nt = FindNearest(r, f, true);
            bool ok = (nt || nr) && commit(nt, nr, false, false);
            if (!ok) {
                if (nt != beforeTX && beforeRX && nr == beforeRX && !nr->IsRXOnly()) {
                    ok = commit(nr, nr, false, false);
                    if (!ok) ok = commit(nt, nt, false, false);
                } else if (nt && !nt->IsTXOnly()) {
                    ok = commit(nt, nt, false, false);
                }
            }
            if (ok) Refresh();
            else ClearOutOfBand(r, f);
        }
    }
    ApplyChanges();
    engine::Clients().UpdateAll();
}

bool CAntennaList::EachBandChoice(CRadio* r, int32_t f, const std::function<bool(CAntenna*, CAntenna*)>& choose) {
    for (CAntennaHistory* n = GetHistory(History::Main); n; n = n->next) {
        if (!(n->lower <= f && f <= n->upper)) continue;
        CAntenna* const t = n->tx;
        CAntenna* const x = n->rx;
        const bool tServes = t && t->ServesRadio(*r, f);
        if (tServes && x && x->ServesRadio(*r, f) && choose(t, x)) return true;
        if (tServes && t != x && !t->IsTXOnly() && choose(t, t)) return true;
        if (x && x != t && !x->IsRXOnly() && x->ServesRadio(*r, f) && choose(x, x)) return true;
    }
    for (int i = 0; i < GetCount(); ++i) {
        CAntenna* a = GetAt(i);
        if (!a->IsRXOnly() && !a->IsTXOnly() && !a->IsNoSelect() && a->ServesRadio(*r, f) && choose(a, a)) return true;
    }
    for (int i = 0; i < GetCount(); ++i) {
        CAntenna* a = GetAt(i);
        if (!(a->IsTXOnly() || a->IsSharedTX()) || a->IsNoSelect() || !a->ServesRadio(*r, f)) continue;
        for (int j = 0; j < GetCount(); ++j) {
            CAntenna* b = GetAt(j);
            if (b->IsRXOnly() && !b->IsNoSelect() && b->ServesRadio(*r, f) && choose(a, b)) return true;
        }
    }
    return false;
}

void CAntennaList::ClearOutOfBand(CRadio* r, int32_t f) {
    // Whatever it held may conflict with a radio in band (the commands and the automatic
    // choices of the others skip it), and the clients must see the new frequency: nothing at
    // the new frequency, still out of band, so that every refresh tries again. Nothing held and
    // the frequency already stored is no change (and no refresh: it would come straight back).
    if (!r->GetTXAntenna() && !r->GetRXAntenna() && r->GetFrequency() == f) return;
    Select(r, nullptr, nullptr, false, false, true, true, f);
    r->SetOutOfBand(true);
    Refresh();
}

void CAntennaList::AutoSelectCurrent(CRadio* r) {
    if (r && r->GetFrequency() != 0) AutoSelect(r, r->GetFrequency(), true);
}

void CAntennaList::EnsureRX(CRadio* r) {
    if (r && !r->GetRXAntenna()) AutoSelect(r, r->GetFrequency(), false);
}

void CAntennaList::Reevaluate(CRadio* r) {
    if (!r) return;
    if (CanKeep(r, r->GetTXAntenna(), r->GetRXAntenna(), true, true, 0)) return;
    if (m_protectSameBand) {
        r->SetSameBandBlocked(IsFrequencyProtected(r, r->GetFrequency()));
        if (r->IsSameBandBlocked()) {
            SetRadioFrequency(r, r->GetFrequency(), nullptr, nullptr);
            r->SetOutOfBand(false);
            // (Inside a selection that settles the radios it displaced, the refresh comes when
            // all of them are settled.)
            if (m_selectDepth == 0) Refresh();
            ApplyChanges();
            engine::Clients().UpdateAll();
        }
    }
    if (r->IsSameBandBlocked()) return;
    AutoSelect(r, r->GetFrequency(), true);
}

void CAntennaList::Refresh() {
    if (m_inRefresh) {
        m_refreshAgain = true;   // run as one more pass when the current one ends
        return;
    }
    m_inRefresh = true;
    auto pass = [this] {
        m_refreshAgain = false;
        RefreshAltReceivers();
        RefreshSubReceivers();
        RefreshBlockedRadios();
    };
    int passes = 0;
    do {
        pass();
    } while (m_refreshAgain && ++passes < kMaxRefreshPasses);
    if (m_refreshAgain) {
        // Radios that keep moving each other are ones that leave each other out of their tests
        // (out of band, alternate receivers): one more pass with every radio counted settles
        // them where none conflicts with another.
        const EveryRadioCounts every(*this);
        pass();
    }
    if (m_refreshAgain)
        theLog.Print(CLog::kError, "Antenna refresh stopped after %d passes with radios still changing",
                     kMaxRefreshPasses);
    m_refreshAgain = false;
    m_inRefresh = false;
    if (m_applyPending) ApplyChanges();
}

void CAntennaList::RefreshAltReceivers() {
    for (int i = 0; i < theRadios.GetCount(); ++i) {
        CRadio* r = theRadios.GetAt(i);
        if (r->IsAltReceiver() && r->GetAltMainRadio()->IsAltActive() && !r->GetRXAntenna())
            AutoSelect(r, r->GetFrequency(), false);
    }
    for (int i = 0; i < theRadios.GetCount(); ++i) {
        CRadio* r = theRadios.GetAt(i);
        if (!r->IsAltReceiver()) continue;
        if (!r->GetAltMainRadio()->IsAltActive()) {
            // Switched off, it chooses nothing; what it still holds goes once its main radio
            // moved to a pair it may not listen beside, or another radio took an antenna that
            // conflicts with it.
            CAntenna* const x = r->GetRXAntenna();
            if (x && (ReceiverUnsuited(*r) || !IsFreeOfConflicts(r, x, kReceive, false, false)))
                SetRadioFrequency(r, 0, nullptr, nullptr);
            continue;
        }
        CAntenna* const x = r->GetRXAntenna();
        // The receiver whose press this follows keeps its pick: an alternate receiver in its
        // way, left out of the press, chooses again here instead.
        if (x && (r == m_pressing || CanKeep(r, nullptr, x, false, false, r->GetFrequency()))) continue;
        AutoSelect(r, r->GetFrequency(), true);
    }
}

bool CAntennaList::ReceiverUnsuited(const CRadio& r) const {
    const CRadio* const main = OwnMain(r);
    if (!main || !r.GetRXAntenna()) return false;
    return !ReceiverFits(*main, main->GetTXAntenna(), main->GetRXAntenna(), r, r.GetRXAntenna());
}

void CAntennaList::RefreshSubReceivers() {
    // A sub-receiver chose beside what its main radio had then: after the main radio moved, it
    // chooses again where it may no longer listen.
    for (int i = 0; i < theRadios.GetCount(); ++i) {
        CRadio* r = theRadios.GetAt(i);
        if (r->IsSubReceiver() && ReceiverUnsuited(*r)) AutoSelect(r, r->GetFrequency(), true);
    }
}

void CAntennaList::FinishPress(CRadio* r) {
    YieldOutOfBand(r);
    Refresh();
    ApplyChanges();
}

void CAntennaList::YieldOutOfBand(CRadio* r) {
    // The press was judged leaving out-of-band radios out: one of them may now hold an antenna
    // that conflicts with what the radio took. The press stands; the other moves (or is left
    // without antennas), before the refresh would judge the two the other way round. The
    // refreshes the moves would run wait until every such radio has moved: one run in between
    // would judge the pressing radio against an out-of-band radio that has not yielded yet.
    const RefreshHold hold(*this);
    for (int i = 0; i < theRadios.GetCount(); ++i) {
        CRadio* h = theRadios.GetAt(i);
        if (h == r || !h->IsOutOfBand()) continue;
        CAntenna* const t = h->GetTXAntenna();
        CAntenna* const x = h->GetRXAntenna();
        if ((t || x) && !CanKeep(h, t, x, false, false, h->GetFrequency())) AutoSelect(h, h->GetFrequency(), true);
    }
}

void CAntennaList::RefreshBlockedRadios() {
    for (int i = 0; i < theRadios.GetCount(); ++i) {
        CRadio* r = theRadios.GetAt(i);
        // (Not the radio whose press is being carried out: its press stands, out of band too,
        // while it may keep it.)
        if (r->IsOutOfBand() && r != m_pressing) AutoSelect(r, r->GetFrequency(), false);
        if (r->IsSameBandBlocked() && !IsFrequencyProtected(r, r->GetFrequency())) {
            r->SetSameBandBlocked(false);
            AutoSelect(r, r->GetFrequency(), false);
        }
    }
    for (int i = 0; i < theRadios.GetCount(); ++i) {
        CRadio* r = theRadios.GetAt(i);
        // (The radio whose press this follows keeps what it took: the radios it left out of
        // its tests yield to it, out of band ones before the refresh, alternate receivers in it.)
        if (!r->IsOutOfBand() || r == m_pressing) continue;
        CAntenna* const t = r->GetTXAntenna();
        CAntenna* const x = r->GetRXAntenna();
        if ((t || x) && CanKeep(r, t, x, false, false, r->GetFrequency())) continue;
        AutoSelect(r, r->GetFrequency(), true);
    }
}

bool CAntennaList::IsFrequencyProtected(const CRadio* r, int32_t f) const {
    for (int i = 0; i < theRadios.GetCount(); ++i) {
        const CRadio* p = theRadios.GetAt(i);
        // A radio's own receivers (and a receiver's own main radio) never block it.
        if (p == r || p == r->GetSubReceiver() || p == r->GetMainRadio() || p == r->GetAltReceiver() ||
            p == r->GetAltMainRadio())
            continue;
        if (p->GetTXAntenna() && p->TXRangeContains(f)) return true;
    }
    return false;
}
