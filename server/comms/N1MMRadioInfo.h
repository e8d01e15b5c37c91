// Public. Reading N1MM Logger's "RadioInfo" datagram: only the few tags the server uses, each
// found anywhere in the text. Knows nothing of sockets, stations or the log.
#pragma once

#include <cstdint>
#include <string_view>

/// What a datagram says, as far as the server reads it.
struct N1MMRadioInfo {
    bool hasRadioInfo = false;   ///< both "<RadioInfo>" and "</RadioInfo>" occur
    bool hasRadioNr = false;     ///< "<RadioNr>" occurs
    int32_t radioNr = 0;
    int32_t frequency = -1;      ///< kHz ("<Freq>" is in tens of hertz); -1 when missing
    int32_t antenna = -1;        ///< "<Antenna>"; -1 when missing
};

/// Reads the tags of a datagram (any bytes, any length). The integer after a tag is read as
/// blanks, an optional sign and digits, stopping at the first other character, and saturates.
N1MMRadioInfo ParseN1MMRadioInfo(std::string_view text);
