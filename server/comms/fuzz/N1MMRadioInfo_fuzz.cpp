// Any datagram, as N1MM Logger (or anyone else on the network) might send it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "server/comms/N1MMRadioInfo.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const N1MMRadioInfo info = ParseN1MMRadioInfo(text);
    // What is not in the text is never read from it.
    if (text.find("<RadioNr>") == std::string_view::npos && info.hasRadioNr) std::abort();
    if (text.find("<Freq>") == std::string_view::npos && info.frequency != -1) std::abort();
    if (text.find("<Antenna>") == std::string_view::npos && info.antenna != -1) std::abort();
    if (text.find("</RadioInfo>") == std::string_view::npos && info.hasRadioInfo) std::abort();
    return 0;
}
