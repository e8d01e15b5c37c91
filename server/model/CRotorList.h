// The rotators in file order, and the StartZEVORotator setting. One global object (theRotors):
// filled, numbered and checked on the user-interface thread while the configuration loads.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "server/model/CRotor.h"

class JsonValue;
class CAntenna;

/// Where a rotator's new position goes: the client sessions' "Rotation" broadcast (plugged in
/// through engine::SetRotations; tests plug in a recording fake). Worker thread.
class IRotationSink {
public:
    virtual ~IRotationSink() = default;
    virtual void BroadcastRotation(const CRotor& rotor) = 0;
};

/// Arms the I/O manager's rotator poll (plugged in through engine::SetRotorPoll; tests plug in
/// a fake). Worker thread.
class IRotorPoll {
public:
    virtual ~IRotorPoll() = default;
    virtual void StartPoll() = 0;
};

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

    // --- run time ---
    /// Starts every rotator and plugs the list into the engine, then starts the rotator link.
    /// A rotator that cannot start is logged and left out. Always true. User-interface thread,
    /// inside the I/O manager's start.
    bool StartAll();
    /// A client's Direction request; -1 for each of station, radio, antenna, rotator and
    /// direction that the message left out. Worker thread.
    void HandleDirection(int32_t station, int32_t radio, int32_t antenna, int32_t rotator,
                         int32_t direction, bool stop);
    /// Turns the rotators of an antenna (of each of its components that has one, for a combined
    /// antenna) with the antenna's offset. Worker thread.
    void RotateAntenna(const CAntenna& antenna, int32_t direction, bool stop);
    /// Arms the rotator poll. Worker thread.
    void StartPoll();
    /// One poll tick of every rotator; true when any still moves. Worker thread.
    bool Poll();
    /// The engine's user count of a rotator changed (the engine's rotators, see EngineSeams.h).
    /// Worker thread.
    void OnUsersChanged(int32_t rotatorIndex, int32_t users, CAntenna* antenna);

    /// Tells the clients about a rotator's new position.
    void BroadcastRotation(const CRotor& rotor);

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
