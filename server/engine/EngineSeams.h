// Public. The small interfaces through which the antenna selection engine reaches the parts of
// the server that are built around it: the switch driver, the client sessions, the rotators,
// the scenarios and the operator functions. Each has a do-nothing default, so the engine runs
// (and is tested) before the real ones exist; the real objects are plugged in with the setters
// when the server starts, tests plug in recording fakes.
//
// The rotators at run time reach the I/O layer the same way: the rotator link, the clients'
// Rotation broadcast and the I/O manager's rotator poll. The I/O layer plugs those in as the
// program starts (before main), so they are in place wherever it is linked.
//
// Worker thread only (like the engine itself). The engine does not own what is plugged in; a
// null pointer puts the do-nothing default back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class CRadio;
class CAntenna;
class CRotorList;
class IRotationSink;
class IRotorPoll;

/// The switch driver: sends what the engine changed to the switch boxes.
class IEngineSwitches {
public:
    virtual ~IEngineSwitches() = default;
    /// Builds each switch's relay state from the records and queues the commands.
    virtual void ApplyChanges() {}
    /// Switches a common relay (switch-wide number) on or off on the switch it belongs to.
    virtual void SetCommonRelay(int32_t /*relay*/, bool /*on*/) {}
    /// The common relay is on.
    virtual bool GetCommonRelay(int32_t /*relay*/) { return false; }
    /// Sends the radio's extra relays to the switches it is on.
    virtual void SendExtraRelays(CRadio& /*radio*/) {}
    /// Sends every switch's inhibit groups again after a radio's inhibit busses changed.
    virtual void UpdateInhibitGroups() {}
    /// The first switch with both radios on its ports lets the first one's port inhibit the
    /// other's; false when no switch has both.
    virtual bool PortInhibits(const CRadio& /*radio*/, const CRadio& /*other*/) { return false; }
    /// The switch whose port the radio is on can carry its receive antenna rx together with its
    /// sub-receiver's receive antenna subRX (its table has the pair); true for a radio on no
    /// switch port, and where either antenna is missing.
    virtual bool CarriesPair(const CRadio& /*radio*/, const CAntenna* /*rx*/, const CAntenna* /*subRX*/) {
        return true;
    }
};

/// The client sessions: State messages to every client, with updates held back while nested
/// selections run.
class IEngineClients {
public:
    virtual ~IEngineClients() = default;
    virtual void Defer() {}
    virtual void Release() {}
    virtual void UpdateAll() {}
    virtual void BroadcastTR(CRadio& /*radio*/) {}
};

/// The rotators: how many radio slots use each rotator. The engine works the counts out from
/// the committed selections and reports each count that changed, with the antenna that now
/// uses the rotator (null when none does any more).
class IEngineRotators {
public:
    virtual ~IEngineRotators() = default;
    virtual void OnUsersChanged(int32_t /*rotatorIndex*/, int32_t /*users*/, CAntenna* /*antenna*/) {}
};

/// The scenarios: react to a radio's new frequency before the automatic selection.
class IEngineScenarios {
public:
    virtual ~IEngineScenarios() = default;
    virtual void OnFrequencyChange(CRadio& /*radio*/, int32_t /*frequency*/) {}
};

/// Told after every committed selection, once the outermost selection has finished: the
/// operator functions re-evaluate what they bind to antennas (relays that follow a radio's
/// antennas switch off when it leaves them, even with no client connected).
class IEngineCommitHook {
public:
    virtual ~IEngineCommitHook() = default;
    virtual void OnSelectionsCommitted() {}
};

/// The link to ZEVO Rotator, which turns the serial rotators. AddRotator and Start on the
/// user-interface thread inside the I/O manager's start, Rotate on the worker thread.
class IEngineRotatorLink {
public:
    virtual ~IEngineRotatorLink() = default;
    /// Adds a serial rotator to the link of its address; false when the address does not resolve.
    virtual bool AddRotator(int32_t /*id*/, const std::string& /*address*/, const std::string& /*commPort*/,
                            int32_t /*model*/, int32_t /*poll*/) {
        return true;
    }
    virtual bool Start() { return true; }
    /// Sends a turn (or a stop) to the rotator's link; false when no link has the rotator.
    virtual bool Rotate(int32_t /*id*/, int32_t /*azimuth*/, bool /*stop*/) { return false; }
};

namespace engine {

IEngineSwitches& Switches();
IEngineClients& Clients();
IEngineRotators& Rotators();
IEngineScenarios& Scenarios();
IEngineCommitHook& CommitHook();

void SetSwitches(IEngineSwitches* switches);
void SetClients(IEngineClients* clients);
void SetRotators(IEngineRotators* rotators);
/// Plugs in the rotator list (its OnUsersChanged); null puts the do-nothing default back.
void SetRotators(CRotorList* rotors);
void SetRotators(std::nullptr_t);
void SetScenarios(IEngineScenarios* scenarios);
void SetCommitHook(IEngineCommitHook* hook);

/// The rotators' way out to the I/O layer (see above); tests plug in fakes.
IEngineRotatorLink& RotatorLink();
IRotationSink& Rotations();
IRotorPoll& RotorPoll();

void SetRotatorLink(IEngineRotatorLink* link);
void SetRotations(IRotationSink* sink);
void SetRotorPoll(IRotorPoll* poll);

}  // namespace engine
