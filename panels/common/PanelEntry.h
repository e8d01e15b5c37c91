// Public. One antenna or function of a panel client's radio, as the server's "Configuration"
// lists it, with the transmit and receive states that the following "State" messages give it.
// Owned by its program's entry list.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

enum PanelEntryKind : int32_t {
    kPanelAntenna = 0,
    kPanelFunction = 1,
};

struct PanelEntry {
    int32_t kind = kPanelAntenna;           // 0 antenna, 1 function
    int32_t id = -1;                        // antenna or function identifier
    std::optional<std::string> shortName;   // "ShortName"
    std::optional<std::string> longName;    // "LongName"
    int32_t row = -1;                       // "Row" in the client's layout
    int32_t column = -1;                    // "Column" in the client's layout
    bool additive = false;                  // "Additive" (Tessel only)
    bool momentary = false;                 // "Momentary" (Tessel only)
    bool alternate = false;                 // "Alternate" (Tessel only)
    int32_t txState = 0;                    // 0 unavailable, 1 available, 2 selected; a function's state
    int32_t rxState = 0;                    // receive state (a function's state again)
    std::vector<int32_t> rotatorIds;        // rotators named in an antenna's "Description"
};
