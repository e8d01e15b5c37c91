// Test harness of the operator functions and scenarios, on top of the engine's harness: a
// recording switch driver that keeps the common relays, the real function list plugged in as
// the engine's commit hook (so bound relays follow the selections as in the server), and short
// calls to press a function button and read its state.
//
//   FunctionHarness h(Station({...}, Radios(2), Functions({Fn(1, "Relay", {105})})));
//   EXPECT_EQ(h.State(1), 1);
//   h.Press(1, 1);
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "server/engine/CFunctionList.h"
#include "server/engine/CScenarioList.h"
#include "server/engine/tests/EngineHarness.h"

namespace functest {

using namespace enginetest;

/// One "Functions" entry: ID, name, integer and string parameters.
inline std::string Fn(int id, const std::string& name, const std::vector<int>& ints,
                      const std::vector<std::string>& strings = {}) {
    std::string s = "{\"ID\": " + std::to_string(id) + ", \"Name\": \"" + name + "\", \"IntParams\": [";
    for (size_t i = 0; i < ints.size(); ++i) s += (i ? ", " : "") + std::to_string(ints[i]);
    s += "], \"StringParams\": [";
    for (size_t i = 0; i < strings.size(); ++i) s += (i ? ", \"" : "\"") + strings[i] + "\"";
    return s + "]}";
}

/// The "Functions" member for Station's extra text.
inline std::string Functions(const std::vector<std::string>& entries) {
    std::string s = ", \"Functions\": [";
    for (size_t i = 0; i < entries.size(); ++i) s += (i ? ", " : "") + entries[i];
    return s + "]";
}

/// The switch driver as the functions see it: common relays kept by number, every call counted.
struct FakeSwitches : IEngineSwitches {
    std::map<int32_t, bool> relays;
    std::vector<std::pair<int32_t, bool>> relayCalls;   // SetCommonRelay calls that changed a relay
    std::vector<std::string> extraSent;                 // "station/radio" per SendExtraRelays
    int inhibitGroupUpdates = 0;
    int applyChanges = 0;
    bool portInhibits = true;

    void ApplyChanges() override { ++applyChanges; }
    void SetCommonRelay(int32_t relay, bool on) override {
        if (relays[relay] == on) return;   // the driver sends only changes
        relays[relay] = on;
        relayCalls.push_back({relay, on});
    }
    bool GetCommonRelay(int32_t relay) override { return relays[relay]; }
    void SendExtraRelays(CRadio& radio) override {
        extraSent.push_back(std::to_string(radio.GetStation()) + "/" + std::to_string(radio.GetRadio()));
    }
    void UpdateInhibitGroups() override { ++inhibitGroupUpdates; }
    bool PortInhibits(const CRadio&, const CRadio&) override { return portInhibits; }
};

class FunctionHarness : public EngineHarness {
public:
    explicit FunctionHarness(const std::string& config) : EngineHarness(config) {
        engine::SetSwitches(&switches);
        engine::SetCommitHook(&theFunctions);
    }

    CFunction* F(int id) const {
        CFunction* f = theFunctions.Find(id);
        EXPECT_NE(f, nullptr) << "no function " << id;
        return f;
    }
    /// The state the function shows to a station/radio (null radio when station is 0).
    int State(int id, int station = 0, int radio = 0) const {
        int32_t state = -1;
        F(id)->GetState(station ? R(station, radio) : nullptr, state);
        return state;
    }
    void Press(int id, int state, int station = -1, int radio = -1) { F(id)->Execute(state, station, radio); }
    bool Relay(int32_t number) { return switches.GetCommonRelay(number); }
    CScenario* S(int id) const {
        CScenario* s = theScenarios.Find(id);
        EXPECT_NE(s, nullptr) << "no scenario " << id;
        return s;
    }

    FakeSwitches switches;
};

/// Runs a sequence of presses and checks the state after each: {state sent, state expected}.
struct Step {
    int press;      ///< the State of the "Function" message; -1 only reads the state
    int expected;   ///< GetState afterwards
};

}  // namespace functest
