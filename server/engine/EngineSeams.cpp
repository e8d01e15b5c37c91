#include "server/engine/EngineSeams.h"

namespace {

IEngineSwitches gNoSwitches;
IEngineClients gNoClients;
IEngineRotators gNoRotators;
IEngineScenarios gNoScenarios;
IEngineCommitHook gNoHook;

IEngineSwitches* gSwitches = &gNoSwitches;
IEngineClients* gClients = &gNoClients;
IEngineRotators* gRotators = &gNoRotators;
IEngineScenarios* gScenarios = &gNoScenarios;
IEngineCommitHook* gHook = &gNoHook;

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
void SetScenarios(IEngineScenarios* scenarios) { gScenarios = scenarios ? scenarios : &gNoScenarios; }
void SetCommitHook(IEngineCommitHook* hook) { gHook = hook ? hook : &gNoHook; }

}  // namespace engine
