// Public. The N1MM Logger listener: the UDP listener whose datagrams are N1MM Logger's
// "RadioInfo" broadcasts. The sender's address picks the station (theN1MMSettings), the
// datagram's radio number the radio of that station, and its frequency goes to the antenna
// engine like a frequency from a client.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "server/comms/CUDPListener.h"
#include "server/comms/N1MMRadioInfo.h"

class CRadio;

class CN1MMLoggerListener : public CUDPListener {
public:
    explicit CN1MMLoggerListener(CIOManager* manager = nullptr);

    void OnMessage(const char* text, size_t length, const char* address) override;

    /// Reads the tags of a datagram; each is found anywhere in the text, in any order.
    static N1MMRadioInfo Parse(std::string_view text);
    /// Handles one datagram from the sender's dotted address. Worker thread only.
    static void HandleMessage(std::string_view text, const std::string& address);

    /// Where a radio's new frequency (kHz, or -1) goes: the antenna engine, unless a test
    /// puts its own in place (null restores the engine). Before the worker starts.
    using FrequencyHandler = void (*)(CRadio* radio, int32_t frequency);
    static void SetFrequencyHandler(FrequencyHandler handler);
};
