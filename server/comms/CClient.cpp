/*
 * Serves one client connection that speaks the PLIX JSON protocol. Receive cuts the byte stream
 * into whole top-level objects by counting brackets outside strings; ParseMessage hands each one
 * to a Json parser, and Dispatch checks the header and routes the Parameters to one handler per
 * message name. Radio, Antenna, Function and Direction are refused until Hello; a bidirectional
 * Hello also joins theClients, picks a layout per radio and sends Server, Rotators and a first
 * update. Outgoing messages are either built in m_writer between BeginMessage and EndMessage, or
 * shared texts with this client's sequence number spliced in, and either path closes the session
 * once the output queue would pass kMaxQueuedBytes.
 */
#include "server/comms/CClient.h"

#include <algorithm>
#include <charconv>
#include <string_view>

#include "json/JsonValue.h"
#include "server/comms/CClientList.h"
#include "server/comms/CClientUpdate.h"
#include "server/log/CLog.h"
#include "server/comms/PlixText.h"
#include "server/model/CAntennaCommand.h"
#include "server/model/CAntennaList.h"
#include "server/engine/CFunction.h"
#include "server/engine/CFunctionList.h"
#include "server/model/CLayoutList.h"
#include "server/model/CRadio.h"
#include "server/model/CRadioList.h"
#include "server/model/CRotorList.h"

namespace {

// The TCP connection as a session's output.
class ConnectionOutput : public IClientOutput {
public:
    // Forwards each call to the connection it was made for. It holds only a reference, so the
    // connection must outlive it.
    explicit ConnectionOutput(CTCPConnection& connection) : m_connection(connection) {}
    void Send(const std::string& text) override { m_connection.Queue(text); }
    void SendShared(const std::shared_ptr<const std::string>& text, size_t headLength,
                    std::string_view number) override {
        // Unlike the base version, it passes the pieces on without joining them into one string
        // here.
        m_connection.QueueShared(text, headLength, number);
    }
    size_t Queued() const override { return m_connection.GetQueuedBytes(); }
    void Close() override { m_connection.Shutdown(); }

private:
    CTCPConnection& m_connection;
};

// The members of an object node (labels), or none for anything else.
const JsonValue* FirstMember(const JsonValue* object) {
    if (!object || object->GetType() != JSON_OBJECT) return nullptr;
    return object->GetChild();
}

// A label without text never matches any name.
bool Is(const JsonValue* label, std::string_view name) {
    const char* text = label->GetText();
    return text && name == text;
}

}  // namespace

// Fallback for outputs that take only whole strings: it sends head, number and rest as one string.
// Example: text "ab|cd" with headLength 3 and number "42" sends "ab|42cd".
void IClientOutput::SendShared(const std::shared_ptr<const std::string>& text, size_t headLength,
                               std::string_view number) {
    const std::string_view all(*text);
    std::string joined;
    joined.reserve(all.size() + number.size());
    // The std::min keeps substr from throwing when headLength is past the end of the text; the
    // number is then simply appended.
    joined.append(all.substr(0, headLength)).append(number).append(all.substr(std::min(headLength, all.size())));
    Send(joined);
}

// The client does not own an output passed in here; Create adds ownership for connection outputs.
CClient::CClient(IClientOutput* output) : m_output(output) {}

// Leaving the broadcast list here means theClients keeps no pointer to a destroyed client.
CClient::~CClient() {
    if (m_inList) theClients.Remove(this);
}

// The output is made first so the client can be built with its raw pointer, and is then moved into
// the client so both are destroyed together.
std::unique_ptr<IClientProtocol> CClient::Create(CTCPConnection& connection) {
    auto output = std::make_unique<ConnectionOutput>(connection);
    auto client = std::make_unique<CClient>(output.get());
    client->m_ownedOutput = std::move(output);
    return client;
}

// --- input ---

void CClient::Receive(const uint8_t* bytes, size_t length) {
    // The loop also stops once a close happens in the middle of a chunk, so no byte after it is
    // used.
    for (size_t i = 0; i < length && !m_closed; ++i) {
        const char c = static_cast<char>(bytes[i]);
        // Between messages only '{' starts one. Whitespace is skipped, and any other text is
        // logged once per run, because m_junk is cleared only when the next message starts.
        if (m_depth == 0) {
            if (c == '{') {
                m_junk = false;
                m_message.assign(1, c);
                m_depth = 1;
                m_inString = false;
                m_escape = false;
            } else if (c != ' ' && c != '\t' && c != '\r' && c != '\n' && !m_junk) {
                m_junk = true;
                theLog.Print(CLog::kError, "Client sent text outside a message - ignored");
            }
            continue;
        }
        // The size is checked before appending, so m_message never grows past kMaxMessageBytes.
        if (m_message.size() >= kMaxMessageBytes) {
            CloseSession("Client message longer than 65536 bytes - connection closed");
            return;
        }
        m_message += c;
        // Inside a string, brackets do not count, and a backslash makes the next character pass
        // unread. Example: {"a":"}\"{"} stays at depth 1 until its last brace.
        if (m_inString) {
            if (m_escape) m_escape = false;
            else if (c == '\\') m_escape = true;
            else if (c == '"') m_inString = false;
        } else if (c == '"') {
            m_inString = true;
        } else if (c == '{' || c == '[') {
            // Square brackets and braces share one depth counter; their kinds are not matched
            // against each other.
            ++m_depth;
        } else if (c == '}' || c == ']') {
            // The message is parsed as soon as depth returns to zero, so m_message holds exactly
            // one message at each parse.
            if (--m_depth == 0) ParseMessage();
        }
    }
}

// The parser is made on first use and kept only while it reports JSON_MORE with parse state 0; any
// other result discards it.
void CClient::ParseMessage() {
    if (!m_parser) {
        m_parser = std::make_unique<Json>(JsonMode::Server);
        m_parser->StopAtError(true);   // one message per call: none of a broken one is carried out
    }
    // The parser calls OnParsedMessage for a parsed root, with this client as the context.
    const int result = m_parser->ParseFragment(m_message.data(), m_message.size(), this, &CClient::OnParsedMessage);
    // A message the parser could not read (it has said why) leaves nothing behind: the next
    // one starts with a clean parser.
    if (result != JSON_MORE || m_parser->GetParseState() != 0) m_parser.reset();
    m_message.clear();
}

// Static trampoline for the parser. It drops messages once the session is closed, so nothing is
// carried out for a connection that is shutting down.
void CClient::OnParsedMessage(void* context, JsonValue* root) {
    auto* self = static_cast<CClient*>(context);
    if (self->m_closed) return;
    self->Dispatch(root);
}

// Header labels may come in any order, and a repeated label overwrites the earlier one. A Message
// label without text clears a name read before it.
void CClient::Dispatch(const JsonValue* root) {
    if (!root || !FirstMember(root)) {
        theLog.Print(CLog::kError, "Message is empty or unreadable");
        return;
    }
    std::optional<std::string> name;
    int64_t sequence = -1;
    int64_t version = 0;
    const JsonValue* parameters = nullptr;
    for (const JsonValue* label = FirstMember(root); label; label = label->GetNext()) {
        const JsonValue* value = label->GetChild();
        const JsonType type = value ? value->GetType() : JSON_NULL;
        // true, false and null count as no value, so "Parameters": null leaves parameters null and
        // the message counts as partial.
        const bool hasValue = value && type != JSON_TRUE && type != JSON_FALSE && type != JSON_NULL;
        if (Is(label, "Message")) {
            name.reset();
            if (hasValue && value->HasText()) {
                name = value->GetText();
                theLog.Print(CLog::kDebug, "Found Message %s", name->c_str());
            }
        } else if (Is(label, "Sequence")) {
            // A Sequence without text becomes -1, which the completeness check below refuses.
            sequence = hasValue && value->HasText() ? plix::ParseInteger(value->GetTextView()) : -1;
            theLog.Print(CLog::kDebug, "Sequence %d", plix::Clamp(sequence));
        } else if (Is(label, "Version")) {
            version = hasValue && value->HasText() ? plix::ParseInteger(value->GetTextView()) : 0;
            theLog.Print(CLog::kDebug, "Version %d", plix::Clamp(version));
        } else if (Is(label, "Parameters")) {
            parameters = hasValue ? value : nullptr;
            theLog.Print(CLog::kDebug, "Parameters");
        } else {
            theLog.Print(CLog::kInfo, "Received message had unknown header item %s",
                         plix::Printable(label->GetTextView()).c_str());
        }
    }
    // A message is carried out only with all four fields present: a name, Parameters, a nonzero
    // Version and a Sequence of at least zero.
    if (!name || !parameters || version == 0 || sequence < 0) {
        theLog.Print(CLog::kError, "Partial message received - header fields are missing");
        return;
    }
    // The int32_t form of the sequence is what gets stored in m_lastReceived and logged.
    const int32_t received = plix::Clamp(sequence);
    // Hello restarts the count: its number is taken as it is, with no check against the last one.
    if (*name == "Hello") {
        m_lastReceived = received;
        OnHello(parameters);
        return;
    }
    // Compared without overflow: the number after the largest one is one more than it.
    const int64_t expected = int64_t(m_lastReceived) + 1;
    if (sequence != expected)
        theLog.Print(CLog::kError, "Got sequence number %d, expected %d", received, plix::Clamp(expected));
    // The received number is adopted even after a mismatch, so one gap logs one error and not one
    // for every later message.
    m_lastReceived = received;

    // Names are compared exactly, including case. Layout and Logger are served without a Hello;
    // the other four handlers check m_helloDone themselves.
    if (*name == "Radio") OnRadio(parameters);
    else if (*name == "Antenna") OnAntenna(parameters);
    else if (*name == "Function") OnFunction(parameters);
    else if (*name == "Direction") OnDirection(parameters);
    else if (*name == "Layout") OnLayout(parameters);
    else if (*name == "Logger") OnLogger(parameters);
    else
        theLog.Print(CLog::kError, "Unknown message %s received from client", plix::Printable(*name).c_str());
}

// --- client messages ---

void CClient::ForgetHello() {
    if (m_inList) {
        theClients.Remove(this);
        m_inList = false;
    }
    m_helloDone = false;
    m_radios.clear();
    m_bidirectional = false;
    m_indicateTR = false;
    m_rows = 0;
    m_columns = 0;
    m_name.reset();
}

// station and radio start at 1 and carry over from one Radios element to the next. Example:
// [{"Station":2},{"Radio":3}] asks for station 2 radio 1, then station 2 radio 3.
void CClient::OnHello(const JsonValue* parameters) {
    ForgetHello();
    int32_t station = 1;
    int32_t radio = 1;
    for (const JsonValue* label = FirstMember(parameters); label; label = label->GetNext()) {
        if (Is(label, "Protocol")) {
            const JsonValue* value = label->GetChild();
            if (!value || value->GetType() != JSON_STRING) {
                // Only a string can name the protocol; anything else is refused, not read.
                theLog.Print(CLog::kError, "Unknown protocol %s",
                             value && value->HasText() ? plix::Printable(value->GetTextView()).c_str()
                                                       : JsonValue::TypeName(value ? value->GetType() : JSON_NULL));
                // A refused protocol returns before m_helloDone is set, so the client stays
                // without a Hello. Fields read before the Protocol item stay as they were read.
                return;
            }
            if (value->GetTextView() != "PLIX") {
                theLog.Print(CLog::kError, "Unknown protocol %s", plix::Printable(value->GetTextView()).c_str());
                return;
            }
        } else if (Is(label, "Name")) {
            m_name = label->GetString();
        } else if (Is(label, "Bidirectional")) {
            m_bidirectional = label->GetBool();
        } else if (Is(label, "IndicateTR")) {
            m_indicateTR = label->GetBool();
        } else if (Is(label, "Rows")) {
            m_rows = label->GetNumber();
        } else if (Is(label, "Columns")) {
            m_columns = label->GetNumber();
        } else if (Is(label, "Radios")) {
            const JsonValue* array = label->GetChild();
            if (!array || array->GetType() != JSON_ARRAY) continue;
            for (const JsonValue* element = array->GetChild(); element; element = element->GetNext()) {
                const JsonValue* member = FirstMember(element);
                // Elements that are not objects, or that are empty, are skipped without a lookup.
                if (!member) continue;
                for (; member; member = member->GetNext()) {
                    if (Is(member, "Station")) station = member->GetNumber();
                    else if (Is(member, "Radio")) radio = member->GetNumber();
                    else
                        theLog.Print(CLog::kInfo, "Hello Radio info contains unknown item %s",
                                     plix::Printable(member->GetTextView()).c_str());
                }
                // Radios the server has not configured are logged and left out, so every slot in
                // m_radios points to a found record.
                CRadio* record = theRadios.Find(station, radio);
                if (!record) {
                    theLog.Print(CLog::kError, "Station %d Radio %d is not configured on server", station, radio);
                    continue;
                }
                RadioSlot slot;
                slot.radio = record;
                m_radios.push_back(std::move(slot));
            }
        } else if (!Is(label, "_comment")) {
            theLog.Print(CLog::kInfo, "Hello message contains unknown item %s",
                         plix::Printable(label->GetTextView()).c_str());
        }
    }
    m_helloDone = true;
    // Only bidirectional clients join theClients and get Server, Rotators and updates; Update also
    // returns early for the others.
    if (!m_bidirectional) return;

    theClients.Add(this);
    m_inList = true;
    int32_t rows = 0;
    int32_t columns = 0;
    // Server reports the largest rows and columns among the layouts kept. Example: layouts of 4x6
    // and 5x3 give Rows 5 and Columns 6.
    for (RadioSlot& slot : m_radios) {
        slot.layout = theLayouts.FindBest(slot.radio->GetIndex(), m_rows, m_columns);
        // The product is taken in 64 bits, so two large int32 sizes cannot overflow before the
        // comparison.
        if (slot.layout && int64_t(slot.layout->GetRows()) * slot.layout->GetColumns() > kMaxGridCells) {
            // A grid is built cell by cell at every update: a layout of absurd size is left out.
            theLog.Print(CLog::kError, "Layout of %d rows and %d columns is too large for station %d radio %d",
                         slot.layout->GetRows(), slot.layout->GetColumns(), slot.radio->GetStation(),
                         slot.radio->GetRadio());
            slot.layout = nullptr;
            continue;
        }
        if (!slot.layout) {
            theLog.Print(CLog::kError, "No layout found for station %d radio %d", slot.radio->GetStation(),
                         slot.radio->GetRadio());
            continue;
        }
        rows = std::max(rows, slot.layout->GetRows());
        columns = std::max(columns, slot.layout->GetColumns());
    }
    // Server and Rotators go out before the first Update sends Configuration and State.
    SendServer(rows, columns);
    SendRotators();
    Update();
}

// A wrong Antennas value drops the whole message. Members missing from an element keep
// CAntennaCommand's defaults, and unknown members are only logged.
void CClient::OnAntenna(const JsonValue* parameters) {
    if (!m_helloDone) {
        theLog.Print(CLog::kError, "Client sent Antenna message before Hello");
        return;
    }
    int32_t station = 0;
    int32_t radio = 0;
    bool hasStation = false;
    bool hasRadio = false;
    bool plainClick = false;
    std::vector<CAntennaCommand> commands;
    for (const JsonValue* label = FirstMember(parameters); label; label = label->GetNext()) {
        if (Is(label, "Station")) {
            station = label->GetNumber();
            hasStation = true;
        } else if (Is(label, "Radio")) {
            radio = label->GetNumber();
            hasRadio = true;
        } else if (Is(label, "PlainClick")) {
            plainClick = label->GetBool();
        } else if (Is(label, "Antennas")) {
            const JsonValue* array = label->GetChild();
            if (!array || array->GetType() != JSON_ARRAY) {
                theLog.Print(CLog::kError, "Antennas is not an array");
                return;
            }
            for (const JsonValue* element = array->GetChild(); element; element = element->GetNext()) {
                CAntennaCommand command;
                for (const JsonValue* member = FirstMember(element); member; member = member->GetNext()) {
                    if (Is(member, "TX")) command.tx = member->GetNumber();
                    else if (Is(member, "RX")) command.rx = member->GetNumber();
                    else if (Is(member, "Antenna")) command.antenna = member->GetNumber();
                    else
                        theLog.Print(CLog::kError, "Unexpected string %s in Antennas message",
                                     plix::Printable(member->GetTextView()).c_str());
                }
                commands.push_back(command);
            }
        }
    }
    if (!hasStation || !hasRadio) {
        theLog.Print(CLog::kError, "Antenna message did not contain station or radio");
        return;
    }
    CRadio* record = theRadios.Find(station, radio);
    if (!record) {
        theLog.Print(CLog::kError, "Antenna message for nonexistent station %d radio %d", station, radio);
        return;
    }
    // The radio must be one this client named in Hello. Its slot's position and range go along
    // with the commands.
    auto slot = std::find_if(m_radios.begin(), m_radios.end(), [&](const RadioSlot& s) { return s.radio == record; });
    if (slot == m_radios.end()) {
        theLog.Print(CLog::kError, "Antenna message for station %d radio %d - client not configured", station, radio);
        return;
    }
    theAntennas.ApplyAntennaCommands(record, commands, slot->position, slot->range, plainClick);
}

// Station and Radio default to -1 and are passed on unchecked; only the function id must be known.
// After Execute, UpdateAll lets every client see the change.
void CClient::OnFunction(const JsonValue* parameters) {
    if (!m_helloDone) {
        theLog.Print(CLog::kError, "Client sent Function message before Hello");
        return;
    }
    int32_t station = -1;
    int32_t radio = -1;
    int32_t id = -1;
    int32_t state = 0;
    for (const JsonValue* label = FirstMember(parameters); label; label = label->GetNext()) {
        if (Is(label, "Station")) station = label->GetNumber();
        else if (Is(label, "Radio")) radio = label->GetNumber();
        else if (Is(label, "Function")) id = label->GetNumber();
        else if (Is(label, "State")) state = label->GetNumber();
    }
    CFunction* function = theFunctions.Find(id);
    if (!function) {
        theLog.Print(CLog::kError, "Function message with unknown function %d", id);
        return;
    }
    function->Execute(state, station, radio);
    theClients.UpdateAll();
}

// The radio's relays are set for the frequency before the antenna list hears of the change.
void CClient::ApplyFrequency(CRadio* radio, int32_t frequency) {
    radio->UpdateRelaysForFrequency(frequency);
    theAntennas.OnFrequencyChange(radio, frequency);
}

void CClient::OnRadio(const JsonValue* parameters) {
    if (!m_helloDone) {
        theLog.Print(CLog::kError, "Client sent Radio message before Hello");
        return;
    }
    int32_t station = 0;
    int32_t radio = 0;
    int32_t frequency = 0;
    bool hasStation = false;
    bool hasRadio = false;
    for (const JsonValue* label = FirstMember(parameters); label; label = label->GetNext()) {
        if (Is(label, "Station")) {
            station = label->GetNumber();
            hasStation = true;
        } else if (Is(label, "Radio")) {
            radio = label->GetNumber();
            hasRadio = true;
        } else if (Is(label, "Frequency")) {
            frequency = label->GetNumber();
        }
    }
    if (!hasStation || !hasRadio) {
        theLog.Print(CLog::kError, "Radio message specified no station or radio");
        return;
    }
    CRadio* record = theRadios.Find(station, radio);
    if (!record) {
        theLog.Print(CLog::kError, "Radio message for unknown station %d radio %d", station, radio);
        return;
    }
    // This covers a missing Frequency as well as zero or negative values.
    if (frequency <= 0) {
        // An unknown frequency leaves the radio where it is.
        theLog.Print(CLog::kInfo, "Radio message for station %d radio %d has no frequency - ignored", station, radio);
        return;
    }
    // The radio and the receivers that follow its frequency are one operator's change.
    const CAntennaList::Acting acting(theAntennas, record);
    ApplyFrequency(record, frequency);
    CRadio* sub = record->GetSubReceiver();
    // The sub receiver follows only while the radio uses the main frequency; an alternate receiver
    // always follows.
    if (sub && record->UsesMainFrequency()) ApplyFrequency(sub, frequency);
    if (CRadio* alternate = record->GetAltReceiver()) ApplyFrequency(alternate, frequency);
}

// Every field defaults to -1 (Stop to false) and is passed unchecked to theRotors, which decides
// what the combination means.
void CClient::OnDirection(const JsonValue* parameters) {
    if (!m_helloDone) {
        theLog.Print(CLog::kError, "Client sent Direction message before Hello");
        return;
    }
    int32_t rotator = -1;
    int32_t antenna = -1;
    int32_t station = -1;
    int32_t radio = -1;
    int32_t direction = -1;
    bool stop = false;
    for (const JsonValue* label = FirstMember(parameters); label; label = label->GetNext()) {
        if (Is(label, "Rotator")) rotator = label->GetNumber();
        else if (Is(label, "Antenna")) antenna = label->GetNumber();
        else if (Is(label, "Station")) station = label->GetNumber();
        else if (Is(label, "Radio")) radio = label->GetNumber();
        else if (Is(label, "Direction")) direction = label->GetNumber();
        else if (Is(label, "Stop")) stop = label->GetBool();
    }
    theRotors.HandleDirection(station, radio, antenna, rotator, direction, stop);
}

// Needs no Hello. A missing Station or Radio stays -1, which in SendLayouts matches only layouts
// whose own station or radio is -1.
void CClient::OnLayout(const JsonValue* parameters) {
    int32_t station = -1;
    int32_t radio = -1;
    for (const JsonValue* label = FirstMember(parameters); label; label = label->GetNext()) {
        if (Is(label, "Station")) station = label->GetNumber();
        else if (Is(label, "Radio")) radio = label->GetNumber();
    }
    SendLayouts(station, radio);
}

// Needs no Hello. A message without a Message text is dropped without a log line.
void CClient::OnLogger(const JsonValue* parameters) {
    int32_t station = -1;
    int32_t radio = -1;
    std::optional<std::string> text;
    for (const JsonValue* label = FirstMember(parameters); label; label = label->GetNext()) {
        if (Is(label, "Station")) station = label->GetNumber();
        else if (Is(label, "Radio")) radio = label->GetNumber();
        else if (Is(label, "Message")) text = label->GetString();
    }
    if (!text) return;
    // The text is written back between quotes as it came: only what every client can read
    // as a JSON string goes on.
    if (!plix::IsWellFormedStringContent(*text)) {
        theLog.Print(CLog::kError, "Logger message for station %d radio %d is not a well-formed string - not relayed",
                     station, radio);
        return;
    }
    // Goes to the whole client list; SendLogger then keeps it to the clients that named this
    // station and radio.
    theClients.BroadcastLogger(station, radio, *text);
}

// --- output ---

void CClient::CloseSession(const char* why) {
    if (m_closed) return;
    m_closed = true;
    theLog.Print(CLog::kError, "%s", why);
    if (m_inList) {
        theClients.Remove(this);
        m_inList = false;
    }
    if (m_output) m_output->Close();
}

// The counter is raised first, so the first message carries Sequence 1. The Parameters object is
// left open for the caller, and EndMessage closes it together with the outer object.
void CClient::BeginMessage(const char* name) {
    m_writer.Reset();
    m_writer.BeginObject();
    m_writer.AddString("Message", name);
    m_writer.AddInt("Sequence", ++m_sentCount);
    m_writer.AddInt("Version", 1);
    m_writer.BeginNamedObject("Parameters");
}

void CClient::EndMessage() {
    m_writer.EndObject();
    m_writer.EndObject();
    if (m_closed || !m_output) return;
    const std::string& text = m_writer.GetText();
    // The check comes before Send: the session is closed rather than let the queue pass
    // kMaxQueuedBytes, and the message is not sent.
    if (m_output->Queued() + text.size() > kMaxQueuedBytes) {
        CloseSession("Client is not reading: more than 1048576 bytes queued - connection closed");
        return;
    }
    m_output->Send(text);
}

// Rows and Columns are the largest sizes among this client's layouts, as worked out in OnHello.
void CClient::SendServer(int32_t rows, int32_t columns) {
    BeginMessage("Server");
    m_writer.AddString("Name", kServerName);
    m_writer.AddInt("Rows", rows);
    m_writer.AddInt("Columns", columns);
    m_writer.AddBool("TXRX", true);
    EndMessage();
}

// Invisible rotors are left out of the list. Afterwards SendRotation is tried for every rotor, and
// sends only those it accepts.
void CClient::SendRotators() {
    BeginMessage("Rotators");
    m_writer.BeginNamedArray("Rotators");
    for (int i = 0; i < theRotors.GetCount(); ++i) {
        const CRotor* rotor = theRotors.GetAt(i);
        if (rotor->IsInvisible()) continue;
        m_writer.BeginObject();
        m_writer.AddInt("Rotator", rotor->GetID());
        m_writer.AddOptionalString("ShortName", rotor->GetShortName());
        m_writer.AddOptionalString("LongName", rotor->GetLongName());
        m_writer.AddBool("HasStop", rotor->HasStop());
        m_writer.EndObject();
    }
    m_writer.EndArray();
    EndMessage();
    for (int i = 0; i < theRotors.GetCount(); ++i) SendRotation(*theRotors.GetAt(i));
}

void CClient::SendRotation(const CRotor& rotor) {
    // Nothing goes to a one-way client, or for a rotor whose position is still unknown.
    if (!m_bidirectional || rotor.GetPosition() == CRotor::kUnknownPosition) return;
    BeginMessage("Rotation");
    m_writer.AddInt("Rotator", rotor.GetID());
    m_writer.AddInt("CCWLimit", rotor.GetCCWLimit());
    m_writer.AddInt("Rotation", rotor.GetRotation());
    m_writer.AddInt("Position", rotor.ReportedPosition());
    EndMessage();
}

// Sent only to bidirectional clients with a slot for exactly this station and radio.
void CClient::SendLogger(int32_t station, int32_t radio, const std::string& text) {
    if (!m_bidirectional) return;
    const bool serves = std::any_of(m_radios.begin(), m_radios.end(), [&](const RadioSlot& s) {
        return s.radio->GetStation() == station && s.radio->GetRadio() == radio;
    });
    if (!serves) return;
    BeginMessage("Logger");
    m_writer.AddInt("Station", station);
    m_writer.AddInt("Radio", radio);
    m_writer.AddString("Message", text);
    EndMessage();
}

// A layout whose station or radio is -1 matches any requested value in that field.
void CClient::SendLayouts(int32_t station, int32_t radio) {
    BeginMessage("Layouts");
    m_writer.AddInt("Station", station);
    m_writer.AddInt("Radio", radio);
    m_writer.BeginNamedArray("Layouts");
    for (int i = 0; i < theLayouts.GetCount(); ++i) {
        const CLayout* layout = theLayouts.GetAt(i);
        if ((layout->GetStation() == -1 || layout->GetStation() == station) &&
            (layout->GetRadio() == -1 || layout->GetRadio() == radio)) {
            m_writer.BeginObject();
            m_writer.AddInt("Rows", layout->GetRows());
            m_writer.AddInt("Columns", layout->GetColumns());
            m_writer.EndObject();
        }
    }
    m_writer.EndArray();
    EndMessage();
}

void CClient::SendPlainTR(int32_t station, int32_t radio, int32_t tr) {
    BeginMessage("TR");
    m_writer.AddInt("Station", station);
    m_writer.AddInt("Radio", radio);
    m_writer.AddInt("TR", tr);
    EndMessage();
}

// Sub and alternate receivers report nothing of their own. The sub receiver is told the main
// radio's TR state under its own station and radio numbers.
void CClient::SendTR(const CRadio& radio) {
    if (radio.IsSubReceiver() || radio.IsAltReceiver()) return;
    SendPlainTR(radio.GetStation(), radio.GetRadio(), radio.GetTRState());
    if (const CRadio* sub = radio.GetSubReceiver())
        SendPlainTR(sub->GetStation(), sub->GetRadio(), radio.GetTRState());
}

// The same text can go to many clients, so each client splices in its own next sequence number at
// headLength.
void CClient::SendShared(const CSharedMessage& message) {
    if (m_closed || !m_output) return;
    char digits[16];
    const std::string_view sequence(digits, size_t(std::to_chars(digits, digits + sizeof digits, ++m_sentCount).ptr - digits));
    // The limit counts the spliced number's bytes as well as the shared text.
    if (m_output->Queued() + message.text->size() + sequence.size() > kMaxQueuedBytes) {
        CloseSession("Client is not reading: more than 1048576 bytes queued - connection closed");
        return;
    }
    m_output->SendShared(message.text, message.headLength, sequence);
}

namespace {

// The grid is stored row by row with columns cells per row. Example: index 7 with 3 columns gives
// Row 2, Column 1. Using at least 1 column keeps the division off zero.
void WriteConfiguration(JsonWriter& writer, const CClientView& view) {
    const CLayoutMatrix& matrix = view.layout->GetMatrixAt(size_t(view.matrix));
    const int32_t frequency = view.radio->GetFrequency();
    const int32_t columns = std::max(view.layout->GetColumns(), 1);
    const std::vector<CClientCell>& grid = *view.grid;
    writer.AddInt("Station", view.radio->GetStation());
    writer.AddInt("Radio", view.radio->GetRadio());
    writer.AddOptionalInt("LowerFrequency", matrix.GetLower());
    writer.AddOptionalInt("UpperFrequency", matrix.GetUpper());
    writer.BeginNamedArray("Antennas");
    for (size_t i = 0; i < grid.size(); ++i) {
        if (grid[i].kind != CClientCell::kAntenna) continue;
        writer.BeginObject();
        grid[i].antenna->WriteConfiguration(writer, frequency);
        writer.AddInt("Row", int32_t(i) / columns);
        writer.AddInt("Column", int32_t(i) % columns);
        writer.EndObject();
    }
    writer.EndArray();
    writer.BeginNamedArray("Functions");
    for (size_t i = 0; i < grid.size(); ++i) {
        if (grid[i].kind != CClientCell::kFunction) continue;
        writer.BeginObject();
        grid[i].function->Write(writer);
        writer.AddInt("Row", int32_t(i) / columns);
        writer.AddInt("Column", int32_t(i) % columns);
        writer.EndObject();
    }
    writer.EndArray();
}

// TX and RX names are written only when the radio has that antenna. A function cell's state
// travels in its tx field.
void WriteState(JsonWriter& writer, const CClientView& view) {
    const CRadio& radio = *view.radio;
    writer.AddInt("Station", radio.GetStation());
    writer.AddInt("Radio", radio.GetRadio());
    if (const CAntenna* tx = radio.GetTXAntenna()) {
        writer.AddOptionalString("TXShortName", tx->GetShortName());
        writer.AddOptionalString("TXLongName", tx->GetLongName());
        writer.AddInt("TXId", tx->GetID());
    }
    if (const CAntenna* rx = radio.GetRXAntenna()) {
        writer.AddOptionalString("RXShortName", rx->GetShortName());
        writer.AddOptionalString("RXLongName", rx->GetLongName());
        writer.AddInt("RXId", rx->GetID());
    }
    writer.BeginNamedArray("Antennas");
    for (const CClientCell& cell : *view.grid) {
        if (cell.kind != CClientCell::kAntenna) continue;
        writer.BeginObject();
        writer.AddInt("Antenna", cell.antenna->GetID());
        writer.AddInt("TX", cell.tx);
        writer.AddInt("RX", cell.rx);
        writer.EndObject();
    }
    writer.EndArray();
    writer.BeginNamedArray("Functions");
    for (const CClientCell& cell : *view.grid) {
        if (cell.kind != CClientCell::kFunction) continue;
        writer.BeginObject();
        writer.AddInt("Function", cell.function->GetID());
        writer.AddInt("State", cell.tx);
        writer.EndObject();
    }
    writer.EndArray();
}

}  // namespace

// --- updates ---

void CClient::Update(CClientUpdate* shared) {
    if (!m_bidirectional || m_closed) return;
    std::optional<CClientUpdate> own;
    if (!shared) shared = &own.emplace();
    for (RadioSlot& slot : m_radios) {
        // A send can close the session midway, so the remaining slots are not touched.
        if (m_closed) return;
        UpdateSlot(slot, *shared);
    }
}

// A radio with no frequency or no layout gets nothing. SelectMatrix is given the last matrix
// index, and a negative result leaves the slot as it was.
void CClient::UpdateSlot(RadioSlot& slot, CClientUpdate& shared) {
    CRadio& radio = *slot.radio;
    const int32_t frequency = radio.GetFrequency();
    if (frequency == 0 || !slot.layout) return;
    const int matrixIndex = slot.layout->SelectMatrix(frequency, slot.matrix);
    if (matrixIndex < 0) return;
    slot.matrix = matrixIndex;
    CClientView& view = shared.Find(radio, *slot.layout, matrixIndex);
    const std::vector<CClientCell>& grid = *view.grid;

    // No previous grid, or a different cell count, counts as new configuration. When slot.grid
    // already points to the view's grid, the cells are taken as unchanged without comparing them.
    bool configurationChanged = !slot.grid || slot.grid->size() != grid.size();
    bool stateChanged = false;
    if (!configurationChanged && slot.grid != view.grid) {
        for (size_t i = 0; i < grid.size(); ++i) {
            const CClientCell& a = grid[i];
            const CClientCell& b = (*slot.grid)[i];
            // Identity fields mark a configuration change and stop the loop, since both messages
            // will be sent anyway; only tx and rx differing marks a state change.
            if (a.kind != b.kind || a.antenna != b.antenna || a.function != b.function || a.lower != b.lower ||
                a.upper != b.upper) {
                configurationChanged = true;
                break;
            }
            if (a.tx != b.tx || a.rx != b.rx) stateChanged = true;
        }
    }
    // A new TX or RX antenna counts as a state change even with an unchanged grid, because State
    // carries the antenna names.
    if (radio.GetTXAntenna() != slot.lastTX || radio.GetRXAntenna() != slot.lastRX) {
        slot.lastTX = radio.GetTXAntenna();
        slot.lastRX = radio.GetRXAntenna();
        stateChanged = true;
    }
    // Configuration goes before State, and State is always resent after a Configuration.
    if (configurationChanged) {
        shared.Build(view.configuration, "Configuration", [&](JsonWriter& w) { WriteConfiguration(w, view); });
        SendShared(view.configuration);
    }
    if (configurationChanged || stateChanged) {
        shared.Build(view.state, "State", [&](JsonWriter& w) { WriteState(w, view); });
        SendShared(view.state);
    }
    // TR is resent along with any Configuration or State, or on its own when the radio's TR state
    // differs from the last one sent.
    if (m_indicateTR && (configurationChanged || stateChanged || radio.GetTRState() != slot.lastTR)) {
        SendTR(radio);
        slot.lastTR = radio.GetTRState();
    }
    // The grid is remembered for the next comparison, and the next call can skip the cell
    // comparison when the pointer is the same.
    slot.grid = view.grid;
}

// Sends TR for every slot of this radio and records the state, so the next UpdateSlot does not
// repeat it.
void CClient::OnTRChanged(const CRadio& radio) {
    if (!m_bidirectional || !m_indicateTR || m_closed) return;
    for (RadioSlot& slot : m_radios) {
        if (slot.radio != &radio) continue;
        SendTR(radio);
        slot.lastTR = radio.GetTRState();
    }
}

// Reports TR 0 once for each radio whose last reported state was not zero, then records 0 so no
// repeat follows.
void CClient::ClearTR() {
    if (!m_bidirectional || !m_indicateTR || m_closed) return;
    for (RadioSlot& slot : m_radios) {
        if (slot.lastTR == 0) continue;
        SendPlainTR(slot.radio->GetStation(), slot.radio->GetRadio(), 0);
        slot.lastTR = 0;
    }
}
