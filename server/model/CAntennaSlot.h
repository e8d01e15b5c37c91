// One selection slot of a station/radio (transmit, receive or alternate antenna): the antenna in
// use with the control range that serves the radio and its limits, whether it changed since the
// switches were last driven, the antenna kept by the Store function and the shared antenna
// system the slot holds while that system is being moved. A plain value; the radio owns it.
#pragma once

#include <cstdint>

class CAntenna;
class CAntennaSystem;

struct CAntennaSlot {
    int32_t upper = 0;                      ///< serving range, kHz; 0 while there is none
    int32_t lower = 0;
    CAntenna* antenna = nullptr;
    int32_t controlIndex = 0;               ///< the antenna's control range that serves the radio
    bool changed = false;                   ///< cleared by the switch driver after sending
    CAntenna* stored = nullptr;             ///< Store / Recall
    CAntennaSystem* heldSystem = nullptr;   ///< shared system held for a pending move

    /// The slot's antenna, range and limits back to none.
    void Empty() {
        upper = lower = 0;
        antenna = nullptr;
        controlIndex = 0;
    }
};
