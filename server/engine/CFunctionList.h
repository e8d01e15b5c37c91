// The operator function definitions in file order (not sorted: a definition's position is
// its place in the file). One global object (theFunctions); filled while the configuration
// loads, its handlers created in a post-load step, which also plugs the list into the engine
// as the hook it calls after committed selections (worker thread from then on).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "server/engine/CFunction.h"
#include "server/engine/EngineSeams.h"
#include "server/model/ModelSeams.h"

class JsonValue;

class CFunctionList : public IEngineCommitHook, public IModelPositions {
public:
    /// Reads the "Functions" section; a definition without a name or without an ID of 0 or
    /// more is logged and dropped. Always true.
    bool Read(const JsonValue* array);
    /// Post-load step: numbers the definitions and creates their handlers. Always true.
    bool CreateAll();

    /// After committed selections (worker thread): every handler whose state follows the
    /// radios' antennas (bound relays) brings what it switches in line.
    void OnSelectionsCommitted() override;

    /// The first definition with that ID in list order, or null.
    CFunction* Find(int32_t id) const;
    /// The layouts name functions by ID (see ModelSeams.h).
    bool FindPosition(int32_t id, int32_t& position) const override { return PositionOf(Find(id), position); }
    CFunction* GetAt(int position) const { return m_functions[position].get(); }
    int GetCount() const { return static_cast<int>(m_functions.size()); }

    /// Forgets every definition (for tests that load several configurations).
    void Clear() { m_functions.clear(); }

private:
    std::vector<std::unique_ptr<CFunction>> m_functions;
};

extern CFunctionList theFunctions;
