/*
 * Turns a parsed JSON message tree into the typed records declared in Message.h. Create picks the
 * record class by message name, and each constructor looks up the "Parameters" object and copies
 * members through small readers. Those readers leave a field at its default when the member is
 * missing or of an unusable kind. Arrays are walked through the child and next links of the tree,
 * producing one entry per element.
 */
#include "client/core/Message.h"

#include "client/core/ClientLog.h"
#include "client/core/SettingsStore.h"
#include "json/Json.h"
#include "json/JsonValue.h"

namespace {

// The value of an object's member, or null.
const JsonValue* Member(const JsonValue* object, const char* name) {
    // Returning null for a null or non-object input lets every reader be called on a missing
    // Parameters without checks.
    if (!object || object->GetType() != JSON_OBJECT) return nullptr;
    const JsonValue* label = Json::FindMember(object, name);
    // FindMember returns the member's label node, and the value is that node's child.
    return label ? label->GetChild() : nullptr;
}

// The "Parameters" object of a message, or null.
const JsonValue* Parameters(const JsonValue* root) {
    const JsonValue* p = Member(root, "Parameters");
    // A Parameters member that is not an object leaves every field of the record at its default.
    return p && p->GetType() == JSON_OBJECT ? p : nullptr;
}

// An integer member: a whole decimal number in the 32-bit range; otherwise `field` keeps its
// value. A number past the 32-bit range is logged, since the server never sends one.
void ReadInt(const JsonValue* object, const char* name, int& field) {
    const JsonValue* v = Member(object, name);
    // A member without text, such as an object or an array, leaves the field unchanged.
    if (!v || !v->HasText()) return;
    const std::string_view text = v->GetTextView();
    int value = 0;
    if (ParseInt32(text, value)) {
        field = value;
        return;
    }
    // A whole number that did not fit is worth a line; a fraction is simply not an integer.
    if (text.find_first_not_of("+-0123456789") == std::string_view::npos) {
        ClientLog(CLIENT_LOG_MESSAGE, "Number %s of \"%s\" in server message is out of range",
                  std::string(text).c_str(), name);
    }
}

void ReadBool(const JsonValue* object, const char* name, bool& field) {
    const JsonValue* v = Member(object, name);
    // Any present member whose type is not JSON_TRUE sets the field to false.
    if (v) field = v->GetType() == JSON_TRUE;
}

void ReadString(const JsonValue* object, const char* name, std::string& field) {
    const JsonValue* v = Member(object, name);
    if (v && v->HasText()) field = std::string(v->GetTextView());
}

// Calls f on each element of an array member.
template <typename F>
void ForEach(const JsonValue* object, const char* name, F f) {
    const JsonValue* a = Member(object, name);
    if (!a || a->GetType() != JSON_ARRAY) return;
    // A member that is missing or is not an array calls f zero times.
    for (const JsonValue* e = a->GetChild(); e; e = e->GetNext()) f(e);
}

ConfigurationItem ReadItem(const JsonValue* e, int kind) {
    ConfigurationItem item;
    item.kind = kind;
    // A non-object element still yields an item with only its kind set, so the vector keeps one
    // item per element.
    if (e->GetType() != JSON_OBJECT) return item;
    ReadInt(e, kind == 0 ? "Antenna" : "Function", item.id);
    ReadString(e, "ShortName", item.shortName);
    ReadString(e, "LongName", item.longName);
    ReadInt(e, "Row", item.row);
    ReadInt(e, "Column", item.column);
    ReadBool(e, "Additive", item.additive);
    ReadBool(e, "Momentary", item.momentary);
    ReadBool(e, "Alternate", item.alternate);
    if (kind == 0) {
        ForEach(e, "Description", [&](const JsonValue* d) {
            DescriptionEntry entry;
            ReadInt(d, "Rotator", entry.rotator);
            // Rotator is read first because it decides which member holds the heading. For
            // example, {"Direction":90} gives heading 90. {"Rotator":2,"Offset":15} gives heading
            // 15, and 0 if Offset is absent.
            if (entry.rotator == -1) {
                ReadInt(d, "Direction", entry.heading);
            } else {
                entry.heading = 0;
                ReadInt(d, "Offset", entry.heading);
            }
            ReadInt(d, "3dBWidth", entry.beamWidth);
            ReadInt(d, "Lobes", entry.lobes);
            item.descriptions.push_back(entry);
        });
    }
    return item;
}

}  // namespace

Message::~Message() = default;

void Message::Release() {
    // A message is destroyed when the count drops to zero or below. For example, one AddRef brings
    // it to 1, and the next Release brings it to 0 and deletes it.
    if (--m_refCount <= 0) delete this;
}

Message* Message::Create(const std::string& name, const JsonValue* root) {
    // The returned message starts with a reference count of 0.
    if (name == "Configuration") return new MessageConfiguration(root);
    if (name == "State") return new MessageState(root);
    if (name == "TR") return new MessageTR(root);
    if (name == "Rotators") return new MessageRotators(root);
    if (name == "Rotation") return new MessageRotation(root);
    if (name == "Logger") return new MessageLogger(root);
    return nullptr;
}

MessageConfiguration::MessageConfiguration(const JsonValue* root) : Message(MESSAGE_CONFIGURATION) {
    const JsonValue* p = Parameters(root);
    ReadInt(p, "Station", station);
    ReadInt(p, "Radio", radio);
    ReadInt(p, "LowerFrequency", lowerFrequency);
    ReadInt(p, "UpperFrequency", upperFrequency);
    // Antennas are built with kind 0 and functions with kind 1, which also selects "Antenna" or
    // "Function" as the id member.
    ForEach(p, "Antennas", [&](const JsonValue* e) { antennas.push_back(ReadItem(e, 0)); });
    ForEach(p, "Functions", [&](const JsonValue* e) { functions.push_back(ReadItem(e, 1)); });
}

MessageState::MessageState(const JsonValue* root) : Message(MESSAGE_STATE) {
    const JsonValue* p = Parameters(root);
    ReadInt(p, "Station", station);
    ReadInt(p, "Radio", radio);
    ReadInt(p, "TXId", txId);
    ReadInt(p, "RXId", rxId);
    ReadString(p, "TXLongName", txLongName);
    ReadString(p, "RXLongName", rxLongName);
    ReadString(p, "TXShortName", txShortName);
    ReadString(p, "RXShortName", rxShortName);
    // A non-object element still pushes a default StateAntenna, because each reader finds nothing
    // in it.
    ForEach(p, "Antennas", [&](const JsonValue* e) {
        StateAntenna a;
        ReadInt(e, "Antenna", a.antenna);
        ReadInt(e, "TX", a.tx);
        ReadInt(e, "RX", a.rx);
        ReadBool(e, "Highlight", a.highlight);
        antennas.push_back(a);
    });
    ForEach(p, "Functions", [&](const JsonValue* e) {
        StateFunction f;
        ReadInt(e, "Function", f.function);
        ReadInt(e, "State", f.state);
        functions.push_back(f);
    });
}

MessageTR::MessageTR(const JsonValue* root) : Message(MESSAGE_TR) {
    const JsonValue* p = Parameters(root);
    ReadInt(p, "Station", station);
    ReadInt(p, "Radio", radio);
    ReadInt(p, "TR", tr);
}

MessageRotators::MessageRotators(const JsonValue* root) : Message(MESSAGE_ROTATORS) {
    // Without Parameters, ForEach makes no calls and the rotator list stays empty.
    ForEach(Parameters(root), "Rotators", [&](const JsonValue* e) {
        RotatorEntry r;
        ReadInt(e, "Rotator", r.rotator);
        ReadString(e, "ShortName", r.shortName);
        ReadString(e, "LongName", r.longName);
        ReadBool(e, "HasStop", r.hasStop);
        rotators.push_back(r);
    });
}

MessageRotation::MessageRotation(const JsonValue* root) : Message(MESSAGE_ROTATION) {
    const JsonValue* p = Parameters(root);
    // The INT_MIN defaults let a reader tell an absent angle apart from a real one.
    ReadInt(p, "Rotator", rotator);
    ReadInt(p, "CCWLimit", ccwLimit);
    ReadInt(p, "Rotation", rotation);
    ReadInt(p, "Position", position);
}

MessageLogger::MessageLogger(const JsonValue* root) : Message(MESSAGE_LOGGER) {
    const JsonValue* p = Parameters(root);
    ReadInt(p, "Station", station);
    ReadInt(p, "Radio", radio);
    ReadString(p, "Message", text);
}
