// Scenarios at run time: evaluating the conditions on a frequency change, enabling the met
// scenarios by conflict and priority, and moving the radios off antennas that a change of
// scenarios made unusable. Worker thread only.
#include <vector>

#include "server/log/CLog.h"
#include "server/model/CAntennaList.h"
#include "server/engine/CScenario.h"
#include "server/engine/CScenarioList.h"
#include "server/model/CAntenna.h"
#include "server/model/CRadio.h"
#include "server/model/CRadioList.h"

namespace {

// Every test of one list of radios: with the first radio Q, each other radio P must be on Q's
// band; the changing radio counts at its new frequency. wantSame false requires every test to
// fail instead.
bool BandTestsPass(const std::vector<CRadio*>& radios, const CRadio& changing, int32_t f, bool wantSame) {
    if (radios.empty()) return true;
    const CRadio* q = radios.front();
    for (size_t i = 1; i < radios.size(); ++i) {
        const CRadio* p = radios[i];
        bool same;
        if (q == &changing) same = p->TXRangeContains(f);
        else if (p == &changing) same = q->TXRangeContains(f);
        else same = p->TXRangeContains(q->GetFrequency());
        if (same != wantSame) return false;
    }
    return true;
}

// The first antenna in the list of equivalent alternates of a disabled antenna, or null.
CAntenna* FirstEquivalent(CAntenna* antenna, const CRadio& radio) {
    std::vector<int32_t> alternates;
    antenna->CollectEquivalentAlternates(radio, 0, alternates);
    return alternates.empty() ? nullptr : theAntennas.GetAt(alternates.front());
}

}  // namespace

bool CScenario::Holds(const CScenarioCondition& condition, const CRadio& changing, int32_t f) const {
    return BandTestsPass(condition.GetSameBandRadios(), changing, f, true) &&
           BandTestsPass(condition.GetDifferentBandRadios(), changing, f, false);
}

bool CScenario::Evaluate(const CRadio& changing, int32_t f) {
    const bool wasMet = m_met;
    m_met = false;
    m_priorityNow = false;
    for (const CScenarioCondition& condition : m_conditions) {
        if (!Holds(condition, changing, f)) continue;
        bool lastChanged = false;
        for (const CRadio* r : m_lastChangedRadios) lastChanged = lastChanged || r == &changing;
        m_priorityNow = m_hasPriority || lastChanged;
        m_met = true;
        break;
    }
    if (!m_met) {
        m_enabled = false;
        m_priorityNow = false;
    }
    return m_met != wasMet;
}

void CScenarioList::OnFrequencyChange(CRadio& radio, int32_t f) {
    bool changed = false;
    for (auto& scenario : m_scenarios) changed = scenario->Evaluate(radio, f) || changed;
    if (!changed) return;
    for (auto& scenario : m_scenarios) {
        if (!scenario->IsMet() || scenario->IsEnabled()) continue;
        bool conflictEnabled = false;
        bool conflictPriority = false;
        for (int i = 0; i < scenario->GetConflictCount() && !conflictEnabled; ++i) {
            const int32_t position = scenario->GetConflictAt(i);
            if (position < 0 || position >= GetCount()) continue;
            const CScenario* other = GetAt(position);
            if (other->IsEnabled()) conflictEnabled = true;
            if (other->HasPriorityNow()) conflictPriority = true;
        }
        if (conflictEnabled || (!scenario->HasPriorityNow() && conflictPriority)) continue;
        scenario->SetEnabled(true);
        theLog.Print(CLog::kInfo, "Enabled scenario %d", scenario->GetID());
    }
    Apply(&radio);
}

void CScenarioList::Apply(CRadio* changing) {
    for (int i = 0; i < theAntennas.GetCount(); ++i) {
        CAntenna* antenna = theAntennas.GetAt(i);
        bool enabled = antenna->GetScenarioCount() == 0;
        for (int k = 0; k < antenna->GetScenarioCount() && !enabled; ++k) {
            const int32_t position = antenna->GetScenarioAt(k);
            enabled = position >= 0 && position < GetCount() && GetAt(position)->IsEnabled();
        }
        antenna->SetScenarioEnabled(enabled);
    }
    auto unusable = [](const CAntenna* a) { return a && !a->IsEnabled(); };
    for (int i = 0; i < theRadios.GetCount(); ++i) {
        CRadio* r = theRadios.GetAt(i);
        if (unusable(r->GetTXAntenna()) || unusable(r->GetRXAntenna())) r->SetOutOfBand(true);
    }
    bool failed = false, moved = false;
    for (int i = 0; i < theRadios.GetCount(); ++i) {
        CRadio* q = theRadios.GetAt(i);
        if (q == changing || (!q->GetTXAntenna() && !q->GetRXAntenna())) continue;
        CAntenna* t = q->GetTXAntenna();
        if (unusable(t)) t = FirstEquivalent(t, *q);
        CAntenna* x = q->GetRXAntenna();
        if (unusable(x)) {
            CAntenna* alternate = FirstEquivalent(x, *q);
            x = alternate ? alternate : t;
        }
        if (x && theAntennas.Select(q, t, x, true, true, true, true, q->GetFrequency())) {
            q->SetOutOfBand(false);
            moved = true;
        } else {
            failed = true;
        }
    }
    // The selections left out-of-band radios out: those now on an antenna that conflicts with
    // one of them choose again.
    if (moved) theAntennas.Refresh();
    if (!failed) return;
    for (int i = 0; i < theRadios.GetCount(); ++i) {
        CRadio* q = theRadios.GetAt(i);
        if (q == changing || q->GetFrequency() == 0) continue;
        const CAntenna* t = q->GetTXAntenna();
        const CAntenna* x = q->GetRXAntenna();
        if (!t || !t->IsEnabled() || !x || !x->IsEnabled()) theAntennas.AutoSelectCurrent(q);
    }
}
