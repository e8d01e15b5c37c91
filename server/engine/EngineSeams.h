// Public. The small interfaces through which the antenna selection engine reaches the parts of
// the server that are built around it: the switch driver, the client sessions, the rotators,
// the scenarios and the operator functions. Each has a do-nothing default, so the engine runs
// (and is tested) before the real ones exist; the real objects are plugged in with the setters
// when the server starts, tests plug in recording fakes.
//
// Worker thread only (like the engine itself). The engine does not own what is plugged in; a
// null pointer puts the do-nothing default back.
#pragma once

#include <cstdint>

class CRadio;
class CAntenna;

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

namespace engine {

IEngineSwitches& Switches();
IEngineClients& Clients();
IEngineRotators& Rotators();
IEngineScenarios& Scenarios();
IEngineCommitHook& CommitHook();

void SetSwitches(IEngineSwitches* switches);
void SetClients(IEngineClients* clients);
void SetRotators(IEngineRotators* rotators);
void SetScenarios(IEngineScenarios* scenarios);
void SetCommitHook(IEngineCommitHook* hook);

}  // namespace engine
