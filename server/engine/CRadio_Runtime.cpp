// The run-time state of a station/radio that the selection engine and the switch driver share:
// recording a selection, the alternate-antenna rules and the partner fall-back evaluated before
// every switch update, the relays that follow the frequency, the lists the operator functions
// change, the holds on shared antenna systems and the TR state. Worker thread only.
#include <algorithm>

#include "server/log/CLog.h"
#include "server/model/CAntennaList.h"
#include "server/engine/EngineSeams.h"
#include "server/model/CAntenna.h"
#include "server/model/CAntennaSystem.h"
#include "server/model/CRadio.h"
#include "server/model/CRadioList.h"

namespace {

bool ContainsRadio(const std::vector<CRadio*>& list, const CRadio* radio) {
    return std::find(list.begin(), list.end(), radio) != list.end();
}

// A null antenna is never contained; callers test for an empty list themselves, where an empty
// list means any antenna.
bool ContainsID(const std::vector<int32_t>& ids, const CAntenna* antenna) {
    return antenna && std::find(ids.begin(), ids.end(), antenna->GetID()) != ids.end();
}

/// -1 means "no limit" for the alternate rules.
bool WithinRule(const CRadioAlternate& rule, int32_t f) {
    // Both bounds are inclusive: with lower 7000 and upper -1, both 7000 and 14000 pass and 3500
    // fails.
    return (rule.GetLower() == -1 || rule.GetLower() <= f) && (rule.GetUpper() == -1 || f <= rule.GetUpper());
}

}  // namespace

CRadio::RunState CRadio::SaveRunState() const {
    // The live frequency is kept in m_frequency rather than m_run, so it is copied into the
    // snapshot here and written back by RestoreRunState.
    RunState copy = m_run;
    copy.frequency = m_frequency;
    return copy;
}

void CRadio::RestoreRunState(const RunState& state) {
    // Restoring bumps the selection epoch and reapplies the saved TX range, as SetSelection does.
    m_run = state;
    ++s_selectionEpoch;
    m_frequency = state.frequency;
    SetTXRange(m_run.tx.lower, m_run.tx.upper);
}

int32_t CRadio::GetTXIndex() const { return m_run.tx.antenna ? m_run.tx.antenna->GetIndex() : -1; }
int32_t CRadio::GetRXIndex() const { return m_run.rx.antenna ? m_run.rx.antenna->GetIndex() : -1; }

void CRadio::SetOutOfBand(bool on) {
    // Only a real change sets outOfBandChanged and bumps the epoch; setting the same value again
    // does neither.
    if (m_run.outOfBand != on) {
        m_run.outOfBandChanged = true;
        ++s_selectionEpoch;
    }
    m_run.outOfBand = on;
}

bool CRadio::IsOutsideTXRange() const {
    // Only an out-of-band radio can be outside: with TX limits 14000 to 14350, 14400 is outside
    // and 14350 is not.
    return m_run.outOfBand && (m_frequency < m_run.tx.lower || m_frequency > m_run.tx.upper);
}

void CRadio::SaveConflicts() {
    // Moves this round's conflicts into the previous flags and clears the current ones, so the
    // next evaluation starts from none.
    m_run.previousTXConflict = m_run.txConflict;
    m_run.previousRXConflict = m_run.rxConflict;
    m_run.txConflict = m_run.rxConflict = false;
}

bool CRadio::HasExtraRelay(int32_t relay) const {
    // binary_search relies on m_extraRelays staying sorted and free of duplicates, which the add
    // and remove methods keep by working at lower_bound.
    return std::binary_search(m_extraRelays.begin(), m_extraRelays.end(), relay);
}

void CRadio::AddExtraRelay(int32_t relay) {
    auto it = std::lower_bound(m_extraRelays.begin(), m_extraRelays.end(), relay);
    if (it == m_extraRelays.end() || *it != relay) m_extraRelays.insert(it, relay);
    // m_relaysChanged is set even when the relay was already present, so every call asks for a
    // relay update.
    m_relaysChanged = true;
}

void CRadio::RemoveExtraRelay(int32_t relay) {
    auto it = std::lower_bound(m_extraRelays.begin(), m_extraRelays.end(), relay);
    if (it != m_extraRelays.end() && *it == relay) m_extraRelays.erase(it);
    m_relaysChanged = true;
}

void CRadio::AddInhibitBuss(int32_t buss) {
    auto it = std::lower_bound(m_inhibitBusses.begin(), m_inhibitBusses.end(), buss);
    if (it == m_inhibitBusses.end() || *it != buss) m_inhibitBusses.insert(it, buss);
    // The counter grows on every call, including duplicates; m_inhibitBusses stays sorted and
    // unique.
    ++m_inhibitBussChanges;
}

void CRadio::RemoveInhibitBuss(int32_t buss) {
    m_inhibitBusses.erase(std::remove(m_inhibitBusses.begin(), m_inhibitBusses.end(), buss), m_inhibitBusses.end());
    ++m_inhibitBussChanges;
}

// Duplicates are not checked; RemovePartner erases every copy, and ApplyPendingChanges looks only
// at the front entry.
void CRadio::AddPartner(CRadio* radio) { m_resolvedPartners.push_back(radio); }

void CRadio::RemovePartner(CRadio* radio) {
    m_resolvedPartners.erase(std::remove(m_resolvedPartners.begin(), m_resolvedPartners.end(), radio),
                             m_resolvedPartners.end());
}

void CRadio::SetTRState(int32_t state) {
    if (state == m_trState) return;
    m_trState = state;
    engine::Clients().BroadcastTR(*this);
}

void CRadio::SetSelection(CAntenna* tx, CAntenna* rx) {
    CAntenna* const t0 = m_run.tx.antenna;
    CAntenna* const x0 = m_run.rx.antenna;
    const int32_t f = m_frequency;
    // History keeps the old antenna only when it is being replaced (clearing the slot to null
    // counts) and its HasNoHistory is false.
    if (t0 && t0 != tx && !t0->HasNoHistory()) m_run.previousTX = t0;
    if (x0 && x0 != rx && !x0->HasNoHistory()) m_run.previousRX = x0;
    // A slot holds a shared system only while it is on one of its antennas: moved off, it
    // counts in every test again.
    if (m_run.tx.heldSystem && (!tx || tx->GetSystem() != m_run.tx.heldSystem)) m_run.tx.heldSystem = nullptr;
    if (m_run.rx.heldSystem && (!rx || rx->GetSystem() != m_run.rx.heldSystem)) m_run.rx.heldSystem = nullptr;

    // i and j are the control-range indices of the new TX and RX antennas at the current
    // frequency; an antenna without control ranges gets limits 0 to 0.
    int i = 0;
    if (tx) {
        i = tx->FindServingRange(*this, f);
        if (i < 0) i = 0;   // the engine only records antennas that serve the radio
        // A new antenna or a new range index on the same antenna marks TX changed, so a frequency
        // move across ranges counts as a change too.
        if (tx != t0 || i != m_run.tx.controlIndex) m_run.tx.changed = true;
        m_run.tx.lower = tx->GetControlCount() ? tx->GetControlLower(i) : 0;
        m_run.tx.upper = tx->GetControlCount() ? tx->GetControlUpper(i) : 0;
    } else {
        m_run.tx.lower = m_run.tx.upper = 0;
        if (t0) m_run.tx.changed = true;
        i = 0;
    }
    int j = 0;
    // An RX on the TX antenna reuses the TX range index and limits instead of looking them up
    // again.
    if (rx && rx == tx) {
        j = i;
        m_run.rx.lower = m_run.tx.lower;
        m_run.rx.upper = m_run.tx.upper;
    } else if (rx) {
        j = rx->FindServingRange(*this, f);
        if (j < 0) j = 0;
        m_run.rx.lower = rx->GetControlCount() ? rx->GetControlLower(j) : 0;
        m_run.rx.upper = rx->GetControlCount() ? rx->GetControlUpper(j) : 0;
    } else {
        m_run.rx.lower = m_run.rx.upper = 0;
    }
    if (rx) {
        if (rx != x0 || j != m_run.rx.controlIndex) m_run.rx.changed = true;
    } else if (x0) {
        m_run.rx.changed = true;
    }
    if (!tx && rx) m_run.lastRXWithoutTX = rx;
    if (rx && IsAltReceiver()) m_run.lastAltRX = rx;
    m_run.tx.antenna = tx;
    m_run.tx.controlIndex = i;
    m_run.rx.antenna = rx;
    m_run.rx.controlIndex = j;
    // Every selection bumps the shared epoch, even one that leaves both slots as they were.
    ++s_selectionEpoch;
    SetTXRange(m_run.tx.lower, m_run.tx.upper);
    // Rotator users are worked out from the committed selections by the engine (not counted up
    // and down here, where trial moves of other radios would make them drift).
}

void CRadio::UpdateRelaysForFrequency(int32_t f) {
    // A frequency strictly inside the window returns at once: with a window of 7000 to 7300, 7100
    // returns here, while 7300 itself goes on to the search.
    if (m_relaysWindowLower < f && f < m_relaysWindowUpper) return;
    const CRadioRelays* found = nullptr;
    for (const CRadioRelays& entry : m_relays) {
        if (entry.Covers(f)) {
            found = &entry;
            break;
        }
    }
    // Relays are reapplied when an entry covers f or when one was already in force, so leaving
    // every entry clears the current set; with neither, nothing happens.
    if (found || m_currentRelays) {
        m_currentRelays = found;
        m_relaysChanged = true;
        theAntennas.ApplyChanges();
    }
}

void CRadio::AddAltActive(const std::vector<CRadio*>& radios) {
    // Without an alternate receiver the call is ignored; radios already listed are not added
    // again, and a non-empty list makes sure the receiver has an RX antenna.
    if (!m_altReceiver) return;
    for (CRadio* radio : radios)
        if (!ContainsRadio(m_resolvedAltActives, radio)) m_resolvedAltActives.push_back(radio);
    if (!m_resolvedAltActives.empty() && !m_altReceiver->GetRXAntenna()) theAntennas.EnsureRX(m_altReceiver);
}

void CRadio::RemoveAltActive(const std::vector<CRadio*>& radios) {
    if (m_resolvedAltActives.empty()) return;
    for (CRadio* radio : radios) {
        auto it = std::find(m_resolvedAltActives.begin(), m_resolvedAltActives.end(), radio);
        if (it != m_resolvedAltActives.end()) m_resolvedAltActives.erase(it);
    }
    // The receiver's same-band block is cleared, and its frequency handling rerun, only when the
    // list becomes empty.
    if (m_resolvedAltActives.empty() && m_altReceiver) {
        // An inactive receiver holds nothing and so protects nothing from nobody: a block it had
        // would outlast its cause (nothing judges it again until it selects).
        m_altReceiver->SetSameBandBlocked(false);
        theAntennas.SetRadioFrequency(m_altReceiver, m_altReceiver->GetFrequency(), nullptr, nullptr);
    }
}

// Fills the alt slot and records this radio in other radios' pending inhibits, so it must run for
// every radio before any ApplyPendingChanges (see CommitChanges); without an RX antenna it only
// resets hideAlt.
void CRadio::UpdateAlternates() {
    m_run.hideAlt = false;
    if (!m_run.rx.antenna) return;
    const int32_t f = m_frequency;
    bool tookEffect = false;
    // A rule takes effect when this radio's frequency lies within it, its RX antenna is in
    // ThisAntennas (or that list is empty), and some other radio with an RX antenna lies within it
    // and transmits on one of OtherAntennas (or that list is empty); the last rule that takes
    // effect sets the slot.
    for (const CRadioAlternate& rule : m_alternates) {
        if (!WithinRule(rule, f)) continue;
        if (!rule.GetThisAntennas().empty() && !ContainsID(rule.GetThisAntennas(), m_run.rx.antenna)) continue;
        bool found = false;
        for (int o = 0; o < theRadios.GetCount(); ++o) {
            CRadio* other = theRadios.GetAt(o);
            if (other == this || !other->GetRXAntenna()) continue;
            if (!WithinRule(rule, other->GetFrequency())) continue;
            if (!rule.GetOtherAntennas().empty() && !ContainsID(rule.GetOtherAntennas(), other->GetTXAntenna()))
                continue;
            other->AddPendingInhibit(this);
            found = true;
        }
        if (!found) continue;
        tookEffect = true;
        CAntenna* a = rule.GetAntenna();
        int i = a ? a->FindServingRange(*this, f) : 0;
        if (i < 0) i = 0;   // an antenna that does not serve the radio: no range (limits 0)
        // The slot is rewritten only when the antenna or range index differs; a null rule antenna
        // or one that does not serve gives limits 0.
        if (a != m_run.alt.antenna || i != m_run.alt.controlIndex) {
            m_run.alt.antenna = a;
            const bool served = a && a->GetControlCount() > i && a->Serves(*this, i);
            m_run.alt.controlIndex = i;
            m_run.alt.lower = served ? a->GetControlLower(i) : 0;
            m_run.alt.upper = served ? a->GetControlUpper(i) : 0;
            m_run.alt.changed = true;
        }
    }
    // With no rule in effect, an alt antenna left over from before is cleared and hidden; the
    // alt-active case below can still fill the slot again.
    if (!tookEffect && m_run.alt.antenna) {
        m_run.alt.Empty();
        m_run.alt.changed = true;
        m_run.hideAlt = true;
    }
    if (tookEffect) return;
    // While any radio is alt-active, the slot mirrors the alternate receiver's RX slot and each
    // alt-active radio records this one as a pending inhibit.
    if (!m_resolvedAltActives.empty() && m_altReceiver) {
        const CAntennaSlot& source = m_altReceiver->m_run.rx;
        m_run.alt.antenna = source.antenna;
        m_run.alt.controlIndex = source.controlIndex;
        m_run.alt.lower = source.lower;
        m_run.alt.upper = source.upper;
        m_run.alt.changed = true;
        for (CRadio* active : m_resolvedAltActives) active->AddPendingInhibit(this);
        return;
    }
    // Otherwise a radio in RX conflict records itself as a pending inhibit on every other radio
    // whose TX conflicts with its RX antenna.
    if (m_run.rxConflict) {
        for (int o = 0; o < theRadios.GetCount(); ++o) {
            CRadio* other = theRadios.GetAt(o);
            if (other != this && theAntennas.ConflictsWith(other->GetTXIndex(), GetRXIndex()))
                other->AddPendingInhibit(this);
        }
    }
}

void CRadio::ApplyPendingChanges() {
    // Pending inhibits replace the applied ones only when they differ, and m_inhibitsChanged tells
    // whether they did; the pending list is emptied for the next round.
    m_inhibitsChanged = m_pendingInhibits != m_appliedInhibits;
    if (m_inhibitsChanged) m_appliedInhibits = m_pendingInhibits;
    m_pendingInhibits.clear();

    // Partner fall-back takes the first partner's RX antenna as the alt source only if that
    // partner alone holds this radio in its applied inhibits, its RX serves this radio here, the
    // switch from this TX is fast, and the partner's own TX does not conflict with it.
    if (!m_run.rxConflict || m_resolvedPartners.empty()) return;
    CRadio* partner = m_resolvedPartners.front();
    if (!ContainsRadio(partner->m_appliedInhibits, this)) return;
    for (int o = 0; o < theRadios.GetCount(); ++o) {
        const CRadio* other = theRadios.GetAt(o);
        if (other != partner && other != this && ContainsRadio(other->m_appliedInhibits, this)) return;
    }
    CAntenna* q = partner->GetRXAntenna();
    if (!q || !q->ServesRadio(*this, m_frequency)) return;
    if (!theAntennas.IsFast(GetTXIndex(), q->GetIndex())) return;
    if (theAntennas.ConflictsWith(partner->GetTXIndex(), q->GetIndex())) return;
    const int i = q->FindServingRange(*this, m_frequency);
    m_run.alt.antenna = q;
    m_run.alt.controlIndex = i < 0 ? 0 : i;
    m_run.alt.lower = i < 0 ? 0 : q->GetControlLower(i);
    m_run.alt.upper = i < 0 ? 0 : q->GetControlUpper(i);
    m_run.alt.changed = true;
    m_run.hideAlt = true;
}

// Holds each slot whose antenna is in system (only on shared members when sharedMembersOnly) and
// bumps the epoch if any hold is set; SetSelection drops a hold once its slot leaves the system.
bool CRadio::HoldSystem(CAntennaSystem* system, bool sharedMembersOnly) {
    bool held = false;
    auto on = [&](const CAntenna* a) {
        return a && a->GetSystem() == system && (!sharedMembersOnly || a->IsInSharedSystem());
    };
    if (on(m_run.tx.antenna)) {
        m_run.tx.heldSystem = system;
        held = true;
    }
    if (on(m_run.rx.antenna)) {
        m_run.rx.heldSystem = system;
        held = true;
    }
    if (held) ++s_selectionEpoch;
    return held;
}

void CRadio::ReleaseHeldSystem(CAntennaSystem* system) {
    bool moveTX = false, moveRX = false;
    if (m_run.tx.heldSystem == system) {
        m_run.tx.heldSystem = nullptr;
        moveTX = true;
    }
    if (m_run.rx.heldSystem == system) {
        m_run.rx.heldSystem = nullptr;
        moveRX = true;
    }
    if (moveTX || moveRX) {
        ++s_selectionEpoch;
        ReselectInSystem(system, moveTX, moveRX);
    }
}

void CRadio::ForgetSystem(CAntennaSystem* system) {
    // Drops the holds without reselecting; the epoch moves only when a hold on a non-null system
    // is actually dropped.
    if (system && (m_run.tx.heldSystem == system || m_run.rx.heldSystem == system)) ++s_selectionEpoch;
    if (m_run.tx.heldSystem == system) m_run.tx.heldSystem = nullptr;
    if (m_run.rx.heldSystem == system) m_run.rx.heldSystem = nullptr;
}

void CRadio::ReselectInSystem(CAntennaSystem* system, bool moveTX, bool moveRX) {
    CAntenna* const t = m_run.tx.antenna;
    CAntenna* const x = m_run.rx.antenna;
    // Shared members are tried in order and the first one SelectDirect accepts ends the search; a
    // moving TX skips RX-only members and a moving RX skips TX-only ones.
    for (int m = 0; m < system->GetSharedAntennaCount(); ++m) {
        CAntenna* c = system->GetSharedAntennaAt(m);
        if (moveTX && c->IsRXOnly()) continue;
        if (moveRX && c->IsTXOnly()) continue;
        // (The member the radio is on served it there: out of band, where none serves it at its
        // frequency, it stays on that member where the move leaves it usable.)
        const bool onIt = (!moveTX || c == t) && (!moveRX || c == x);
        if (!onIt && !c->ServesRadio(*this, m_frequency)) continue;
        if (theAntennas.SelectDirect(this, moveTX ? c : t, moveRX ? c : x)) return;
    }
    theLog.Print(CLog::kError, "No suitable antenna for station %d radio %d in system %d", m_station, m_radio,
                 system->GetID());
    // If no member is accepted, a moving TX falls back to none and a moving RX to the new TX
    // antenna: both moving leaves both empty, and RX moving alone lands on the unchanged TX
    // antenna.
    CAntenna* const newTX = moveTX ? nullptr : t;
    theAntennas.SelectDirect(this, newTX, moveRX ? newTX : x);
    engine::Clients().UpdateAll();
}

// --- the list ---

void CRadioList::CommitChanges() {
    // Every radio's alternates come first, then every radio's pending changes, because
    // ApplyPendingChanges needs the inhibits that all other radios' UpdateAlternates placed on it.
    for (auto& radio : m_radios) radio->UpdateAlternates();
    for (auto& radio : m_radios) radio->ApplyPendingChanges();
}

void CRadioList::ReleaseSystem(CAntennaSystem* system) {
    if (!system) return;
    for (auto& radio : m_radios) radio->ForgetSystem(system);
}

void CRadioList::NotifySystem(CAntennaSystem* system) {
    if (!system) return;
    for (size_t i = 0; i < m_radios.size(); ++i) m_radios[i]->ReleaseHeldSystem(system);
}

bool CRadioList::IsSystemUsedByOther(const CRadio* radio, CAntennaSystem* system) {
    if (!system) return false;
    bool any = false;
    // The loop does not stop at the first user, so every other radio on a shared member of system
    // is given a hold as a side effect.
    for (auto& other : m_radios)
        // (Only the users on its shared members follow a move: a radio on a plain member of a
        // split system has an antenna of its own.)
        if (other.get() != radio && other->HoldSystem(system, true)) any = true;
    return any;
}

bool CRadioList::IsAntennaSystemUsedByOther(const CRadio* radio, const CAntenna* antenna) {
    return antenna && IsSystemUsedByOther(radio, antenna->GetSystem());
}
