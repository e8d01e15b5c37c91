/*
 * Builds the operator-function handlers from a definition's parameters, looking up what they name
 * in the global radio, antenna, system, relay and scenario lists. Those lists must therefore be
 * filled before any handler is constructed. Each constructor checks how many integers it got,
 * resolves them and logs what it cannot use. Most refusals return early with the members left at
 * their defaults, or put m_relay back to -1. Share, Extra and Inhibit keep what they could resolve
 * next to a logged error.
 */
#include "server/engine/CUFunc.h"

#include "server/log/CLog.h"
#include "server/model/CAntennaList.h"
#include "server/engine/CScenarioList.h"
#include "server/model/CAntennaSystemList.h"
#include "server/model/CRadioList.h"
#include "server/model/ModelSeams.h"

// Takes two station/radio pairs, for example {1, 0, 2, 1}. Neither member is set unless both are
// found.
CUFuncSwap::CUFuncSwap(const IntParams& ints, const StringParams&) {
    if (ints.size() != 4) {
        theLog.Print(CLog::kError, "Swap function requires 4 integer arguments");
        return;
    }
    CRadio* a = theRadios.Find(ints[0], ints[1]);
    CRadio* b = theRadios.Find(ints[2], ints[3]);
    if (!a || !b) {
        theLog.Print(CLog::kError, "Swap function specifies unknown station/radio");
        return;
    }
    m_a = a;
    m_b = b;
}

// ints[0] is the system ID, and the rest are antenna IDs kept as IDs. A missing system is logged
// but the antennas are still read, and unknown antennas are dropped one by one.
CUFuncShare::CUFuncShare(const IntParams& ints, const StringParams&) {
    if (ints.empty()) {
        theLog.Print(CLog::kError, "Share function requires at least one integer argument");
        return;
    }
    m_system = theSystems.Find(ints[0]);
    if (!m_system) {
        theLog.Print(CLog::kError, "Share function specifies nonexistent system %d", ints[0]);
    }
    for (size_t i = 1; i < ints.size(); ++i) {
        if (theAntennas.FindByID(ints[i])) {
            m_splitAntennas.push_back(ints[i]);
        } else {
            theLog.Print(CLog::kError, "Share function specifies nonexistent antenna %d", ints[i]);
        }
    }
}

// Layout is the relay, then optionally station, radio and antenna IDs, with "T", "R" or "S" among
// the strings. For example, {5, 1, 0, 12, 13} with "T" binds relay 5 to station 1 radio 0 and
// antennas 12 and 13 for transmit.
CUFuncRelay::CUFuncRelay(const IntParams& ints, const StringParams& strings) {
    if (ints.empty()) {
        theLog.Print(CLog::kError, "Relay function requires a relay number");
        return;
    }
    if (!model::Relays().CheckRelay(ints[0])) {
        theLog.Print(CLog::kError, "Relay function specifies unknown relay");
        return;
    }
    m_relay = ints[0];
    // A plain relay ignores the strings.
    if (ints.size() == 1) return;   // a plain relay
    if (ints.size() == 2) {
        theLog.Print(CLog::kError, "Relay function requires both station and radio");
        // Any refusal after m_relay was set puts it back to -1.
        m_relay = -1;
        return;
    }
    m_radio = theRadios.Find(ints[1], ints[2]);
    if (!m_radio) {
        theLog.Print(CLog::kError, "Relay for nonexistent station %d radio %d", ints[1], ints[2]);
        m_relay = -1;
        return;
    }
    for (size_t i = 3; i < ints.size(); ++i) {
        CAntenna* antenna = theAntennas.FindByID(ints[i]);
        if (!antenna) {
            theLog.Print(CLog::kError, "Relay for nonexistent antenna %d", ints[i]);
            m_relay = -1;
            return;
        }
        m_antennas.push_back(antenna);
    }
    // Unrecognised strings are ignored.
    for (const std::string& s : strings) {
        if (s == "T") m_matchTX = true;
        else if (s == "R") m_matchRX = true;
        else if (s == "S") m_setAgain = true;
    }
    if (!m_matchTX && !m_matchRX) {
        theLog.Print(CLog::kError, "Relay must match for transmit, receive, or both");
        m_relay = -1;
    }
}

CUFuncExtra::CUFuncExtra(const IntParams& ints, const StringParams& strings) {
    // Each "Transfer" string adds two expected integers. With one, {1, 0, 2, 0, 7} means radio
    // 1/0, transfer radio 2/0, relay 7 at ints[n + 2] = ints[4].
    size_t n = 0;
    for (const std::string& s : strings) {
        if (s == "Transfer") {
            m_transfer = true;
            n += 2;
        }
    }
    if (ints.size() != n + 3) {
        theLog.Print(CLog::kError, "Extra function requires %d integer arguments", int(n + 3));
        return;
    }
    m_radio = theRadios.Find(ints[0], ints[1]);
    if (!m_radio) theLog.Print(CLog::kError, "Extra function specifies unknown station/radio");
    if (m_transfer) {
        m_transferRadio = theRadios.Find(ints[2], ints[3]);
        if (!m_transferRadio) {
            theLog.Print(CLog::kError, "Extra function Transfer specifies unknown station/radio");
            // Without the transfer radio, the handler also drops its own radio.
            m_radio = nullptr;
        }
    }
    // The relay is checked even when a radio lookup failed.
    if (model::Relays().CheckRelay(ints[n + 2])) {
        m_relay = ints[n + 2];
    } else {
        theLog.Print(CLog::kError, "Extra function specifies unknown relay");
    }
}

// Takes station, radio and buss; the buss is stored whether or not the radio was found.
CUFuncInhibit::CUFuncInhibit(const IntParams& ints, const StringParams&) {
    if (ints.size() != 3) {
        theLog.Print(CLog::kError, "Inhibit function requires 3 integer arguments");
        return;
    }
    m_radio = theRadios.Find(ints[0], ints[1]);
    if (!m_radio) {
        theLog.Print(CLog::kError, "Inhibit function specifies unknown station %d radio %d",
                     ints[0], ints[1]);
    }
    m_buss = ints[2];
}

CUFuncPartner::CUFuncPartner(const IntParams& ints, const StringParams&) {
    if (ints.size() != 4) {
        theLog.Print(CLog::kError, "Partner function requires 4 integer arguments");
        return;
    }
    CRadio* found[2] = {};
    bool ok = true;
    // Both pairs are looked up and logged before deciding, so one run reports every unknown pair,
    // and members are set only when both exist.
    for (size_t i = 0; i < 2; ++i) {
        found[i] = theRadios.Find(ints[2 * i], ints[2 * i + 1]);
        if (!found[i]) {
            theLog.Print(CLog::kError, "Partner function specifies unknown station %d radio %d",
                         ints[2 * i], ints[2 * i + 1]);
            ok = false;
        }
    }
    if (!ok) return;
    m_a = found[0];
    m_b = found[1];
}

// For example, {1, 0, 1, 1, 1, 2} makes station 1 radio 0 the main radio, with radios 1 and 2 as
// receivers; any unknown pair stores nothing.
CUFuncAltActive::CUFuncAltActive(const IntParams& ints, const StringParams&) {
    if (ints.size() < 4) {
        theLog.Print(CLog::kError,
                     "Alternate active receiver function requires at least 4 parameters");
        return;
    }
    if (ints.size() % 2 != 0) {
        theLog.Print(CLog::kError,
                     "Alternate active receiver function requires an even number of parameters");
        return;
    }
    std::vector<CRadio*> radios;
    for (size_t i = 0; i < ints.size(); i += 2) {
        CRadio* radio = theRadios.Find(ints[i], ints[i + 1]);
        if (!radio) {
            theLog.Print(CLog::kError,
                         "Alternate active receiver function specifies unknown station %d radio %d",
                         ints[i], ints[i + 1]);
            return;
        }
        radios.push_back(radio);
    }
    m_main = radios.front();
    m_receivers.assign(radios.begin() + 1, radios.end());
}

CUFuncScenario::CUFuncScenario(const IntParams& ints, const StringParams&) {
    if (ints.empty()) {
        theLog.Print(CLog::kError, "Scenario function requires at least one scenario argument");
        return;
    }
    // Find returns the first scenario with that ID, which is the first in the file both before and
    // after sorting. An unknown ID stops the loop but keeps those found before it, so IsAlternate
    // and IsMomentary count only the found ones.
    for (int32_t id : ints) {
        CScenario* scenario = theScenarios.Find(id);
        if (!scenario) {
            theLog.Print(CLog::kError, "Scenario function specifies non-existant scenario %d", id);
            return;
        }
        m_scenarios.push_back(scenario);
    }
}
