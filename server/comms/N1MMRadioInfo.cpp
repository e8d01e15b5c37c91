/*
 * Pulls the radio number, frequency and antenna out of a datagram by searching for each tag
 * anywhere in the text, with no XML parsing. Each value is the integer right after the first
 * occurrence of its tag, read with saturation and then limited to 32 bits. A missing tag leaves
 * the struct's default.
 */
#include "server/comms/N1MMRadioInfo.h"

#include <climits>

namespace {

constexpr std::string_view kOpen = "<RadioInfo>";
constexpr std::string_view kClose = "</RadioInfo>";
constexpr std::string_view kRadioNr = "<RadioNr>";
constexpr std::string_view kFreq = "<Freq>";
constexpr std::string_view kAntenna = "<Antenna>";

// The decimal integer at the start of the text. No digits give 0; the value saturates.
int64_t ReadInteger(std::string_view s) {
    size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\r' || s[i] == '\n')) ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    int64_t value = 0;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
        const int digit = s[i] - '0';
        // Stops before value * 10 + digit can overflow; for example, 20 digits of 9 end at
        // INT64_MAX.
        if (value > (INT64_MAX - digit) / 10) {
            value = INT64_MAX;
            break;
        }
        value = value * 10 + digit;
    }
    // Negating INT64_MAX stays in range, so "-99999999999999999999" gives -INT64_MAX.
    return negative ? -value : value;
}

int32_t Clamp32(int64_t v) {
    if (v > INT32_MAX) return INT32_MAX;
    if (v < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(v);
}

// The integer right after the tag, or nothing when the tag does not occur.
bool ValueAfter(std::string_view text, std::string_view tag, int64_t& value) {
    const size_t at = text.find(tag);
    if (at == std::string_view::npos) return false;
    // Text ending at the tag leaves an empty view, which reads as 0.
    value = ReadInteger(text.substr(at + tag.size()));
    return true;
}

}  // namespace

N1MMRadioInfo ParseN1MMRadioInfo(std::string_view text) {
    N1MMRadioInfo info;
    info.hasRadioInfo =
        text.find(kOpen) != std::string_view::npos && text.find(kClose) != std::string_view::npos;
    int64_t v = 0;
    if (ValueAfter(text, kRadioNr, v)) {
        info.hasRadioNr = true;
        info.radioNr = Clamp32(v);
    }
    // Tens of hertz to kHz: "<Freq>1420000" gives 14200. Division truncates toward zero before the
    // clamp.
    if (ValueAfter(text, kFreq, v)) info.frequency = Clamp32(v / 100);
    if (ValueAfter(text, kAntenna, v)) info.antenna = Clamp32(v);
    return info;
}
