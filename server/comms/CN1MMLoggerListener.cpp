/*
 * Turns each UDP datagram from the logger into a frequency change. OnMessage wraps the bytes and
 * the sender's address. HandleMessage parses the tags, picks the station by the sender's address
 * in theN1MMSettings and the radio by the datagram's radio number in theRadios, then passes the
 * frequency to s_frequencyHandler. That handler is a file-scope function pointer that defaults to
 * the antenna engine and is replaced only through SetFrequencyHandler. The last antenna number a
 * datagram carried is kept on the mapping.
 */
#include "server/comms/CN1MMLoggerListener.h"

#include "server/log/CLog.h"
#include "server/comms/CN1MMSettings.h"
#include "server/model/CAntennaList.h"
#include "server/model/CRadioList.h"

namespace {

// Default handler: forwards the radio and its frequency to theAntennas unchanged.
void ToEngine(CRadio* radio, int32_t frequency) { theAntennas.OnFrequencyChange(radio, frequency); }

CN1MMLoggerListener::FrequencyHandler s_frequencyHandler = &ToEngine;

}  // namespace

void CN1MMLoggerListener::SetFrequencyHandler(FrequencyHandler handler) {
    // A null handler puts the default back, so HandleMessage never calls through a null pointer.
    s_frequencyHandler = handler ? handler : &ToEngine;
}

CN1MMLoggerListener::CN1MMLoggerListener(CIOManager* manager) : CUDPListener(manager) {}

void CN1MMLoggerListener::OnMessage(const char* text, size_t length, const char* address) {
    // A null address becomes "<unknown>", so HandleMessage's std::string is never built from a
    // null pointer.
    HandleMessage(std::string_view(text, length), address ? address : "<unknown>");
}

N1MMRadioInfo CN1MMLoggerListener::Parse(std::string_view text) {
    return ParseN1MMRadioInfo(text);
}

void CN1MMLoggerListener::HandleMessage(std::string_view text, const std::string& address) {
    const N1MMRadioInfo info = Parse(text);
    // A datagram with no radio-info block is dropped silently; only one that has the block but
    // lacks a radio number is logged.
    if (!info.hasRadioInfo) return;
    if (!info.hasRadioNr) {
        theLog.Post("N1MM Logger message had no radio number");
        return;
    }
    CN1MMMapping* mapping = theN1MMSettings.Find(address);
    if (!mapping) {
        theLog.Print(CLog::kError, "No station maps to address %s", address.c_str());
        return;
    }
    CRadio* radio = theRadios.Find(mapping->GetStation(), info.radioNr);
    if (!radio) {
        theLog.Print(CLog::kError, "No station maps to address %s radio %d", address.c_str(),
                     info.radioNr);
        return;
    }
    // The frequency reaches the engine exactly as one from a client would; a datagram without
    // a usable frequency (no "<Freq>", or 0 or below) leaves the radio where it is.
    if (info.frequency > 0) {
        s_frequencyHandler(radio, info.frequency);
    } else {
        theLog.Print(CLog::kInfo, "N1MM Logger message for station %d radio %d had no frequency - ignored",
                     mapping->GetStation(), info.radioNr);
    }
    // Runs whether or not the frequency was used; SetLoggerAntenna ignores a negative antenna, so
    // a datagram without one keeps the last number.
    mapping->SetLoggerAntenna(info.antenna);
}
