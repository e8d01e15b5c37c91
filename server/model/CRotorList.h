// The rotators in file order, and the StartZEVORotator setting. One global object (theRotors):
// filled, numbered and checked on the user-interface thread while the configuration loads.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "server/model/CRotor.h"

class JsonValue;

class CRotorList {
public:
    /// Reads the "Rotators" section; a rotator without an ID of 0 or more is logged and
    /// dropped. Always true.
    bool Read(const JsonValue* array);
    /// Post-load step: every rotator's index becomes its position in the list.
    void Number();
    /// Post-load check of every rotator; false when any failed.
    bool Resolve();

    /// The first rotator with that ID, or null.
    CRotor* Find(int32_t id) const;
    CRotor* GetAt(int index) const { return m_rotors[index].get(); }
    int GetCount() const { return static_cast<int>(m_rotors.size()); }

    /// Whether the server may start ZEVO Rotator (the top-level setting; default true).
    bool GetStartZEVORotator() const { return m_startZEVORotator; }
    void SetStartZEVORotator(bool start) { m_startZEVORotator = start; }

    /// Forgets every rotator and restores the setting's default (for tests that load several
    /// configurations).
    void Clear() {
        m_rotors.clear();
        m_startZEVORotator = true;
    }

private:
    std::vector<std::unique_ptr<CRotor>> m_rotors;
    bool m_startZEVORotator = true;
};

extern CRotorList theRotors;
