/*
 * Keeps the engine's current seam objects in file-level pointers, each starting at a do-nothing
 * default. The getters return whatever is plugged in. Each setter stores the object it is given,
 * or puts the default back when given null, so a getter never dereferences null. The rotator list
 * is reached through an adapter that forwards its user counts.
 */
#include "server/engine/EngineSeams.h"

#include "server/model/CRotorList.h"

namespace {

class NoRotations : public IRotationSink {
public:
    void BroadcastRotation(const CRotor& /*rotor*/) override {}
};

class NoRotorPoll : public IRotorPoll {
public:
    void StartPoll() override {}
};

// The rotator list as the engine's rotators.
class RotorListUsers : public IEngineRotators {
public:
    // Set by SetRotators(CRotorList*). That setter points gRotators at the adapter only when this
    // is non-null, so OnUsersChanged never runs with it null.
    CRotorList* rotors = nullptr;
    void OnUsersChanged(int32_t rotatorIndex, int32_t users, CAntenna* antenna) override {
        rotors->OnUsersChanged(rotatorIndex, users, antenna);
    }
};

// The base interfaces, whose virtual methods do nothing, serve as most defaults; the rotation sink
// and the rotor poll get small subclasses with empty overrides instead.
IEngineSwitches gNoSwitches;
IEngineClients gNoClients;
IEngineRotators gNoRotators;
IEngineScenarios gNoScenarios;
IEngineCommitHook gNoHook;
RotorListUsers gRotorList;
IEngineRotatorLink gNoRotatorLink;
NoRotations gNoRotations;
NoRotorPoll gNoRotorPoll;

IEngineSwitches* gSwitches = &gNoSwitches;
IEngineClients* gClients = &gNoClients;
IEngineRotators* gRotators = &gNoRotators;
IEngineScenarios* gScenarios = &gNoScenarios;
IEngineCommitHook* gHook = &gNoHook;
IEngineRotatorLink* gRotatorLink = &gNoRotatorLink;
IRotationSink* gRotations = &gNoRotations;
IRotorPoll* gRotorPoll = &gNoRotorPoll;

}  // namespace

namespace engine {

IEngineSwitches& Switches() { return *gSwitches; }
IEngineClients& Clients() { return *gClients; }
IEngineRotators& Rotators() { return *gRotators; }
IEngineScenarios& Scenarios() { return *gScenarios; }
IEngineCommitHook& CommitHook() { return *gHook; }

void SetSwitches(IEngineSwitches* switches) { gSwitches = switches ? switches : &gNoSwitches; }
void SetClients(IEngineClients* clients) { gClients = clients ? clients : &gNoClients; }
void SetRotators(IEngineRotators* rotators) { gRotators = rotators ? rotators : &gNoRotators; }
void SetRotators(CRotorList* rotors) {
    gRotorList.rotors = rotors;
    gRotators = rotors ? static_cast<IEngineRotators*>(&gRotorList) : &gNoRotators;
}
// Takes a literal nullptr, which would otherwise match both pointer overloads and be ambiguous.
void SetRotators(std::nullptr_t) { gRotators = &gNoRotators; }
void SetScenarios(IEngineScenarios* scenarios) { gScenarios = scenarios ? scenarios : &gNoScenarios; }
void SetCommitHook(IEngineCommitHook* hook) { gHook = hook ? hook : &gNoHook; }

IEngineRotatorLink& RotatorLink() { return *gRotatorLink; }
IRotationSink& Rotations() { return *gRotations; }
IRotorPoll& RotorPoll() { return *gRotorPoll; }

void SetRotatorLink(IEngineRotatorLink* link) { gRotatorLink = link ? link : &gNoRotatorLink; }
void SetRotations(IRotationSink* sink) { gRotations = sink ? sink : &gNoRotations; }
void SetRotorPoll(IRotorPoll* poll) { gRotorPoll = poll ? poll : &gNoRotorPoll; }

}  // namespace engine
