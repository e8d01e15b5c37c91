// The relative antenna records in file order. One global object (theRelativeAntennas); filled
// and checked on the user-interface thread while the configuration loads.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "server/model/CRelativeAntenna.h"

class JsonValue;

class CRelativeAntennaList {
public:
    /// Reads the "RelativeAntennas" section; an invalid record is logged and dropped. Always
    /// true.
    bool Read(const JsonValue* array);
    /// The first record in list order that matches the station/radio, or null.
    CRelativeAntenna* FindForRadio(int32_t station, int32_t radio) const;
    /// Post-load check: every record's antenna IDs become indices; stops at the first failure.
    bool Resolve();

    int GetCount() const { return static_cast<int>(m_records.size()); }
    CRelativeAntenna* GetAt(int i) const { return m_records[i].get(); }
    /// Forgets every record (for tests that load several configurations).
    void Clear() { m_records.clear(); }

private:
    std::vector<std::unique_ptr<CRelativeAntenna>> m_records;
};

extern CRelativeAntennaList theRelativeAntennas;
