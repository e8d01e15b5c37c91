// The station/radio list: every CRadio of the configuration in file order, which is the order
// in which every loop of the server over all radios visits them. One global object
// (theRadios); filled and checked on the user-interface thread while the configuration loads,
// used by the worker thread afterwards.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "server/model/CRadio.h"

class JsonValue;
class CAntenna;
class CAntennaSystem;

class CRadioList {
public:
    /// Reads the "Radios" section: one record per array element. Always true.
    bool Read(const JsonValue* array);
    /// Post-load check: refuses an empty list, numbers the radios and checks each, then makes
    /// partnerships mutual. Stops at the first failing record; false when anything failed.
    bool Resolve();

    int GetCount() const { return static_cast<int>(m_radios.size()); }
    CRadio* GetAt(int index) const { return m_radios[index].get(); }
    /// The first record in list order with these numbers, or null.
    CRadio* Find(int32_t station, int32_t radio) const;

    /// Forgets every record (for tests that load several configurations).
    void Clear() { m_radios.clear(); }

    // Run-time operations of the engine on all radios (worker thread).
    /// The alternate rules of every radio, then every radio's pending changes.
    void CommitChanges();
    /// Every radio forgets its hold on the system (null: nothing).
    void ReleaseSystem(CAntennaSystem* system);
    /// Every radio holding the system follows it onto a member that serves it.
    void NotifySystem(CAntennaSystem* system);
    /// Marks every other radio on the system as holding it; true when any does.
    bool IsSystemUsedByOther(const CRadio* radio, CAntennaSystem* system);
    bool IsAntennaSystemUsedByOther(const CRadio* radio, const CAntenna* antenna);

private:
    std::vector<std::unique_ptr<CRadio>> m_radios;
};

extern CRadioList theRadios;
