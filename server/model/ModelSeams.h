// Public. The small interfaces through which the records reach, while a configuration is
// checked, the lists that belong to the layers above the model: the switches' relay numbering
// (the switch driver), the scenarios and the operator functions (the engine). Each default
// answers as an empty list does; the real lists plug themselves in while the configuration
// loads, before any record asks: the switches when their section is read, the scenarios and
// the functions in their own post-load steps, which come before the steps that resolve the
// antennas and the layouts.
//
// User-interface thread while loading. The model does not own what is plugged in; a null
// pointer puts the default back.
#pragma once

#include <cstdint>

/// The switch-wide relay numbering.
class IModelRelays {
public:
    virtual ~IModelRelays() = default;
    /// True when the relay number is acceptable; logs its fault otherwise. With no switch
    /// configured every number is.
    virtual bool CheckRelay(int32_t /*relay*/) { return true; }
};

/// A list whose records the model's records name by ID (the scenarios, the operator functions).
class IModelPositions {
public:
    virtual ~IModelPositions() = default;
    /// Stores the position in the sorted list of the record found by that ID; false when there
    /// is none.
    virtual bool FindPosition(int32_t /*id*/, int32_t& /*position*/) const { return false; }

protected:
    /// FindPosition from what the list's own Find gives (the record, or null).
    template <class Record>
    static bool PositionOf(const Record* record, int32_t& position) {
        if (record) position = record->GetPosition();
        return record != nullptr;
    }
};

namespace model {

IModelRelays& Relays();
IModelPositions& Scenarios();
IModelPositions& Functions();

void SetRelays(IModelRelays* relays);
void SetScenarios(IModelPositions* scenarios);
void SetFunctions(IModelPositions* functions);

}  // namespace model
