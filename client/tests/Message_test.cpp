/*
 * Checks Message::Create building typed messages from parsed client JSON. It covers field values,
 * defaults for missing or ill-typed parameters, reference counting, names it does not know, and
 * the bounds on 32-bit numbers. Parsed owns both the parsed document and the message built from
 * it. It takes one reference when it builds the message and gives it back on destruction.
 */
#include "client/core/tests/ClientTestSupport.h"

namespace {

// Parses a message text and builds the message named in it.
struct Parsed {
    // A text that fails to parse, or has no "Message" member, yields an empty name, for which
    // Create builds nothing and As returns null.
    explicit Parsed(const std::string& text) {
        Json parser(JsonMode::Client);
        EXPECT_EQ(parser.ParseText(&root, text), JSON_OK) << text;
        const JsonValue* label = root ? Json::FindMember(root, "Message") : nullptr;
        const std::string name = label ? std::string(label->GetChild()->GetTextView()) : "";
        message = Message::Create(name, root);
        if (message) message->AddRef();
    }
    ~Parsed() {
        // The one reference Parsed holds is released before the document the message was built
        // from is freed.
        if (message) message->Release();
        Json::FreeDocument(&root);
    }
    template <typename T>
    T* As() {
        return dynamic_cast<T*>(message);
    }
    JsonValue* root = nullptr;
    Message* message = nullptr;
};

TEST(Message, ConfigurationFieldsAndDefaults) {
    // Antenna 0 is complete, antenna 1 is a bare number, and antenna 2 has a fractional id and a
    // quoted row, so each shows how a field falls back. The three descriptions are on a rotator,
    // at a fixed direction, and empty.
    Parsed p(R"({"Message":"Configuration","Sequence":2,"Version":1,"Parameters":{
        "Station":1,"Radio":2,"LowerFrequency":14000,"UpperFrequency":14350,
        "Antennas":[
          {"Antenna":7,"ShortName":"4el","LongName":"4 el Yagi \u00e9","Row":0,"Column":1,
           "Additive":true,"Manufacturer":"x",
           "Description":[{"Rotator":3,"3dBWidth":60},{"Direction":45,"Lobes":2},{}]},
          5,
          {"Antenna":14.5,"Row":"2"}],
        "Functions":[{"Function":3,"Momentary":true,"Alternate":false,"Additive":1}]}})");
    auto* c = p.As<MessageConfiguration>();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->m_type, MESSAGE_CONFIGURATION);
    EXPECT_EQ(c->station, 1);
    EXPECT_EQ(c->upperFrequency, 14350);
    ASSERT_EQ(c->antennas.size(), 3u);
    const ConfigurationItem& a = c->antennas[0];
    EXPECT_EQ(a.id, 7);
    EXPECT_EQ(a.longName, "4 el Yagi \xC3\xA9");
    EXPECT_TRUE(a.additive);
    EXPECT_FALSE(a.momentary);
    ASSERT_EQ(a.descriptions.size(), 3u);
    EXPECT_EQ(a.descriptions[0].rotator, 3);
    EXPECT_EQ(a.descriptions[0].heading, 0);          // Offset missing
    EXPECT_EQ(a.descriptions[0].beamWidth, 60);
    EXPECT_EQ(a.descriptions[1].heading, 45);
    EXPECT_EQ(a.descriptions[1].lobes, 2);
    EXPECT_EQ(a.descriptions[2].heading, 2147483647); // Direction missing
    EXPECT_EQ(c->antennas[1].id, -1);                 // not an object: all defaults
    EXPECT_EQ(c->antennas[2].id, -1);                 // 14.5 does not convert
    // The quoted "2" is still read as the row, though the fractional id is refused.
    EXPECT_EQ(c->antennas[2].row, 2);
    ASSERT_EQ(c->functions.size(), 1u);
    EXPECT_EQ(c->functions[0].kind, 1);
    EXPECT_EQ(c->functions[0].id, 3);
    EXPECT_TRUE(c->functions[0].momentary);
    EXPECT_FALSE(c->functions[0].additive);           // only the literal true counts
}

TEST(Message, StateTrRotatorsRotationLogger) {
    {
        Parsed p(R"({"Message":"State","Parameters":{"Station":2,"Radio":1,"RXId":4,
            "RXShortName":"Bev","Antennas":[{"Antenna":4,"TX":1,"RX":2}],
            "Functions":[{"Function":9,"State":0}]}})");
        auto* s = p.As<MessageState>();
        ASSERT_NE(s, nullptr);
        // TXId and TXShortName are absent and keep -1 and the empty string, while the RX fields
        // that are present are read; highlight, not sent, stays false.
        EXPECT_EQ(s->txId, -1);
        EXPECT_EQ(s->txShortName, "");
        EXPECT_EQ(s->rxId, 4);
        EXPECT_EQ(s->rxShortName, "Bev");
        ASSERT_EQ(s->antennas.size(), 1u);
        EXPECT_EQ(s->antennas[0].rx, 2);
        EXPECT_FALSE(s->antennas[0].highlight);
        ASSERT_EQ(s->functions.size(), 1u);
        EXPECT_EQ(s->functions[0].state, 0);
    }
    {
        Parsed p(R"({"Message":"TR","Parameters":{"Station":1,"Radio":2,"TR":3}})");
        ASSERT_NE(p.As<MessageTR>(), nullptr);
        EXPECT_EQ(p.As<MessageTR>()->tr, 3);
    }
    {
        Parsed p(R"({"Message":"Rotators","Parameters":{"Rotators":[
            {"Rotator":1,"ShortName":"R1","LongName":"Tower 1","HasStop":true},{"Rotator":2}]}})");
        auto* r = p.As<MessageRotators>();
        ASSERT_NE(r, nullptr);
        ASSERT_EQ(r->rotators.size(), 2u);
        EXPECT_TRUE(r->rotators[0].hasStop);
        EXPECT_EQ(r->rotators[1].longName, "");
    }
    {
        Parsed p(R"({"Message":"Rotation","Parameters":{"Rotator":1,"CCWLimit":180,"Rotation":450}})");
        auto* r = p.As<MessageRotation>();
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->rotation, 450);
        // Position was not sent, so it keeps INT_MIN.
        EXPECT_EQ(r->position, INT_MIN);
    }
    {
        Parsed p(R"({"Message":"Logger","Parameters":{"Station":1,"Radio":1,"Message":"CQ \"TEST\""}})");
        ASSERT_NE(p.As<MessageLogger>(), nullptr);
        // The escaped quotes in the JSON string come out unescaped in text.
        EXPECT_EQ(p.As<MessageLogger>()->text, "CQ \"TEST\"");
    }
}

TEST(Message, WithoutParametersEverythingIsDefault) {
    Parsed p(R"({"Message":"Configuration","Sequence":1})");
    auto* c = p.As<MessageConfiguration>();
    ASSERT_NE(c, nullptr);
    // With no Parameters object every number keeps -1 and every list stays empty.
    EXPECT_EQ(c->station, -1);
    EXPECT_EQ(c->lowerFrequency, -1);
    EXPECT_TRUE(c->antennas.empty());
}

// A message that counts its destruction.
struct ProbeMessage : MessageTR {
    // Built directly with a null document, bypassing Create, so only its reference count and
    // destructor are at work.
    explicit ProbeMessage(int* destroyed) : MessageTR(nullptr), destroyed(destroyed) {}
    ~ProbeMessage() override { ++*destroyed; }
    int* destroyed;
};

TEST(Message, TheLastReleaseDestroys) {
    int destroyed = 0;
    // The count starts at zero. Two AddRef calls make 2, the first Release leaves 1 with the
    // object alive, and the second reaches 0 and destroys it.
    Message* m = new ProbeMessage(&destroyed);
    m->AddRef();   // the dispatch
    m->AddRef();   // a window that keeps it
    m->Release();
    EXPECT_EQ(destroyed, 0);
    EXPECT_EQ(m->RefCount(), 1);
    m->Release();
    EXPECT_EQ(destroyed, 1);
}

TEST(Message, UnknownNamesBuildNothing) {
    // Names are matched exactly: "state" differs from "State" only by case and builds nothing, and
    // neither does the empty name.
    for (const char* name : {"Server", "Layouts", "state", "", "Hello"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(Message::Create(name, nullptr), nullptr);
    }
}

struct NumberCase {
    const char* text;
    int expected;   // the station read; -1 = default kept
    // True when the case must write exactly one log line.
    bool logged;
};
// Numbers inside the 32-bit signed range are read, while ones beyond it keep -1 and log one line.
// Fractional and exponent forms keep -1 silently. Quoted integers with a sign or leading zeros are
// read, but quoted ones with a space are not.
const NumberCase kNumbers[] = {
    {"2147483647", 2147483647, false},
    {"-2147483648", INT_MIN, false},
    {"2147483648", -1, true},
    {"4294967297", -1, true},
    {"-2147483649", -1, true},
    {"99999999999999999999999", -1, true},
    {"12.5", -1, false},
    {"1e3", -1, false},
    {"\"17\"", 17, false},
    {"\"+17\"", 17, false},
    {"\"-0042\"", -42, false},
    {"\"17 \"", -1, false},
    {"\" 17\"", -1, false},
};

TEST(Message, NumbersOutsideThe32BitRangeAreRefused) {
    for (const auto& c : kNumbers) {
        SCOPED_TRACE(c.text);
        // One capture per case, so the count covers only this case's lines.
        ClientLogCapture log;
        Parsed p(std::string(R"({"Message":"TR","Parameters":{"Station":)") + c.text + "}}");
        ASSERT_NE(p.As<MessageTR>(), nullptr);
        EXPECT_EQ(p.As<MessageTR>()->station, c.expected);
        EXPECT_EQ(log.lines.size(), c.logged ? 1u : 0u);
    }
}

}  // namespace
