// What the emulated switch firmware needs of the program around it: a way to send a reply on
// the link and a way to show its outputs. The dialog implements it; tests record.
#pragma once

#include <cstdint>
#include <string>

namespace emulator {

/// Everything the firmware shows, as one picture. Masks have bit 0 for station 1.
struct SwitchDisplay {
    uint64_t relays = 0;          // bit i: relay output i is closed
    unsigned inhibitMarks = 0;    // stations shown as inhibited
    unsigned transmitEnabled = 0; // stations whose Transmit box can be clicked
    unsigned transmitOn = 0;      // stations whose transmit input the firmware holds on
    int txAntenna[6] = {63, 63, 63, 63, 63, 63};
    int rxAntenna[6] = {63, 63, 63, 63, 63, 63};
};

class ISwitchHost {
public:
    virtual ~ISwitchHost() = default;
    /// Writes one reply or report (a text ending in ";") to the link.
    virtual void Send(const std::string& reply) = 0;
    /// Shows the relays, inhibit marks, Transmit boxes and antenna cells.
    virtual void ShowOutputs(const SwitchDisplay& display) = 0;
};

}  // namespace emulator
