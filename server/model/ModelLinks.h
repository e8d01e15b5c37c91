// Internal. What the antenna model needs to know of the other record lists (radios, rotators,
// scenarios, switches), in one place, so that the antenna records, the antenna list and the
// antenna systems depend on those lists only through these few questions.
#pragma once

#include <cstdint>

class CRadio;

namespace model {

/// Position of the scenario with that ID in the sorted scenario list, -1 when there is none.
int32_t FindScenarioPosition(int32_t scenarioID);
/// Index of the rotator with that ID in the rotator list, -1 when there is none.
int32_t FindRotatorIndex(int32_t rotatorID);
/// The rotator at that index is an electrical one (a set of fixed antennas).
bool IsElectricalRotator(int32_t rotatorIndex);
/// The switch list accepts the relay number (it logs its own complaint).
bool CheckRelay(int32_t relay);
/// Index of the first station/radio record with these numbers, -1 when there is none.
int32_t FindRadioIndex(int32_t station, int32_t radio);

/// The station/radio records in list order.
int RadioCount();
const CRadio* RadioAt(int index);
int32_t GetRadioIndex(const CRadio& radio);
/// The radio's sub-receiver, or null.
const CRadio* GetSubReceiver(const CRadio& radio);
/// The sub-receiver follows the main radio's frequency.
bool UsesMainFrequency(const CRadio& radio);

}  // namespace model
