// Public. The antenna systems of the configuration (the global theSystems), in file order.
// Filled and checked on the user-interface thread while loading; afterwards the worker thread
// reads them and the Share function flips their shared flags.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "server/model/CAntennaSystem.h"

class CAntennaSystemList {
public:
    /// Reads the "Systems" section; a system without an ID is logged and dropped. Always true.
    bool Read(const JsonValue* value);
    /// The first system with that ID, or null.
    CAntennaSystem* Find(int32_t id) const;
    /// The first system, in list order, that lists the antenna ID (while lists hold IDs).
    CAntennaSystem* FindContainingAntenna(int32_t antennaID) const;
    /// The antenna's system's RemoveExcluded; an antenna without a system excludes everything.
    void RemoveExcludedBy(const CAntenna& antenna, std::vector<int32_t>& indices) const;
    /// Post-load: checks every system and numbers the shared ones from 1 (at most 63).
    bool Resolve();

    int GetCount() const { return static_cast<int>(m_systems.size()); }
    CAntennaSystem* GetAt(int index) const { return m_systems[index].get(); }

    /// Tests only: forgets every system.
    void Clear() { m_systems.clear(); }

private:
    std::vector<std::unique_ptr<CAntennaSystem>> m_systems;
};

extern CAntennaSystemList theSystems;
