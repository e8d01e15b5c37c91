// One entry of an operator's "Antenna" message: a transmit command, a receive command and an
// antenna ID (or, for the position command, a position). The client connection builds the list
// in message order and hands it to CAntennaList::ApplyAntennaCommands.
#pragma once

#include <cstdint>

/// Command codes of both sides (the receive side knows 99 and ignores 6 and 7).
enum AntennaCommand : int32_t {
    ANTENNA_NONE = 0,
    ANTENNA_SELECT = 1,
    ANTENNA_EXCLUSIVE = 2,
    ANTENNA_ADD = 3,
    ANTENNA_REMOVE = 4,
    ANTENNA_POSITION = 5,
    ANTENNA_NEXT = 6,
    ANTENNA_PREVIOUS = 7,
    ANTENNA_RX_FOLLOWS_TX = 99,
};

struct CAntennaCommand {
    int32_t tx = ANTENNA_NONE;
    int32_t rx = ANTENNA_NONE;
    int32_t antenna = -1;   ///< antenna ID, or the position for the position command; -1 absent
};
