// Pieces of the switch command protocol that the firmware and its tests share: the digit
// alphabet, station characters and the firmware's fixed texts. No wx here.
#pragma once

namespace emulator {

/// One character per number 0 to 63; 63 ("}") stands for no antenna.
inline constexpr char kSwitchDigits[] =
    "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz{}";
inline constexpr int kNoAntenna = 63;
inline constexpr int kRelayCount = 64;
inline constexpr int kAntennaCount = 64;   // digits 0 to 63, 63 being no antenna
inline constexpr int kStationCount = 6;
/// Longest command the switch holds, its ";" included.
inline constexpr int kCommandBufferSize = 128;
/// Firmware version as the identity reply carries it (1.1).
inline constexpr char kFirmwareVersion[] = "101";

/// The digit of a number 0 to 63 (values outside are clamped).
inline char DigitChar(int value) {
    return kSwitchDigits[value < 0 ? 0 : value > 63 ? 63 : value];
}

/// The switch's decoding of a digit character: up to "9" minus 48, up to "Z" minus 55, up to "z"
/// minus 61, "{" 62, above it 63. Characters below "0" are no digit: false.
inline bool DecodeDigit(char c, int& value) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (u < '0' || u >= 0x80) return false;
    if (u <= '9') value = u - 48;
    else if (u <= 'Z') value = u - 55;
    else if (u <= 'z') value = u - 61;
    else if (u == '{') value = 62;
    else value = 63;
    return true;
}

/// A station character "1" to "6" as index 0 to 5; false for anything else.
inline bool DecodeStation(char c, int& index) {
    if (c < '1' || c > '6') return false;
    index = c - '1';
    return true;
}

}  // namespace emulator
