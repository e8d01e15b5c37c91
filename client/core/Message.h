// Public. The server messages the client understands, parsed once from the received JSON tree
// into plain records and handed to every subscriber.
//
// A message is reference counted: the dispatch holds one reference while it calls the
// subscribers; a subscriber that keeps a message beyond its HandleMessage call takes its own with
// AddRef and lets it go with Release, which destroys the message when the count reaches 0.
// Numbers outside the 32-bit range are refused (the field keeps its default, with a log line).
// User-interface thread only.
#pragma once

#include <climits>
#include <string>
#include <vector>

class JsonValue;

enum MessageType : int {
    MESSAGE_CONFIGURATION = 1,
    MESSAGE_STATE = 2,
    MESSAGE_TR = 3,
    MESSAGE_ROTATORS = 4,
    MESSAGE_ROTATION = 5,
    MESSAGE_LOGGER = 6,
};

class Message {
public:
    virtual ~Message();
    Message(const Message&) = delete;
    Message& operator=(const Message&) = delete;

    int m_type;

    void AddRef() { ++m_refCount; }
    /// Subtracts one reference; destroys the message when none is left.
    void Release();
    int RefCount() const { return m_refCount; }

    /// Builds the message for a server message name ("Configuration", "State", "TR",
    /// "Rotators", "Rotation", "Logger"); null for any other name. `root` is the whole message.
    static Message* Create(const std::string& name, const JsonValue* root);

protected:
    explicit Message(int type) : m_type(type) {}

private:
    int m_refCount = 0;
};

struct DescriptionEntry {
    int rotator = -1;
    int heading = INT_MAX;   // "Direction" without rotator, else "Offset" (default 0)
    int beamWidth = 0;
    int lobes = 1;
};

struct ConfigurationItem {
    int kind = 0;            // 0 antenna, 1 function
    int id = -1;
    std::string shortName;
    std::string longName;
    int row = -1;
    int column = -1;
    bool additive = false;
    bool momentary = false;
    bool alternate = false;
    std::vector<DescriptionEntry> descriptions;   // antennas only
};

class MessageConfiguration : public Message {
public:
    explicit MessageConfiguration(const JsonValue* root);
    int station = -1;
    int radio = -1;
    int lowerFrequency = -1;
    int upperFrequency = -1;
    std::vector<ConfigurationItem> antennas;
    std::vector<ConfigurationItem> functions;
};

struct StateAntenna {
    int antenna = -1;
    int tx = -1;
    int rx = -1;
    bool highlight = false;
};

struct StateFunction {
    int function = -1;
    int state = -1;
};

class MessageState : public Message {
public:
    explicit MessageState(const JsonValue* root);
    int station = -1;
    int radio = -1;
    int txId = -1;
    int rxId = -1;
    std::string txLongName, rxLongName;
    std::string txShortName, rxShortName;
    std::vector<StateAntenna> antennas;
    std::vector<StateFunction> functions;
};

class MessageTR : public Message {
public:
    explicit MessageTR(const JsonValue* root);
    int station = -1;
    int radio = -1;
    int tr = -1;
};

struct RotatorEntry {
    int rotator = -1;
    std::string shortName;
    std::string longName;
    bool hasStop = false;
};

class MessageRotators : public Message {
public:
    explicit MessageRotators(const JsonValue* root);
    std::vector<RotatorEntry> rotators;
};

class MessageRotation : public Message {
public:
    explicit MessageRotation(const JsonValue* root);
    int rotator = -1;
    int ccwLimit = INT_MIN;
    int rotation = INT_MIN;
    int position = INT_MIN;
};

class MessageLogger : public Message {
public:
    explicit MessageLogger(const JsonValue* root);
    int station = -1;
    int radio = -1;
    std::string text;
};
