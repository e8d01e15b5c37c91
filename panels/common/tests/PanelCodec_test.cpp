// The panel codec: the writers' exact texts and sequence numbers, the envelope and sequence
// checks, documents split over reads or sharing one, and the readers' rules.
#include "panels/common/PanelCodec.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "json/Json.h"
#include "panels/common/tests/FakePanelHost.h"

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// A whole server message around the given parameters.
std::string Message(const std::string& name, int sequence, const std::string& parameters) {
    // Members come in the order Message, Sequence, Version, Parameters, each on its own line, with
    // Version always 1; e.g. Message("State", 7, "{}") is a complete State with sequence 7.
    return "{\n    \"Message\" : \"" + name + "\",\n    \"Sequence\" : " + std::to_string(sequence) +
           ",\n    \"Version\" : 1,\n    \"Parameters\" : " + parameters + "\n}";
}

// host is declared before codec, so it is built first and the reference passed to the codec's
// constructor is to a live object.
struct Codec {
    explicit Codec(PanelVariant variant = PanelVariant::Tessel) : codec(variant, host) {}
    // Feeds one text in one piece; returns the parser's result.
    int Feed(const std::string& text) { return codec.Feed(parser, text.data(), text.size()); }
    // Feeds a message after a "Server" that sets the expected sequence.
    void Receive(const std::string& name, const std::string& parameters) {
        // A "Server" at sequence 0 makes 1 the expected next number, so the named message at 1
        // raises no gap report; both documents arrive in one read.
        Feed(Message("Server", 0, "{}") + Message(name, 1, parameters));
    }
    FakePanelHost host;
    PanelCodec codec;
    Json parser{JsonMode::Server};
};

TEST(PanelCodecWriters, WriteTheExactTexts) {
    struct Case {
        const char* name;
        PanelVariant variant;
        bool (*send)(PanelCodec&);
        const char* text;
    };
    // Each case uses a fresh codec, so every text carries sequence 1 and, with no Hello sent yet,
    // station 0 and radio 0 in the antenna, function and radio texts; the strings pin the writers'
    // exact spacing.
    const Case cases[] = {
        {"Tessel Hello", PanelVariant::Tessel,
         [](PanelCodec& c) { return c.SendHelloMessage(2, 3); },
         "{    \"Message\" : \"Hello\",    \"Sequence\" : 1,    \"Version\": 1,    \"Parameters\" : "
         "{        \"Protocol\" : \"PLIX\",        \"Name\" : \"Windows Client\",        "
         "\"Bidirectional\" : true,        \"Radios\": [            {\"Station\" : 2, \"Radio\" : "
         "3}        ],        \"Rows\" : 5,        \"Columns\" : 3    }}"},
        {"Twirl Hello", PanelVariant::Twirl,
         [](PanelCodec& c) { return c.SendHelloMessage(1, 1); },
         "{    \"Message\" : \"Hello\",    \"Sequence\" : 1,    \"Version\": 1,    \"Parameters\" : "
         "{        \"Protocol\" : \"PLIX\",        \"Name\" : \"Windows Client\",        "
         "\"Bidirectional\" : true,        \"Radios\": [            {\"Station\" : 1, \"Radio\" : "
         "1}        ],        \"Rows\" : 1,        \"Columns\" : 50    }}"},
        {"Antenna, both elements", PanelVariant::Tessel,
         [](PanelCodec& c) { return c.SendAntennaMessage(1, 14, 1); },
         "{ \"Message\" : \"Antenna\", \"Sequence\" : 1, \"Version\": 1, \"Parameters\" : { "
         "\"Station\" : 0, \"Radio\" : 0, \"Antennas\" : [ {\"TX\" : 1, \"Antenna\" : 14 },  "
         "{\"RX\" : 1, \"Antenna\" : 14 } ] } }"},
        {"Antenna, transmit only", PanelVariant::Tessel,
         [](PanelCodec& c) { return c.SendAntennaMessage(3, 7, 0); },
         "{ \"Message\" : \"Antenna\", \"Sequence\" : 1, \"Version\": 1, \"Parameters\" : { "
         "\"Station\" : 0, \"Radio\" : 0, \"Antennas\" : [ {\"TX\" : 3, \"Antenna\" : 7 } ] } }"},
        {"Antenna, receive only", PanelVariant::Tessel,
         [](PanelCodec& c) { return c.SendAntennaMessage(0, 7, 4); },
         "{ \"Message\" : \"Antenna\", \"Sequence\" : 1, \"Version\": 1, \"Parameters\" : { "
         "\"Station\" : 0, \"Radio\" : 0, \"Antennas\" : [ {\"RX\" : 4, \"Antenna\" : 7 } ] } }"},
        {"Knob antenna in receive mode", PanelVariant::Twirl,
         [](PanelCodec& c) { return c.SendKnobAntennaMessage(0, 13); },
         "{ \"Message\" : \"Antenna\", \"Sequence\" : 1, \"Version\": 1, \"Parameters\" : { "
         "\"Station\" : 0, \"Radio\" : 0, \"Antennas\" : [ {\"RX\" : 2, \"Antenna\" : 13 } ] } }"},
        {"Function", PanelVariant::Tessel,
         [](PanelCodec& c) { return c.SendFunctionMessage(3, 5); },
         "{ \"Message\" : \"Function\", \"Sequence\" : 1, \"Version\": 1, \"Parameters\" : { "
         "\"Station\" : 0, \"Radio\" : 0, \"Function\" : 5, \"State\" : 3} }"},
        {"Radio", PanelVariant::Tessel, [](PanelCodec& c) { return c.SendRadioMessage(14025); },
         "{ \"Message\" : \"Radio\", \"Sequence\" : 1, \"Version\": 1, \"Parameters\" : { "
         "\"Station\" : 0, \"Radio\" : 0, \"Frequency\" : 14025} }"},
        {"Direction", PanelVariant::Tessel,
         [](PanelCodec& c) { return c.SendDirectionMessage(2, 270, false); },
         "{ \"Message\" : \"Direction\", \"Sequence\" : 1, \"Version\": 1, \"Parameters\" : { "
         "\"Rotator\" : 2, \"Direction\" : 270} }"},
        {"Direction stop", PanelVariant::Tessel,
         [](PanelCodec& c) { return c.SendDirectionMessage(2, 0, true); },
         "{ \"Message\" : \"Direction\", \"Sequence\" : 1, \"Version\": 1, \"Parameters\" : { "
         "\"Rotator\" : 2, \"Stop\" : true} }"},
    };
    // Tessel's Hello announces 5 rows and 3 columns and Twirl's 1 row and 50 columns; an antenna
    // element with state 0 is left out, so (3, 7, 0) sends only TX.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Codec codec(c.variant);
        // sendOk defaults to true, so every writer here must report success.
        EXPECT_TRUE(c.send(codec.codec));
        EXPECT_THAT(codec.host.sent, ElementsAre(c.text));
    }
}

TEST(PanelCodecWriters, CountEverySentMessageAndCarryTheHellosStation) {
    Codec c;
    c.codec.SendHelloMessage(3, 2);
    // A zero transmit and receive state, or a function state 0, sends nothing and uses no sequence
    // number, yet still reports success.
    EXPECT_TRUE(c.codec.SendAntennaMessage(0, 9, 0));   // nothing to send
    c.codec.SendFunctionMessage(0, 5);                   // nothing to send
    c.codec.SendFunctionMessage(1, 5);
    c.codec.SendDirectionMessage(1, 0, true);
    c.codec.SendAntennaMessage(2, 9, 2);
    ASSERT_EQ(c.host.sent.size(), 4u);
    // After the Hello takes 1, the function, direction and antenna texts take 2, 3 and 4, and the
    // Hello's station 3 and radio 2 replace the 0s of a fresh codec.
    EXPECT_NE(c.host.sent[1].find("\"Sequence\" : 2, \"Version\": 1, \"Parameters\" : { "
                                  "\"Station\" : 3, \"Radio\" : 2, \"Function\""),
              std::string::npos);
    EXPECT_NE(c.host.sent[2].find("\"Sequence\" : 3,"), std::string::npos);
    EXPECT_NE(c.host.sent[3].find("\"Sequence\" : 4, \"Version\": 1, \"Parameters\" : { "
                                  "\"Station\" : 3, \"Radio\" : 2"),
              std::string::npos);
    // MessageSequence is the number of the last message sent, not the next one.
    EXPECT_EQ(c.codec.MessageSequence(), 4);
}

TEST(PanelCodecWriters, AFailedSendIsShownAndAsksForANewConnection) {
    Codec c;
    c.host.sendOk = false;
    EXPECT_FALSE(c.codec.SendAntennaMessage(1, 4, 1));
    EXPECT_FALSE(c.codec.SendRadioMessage(7000));
    EXPECT_THAT(c.host.messages,
                ElementsAre("Failed to send Antenna message", "Failed to send Radio message"));
    // Each failed send shows one message naming the message and asks once for a reconnect.
    EXPECT_THAT(c.host.calls, ElementsAre("Reconnect", "Reconnect"));
    c.host.sendOk = true;
    c.codec.SendHelloMessage(1, 1);
    // A failed send still uses its number: the two failures took 1 and 2, so the Hello carries 3.
    EXPECT_NE(c.host.sent.back().find("\"Sequence\" : 3,"), std::string::npos);
}

TEST(PanelCodecEnvelope, RefusesIncompleteHeadersAndAcceptsAnyVersion) {
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::string> messages;
        bool applied;
    };
    const std::string state = "{\"TXLongName\" : \"Beam\"}";
    // Version 0, a negative sequence and any missing member among name, sequence, version and
    // parameters count as missing headers; version 7 and an unknown extra member are accepted, and
    // a relayed Logger is refused as unknown.
    const Case cases[] = {
        {"no members", "{}", {"Message is empty or unreadable"}, false},
        {"version 0",
         "{\"Message\":\"State\",\"Sequence\":1,\"Version\":0,\"Parameters\":" + state + "}",
         {"Partial message received - header fields are missing"}, false},
        {"no version", "{\"Message\":\"State\",\"Sequence\":1,\"Parameters\":" + state + "}",
         {"Partial message received - header fields are missing"}, false},
        {"no name", "{\"Sequence\":1,\"Version\":1,\"Parameters\":" + state + "}",
         {"Partial message received - header fields are missing"}, false},
        {"negative sequence",
         "{\"Message\":\"State\",\"Sequence\":-1,\"Version\":1,\"Parameters\":" + state + "}",
         {"Partial message received - header fields are missing"}, false},
        {"no parameters", "{\"Message\":\"State\",\"Sequence\":1,\"Version\":1}",
         {"Partial message received - header fields are missing"}, false},
        {"version 7",
         "{\"Message\":\"State\",\"Sequence\":1,\"Version\":7,\"Parameters\":" + state + "}", {},
         true},
        {"extra header member",
         "{\"Message\":\"State\",\"Extra\":5,\"Sequence\":1,\"Version\":1,\"Parameters\":" + state +
             "}",
         {}, true},
        {"relayed Logger", Message("Logger", 1, "{\"Station\":1,\"Radio\":1,\"Message\":\"x\"}"),
         {"Unknown message Logger received from client"}, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Codec c;
        // A refused message is not a parser error, so Feed still returns JSON_MORE and waits for
        // the next document.
        EXPECT_EQ(c.Feed(k.text), JSON_MORE);
        EXPECT_EQ(c.host.messages, k.messages);
        // applied means the host saw at least one call; the State parameters here yield exactly
        // one Names call.
        EXPECT_EQ(!c.host.calls.empty(), k.applied);
    }
}

TEST(PanelCodecEnvelope, ReportsASequenceGapOnceAndStillApplies) {
    Codec c;
    c.Feed(Message("Server", 40, "{\"Name\" : \"ZEVO test server\"}"));
    c.Feed(Message("State", 41, "{\"TXLongName\" : \"A\"}"));
    EXPECT_THAT(c.host.messages, IsEmpty());
    c.Feed(Message("State", 43, "{\"TXLongName\" : \"B\"}"));
    c.Feed(Message("State", 44, "{\"TXLongName\" : \"C\"}"));
    // Only 43 is reported: after it the expected number follows the received one, so 44 is in
    // order, and all three States are still applied.
    EXPECT_THAT(c.host.messages, ElementsAre("Got sequence number 43, expected 42"));
    EXPECT_THAT(c.host.calls, ElementsAre("Names A|<none> -1 -1", "Names B|<none> -1 -1",
                                          "Names C|<none> -1 -1"));
    EXPECT_EQ(c.codec.LastReceivedSequence(), 44);
}

TEST(PanelCodecStream, HandlesADocumentSplitAnywhereAndTwoInOneRead) {
    const std::string text = Message("Server", 6, "{}") +
                             Message("State", 7, "{\"TXLongName\" : \"Yagi\", \"RXLongName\" : \"Loop\"}");
    // Cuts run from 0 to the full length inclusive, so both an empty first piece and an empty
    // second piece are covered.
    for (std::size_t cut = 0; cut <= text.size(); ++cut) {
        SCOPED_TRACE(cut);
        Codec c;
        EXPECT_EQ(c.codec.Feed(c.parser, text.data(), cut), JSON_MORE);
        EXPECT_EQ(c.codec.Feed(c.parser, text.data() + cut, text.size() - cut), JSON_MORE);
        // The Server message makes no host call, so the only call is the State's Names; no TXId or
        // RXId gives -1 for both.
        EXPECT_THAT(c.host.calls, ElementsAre("Names Yagi|Loop -1 -1"));
        EXPECT_THAT(c.host.messages, IsEmpty());
    }
}

TEST(PanelCodecStream, ShowsTheParsersErrors) {
    Codec c;
    EXPECT_NE(c.Feed("{\"Message\" : ]"), JSON_MORE);
    ASSERT_EQ(c.host.messages.size(), 1u);
    // rfind with position 0 checks only the start, so this is a prefix test for "JSON: ".
    EXPECT_EQ(c.host.messages[0].rfind("JSON: ", 0), 0u) << c.host.messages[0];
}

TEST(PanelCodecReaders, NumbersFlagsAndTexts) {
    struct Case {
        const char* value;
        int32_t number;
        bool flag;
        const char* text;   // null: none
    };
    // Numbers truncate (12.5 gives 12), numeric strings convert, other strings give 0, only the
    // literal true is a flag, and Text exists only for numbers and strings, keeping a number's own
    // spelling.
    const Case cases[] = {
        {"12.5", 12, false, "12.5"},   {"\"7\"", 7, false, "7"},
        {"\"abc\"", 0, false, "abc"},  {"true", 0, true, nullptr},
        {"\"true\"", 0, false, "true"}, {"false", 0, false, nullptr},
        {"null", 0, false, nullptr},   {"{\"a\":1}", 0, false, nullptr},
        {"-40", -40, false, "-40"},    {"99999999999", 2147483647, false, "99999999999"},
        {"-99999999999", -2147483647 - 1, false, "-99999999999"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.value);
        Json parser;
        JsonValue* root = nullptr;
        ASSERT_EQ(parser.ParseText(&root, std::string("{\"v\" : ") + k.value + "}"), JSON_OK);
        // Two GetChild steps reach the value of "v" beneath the parsed root object.
        const JsonValue* value = root->GetChild()->GetChild();
        EXPECT_EQ(panelread::Number(value), k.number);
        EXPECT_EQ(panelread::Flag(value), k.flag);
        const OptionalText text = panelread::Text(value);
        EXPECT_EQ(text.has_value(), k.text != nullptr);
        if (text && k.text) {
            EXPECT_EQ(*text, k.text);
        }
        // Each case parses its own document, so each root is freed before the next parse.
        Json::FreeDocument(&root);
    }
}

TEST(PanelCodecReaders, ConfigurationBuildsEntriesAndLaysThemOut) {
    Codec c;
    c.Receive("Configuration",
              "{\"Station\" : 1, \"Radio\" : 1, \"LowerFrequency\" : 14000, \"UpperFrequency\" : 14350,"
              " \"Antennas\" : [ {\"Antenna\" : 10, \"ShortName\" : \"4el\", \"LongName\" : \"Four\","
              "  \"Description\" : [{\"Rotator\" : 1}, {\"Group\" : 2}, {\"Rotator\" : 3}],"
              "  \"Additive\" : true, \"Row\" : 0, \"Column\" : 2},"
              " {\"Antenna\" : 11, \"Description\" : [{\"Rotator\" : 4, \"Rotator\" : 5}]},"
              " {} ],"
              " \"Functions\" : [ {\"Function\" : 5, \"ShortName\" : \"SCN\", \"Momentary\" : true,"
              "  \"Alternate\" : true, \"Row\" : 4, \"Column\" : 1} ] }");
    EXPECT_THAT(c.host.messages, IsEmpty());
    // Clear comes first, antennas then functions are added in order, an empty element is still
    // added with id -1, and the layout with both frequencies comes last.
    EXPECT_THAT(c.host.calls,
                ElementsAre("Clear", "Add 10", "Add 11", "Add -1", "Add 5", "Layout 14000 14350"));
    ASSERT_EQ(c.host.entries.size(), 4u);
    const PanelEntry& beam = c.host.entries[0];
    EXPECT_EQ(beam.shortName, "4el");
    EXPECT_EQ(beam.longName, "Four");
    EXPECT_TRUE(beam.additive);
    EXPECT_EQ(beam.row, 0);
    EXPECT_EQ(beam.column, 2);
    // Description elements without a Rotator member, such as the Group, add nothing; in an element
    // with two Rotator members only the second, 5, is kept.
    EXPECT_EQ(beam.rotatorIds, (std::vector<int32_t>{1, 3}));
    EXPECT_EQ(c.host.entries[1].rotatorIds, (std::vector<int32_t>{5}));
    const PanelEntry& empty = c.host.entries[2];
    EXPECT_EQ(empty.id, -1);
    EXPECT_FALSE(empty.shortName);
    EXPECT_EQ(empty.row, -1);
    EXPECT_EQ(empty.column, -1);
    const PanelEntry& function = c.host.entries[3];
    EXPECT_EQ(function.kind, kPanelFunction);
    EXPECT_TRUE(function.momentary);
    EXPECT_TRUE(function.alternate);
}

TEST(PanelCodecReaders, TwirlIgnoresFlagsAndNeverLaysOut) {
    Codec c(PanelVariant::Twirl);
    c.Receive("Configuration",
              "{\"LowerFrequency\" : 7000, \"Antennas\" : [{\"Antenna\" : 6, \"Additive\" : true}],"
              " \"Functions\" : [{\"Function\" : 1, \"Alternate\" : true}]}");
    // Twirl clears and adds as Tessel does but makes no layout call and leaves the Additive and
    // Alternate flags false.
    EXPECT_THAT(c.host.calls, ElementsAre("Clear", "Add 6", "Add 1"));
    EXPECT_FALSE(c.host.entries[0].additive);
    EXPECT_FALSE(c.host.entries[1].alternate);
}

TEST(PanelCodecReaders, MalformedPartsStopWhereTheyAre) {
    struct Case {
        const char* name;
        const char* message;
        std::string parameters;
        std::vector<std::string> calls;
        std::vector<std::string> messages;
    };
    // An array where an object is expected stops the Configuration there with one message; the
    // entry whose Description is wrong is still added and still laid out with -1 for both absent
    // frequencies.
    const Case cases[] = {
        {"antennas not an array", "Configuration",
         "{\"Functions\" : [{\"Function\" : 3}], \"Antennas\" : {\"Antenna\" : 1}}",
         {"Clear", "Add 3"}, {"Configuration antennas parameters are not an object"}},
        {"functions not an array", "Configuration", "{\"Functions\" : 5}", {"Clear"},
         {"Configuration functions parameters are not an object"}},
        {"description not an array", "Configuration",
         "{\"Antennas\" : [{\"Antenna\" : 2, \"Description\" : 4, \"ShortName\" : \"late\"}]}",
         {"Clear", "Add 2", "Layout -1 -1"},
         {"Configuration antenna description parameters are not an object"}},
        {"empty parameters", "Configuration", "{}", {},
         {"Message parameters are empty or unreadable"}},
        {"parameters an array", "State", "[{\"TXLongName\" : \"x\"}]", {"Names <none>|<none> -1 -1"},
         {"Message parameters are not an object"}},
        {"state antennas not an array", "State", "{\"Antennas\" : 3}", {},
         {"Message parameters are not an object"}},
        {"state antenna not an object", "State", "{\"Antennas\" : [3]}", {},
         {"Antenna parameters are not an object"}},
        {"state functions not an array", "State", "{\"Functions\" : {}}", {},
         {"Function parameters are not an object"}},
        {"state function not an object", "State", "{\"Functions\" : [[1]]}", {},
         {"Function child parameters are not an object"}},
        {"state elements without a value", "State",
         "{\"Antennas\" : [{\"Antenna\" : 1, \"TX\" : 1}, {\"Antenna\" : 2, \"TX\" : 1, \"RX\" : -1},"
         " {}, {\"Antenna\" : 3, \"TX\" : 2, \"RX\" : 1, \"Highlight\" : true}],"
         " \"Functions\" : [{\"Function\" : 5, \"State\" : 2}, {\"Function\" : 6}],"
         " \"TXLongName\" : \"Dipole\"}",
         {"State 3 2 1 h 0", "State 5 2 2 - 1", "Names Dipole|<none> -1 -1"}, {}},
        {"rotation empty", "Rotation", "[]", {}, {"Rotation parameters are empty or unreadable"}},
        {"rotation without position", "Rotation",
         "{\"Rotator\" : 2, \"CCWLimit\" : 180, \"Rotation\" : 450}",
         {"Rotation 2 180 450 2147483647"}, {}},
        {"rotation without rotator", "Rotation", "{\"Position\" : 20}", {}, {}},
        {"rotators", "Rotators",
         "{\"Rotators\" : [{\"Rotator\" : 1, \"ShortName\" : \"Tower\", \"LongName\" : \"Main\","
         " \"HasStop\" : true}, {}, {\"ShortName\" : \"no id\"}, {\"Rotator\" : 2}]}",
         {"Rotator 1 Tower Main stop", "Rotator 2 <none> <none>"}, {}},
        {"rotators not an array", "Rotators", "{\"Rotators\" : 1}", {},
         {"Rotators parameters are not an array"}},
        {"rotators member not an object", "Rotators", "{\"Rotators\" : [{\"Rotator\" : 1}, 2]}",
         {"Rotator 1 <none> <none>"}, {"Rotators array member is not an object"}},
        {"rotators parameters an array", "Rotators", "[1]", {}, {"Rotator parameters are not an object"}},
    };
    // Every case goes through Receive, so a Server message sets the sequence first and the case's
    // message arrives at 1 without a gap report.
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Codec c;
        c.Receive(k.message, k.parameters);
        EXPECT_EQ(c.host.calls, k.calls);
        EXPECT_EQ(c.host.messages, k.messages);
    }
}

TEST(PanelCodecReaders, TwirlReadsTheIdsAndLeavesRotatorsAlone) {
    Codec c(PanelVariant::Twirl);
    c.Receive("State", "{\"TXId\" : 13, \"RXId\" : 11, \"TXLongName\" : \"A\", \"RXLongName\" : \"B\","
                       " \"Antennas\" : [{\"Antenna\" : 3, \"TX\" : 2, \"RX\" : 1, \"Highlight\" : true}]}");
    // Sequences 2 and 3 follow Receive's 1, so any message here would come from the Rotators or
    // Rotation handling, not from a gap.
    c.Feed(Message("Rotators", 2, "{\"Rotators\" : 5}") + Message("Rotation", 3, "7"));
    // Twirl passes the TXId and RXId through to Names, reports no highlight although Highlight is
    // true, and makes no call and shows no message for even malformed Rotators and Rotation.
    EXPECT_THAT(c.host.calls, ElementsAre("State 3 2 1 - 0", "Names A|B 13 11"));
    EXPECT_THAT(c.host.messages, IsEmpty());
}

}  // namespace
