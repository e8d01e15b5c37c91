// Presses and states of the functions that act on things other than a radio's own antenna
// pair: common relays, extra relays, inhibit busses, partners, active alternate receivers and
// scenarios. The switch operations go through the engine's switch seam.
#include "server/engine/CUFunc.h"

#include <algorithm>

#include "server/log/CLog.h"
#include "server/model/CAntennaList.h"
#include "server/engine/CScenarioList.h"
#include "server/engine/EngineSeams.h"
#include "server/model/CAntenna.h"
#include "server/model/CRadio.h"
#include "server/model/CRadioList.h"

// --- Relay ---

void CUFuncRelay::GetState(CRadio*, int32_t& state) {
    state = FUNCTION_UNAVAILABLE;
    // A relay number of -1 leaves the function unavailable.
    if (m_relay == -1) return;
    IEngineSwitches& switches = engine::Switches();
    // With a bound radio, the function is available only while its TX antenna (if m_matchTX) or RX
    // antenna (if m_matchRX) is one of m_antennas. Without a bound radio it is always available.
    if (m_radio) {
        auto bound = [&](const CAntenna* a) {
            return a && std::find(m_antennas.begin(), m_antennas.end(), a) != m_antennas.end();
        };
        const bool matches = (m_matchTX && bound(m_radio->GetTXAntenna())) ||
                             (m_matchRX && bound(m_radio->GetRXAntenna()));
        // GetState has side effects here: it switches the relay off and marks m_dropped, so a
        // later GetState can switch the relay back on.
        if (!matches) {
            // The radio left the antennas: the relay goes off by itself.
            if (switches.GetCommonRelay(m_relay)) {
                switches.SetCommonRelay(m_relay, false);
                m_dropped = true;
            }
            return;
        }
        state = FUNCTION_OFF;
        // Example: the radio leaves and the relay is dropped; it returns to a bound antenna with
        // m_setAgain set, so the relay goes on again and ON is reported.
        if (m_dropped && m_setAgain) {
            switches.SetCommonRelay(m_relay, true);
            m_dropped = false;
            state = FUNCTION_ON;
        }
    } else {
        state = FUNCTION_OFF;
    }
    // The reported state follows the switch's actual relay, so a relay that is on for any reason
    // shows as ON.
    if (state == FUNCTION_OFF && switches.GetCommonRelay(m_relay)) state = FUNCTION_ON;
}

// The state argument is the state the client saw: a press in OFF switches the relay on, a press in
// ON switches it off.
void CUFuncRelay::Execute(int32_t state, int32_t, int32_t) {
    if (m_relay == -1) return;
    if (m_radio) {
        int32_t own = FUNCTION_UNAVAILABLE;
        // GetState serves as the availability check here, and may itself drop or restore the
        // relay.
        GetState(m_radio, own);
        if (own == FUNCTION_UNAVAILABLE) return;
    }
    // With m_dropped cleared, a relay that was dropped is not switched on again by itself after a
    // press.
    m_dropped = false;
    if (state == FUNCTION_OFF) engine::Switches().SetCommonRelay(m_relay, true);
    else if (state == FUNCTION_ON) engine::Switches().SetCommonRelay(m_relay, false);
}

void CUFuncRelay::OnSelectionsCommitted() {
    if (m_relay == -1 || !m_radio) return;
    int32_t state = FUNCTION_UNAVAILABLE;
    // Runs GetState only for its side effects: after each commit, a radio that left its bound
    // antennas loses the relay, and one that came back may get it again, even with no client
    // asking.
    GetState(m_radio, state);
}

// --- Extra ---

bool CUFuncExtra::TransferPossible() const {
    CRadio* p = m_radio;
    CRadio* q = m_transferRadio;
    if (!q) return false;
    CAntenna* pTX = p->GetTXAntenna();
    CAntenna* pRX = p->GetRXAntenna();
    CAntenna* qTX = q->GetTXAntenna();
    CAntenna* qRX = q->GetRXAntenna();
    if (!pTX || !pRX || !qTX || !qRX) return false;
    // Possible only when each radio can take the other's TX and RX antennas as alternates, and the
    // switch lets each one's port inhibit the other's. A missing antenna on either side rules it
    // out.
    return pTX->FindAlternateForRadio(*p, qTX) && qTX->FindAlternateForRadio(*q, pTX) &&
           pRX->FindAlternateForRadio(*p, qRX) && qRX->FindAlternateForRadio(*q, pRX) &&
           engine::Switches().PortInhibits(*p, *q) && engine::Switches().PortInhibits(*q, *p);
}

void CUFuncExtra::GetState(CRadio*, int32_t& state) {
    state = FUNCTION_UNAVAILABLE;
    if (!m_radio || m_relay == -1) return;
    const bool possible = !m_transfer || TransferPossible();
    // When not possible, the relay is removed and the radio's extra relays are sent again.
    // OnSelectionsCommitted relies on this side effect.
    if (!possible) {
        // The relay must not stay on once the transfer cannot happen.
        if (m_radio->HasExtraRelay(m_relay)) {
            m_radio->RemoveExtraRelay(m_relay);
            engine::Switches().SendExtraRelays(*m_radio);
        }
        return;
    }
    state = m_radio->HasExtraRelay(m_relay) ? FUNCTION_ON : FUNCTION_OFF;
}

void CUFuncExtra::Execute(int32_t state, int32_t, int32_t) {
    if (!m_radio) return;
    int32_t own = FUNCTION_UNAVAILABLE;
    GetState(m_radio, own);
    // Unavailable presses are ignored; GetState may already have removed the relay.
    if (own == FUNCTION_UNAVAILABLE) return;
    // OFF adds the relay and ON removes it; then the radio's whole extra relay set is sent.
    if (state == FUNCTION_OFF) m_radio->AddExtraRelay(m_relay);
    else if (state == FUNCTION_ON) m_radio->RemoveExtraRelay(m_relay);
    engine::Switches().SendExtraRelays(*m_radio);
}

void CUFuncExtra::OnSelectionsCommitted() {
    // Only a transfer function can become impossible after a commit, so only such a function
    // re-runs GetState here.
    if (!m_transfer || !m_radio) return;
    int32_t state = FUNCTION_UNAVAILABLE;
    GetState(m_radio, state);
}

// --- Inhibit ---

void CUFuncInhibit::GetState(CRadio*, int32_t& state) {
    if (!m_radio) state = FUNCTION_UNAVAILABLE;
    else state = m_radio->HasInhibitBuss(m_buss) ? FUNCTION_ON : FUNCTION_OFF;
}

void CUFuncInhibit::Execute(int32_t state, int32_t, int32_t) {
    if (!m_radio || m_buss == -1) return;
    // Adding a buss only changes the inhibit groups sent below. Removing one also judges every
    // radio's selection again.
    if (state == FUNCTION_OFF) {
        m_radio->AddInhibitBuss(m_buss);
    } else if (state == FUNCTION_ON) {
        m_radio->RemoveInhibitBuss(m_buss);
        // Shared transmit antennas may only stay shared between radios that inhibit each other:
        // every radio that shared one through this buss is judged again, against every radio
        // (out of band ones too: two of them may have shared one).
        {
            // The guard is scoped to the loop, so it has ended before ApplyChanges runs.
            const CAntennaList::EveryRadioCounts every(theAntennas);
            for (int i = 0; i < theRadios.GetCount(); ++i) theAntennas.Reevaluate(theRadios.GetAt(i));
        }
        theAntennas.ApplyChanges();
    }
    engine::Switches().UpdateInhibitGroups();
}

// --- Partner ---

void CUFuncPartner::GetState(CRadio*, int32_t& state) {
    state = FUNCTION_UNAVAILABLE;
    if (!m_a) return;
    if (m_a->GetPartnerCount() > 0) {
        // ON only when each radio's first partner is the other. OFF only when neither radio has a
        // partner. Any other mix, such as m_a partnered with a third radio, is unavailable.
        if (m_b->GetPartnerCount() > 0 && m_a->GetPartnerAt(0) == m_b && m_b->GetPartnerAt(0) == m_a) {
            state = FUNCTION_ON;
        }
    } else if (m_b->GetPartnerCount() == 0) {
        state = FUNCTION_OFF;
    }
}

void CUFuncPartner::Execute(int32_t state, int32_t, int32_t) {
    if (!m_a) return;
    int32_t own = FUNCTION_UNAVAILABLE;
    GetState(m_a, own);
    // A press acts only when the state it was sent in is still the current one, so a stale press
    // changes nothing.
    if (state == FUNCTION_OFF) {
        if (own != FUNCTION_OFF) return;
        m_a->AddPartner(m_b);
        m_b->AddPartner(m_a);
    } else if (state == FUNCTION_ON) {
        if (own != FUNCTION_ON) return;
        m_a->RemovePartner(m_b);
        m_b->RemovePartner(m_a);
    }
    theAntennas.ApplyChanges();
}

// --- AltActive ---

void CUFuncAltActive::GetState(CRadio* radio, int32_t& state) {
    state = FUNCTION_UNAVAILABLE;
    // The state is judged on the radio passed in, which must have an alternate receiver.
    if (!m_main || !radio || !radio->GetAltReceiver()) return;
    // ON only when every radio in m_receivers is in the radio's active list; an empty m_receivers
    // gives ON.
    state = FUNCTION_ON;
    for (CRadio* receiver : m_receivers) {
        bool active = false;
        for (int i = 0; i < radio->GetAltActiveCount() && !active; ++i) active = radio->GetAltActiveAt(i) == receiver;
        if (!active) {
            state = FUNCTION_OFF;
            return;
        }
    }
}

void CUFuncAltActive::Execute(int32_t state, int32_t, int32_t) {
    if (!m_main) return;
    // OFF adds the whole receiver list to m_main's active receivers, and ON removes it.
    if (state == FUNCTION_OFF) m_main->AddAltActive(m_receivers);
    else if (state == FUNCTION_ON) m_main->RemoveAltActive(m_receivers);
    theAntennas.ApplyChanges();
}

// --- Scenario ---

void CUFuncScenario::GetState(CRadio*, int32_t& state) {
    state = FUNCTION_UNAVAILABLE;
    const size_t n = m_scenarios.size();
    if (n == 0) return;
    // One scenario: ON if it is enabled, OFF if it is met but not enabled, otherwise unavailable.
    if (n == 1) {
        if (m_scenarios[0]->IsEnabled()) state = FUNCTION_ON;
        else if (m_scenarios[0]->IsMet()) state = FUNCTION_OFF;
        return;
    }
    const bool anyMet = std::any_of(m_scenarios.begin(), m_scenarios.end(), [](CScenario* s) { return s->IsMet(); });
    // Two scenarios: ON means the first is enabled. With three or more the state is never ON, only
    // OFF when any of them is met.
    if (n == 2 && m_scenarios[0]->IsEnabled()) state = FUNCTION_ON;
    else if (anyMet) state = FUNCTION_OFF;
}

void CUFuncScenario::Enable(CScenario& scenario) {
    scenario.SetEnabled(true);
    // Each conflict is a position in theScenarios; positions out of range are skipped.
    for (int i = 0; i < scenario.GetConflictCount(); ++i) {
        const int32_t position = scenario.GetConflictAt(i);
        if (position >= 0 && position < theScenarios.GetCount()) theScenarios.GetAt(position)->SetEnabled(false);
    }
    theLog.Print(CLog::kInfo, "Enabled scenario %d", scenario.GetID());
    theScenarios.Apply(nullptr);
    theAntennas.ApplyChanges();
    engine::Clients().UpdateAll();
}

void CUFuncScenario::Execute(int32_t, int32_t, int32_t) {
    const size_t n = m_scenarios.size();
    if (n == 0) return;
    if (n == 1) {
        CScenario& s = *m_scenarios[0];
        // A press only switches a single scenario on, never off.
        if (s.IsMet() && !s.IsEnabled()) Enable(s);
        return;
    }
    if (n == 2) {
        CScenario& s1 = *m_scenarios[0];
        CScenario& s2 = *m_scenarios[1];
        // Both scenarios must be met. The press then swaps which one is enabled: s1 enabled gives
        // s2; otherwise s1 is enabled after s2 is disabled.
        if (!s1.IsMet() || !s2.IsMet()) return;
        if (s1.IsEnabled()) {
            s1.SetEnabled(false);
            Enable(s2);
        } else {
            s2.SetEnabled(false);
            Enable(s1);
        }
        return;
    }
    // Step from an enabled scenario to the next met one after it, wrapping.
    for (size_t i = 0; i < n; ++i) {
        if (!m_scenarios[i]->IsEnabled()) continue;
        for (size_t k = 1; k < n; ++k) {
            // Example with four scenarios, index 1 enabled, 2 not met, 3 met: k=1 skips 2 and k=2
            // picks 3. If none after it is met, the next enabled one is tried. With none enabled,
            // a press does nothing.
            CScenario& next = *m_scenarios[(i + k) % n];
            if (!next.IsMet()) continue;
            m_scenarios[i]->SetEnabled(false);
            Enable(next);
            return;
        }
    }
}
