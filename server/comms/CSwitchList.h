// The switch boxes in the order of the "Switches" section, the switch-wide relay numbering
// and its check, and the demo-mode report. One global object (theSwitches): filled and checked
// on the user-interface thread while the configuration loads.
//
// A relay is named everywhere by one number, (switch ID - 1) * 100 + relay 0 to 63.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "server/comms/CSwitch.h"

class JsonValue;

class CSwitchList {
public:
    static constexpr int32_t kMaxSwitches = 99;
    static constexpr int32_t kRelaysPerSwitch = 64;

    /// Reads the section; an unusable record is logged, dropped and makes the result false.
    bool Read(const JsonValue* array);
    /// Post-load check: slots and tables for every antenna and pair, then the ports.
    bool Check();
    /// True when the relay number is acceptable; logs its fault otherwise.
    bool CheckRelay(int32_t relay);
    bool IsEmpty() const { return m_switches.empty(); }
    /// The demo-mode lines when no switch is configured.
    void ReportDemoMode() const;

    int GetCount() const { return static_cast<int>(m_switches.size()); }
    CSwitch* GetAt(int i) const { return m_switches[i].get(); }

    /// Forgets every switch (for tests that load several configurations).
    void Clear();

private:
    std::vector<std::unique_ptr<CSwitch>> m_switches;
    std::array<bool, kMaxSwitches + 1> m_known{};       // by switch ID
    std::array<bool, kMaxSwitches + 1> m_hasRelays{};   // by switch ID
};

extern CSwitchList theSwitches;
