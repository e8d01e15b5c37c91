// Public. The client side of the PLIX message protocol as the panel clients (Tessel, Twirl) speak
// it: the envelope and sequence check of each server document that the streaming parser
// finishes, the readers of the messages a panel understands (turned into PanelHost calls), the
// fixed-text writers of the messages a panel sends, and the panel's diagnostic reporter.
//
// One codec per program run: the sequence counter of the sent messages lives here and is never
// reset, also not when the program connects again. It owns no socket: every message goes out
// through PanelHost::SendToServer. User-interface thread only; it holds no lock.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "json/JsonValue.h"
#include "panels/common/PanelHost.h"

class Json;

/// The two panel programs; where the codec differs between them it asks which one it serves.
enum class PanelVariant {
    Tessel,
    Twirl,
};

class PanelCodec {
public:
    /// The value of a number that a message left out ("Rotation" members, rotator fields).
    static constexpr int32_t kAbsent = 2147483647;

    PanelCodec(PanelVariant variant, PanelHost& host);
    /// Gives the JSON library's log back to its default.
    ~PanelCodec();
    PanelCodec(const PanelCodec&) = delete;
    PanelCodec& operator=(const PanelCodec&) = delete;

    /// Feeds received bytes to a connection's parser; every finished document goes through
    /// HandleServerMessage. Returns the parser's result (JSON_MORE when all went well).
    int Feed(Json& parser, const char* data, std::size_t length);

    /// The completion callback handed to Json::ParseFragment; context is the codec.
    static void OnMessageParsed(void* context, JsonValue* root);
    /// Envelope check and dispatch of one server document.
    void HandleServerMessage(const JsonValue* root);

    void ReadConfigurationMessage(const JsonValue* parameters);
    void ReadStateMessage(const JsonValue* parameters);
    void ReadRotationMessage(const JsonValue* parameters);
    void ReadRotatorsMessage(const JsonValue* parameters);
    /// One "Antennas" or "Functions" element into a fresh entry of that kind.
    void ParseConfigurationEntry(PanelEntry& entry, const JsonValue* element, int32_t kind);

    // The writers. Each returns true when the message went out or nothing had to be sent; a
    // failed send is shown ("Failed to send ... message") and followed by RequestReconnect.
    bool SendHelloMessage(int32_t station, int32_t radio);
    /// Tessel: any transmit and receive codes. Twirl's knob uses SendKnobAntennaMessage.
    bool SendAntennaMessage(int32_t txCode, int32_t antennaId, int32_t rxCode);
    /// Twirl's form: the receive element always carries code 2 (exclusive).
    bool SendKnobAntennaMessage(int32_t txCode, int32_t antennaId);
    bool SendFunctionMessage(int32_t stateCode, int32_t functionId);
    bool SendRadioMessage(int32_t frequency);
    bool SendDirectionMessage(int32_t rotatorId, int32_t direction, bool stop);

    /// Shows a printf-style text in a message box when level is at or below the threshold (0:
    /// errors only); warnings (1) and debug lines (2) are dropped.
    void ReportProtocolError(int level, const char* format, ...)
        __attribute__((format(printf, 3, 4)));

    int32_t MessageSequence() const { return m_messageSequence; }
    int32_t LastReceivedSequence() const { return m_lastReceivedSequence; }

private:
    /// Reads the labels of a message's parameters after the common checks; false to stop.
    bool CommonStart(const JsonValue* parameters, const char* emptyText,
                     const char* notObjectText);
    /// Hands each object of an array that has members to `read`; false (after the message box)
    /// when the value is no array or an element no object.
    bool ForEachObject(const JsonValue* array, const char* notArrayText, const char* notObjectText,
                       const std::function<void(const JsonValue*)>& read);
    bool Send(const std::string& text, const char* name);
    int32_t NextSequence();

    PanelVariant m_variant;
    PanelHost& m_host;
    int32_t m_messageSequence = 0;        // messages sent so far
    int32_t m_lastReceivedSequence = 0;   // "Sequence" of the last server message accepted
    int32_t m_currentStation = 0;
    int32_t m_currentRadio = 0;
    int m_threshold = 0;                  // the reporter's level: errors only
};

// Conventions of the readers, shared with the tests.
namespace panelread {
/// The C library's decimal reading of the value's text (atol), saturated to 32 bits; a value
/// without text reads as 0.
int32_t Number(const JsonValue* value);
/// True only for the JSON literal true.
bool Flag(const JsonValue* value);
/// A copy of the value's text, or none for a value without text.
OptionalText Text(const JsonValue* value);
}  // namespace panelread
