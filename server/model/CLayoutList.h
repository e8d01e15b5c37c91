// The client layouts in file order. One global object (theLayouts): filled and checked on the
// user-interface thread while the configuration loads, read by the client sessions afterwards.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "server/model/CLayout.h"

class JsonValue;

class CLayoutList {
public:
    /// Reads the "Layout" section; an invalid layout is dropped and makes the result false.
    bool Read(const JsonValue* array);
    /// Post-load check: numbers and resolves every layout; false when any failed.
    bool Resolve();
    /// The layout that suits a client grid best for the radio at a position of theRadios, or
    /// null when none is meant for that radio.
    CLayout* FindBest(int radioIndex, int32_t rows, int32_t columns) const;

    int GetCount() const { return static_cast<int>(m_layouts.size()); }
    CLayout* GetAt(int i) const { return m_layouts[i].get(); }
    /// Forgets every layout (for tests that load several configurations).
    void Clear() { m_layouts.clear(); }

private:
    std::vector<std::unique_ptr<CLayout>> m_layouts;
};

extern CLayoutList theLayouts;
