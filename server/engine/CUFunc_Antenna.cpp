// Presses and states of the functions that act on a radio's own antennas: swap, receive on the
// transmit antenna, store, recall and share/split. Every change goes through the engine's
// Select, and everything that committed ends with theAntennas.ApplyChanges(), so that what the
// engine derives from the committed selections (rotator users, bound relays) stays right.
#include "server/engine/CUFunc.h"

#include <algorithm>
#include <vector>

#include "server/log/CLog.h"
#include "server/model/CAntennaList.h"
#include "server/engine/EngineSeams.h"
#include "server/model/CAntenna.h"
#include "server/model/CAntennaSystem.h"
#include "server/model/CRadio.h"
#include "server/model/CRadioList.h"

namespace {

// Commits a pair as the operator functions do: out-of-band radios and alternate receivers are
// not in the way, no frequency change.
bool Commit(CRadio* radio, CAntenna* tx, CAntenna* rx, bool overrideRetries) {
    return theAntennas.Select(radio, tx, rx, true, true, !overrideRetries, true, 0);
}

bool Trial(CRadio* radio, CAntenna* tx, CAntenna* rx, bool overrideRetries) {
    return theAntennas.Select(radio, tx, rx, true, true, !overrideRetries, false, 0);
}

bool InSystem(const CAntenna* antenna, const CAntennaSystem* system) {
    return antenna && antenna->GetSystem() == system;
}

}  // namespace

// --- AntennaSwap ---

void CUFuncSwap::GetState(CRadio*, int32_t& state) {
    state = FUNCTION_UNAVAILABLE;
    if (!m_a || !m_b) return;
    CAntenna* a1 = m_a->GetTXAntenna();
    CAntenna* a2 = m_a->GetRXAntenna();
    CAntenna* b1 = m_b->GetTXAntenna();
    CAntenna* b2 = m_b->GetRXAntenna();
    if (!a1 || !a2 || !b1 || !b2) return;
    if (a1->IsAlternateOf(*b1) && a2->IsAlternateOf(*b2)) return;   // nothing to swap
    if (a1->FindAlternateForRadio(*m_a, b1) && a2->FindAlternateForRadio(*m_a, b2) &&
        b1->FindAlternateForRadio(*m_b, a1) && b2->FindAlternateForRadio(*m_b, a2)) {
        state = FUNCTION_OFF;
    }
}

void CUFuncSwap::Execute(int32_t, int32_t, int32_t) {
    if (!m_a || !m_b) return;
    CAntenna* a1 = m_a->GetTXAntenna();
    CAntenna* a2 = m_a->GetRXAntenna();
    CAntenna* b1 = m_b->GetTXAntenna();
    CAntenna* b2 = m_b->GetRXAntenna();
    // A radio without an antenna has nothing to offer or to judge a replacement by.
    if (!a1 || !a2 || !b1 || !b2) return;
    CAntenna* aTX = a1->FindAlternateForRadio(*m_a, b1);
    CAntenna* aRX = a2->FindAlternateForRadio(*m_a, b2);
    CAntenna* bTX = b1->FindAlternateForRadio(*m_b, a1);
    CAntenna* bRX = b2->FindAlternateForRadio(*m_b, a2);
    if (!aTX || !aRX || !bTX || !bRX) return;

    auto clearBoth = [&] {
        m_a->SetTXAntenna(nullptr);
        m_a->SetRXAntenna(nullptr);
        m_b->SetTXAntenna(nullptr);
        m_b->SetRXAntenna(nullptr);
    };
    // The two radios must not block each other while they trade; the engine sees the trade
    // as one change, not a radio without antennas in between.
    clearBoth();
    engine::Clients().Defer();
    theAntennas.BeginBatch();
    if (!Commit(m_a, aTX, aRX, false) || !Commit(m_b, bTX, bRX, false)) {
        clearBoth();
        const bool aBack = Commit(m_a, a1, a2, false);
        const bool bBack = Commit(m_b, b1, b2, false);
        if (!aBack || !bBack) {
            theLog.Print(CLog::kError, "Swap could not restore the antennas of station %d radio %d",
                         (aBack ? m_b : m_a)->GetStation(), (aBack ? m_b : m_a)->GetRadio());
        }
    }
    theAntennas.Refresh();
    theAntennas.EndBatch();
    theAntennas.ApplyChanges();
    engine::Clients().Release();
}

// --- RXTX ---

void CUFuncRXTX::GetState(CRadio* radio, int32_t& state) {
    state = FUNCTION_UNAVAILABLE;
    if (!radio || radio->IsSubReceiver() || radio->IsAltReceiver()) return;
    CAntenna* tx = radio->GetTXAntenna();
    // Receiving on the transmit antenna means that very antenna, not an alternate of it (a
    // disabled one: what stands in for it, both sides together).
    const CAntennaList::PairAsAsked exact(theAntennas, radio);
    if (tx != radio->GetRXAntenna() && Trial(radio, tx, tx, false)) state = FUNCTION_OFF;
}

void CUFuncRXTX::Execute(int32_t, int32_t station, int32_t radio) {
    CRadio* r = theRadios.Find(station, radio);
    if (!r) {
        theLog.Print(CLog::kError, "RX = TX for nonexistent station %d radio %d", station, radio);
        return;
    }
    CAntenna* tx = r->GetTXAntenna();
    const CAntennaList::Press press(theAntennas, r);
    bool done = false;
    {
        const CAntennaList::PairAsAsked exact(theAntennas, r);
        done = Commit(r, tx, tx, false);
    }
    if (done) theAntennas.FinishPress(r);
}

// --- Store and Recall ---

void CUFuncStore::GetState(CRadio*, int32_t& state) { state = FUNCTION_OFF; }

void CUFuncStore::Execute(int32_t, int32_t station, int32_t radio) {
    CRadio* r = theRadios.Find(station, radio);
    if (!r) {
        theLog.Print(CLog::kError, "Store for nonexistent station %d radio %d", station, radio);
        return;
    }
    r->Store();
}

void CUFuncRecall::GetState(CRadio* radio, int32_t& state) {
    state = FUNCTION_UNAVAILABLE;
    if (!radio) return;
    CAntenna* t = radio->GetStoredTX();
    CAntenna* x = radio->GetStoredRX();
    if ((radio->IsSubReceiver() || radio->IsAltReceiver() || t) && x && Trial(radio, t, x, true)) {
        state = FUNCTION_OFF;
    }
}

void CUFuncRecall::Execute(int32_t, int32_t station, int32_t radio) {
    CRadio* r = theRadios.Find(station, radio);
    if (!r) {
        theLog.Print(CLog::kError, "Recall for nonexistent station %d radio %d", station, radio);
        return;
    }
    CAntenna* t = r->GetStoredTX();
    CAntenna* x = r->GetStoredRX();
    if (!(r->IsSubReceiver() || r->IsAltReceiver() || t) || !x) return;
    if (t == r->GetTXAntenna() && x == r->GetRXAntenna()) return;
    const CAntennaList::Press press(theAntennas, r);
    if (Commit(r, t, x, true)) {
        theAntennas.FinishPress(r);
    }
}

// --- Share ---

void CUFuncShare::GetState(CRadio*, int32_t& state) {
    if (!m_system) state = FUNCTION_UNAVAILABLE;
    else state = m_system->IsShared() ? FUNCTION_ON : FUNCTION_OFF;
}

void CUFuncShare::SetMembersShared(bool shared) {
    for (int i = 0; i < m_system->GetPlainAntennaCount(); ++i) m_system->GetPlainAntennaAt(i)->SetEnabled(!shared);
    for (int i = 0; i < m_system->GetSharedAntennaCount(); ++i) m_system->GetSharedAntennaAt(i)->SetEnabled(shared);
    m_system->SetShared(shared);
}

namespace {

CAntenna* AntennaAtIndex(int32_t index) {
    return index >= 0 && index < theAntennas.GetCount() ? theAntennas.GetAt(index) : nullptr;
}

}  // namespace

CAntenna* CUFuncShare::NextCandidate(CRadio& radio, int& counter) const {
    const std::vector<int32_t>& additive = m_system->GetAdditiveAntennas();
    const std::vector<int32_t>& exclusive = m_system->GetExclusiveAntennas();
    const int nSplit = static_cast<int>(m_splitAntennas.size());
    const int nAdditive = static_cast<int>(additive.size());
    const int nExclusive = static_cast<int>(exclusive.size());
    const int total = nSplit + nAdditive + nExclusive + theAntennas.GetCount();
    if (counter < -1) counter = -1;
    while (++counter < total) {
        int i = counter;
        CAntenna* candidate = nullptr;
        if (i < nSplit) {
            candidate = theAntennas.FindByID(m_splitAntennas[i]);
        } else if ((i -= nSplit) < nAdditive) {
            candidate = AntennaAtIndex(additive[i]);   // the system's lists hold indices
        } else if ((i -= nAdditive) < nExclusive) {
            candidate = AntennaAtIndex(exclusive[i]);
        } else {
            candidate = theAntennas.GetAt(i - nExclusive);
        }
        if (candidate && candidate->CoversRadio(radio)) return candidate;
    }
    counter = total;
    return nullptr;
}

void CUFuncShare::Execute(int32_t state, int32_t station, int32_t radio) {
    if (!m_system) return;
    // The users of the system; the first (or the sender, when it is one) is the reference.
    std::vector<CRadio*> users;
    CRadio* reference = nullptr;
    CAntenna* referenceAntenna = nullptr;
    for (int i = 0; i < theRadios.GetCount(); ++i) {
        CRadio* r = theRadios.GetAt(i);
        CAntenna* a = InSystem(r->GetTXAntenna(), m_system) ? r->GetTXAntenna()
                      : InSystem(r->GetRXAntenna(), m_system) ? r->GetRXAntenna()
                                                              : nullptr;
        if (!a) continue;
        users.push_back(r);
        if (!reference) {
            reference = r;
            referenceAntenna = a;
        }
    }
    if (CRadio* sender = theRadios.Find(station, radio)) {
        if (InSystem(sender->GetTXAntenna(), m_system)) {
            reference = sender;
            referenceAntenna = sender->GetTXAntenna();
        } else if (InSystem(sender->GetRXAntenna(), m_system)) {
            reference = sender;
            referenceAntenna = sender->GetRXAntenna();
        }
    }

    if (state == FUNCTION_OFF) {
        if (m_system->IsShared()) return;
        SetMembersShared(true);
        if (reference) Share(reference, referenceAntenna);
    } else if (state == FUNCTION_ON) {
        SetMembersShared(false);
        if (reference) Split(reference, users);
    }
}

void CUFuncShare::Share(CRadio* user, CAntenna* reference) {
    if (!reference->IsEnabled()) {
        std::vector<int32_t> alternates;
        reference->CollectEquivalentAlternates(*user, user->GetFrequency(), alternates);
        if (alternates.empty()) {
            theLog.Print(CLog::kError, "Antenna %d in system %d has no shareable alternate for station %d radio %d",
                         reference->GetID(), m_system->GetID(), user->GetStation(), user->GetRadio());
            SetMembersShared(false);
            return;
        }
        reference = theAntennas.GetAt(alternates.front());
    }
    CAntenna* tx = InSystem(user->GetTXAntenna(), m_system) ? reference : user->GetTXAntenna();
    CAntenna* rx = InSystem(user->GetRXAntenna(), m_system) ? reference : user->GetRXAntenna();
    if (Commit(user, tx, rx, false)) theAntennas.Refresh();
    theAntennas.ApplyChanges();
}

void CUFuncShare::Split(CRadio* reference, const std::vector<CRadio*>& users) {
    // Every radio counts in each placement and in the refreshes between them, out of band or an
    // alternate receiver: the users are placed one after the other, and a user placed earlier
    // (out of band, say) must not find the next one on an antenna that conflicts.
    const CAntennaList::EveryRadioCounts every(theAntennas);
    if (users.size() == 1) {
        if (Commit(reference, reference->GetTXAntenna(), reference->GetRXAntenna(), false)) theAntennas.Refresh();
        theAntennas.ApplyChanges();
        return;
    }
    // The reference first, then the other users still on the system, in list order; each is
    // placed once. Before each placement the users not yet placed hold the system again (a
    // selection in between may have dropped the holds), so that only they take no part in the
    // tests; those placed already count where they now are.
    std::vector<CRadio*> order = {reference};
    for (CRadio* u : users)
        if (u != reference) order.push_back(u);
    std::vector<CRadio*> placed;
    for (CRadio* r : order) {
        if (!InSystem(r->GetTXAntenna(), m_system) && !InSystem(r->GetRXAntenna(), m_system)) continue;
        for (CRadio* u : order)
            if (std::find(placed.begin(), placed.end(), u) == placed.end()) u->HoldSystem(m_system);
        placed.push_back(r);
        int counter = -1;
        bool done = false;
        while (CAntenna* c = NextCandidate(*r, counter)) {
            CAntenna* tx = InSystem(r->GetTXAntenna(), m_system) ? c : r->GetTXAntenna();
            CAntenna* rx = InSystem(r->GetRXAntenna(), m_system) ? c : r->GetRXAntenna();
            if (Commit(r, tx, rx, false)) {
                // Placed, it holds the system no more: the refresh counts where it now is.
                r->ForgetSystem(m_system);
                theAntennas.Refresh();
                done = true;
                break;
            }
        }
        if (!done) {
            theLog.Print(CLog::kError, "Unable to assign antenna to station %d radio %d when splitting system %d",
                         r->GetStation(), r->GetRadio(), m_system->GetID());
            theRadios.ReleaseSystem(m_system);
            // The radios placed so far were tested while the others held the system, which
            // takes no part in conflict tests: those not placed are re-evaluated now, as radios
            // that an override displaced are, so that none stays on an antenna that conflicts.
            for (CRadio* u : users) {
                if (u == r || std::find(placed.begin(), placed.end(), u) == placed.end())
                    theAntennas.Reevaluate(u);
            }
            theAntennas.ApplyChanges();
            return;
        }
    }
    // A holder that the refresh after a placement moved off the system is not walked to;
    // nobody may keep the hold once the split is done.
    theRadios.ReleaseSystem(m_system);
    theAntennas.ApplyChanges();
}
