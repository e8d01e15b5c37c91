/*
 * Answers the antenna model's questions by asking the global lists theRadios, theRotors,
 * theScenarios and theSwitches. Each list header is included only when __has_include finds it, and
 * the matching ZEVO_HAVE_ macro then selects the real lookup. Without it, every function gives
 * what an empty list would: -1, 0, null, false, or true for relays.
 */
#include "server/model/ModelLinks.h"

// The other record lists arrive one by one; until a list is in the tree its questions get the
// answers of an empty list.
#if __has_include("server/model/CRadioList.h")
#include "server/model/CRadioList.h"
#define ZEVO_HAVE_RADIOS 1
#endif
#if __has_include("server/model/CRotorList.h")
#include "server/model/CRotorList.h"
#define ZEVO_HAVE_ROTORS 1
#endif
#if __has_include("server/engine/CScenarioList.h")
#include "server/engine/CScenarioList.h"
#define ZEVO_HAVE_SCENARIOS 1
#endif
#if __has_include("server/comms/CSwitchList.h")
#include "server/comms/CSwitchList.h"
#define ZEVO_HAVE_SWITCHES 1
#endif

namespace model {

int32_t FindScenarioPosition(int32_t scenarioID) {
#ifdef ZEVO_HAVE_SCENARIOS
    const CScenario* s = theScenarios.Find(scenarioID);
    return s ? s->GetPosition() : -1;
#else
    return -1;
#endif
}

// Returns the rotator's stored index, which is set by theRotors.Number; until that runs, a found
// rotator still reports -1.
int32_t FindRotatorIndex(int32_t rotatorID) {
#ifdef ZEVO_HAVE_ROTORS
    const CRotor* r = theRotors.Find(rotatorID);
    return r ? r->GetIndex() : -1;
#else
    return -1;
#endif
}

bool IsElectricalRotator(int32_t rotatorIndex) {
#ifdef ZEVO_HAVE_ROTORS
    // An out-of-range index, including the -1 of a rotator that was not found, counts as not
    // electrical rather than reading past the list.
    if (rotatorIndex < 0 || rotatorIndex >= theRotors.GetCount()) return false;
    return !theRotors.GetAt(rotatorIndex)->IsMotorDriven();
#else
    return false;
#endif
}

// Without a switch list, every relay number is accepted.
bool CheckRelay(int32_t relay) {
#ifdef ZEVO_HAVE_SWITCHES
    return theSwitches.CheckRelay(relay);
#else
    return true;
#endif
}

int32_t FindRadioIndex(int32_t station, int32_t radio) {
#ifdef ZEVO_HAVE_RADIOS
    const CRadio* r = theRadios.Find(station, radio);
    return r ? r->GetIndex() : -1;
#else
    return -1;
#endif
}

int RadioCount() {
#ifdef ZEVO_HAVE_RADIOS
    return theRadios.GetCount();
#else
    return 0;
#endif
}

const CRadio* RadioAt(int index) {
#ifdef ZEVO_HAVE_RADIOS
    return theRadios.GetAt(index);
#else
    return nullptr;
#endif
}

int32_t GetRadioIndex(const CRadio& radio) {
#ifdef ZEVO_HAVE_RADIOS
    return radio.GetIndex();
#else
    return -1;
#endif
}

const CRadio* GetSubReceiver(const CRadio& radio) {
#ifdef ZEVO_HAVE_RADIOS
    return radio.GetSubReceiver();
#else
    return nullptr;
#endif
}

bool UsesMainFrequency(const CRadio& radio) {
#ifdef ZEVO_HAVE_RADIOS
    return radio.UsesMainFrequency();
#else
    return false;
#endif
}

}  // namespace model
