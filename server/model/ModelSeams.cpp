/*
 * Keeps the three plugged-in lists as file-local pointers that start at default instances
 * answering as empty lists. Each setter swaps one pointer, and a null argument restores its
 * default, so the accessors never dereference null.
 */
#include "server/model/ModelSeams.h"

namespace {

IModelRelays gNoRelays;
IModelPositions gNoScenarios;
IModelPositions gNoFunctions;

IModelRelays* gRelays = &gNoRelays;
IModelPositions* gScenarios = &gNoScenarios;
IModelPositions* gFunctions = &gNoFunctions;

}  // namespace

namespace model {

IModelRelays& Relays() { return *gRelays; }
IModelPositions& Scenarios() { return *gScenarios; }
IModelPositions& Functions() { return *gFunctions; }

void SetRelays(IModelRelays* relays) { gRelays = relays ? relays : &gNoRelays; }
void SetScenarios(IModelPositions* scenarios) { gScenarios = scenarios ? scenarios : &gNoScenarios; }
void SetFunctions(IModelPositions* functions) { gFunctions = functions ? functions : &gNoFunctions; }

}  // namespace model
