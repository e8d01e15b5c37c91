// The scenarios: in file order while loading, ascending by ID afterwards (equal IDs keep their
// file order). One global object (theScenarios); filled and checked on the user-interface
// thread while the configuration loads. Its post-load step plugs it into the engine, which
// then tells it of frequency changes on the worker thread.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "server/engine/CScenario.h"
#include "server/engine/EngineSeams.h"
#include "server/model/ModelSeams.h"

class JsonValue;

class CScenarioList : public IEngineScenarios, public IModelPositions {
public:
    /// Reads the "Scenarios" section; an entry without an ID of 0 or more is logged and
    /// dropped. Always true.
    bool Read(const JsonValue* array);
    /// Post-load step: sorts by ID, numbers, resolves and checks the conflicts; stops at the
    /// first failing scenario.
    bool Resolve();

    /// The first scenario with that ID in list order, or null.
    CScenario* Find(int32_t id) const;
    /// The antennas name scenarios by ID (see ModelSeams.h).
    bool FindPosition(int32_t id, int32_t& position) const override { return PositionOf(Find(id), position); }
    CScenario* GetAt(int position) const { return m_scenarios[position].get(); }
    int GetCount() const { return static_cast<int>(m_scenarios.size()); }

    // --- run time (worker thread) ---
    /// A radio's new frequency, before the automatic selection: evaluates every scenario,
    /// enables the met ones that no enabled or prioritised conflict keeps out, then applies.
    void OnFrequencyChange(CRadio& radio, int32_t frequency) override;
    /// Brings the antennas' scenario flags and the radios other than the one given (null: all)
    /// in line with the enabled scenarios. Neither drives the switches nor updates clients.
    void Apply(CRadio* changing);

    /// Forgets every scenario (for tests that load several configurations).
    void Clear() { m_scenarios.clear(); }

private:
    std::vector<std::unique_ptr<CScenario>> m_scenarios;
};

extern CScenarioList theScenarios;
