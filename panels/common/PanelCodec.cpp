/*
 * Turns server documents into PanelHost calls and panel actions into fixed-text messages. Feed
 * hands bytes to the streaming parser, passing OnMessageParsed as the completion callback, and
 * that callback routes each finished document to HandleServerMessage. HandleServerMessage checks
 * the envelope and the sequence, then dispatches by message name to one reader, which walks the
 * label and child tree and calls the host. The writers fill printf templates with NextSequence's
 * value and with the station and radio saved by the last SendHelloMessage, then send through the
 * host, which is asked to reconnect when a send fails. Diagnostics from the codec and from the
 * JSON library both pass through ReportProtocolError's level filter.
 */
#include "panels/common/PanelCodec.h"

#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <limits>
#include <vector>

#include "json/Json.h"
#include "json/JsonLog.h"

namespace {

// The writers' texts, byte for byte as the server has always received them from the panels.
constexpr const char* kHelloFormat =
    "{    \"Message\" : \"Hello\",    \"Sequence\" : %d,    \"Version\": 1,    \"Parameters\" : "
    "{        \"Protocol\" : \"PLIX\",        \"Name\" : \"Windows Client\",        "
    "\"Bidirectional\" : true,        \"Radios\": [            {\"Station\" : %d, \"Radio\" : "
    "%d}        ],        \"Rows\" : %d,        \"Columns\" : %d    }}";
// The antenna message is built in pieces: this head, one or two elements joined by a comma, then
// kAntennaTail.
constexpr const char* kAntennaHead =
    "{ \"Message\" : \"Antenna\", \"Sequence\" : %d, \"Version\": 1, \"Parameters\" : { "
    "\"Station\" : %d, \"Radio\" : %d, \"Antennas\" : [";
constexpr const char* kAntennaTx = " {\"TX\" : %d, \"Antenna\" : %d }";
constexpr const char* kAntennaRx = " {\"RX\" : %d, \"Antenna\" : %d }";
constexpr const char* kAntennaTail = " ] } }";
constexpr const char* kFunctionFormat =
    "{ \"Message\" : \"Function\", \"Sequence\" : %d, \"Version\": 1, \"Parameters\" : { "
    "\"Station\" : %d, \"Radio\" : %d, \"Function\" : %d, \"State\" : %d} }";
constexpr const char* kRadioFormat =
    "{ \"Message\" : \"Radio\", \"Sequence\" : %d, \"Version\": 1, \"Parameters\" : { "
    "\"Station\" : %d, \"Radio\" : %d, \"Frequency\" : %d} }";
constexpr const char* kStopFormat =
    "{ \"Message\" : \"Direction\", \"Sequence\" : %d, \"Version\": 1, \"Parameters\" : { "
    "\"Rotator\" : %d, \"Stop\" : true} }";
constexpr const char* kDirectionFormat =
    "{ \"Message\" : \"Direction\", \"Sequence\" : %d, \"Version\": 1, \"Parameters\" : { "
    "\"Rotator\" : %d, \"Direction\" : %d} }";

// Layout sizes that the two panels ask the server for.
struct HelloSize {
    int rows;
    int columns;
};
// Tessel asks for 5 rows by 3 columns and Twirl for 1 row by 50 columns; SendHelloMessage picks
// the pair by variant.
constexpr HelloSize kTesselSize{5, 3};
constexpr HelloSize kTwirlSize{1, 50};

// Declared first with the format attribute, so the compiler checks every call's arguments against
// its format string.
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Measures the text with a first vsnprintf on a copy of args, because a va_list can be consumed
// only once, then writes into a buffer one byte longer for the terminator. For " ] } }" n is 6,
// the buffer holds 7 bytes, and the string keeps 6 characters; an empty or failing format yields
// an empty string.
std::string VFormat(const char* format, va_list args) {
    va_list copy;
    va_copy(copy, args);
    const int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (n <= 0) return std::string();
    std::vector<char> buffer(static_cast<std::size_t>(n) + 1);
    std::vsnprintf(buffer.data(), buffer.size(), format, args);
    return std::string(buffer.data(), static_cast<std::size_t>(n));
}
std::string Format(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string text = VFormat(format, args);
    va_end(args);
    return text;
}

// An object member is a JSON_LABEL node whose text is the key and whose child is the value; the
// test requires both the kind and the exact key.
bool IsLabel(const JsonValue* node, const char* name) {
    return node->GetType() == JSON_LABEL && node->HasText() && std::strcmp(node->GetText(), name) == 0;
}

// The library's error lines go to the panel's reporter, so a malformed document shows them.
void JsonSink(void* context, int level, const char* text) {
    // The library's line is passed as an argument, not as the format, so a percent sign in it
    // prints literally; the library's level is compared as is with the codec's threshold.
    static_cast<PanelCodec*>(context)->ReportProtocolError(level, "%s", text);
}

}  // namespace

namespace panelread {

// Skips leading space, takes one optional sign, then reads digits up to the first other character,
// so "12abc" reads 12 and "abc" reads 0.
int32_t Number(const JsonValue* value) {
    if (value == nullptr || !value->HasText()) return 0;
    const char* p = value->GetText();
    while (std::isspace(static_cast<unsigned char>(*p))) ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    int64_t n = 0;
    constexpr int64_t kLimit = int64_t{std::numeric_limits<int32_t>::max()} + 1;
    for (; std::isdigit(static_cast<unsigned char>(*p)); ++p) {
        // Accumulation stops once n reaches 2^31, which keeps n well inside int64 however many
        // digits follow and still lets "-2147483648" come out exact. Example: "99999999999" stops
        // at 9999999999 and saturates to 2147483647; with a minus sign it gives -2147483648.
        if (n < kLimit) n = n * 10 + (*p - '0');
    }
    if (negative) n = -n;
    if (n > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    if (n < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(n);
}

// Any other value, the literal false, a number or a missing child, reads false.
bool Flag(const JsonValue* value) { return value != nullptr && value->GetType() == JSON_TRUE; }

// Gives none rather than an empty string when the node has no text, so a caller can tell an absent
// value from an empty one.
OptionalText Text(const JsonValue* value) {
    if (value == nullptr || !value->HasText()) return std::nullopt;
    return std::string(value->GetTextView());
}

}  // namespace panelread

using panelread::Flag;
using panelread::Number;
using panelread::Text;

// Registers this codec as the context of the library's log sink; the destructor clears the sink,
// so it never points at a destroyed codec.
PanelCodec::PanelCodec(PanelVariant variant, PanelHost& host) : m_variant(variant), m_host(host) {
    SetJsonLogSink(&JsonSink, this);
}

PanelCodec::~PanelCodec() { SetJsonLogSink(nullptr, nullptr); }

// The codec passes itself as the callback context, which OnMessageParsed casts back.
int PanelCodec::Feed(Json& parser, const char* data, std::size_t length) {
    return parser.ParseFragment(data, length, this, &PanelCodec::OnMessageParsed);
}

void PanelCodec::OnMessageParsed(void* context, JsonValue* root) {
    static_cast<PanelCodec*>(context)->HandleServerMessage(root);
}

void PanelCodec::HandleServerMessage(const JsonValue* root) {
    // A root without members is rejected before any header field is read.
    if (root == nullptr || root->GetChild() == nullptr) {
        ReportProtocolError(0, "Message is empty or unreadable");
        return;
    }
    OptionalText name;
    int32_t sequence = -1;
    int32_t version = 0;
    const JsonValue* parameters = nullptr;
    // Header members may come in any order; a repeated key keeps its last value, and each
    // recognised one is reported at level 2, which the default threshold drops.
    for (const JsonValue* member = root->GetChild(); member; member = member->GetNext()) {
        const JsonValue* value = member->GetChild();
        if (IsLabel(member, "Message")) {
            name = Text(value);
            ReportProtocolError(2, "Found Message %s", name ? name->c_str() : "");
        } else if (IsLabel(member, "Sequence")) {
            sequence = Number(value);
            ReportProtocolError(2, "Sequence %d", sequence);
        } else if (IsLabel(member, "Version")) {
            version = Number(value);
            ReportProtocolError(2, "Version %d", version);
        } else if (IsLabel(member, "Parameters")) {
            parameters = value;
            ReportProtocolError(2, "Parameters");
        } else {
            ReportProtocolError(1, "Received message had unknown header item %s",
                                member->HasText() ? member->GetText() : "");
        }
    }
    // All four header fields are required: a Version of 0, which is also what Number gives for a
    // value without text, or a negative Sequence counts as missing. Example:
    // {"Message":"State","Sequence":3,"Version":1} without Parameters stops here.
    if (parameters == nullptr || !name || version == 0 || sequence < 0) {
        ReportProtocolError(0, "Partial message received - header fields are missing");
        return;
    }
    // A "Server" message only sets the reference sequence to its own number, without a check and
    // without dispatch, so the next message must carry that number plus one.
    if (*name == "Server") {
        m_lastReceivedSequence = sequence;
        return;
    }
    // The addition is done unsigned so that 2147483647 wraps to -2147483648 without signed
    // overflow; a last value of 41 expects 42.
    const int32_t expected =
        static_cast<int32_t>(static_cast<uint32_t>(m_lastReceivedSequence) + 1u);
    if (sequence != expected) {
        ReportProtocolError(0, "Got sequence number %d, expected %d", sequence, expected);
    }
    // A mismatch is only reported: the message is still dispatched and its number becomes the new
    // reference, so one gap yields one report rather than a report for every later message.
    m_lastReceivedSequence = sequence;

    if (*name == "Configuration") {
        ReadConfigurationMessage(parameters);
    } else if (*name == "State") {
        ReadStateMessage(parameters);
    } else if (*name == "Rotation") {
        // Rotation and Rotators are read only by Tessel; Twirl ignores them without the
        // unknown-message report.
        if (m_variant == PanelVariant::Tessel) ReadRotationMessage(parameters);
    } else if (*name == "Rotators") {
        if (m_variant == PanelVariant::Tessel) ReadRotatorsMessage(parameters);
    } else {
        ReportProtocolError(0, "Unknown message %s received from client", name->c_str());
    }
}

// An element that is an object without members is skipped silently; the first non-object ends the
// walk, after earlier elements have already been handed to read.
bool PanelCodec::ForEachObject(const JsonValue* array, const char* notArrayText,
                               const char* notObjectText,
                               const std::function<void(const JsonValue*)>& read) {
    if (array == nullptr || array->GetType() != JSON_ARRAY) {
        ReportProtocolError(0, "%s", notArrayText);
        return false;
    }
    for (const JsonValue* element = array->GetChild(); element; element = element->GetNext()) {
        if (element->GetType() != JSON_OBJECT) {
            ReportProtocolError(0, "%s", notObjectText);
            return false;
        }
        if (element->GetChild() != nullptr) read(element);
    }
    return true;
}

// Only missing or empty parameters stop the reader; a non-object with children is reported, yet
// the caller still walks those children, which match only where they are labels.
bool PanelCodec::CommonStart(const JsonValue* parameters, const char* emptyText,
                             const char* notObjectText) {
    if (parameters == nullptr || parameters->GetChild() == nullptr) {
        ReportProtocolError(0, "%s", emptyText);
        return false;
    }
    if (parameters->GetType() != JSON_OBJECT) ReportProtocolError(0, "%s", notObjectText);
    return true;
}

void PanelCodec::ReadConfigurationMessage(const JsonValue* parameters) {
    if (!CommonStart(parameters, "Message parameters are empty or unreadable",
                     "Message parameters are not an object")) {
        return;
    }
    // The host's entries are cleared before reading, so a configuration that fails part-way leaves
    // only the entries added before the failure.
    m_host.ClearEntries();
    // The frequency bounds stay -1 when the message omits them; only Tessel passes them to
    // LayOutButtons.
    int32_t lower = -1;
    int32_t upper = -1;
    for (const JsonValue* member = parameters->GetChild(); member; member = member->GetNext()) {
        if (member->GetType() != JSON_LABEL) continue;
        const JsonValue* value = member->GetChild();
        // Antennas and Functions share one loop; the entry kind and the error text depend on which
        // key matched.
        const bool antennas = IsLabel(member, "Antennas");
        if (IsLabel(member, "LowerFrequency")) {
            lower = Number(value);
        } else if (IsLabel(member, "UpperFrequency")) {
            upper = Number(value);
        } else if (antennas || IsLabel(member, "Functions")) {
            if (value == nullptr || value->GetType() != JSON_ARRAY) {
                ReportProtocolError(0, antennas
                                           ? "Configuration antennas parameters are not an object"
                                           : "Configuration functions parameters are not an object");
                // A non-array Antennas or Functions value ends the whole message, so LayOutButtons
                // is not called for it.
                return;
            }
            for (const JsonValue* element = value->GetChild(); element;
                 element = element->GetNext()) {
                // Each element becomes a fresh entry whose ownership passes to the host; an
                // element that is not an object still yields an entry that holds only its kind.
                auto entry = std::make_unique<PanelEntry>();
                ParseConfigurationEntry(*entry, element, antennas ? kPanelAntenna : kPanelFunction);
                m_host.AddEntry(std::move(entry));
            }
        }
    }
    if (m_variant == PanelVariant::Tessel) m_host.LayOutButtons(lower, upper);
}

void PanelCodec::ParseConfigurationEntry(PanelEntry& entry, const JsonValue* element,
                                         int32_t kind) {
    // Resetting to a default PanelEntry means no field survives from an entry passed in; kind is
    // set before the type check, so it is kept even for a non-object.
    entry = PanelEntry();
    entry.kind = kind;
    if (element == nullptr || element->GetType() != JSON_OBJECT) return;
    // Additive, Momentary and Alternate are read only for Tessel; for Twirl those keys are ignored
    // and the flags keep a default entry's values.
    const bool tessel = m_variant == PanelVariant::Tessel;
    for (const JsonValue* member = element->GetChild(); member; member = member->GetNext()) {
        const JsonValue* value = member->GetChild();
        // Either key fills id, whatever kind the entry has.
        if (IsLabel(member, "Antenna") || IsLabel(member, "Function")) {
            entry.id = Number(value);
        } else if (IsLabel(member, "ShortName")) {
            entry.shortName = Text(value);
        } else if (IsLabel(member, "LongName")) {
            entry.longName = Text(value);
        } else if (IsLabel(member, "Row")) {
            entry.row = Number(value);
        } else if (IsLabel(member, "Column")) {
            entry.column = Number(value);
        } else if (tessel && IsLabel(member, "Additive")) {
            entry.additive = Flag(value);
        } else if (tessel && IsLabel(member, "Momentary")) {
            entry.momentary = Flag(value);
        } else if (tessel && IsLabel(member, "Alternate")) {
            entry.alternate = Flag(value);
        } else if (kind == kPanelAntenna && IsLabel(member, "Description")) {
            if (value == nullptr || value->GetType() != JSON_ARRAY) {
                ReportProtocolError(0,
                                    "Configuration antenna description parameters are not an object");
                // A non-array Description returns with the fields read so far, and the caller
                // still adds the entry.
                return;
            }
            for (const JsonValue* description = value->GetChild(); description;
                 description = description->GetNext()) {
                bool found = false;
                int32_t candidate = 0;
                // When one description repeats Rotator, its last value is kept; a description
                // without Rotator adds nothing. Example: [{"Rotator":2},{},{"Rotator":5}] gives
                // rotatorIds 2, 5.
                for (const JsonValue* item = description->GetChild(); item; item = item->GetNext()) {
                    if (IsLabel(item, "Rotator")) {
                        candidate = Number(item->GetChild());
                        found = true;
                    }
                }
                if (found) entry.rotatorIds.push_back(candidate);
            }
        }
    }
}

void PanelCodec::ReadStateMessage(const JsonValue* parameters) {
    if (!CommonStart(parameters, "Message parameters are empty or unreadable",
                     "Message parameters are not an object")) {
        return;
    }
    const bool tessel = m_variant == PanelVariant::Tessel;
    OptionalText txName;
    OptionalText rxName;
    // TXId and RXId are read only by Twirl; for Tessel they reach ShowTxRxNames as -1.
    int32_t txId = -1;
    int32_t rxId = -1;
    for (const JsonValue* member = parameters->GetChild(); member; member = member->GetNext()) {
        if (member->GetType() != JSON_LABEL) continue;
        const JsonValue* value = member->GetChild();
        if (IsLabel(member, "TXLongName")) {
            txName = Text(value);
        } else if (IsLabel(member, "RXLongName")) {
            rxName = Text(value);
        } else if (!tessel && IsLabel(member, "TXId")) {
            txId = Number(value);
        } else if (!tessel && IsLabel(member, "RXId")) {
            rxId = Number(value);
        } else if (IsLabel(member, "Antennas")) {
            const bool read = ForEachObject(
                value, "Message parameters are not an object", "Antenna parameters are not an object",
                [&](const JsonValue* element) {
                    int32_t antenna = -1, tx = -1, rx = -1;
                    bool highlight = false;
                    for (const JsonValue* item = element->GetChild(); item; item = item->GetNext()) {
                        if (IsLabel(item, "Antenna")) antenna = Number(item->GetChild());
                        else if (IsLabel(item, "TX")) tx = Number(item->GetChild());
                        else if (IsLabel(item, "RX")) rx = Number(item->GetChild());
                        else if (tessel && IsLabel(item, "Highlight")) highlight = Flag(item->GetChild());
                    }
                    // A state is applied only when Antenna, TX and RX are all present; a value of
                    // -1 from the server is treated like a missing one.
                    if (antenna != -1 && tx != -1 && rx != -1) {
                        m_host.UpdateEntryState(antenna, tx, rx, highlight, kPanelAntenna);
                    }
                });
            if (!read) return;
        } else if (IsLabel(member, "Functions")) {
            const bool read = ForEachObject(
                value, "Function parameters are not an object",
                "Function child parameters are not an object", [&](const JsonValue* element) {
                    int32_t function = -1, state = -1;
                    bool highlight = false;
                    for (const JsonValue* item = element->GetChild(); item; item = item->GetNext()) {
                        if (IsLabel(item, "Function")) function = Number(item->GetChild());
                        else if (IsLabel(item, "State")) state = Number(item->GetChild());
                        else if (tessel && IsLabel(item, "Highlight")) highlight = Flag(item->GetChild());
                    }
                    if (function != -1 && state != -1) {
                        // A function's single State is passed as both the transmit and the receive
                        // argument of the shared update call.
                        m_host.UpdateEntryState(function, state, state, highlight, kPanelFunction);
                    }
                });
            // When an array check fails, the reader returns before ShowTxRxNames, so names read
            // earlier in the same message are not shown.
            if (!read) return;
        }
    }
    // Each name and id holds the last value of its key; a name the message left out goes through
    // as none.
    m_host.ShowTxRxNames(txName, txId, rxId, rxName);
}

void PanelCodec::ReadRotationMessage(const JsonValue* parameters) {
    if (!CommonStart(parameters, "Rotation parameters are empty or unreadable",
                     "Rotation parameters are not an object")) {
        return;
    }
    int32_t rotator = -1;
    // Fields the message leaves out reach the host as kAbsent; a message without Rotator is
    // dropped silently.
    int32_t ccwLimit = kAbsent, rotation = kAbsent, position = kAbsent;
    for (const JsonValue* member = parameters->GetChild(); member; member = member->GetNext()) {
        const JsonValue* value = member->GetChild();
        if (IsLabel(member, "Rotator")) rotator = Number(value);
        else if (IsLabel(member, "CCWLimit")) ccwLimit = Number(value);
        else if (IsLabel(member, "Rotation")) rotation = Number(value);
        else if (IsLabel(member, "Position")) position = Number(value);
    }
    if (rotator != -1) m_host.UpdateRotation(rotator, ccwLimit, rotation, position);
}

void PanelCodec::ReadRotatorsMessage(const JsonValue* parameters) {
    if (!CommonStart(parameters, "Message parameters are empty or unreadable",
                     "Rotator parameters are not an object")) {
        return;
    }
    // Each Rotators member is walked in turn, and a malformed one ends the whole reader.
    for (const JsonValue* member = parameters->GetChild(); member; member = member->GetNext()) {
        if (!IsLabel(member, "Rotators")) continue;
        const bool read = ForEachObject(
            member->GetChild(), "Rotators parameters are not an array",
            "Rotators array member is not an object", [&](const JsonValue* element) {
                int32_t id = -1;
                OptionalText shortName, longName;
                bool hasStop = false;
                for (const JsonValue* item = element->GetChild(); item; item = item->GetNext()) {
                    if (IsLabel(item, "Rotator")) id = Number(item->GetChild());
                    else if (IsLabel(item, "ShortName")) shortName = Text(item->GetChild());
                    else if (IsLabel(item, "LongName")) longName = Text(item->GetChild());
                    else if (IsLabel(item, "HasStop")) hasStop = Flag(item->GetChild());
                }
                // A rotator without an id is skipped; the names are moved into the host call.
                if (id != -1) m_host.AddRotator(id, std::move(shortName), std::move(longName), hasStop);
            });
        if (!read) return;
    }
}

// Increments through unsigned arithmetic, so the counter wraps from 2147483647 to -2147483648
// without signed overflow; because the counter starts at 0, the first message sent carries 1.
int32_t PanelCodec::NextSequence() {
    m_messageSequence = static_cast<int32_t>(static_cast<uint32_t>(m_messageSequence) + 1u);
    return m_messageSequence;
}

// A failed send shows its message box before asking for a reconnect; the sequence number already
// taken is not given back.
bool PanelCodec::Send(const std::string& text, const char* name) {
    if (m_host.SendToServer(text)) return true;
    m_host.ShowMessage(std::string("Failed to send ") + name + " message");
    m_host.RequestReconnect();
    return false;
}

bool PanelCodec::SendHelloMessage(int32_t station, int32_t radio) {
    // The station and radio are kept for every later Antenna, Function and Radio message, so those
    // messages carry 0 until a Hello has been sent.
    m_currentStation = station;
    m_currentRadio = radio;
    const HelloSize size = m_variant == PanelVariant::Tessel ? kTesselSize : kTwirlSize;
    const int32_t sequence = NextSequence();
    return Send(Format(kHelloFormat, sequence, station, radio, size.rows, size.columns), "Hello");
}

bool PanelCodec::SendAntennaMessage(int32_t txCode, int32_t antennaId, int32_t rxCode) {
    // A code of 0 means that side is left out; when both are 0, nothing is sent and no sequence
    // number is used.
    if (txCode == 0 && rxCode == 0) return true;
    const int32_t sequence = NextSequence();
    std::string text = Format(kAntennaHead, sequence, m_currentStation, m_currentRadio);
    if (txCode != 0) text += Format(kAntennaTx, txCode, antennaId);
    if (rxCode != 0) {
        // The comma appears only when both elements are present; tx 1, rx 2 and antenna 7 give [
        // {"TX" : 1, "Antenna" : 7 },  {"RX" : 2, "Antenna" : 7 } ].
        if (txCode != 0) text += ", ";
        text += Format(kAntennaRx, rxCode, antennaId);
    }
    text += kAntennaTail;
    return Send(text, "Antenna");
}

bool PanelCodec::SendKnobAntennaMessage(int32_t txCode, int32_t antennaId) {
    // Because the receive code is fixed at 2, this call always sends, even when txCode is 0.
    return SendAntennaMessage(txCode, antennaId, 2);
}

bool PanelCodec::SendFunctionMessage(int32_t stateCode, int32_t functionId) {
    // A state code of 0 sends nothing and uses no sequence number.
    if (stateCode == 0) return true;
    const int32_t sequence = NextSequence();
    return Send(Format(kFunctionFormat, sequence, m_currentStation, m_currentRadio, functionId,
                       stateCode),
                "Function");
}

bool PanelCodec::SendRadioMessage(int32_t frequency) {
    const int32_t sequence = NextSequence();
    return Send(Format(kRadioFormat, sequence, m_currentStation, m_currentRadio, frequency),
                "Radio");
}

bool PanelCodec::SendDirectionMessage(int32_t rotatorId, int32_t direction, bool stop) {
    const int32_t sequence = NextSequence();
    // A stop request carries no Direction member, and the direction argument goes unused.
    const std::string text = stop ? Format(kStopFormat, sequence, rotatorId)
                                  : Format(kDirectionFormat, sequence, rotatorId, direction);
    return Send(text, "Direction");
}

void PanelCodec::ReportProtocolError(int level, const char* format, ...) {
    // Higher levels are more verbose; with the default threshold of 0, levels 1 and 2 return here
    // before any formatting.
    if (level > m_threshold) return;
    va_list args;
    va_start(args, format);
    std::string text = VFormat(format, args);
    va_end(args);
    m_host.ShowMessage(text);
}
