/*
 * Checks a streaming JSON parser that reads a byte stream in fragments of any size and builds a
 * tree of JsonValue nodes for each top-level object. It either hands each finished tree to a
 * callback or keeps it for the caller. Table-driven cases go through RunEverySplit, which feeds
 * the same input whole, byte by byte and in every two-piece split, and demands the same documents,
 * first non-MORE result and log lines each time. That exercises the parser's state between
 * fragments at every byte boundary. The server form keeps string and number text as written, while
 * the client form decodes escapes and skips documents with invalid UTF-8. Further tests cover
 * document ownership after ParseText, member lookup and insertion, the limits on nesting, node
 * count and token length, and ReadFile with its "#" comment lines and line counting.
 */
#include "json/Json.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "json/tests/JsonTestSupport.h"

namespace {

using Docs = std::vector<std::string>;
using Lines = std::vector<std::string>;

// One input stream and what the parser must produce from it. The same expectations are checked for
// every way RunEverySplit cuts the input, so a case passes only if fragment boundaries make no
// difference.
struct StreamCase {
    const char* name;
    // May hold NUL bytes, so the cases that need one build the string with an explicit length
    // rather than from a C string.
    std::string input;
    Docs docs;      // documents handed to the callback, in order
    int result;     // first result other than JSON_MORE
    // Expected log lines in order, each the full text; an empty list means nothing may be logged.
    Lines log;
};

const StreamCase kServerCases[] = {
    {"two documents back to back", R"({"a":1}{"b":2})", {"{a=N1}", "{b=N2}"}, JSON_MORE, {}},
    {"one document", R"({"a":1})", {"{a=N1}"}, JSON_MORE, {}},
    {"full number grammar", R"({"a":-0.5e+3,"b":0,"c":-0,"d":1E5,"e":12.5,"f":2e-7,"g":10})",
     {"{a=N-0.5e+3,b=N0,c=N-0,d=N1E5,e=N12.5,f=N2e-7,g=N10}"}, JSON_MORE, {}},
    {"leading zero", R"({"a":01})", {}, JSON_BAD_CHARACTER,
     {"JSON: Invalid character '1' in number"}},
    {"fraction without digits", R"({"a":1.})", {}, JSON_BAD_CHARACTER,
     {"JSON: Invalid character '}' in number"}},
    {"exponent without digits", R"({"a":1e})", {}, JSON_BAD_CHARACTER,
     {"JSON: Invalid character '}' in number"}},
    {"lone minus", R"({"a":-})", {}, JSON_BAD_CHARACTER, {"JSON: Invalid character '}' in number"}},
    {"plus sign", R"({"a":+1})", {}, JSON_BAD_CHARACTER, {"JSON: Unexpected character '+' in object"}},
    {"escape kept raw", R"({"a":"x\ny\u00e9\"z"})", {R"({a=Sx\ny\u00e9\"z})"}, JSON_MORE, {}},
    {"8-bit bytes kept", "{\"a\":\"\xe9t\xc3\xa9\"}", {"{a=S\xe9t\xc3\xa9}"}, JSON_MORE, {}},
    {"raw line feed in string", "{\"a\":\"x\ny\"}", {}, JSON_BAD_CHARACTER,
     {"JSON: Invalid control character 0xa in string"}},
    {"bad escape", R"({"a":"\x"})", {}, JSON_BAD_CHARACTER,
     {"JSON: Unexpected character 'x' in escape sequence"}},
    {"bad hex digit", R"({"a":"\u00g0"})", {}, JSON_BAD_CHARACTER,
     {"JSON: Unexpected character 'g' in escape sequence"}},
    {"misspelt true", R"({"a":tru})", {}, JSON_BAD_CHARACTER,
     {"JSON: Unexpected character '}' (possible misspelling of 'true')"}},
    {"misspelt false", R"({"a":fals})", {}, JSON_BAD_CHARACTER,
     {"JSON: Unexpected character '}' (possible misspelling of 'false')"}},
    {"misspelt null", R"({"a":nul})", {}, JSON_BAD_CHARACTER,
     {"JSON: Unexpected character '}' (possible misspelling of 'null')"}},
    {"literals", R"({"a":true,"b":false,"c":null})", {"{a=T,b=F,c=Z}"}, JSON_MORE, {}},
    {"top-level array", "[1]", {}, JSON_SYNTAX,
     {"JSON: Found start of object when expecting an object"}},
    {"trailing comma in array", R"({"a":[1,2,]})", {"{a=[N1,N2]}"}, JSON_MORE, {}},
    {"trailing comma in object", R"({"a":1,})", {}, JSON_SYNTAX,
     {"JSON: Found start of object when expecting label"}},
    {"duplicate names kept", R"({"a":1,"a":2})", {"{a=N1,a=N2}"}, JSON_MORE, {}},
    {"empty object", "{}", {"{}"}, JSON_MORE, {}},
    {"nesting", R"({"a":{"b":[{"c":[]},[true,{}]]},"d":"e"})", {"{a={b=[{c=[]},[T,{}]]},d=Se}"},
     JSON_MORE, {}},
    {"white space everywhere", " \t\r\n{ \"a\" :\r\n [ 1 , 2 ] \t}\n ", {"{a=[N1,N2]}"}, JSON_MORE, {}},
    {"missing colon", R"({"a" 1})", {}, JSON_SYNTAX,
     {"JSON: Found start of object when expecting separator"}},
    {"missing value", R"({"a":})", {}, JSON_SYNTAX,
     {"JSON: Found start of object when expecting a value"}},
    {"missing separator", R"({"a":1 "b":2})", {}, JSON_SYNTAX,
     {"JSON: Found start of object when expecting separator or end of object"}},
    {"array without separator", R"({"a":[1 2]})", {}, JSON_SYNTAX,
     {"JSON: Found start of object when expecting separator or end of array"}},
    {"colon in array", R"({"a":[:]})", {}, JSON_SYNTAX,
     {"JSON: Found start of object when expecting a value or end of array"}},
    {"number as label", R"({1 :2})", {}, JSON_SYNTAX,
     {"JSON: Found start of object when expecting label or end of object"}},
    // ":" does not end a number, so the lexer is still reading one when it fails.
    {"number cut by a colon", R"({1:2})", {}, JSON_SYNTAX,
     {"JSON: Found number when expecting label or end of object"}},
    {"8-bit byte outside a string", "{\"a\":\xc3}", {}, JSON_BAD_CHARACTER,
     {"JSON: Unexpected control character 0xffffffc3 in object"}},
    {"control byte outside a string", std::string("{\"a\":\x01}"), {}, JSON_BAD_CHARACTER,
     {"JSON: Unexpected control character 0x1 in object"}},
    {"NUL inside a string kept", std::string("{\"a\":\"x\0y\"}", 11), {std::string("{a=Sx\0y}", 8)},
     JSON_MORE, {}},
    // Line counting starts after the first document that had members.
    {"line suffix in second document", "{\"a\":1}\n\n{\"b\":tru}", {"{a=N1}"}, JSON_BAD_CHARACTER,
     {"JSON: Unexpected character '}' (possible misspelling of 'true') at line 3     "}},
    {"CR LF counts one line", "{\"a\":1}\r\n\r\n{\"b\":tru}", {"{a=N1}"}, JSON_BAD_CHARACTER,
     {"JSON: Unexpected character '}' (possible misspelling of 'true') at line 3     "}},
    {"empty object leaves counting off", "{}\n\n{\"b\":tru}", {"{}"}, JSON_BAD_CHARACTER,
     {"JSON: Unexpected character '}' (possible misspelling of 'true')"}},
    // After an error the partial document is dropped and the next one is read.
    {"good document after a bad one", R"({"a":tru}{"b":2})", {"{b=N2}"}, JSON_BAD_CHARACTER,
     {"JSON: Unexpected character '}' (possible misspelling of 'true')"}},
    {"garbage before a document", R"(garbage, more ] } {"b":2})", {"{b=N2}"}, JSON_SYNTAX,
     {"JSON: Unexpected character 'g' in object"}},
    {"cut document, new one starts", R"({"a":{"x" {"b":2})", {"{b=N2}"}, JSON_SYNTAX,
     {"JSON: Found start of object when expecting separator"}},
    {"misspelling right before a document", R"({"a":tr{"b":2})", {"{b=N2}"}, JSON_BAD_CHARACTER,
     {"JSON: Unexpected character '{' (possible misspelling of 'true')"}},
    {"two errors, two lines", R"({"a":01}{"b":tru}{"c":3})", {"{c=N3}"}, JSON_BAD_CHARACTER,
     {"JSON: Invalid character '1' in number",
      "JSON: Unexpected character '}' (possible misspelling of 'true')"}},
};

// All three parts are compared, so a split that yields the right documents but a different result
// or log still fails.
void ExpectOutcome(const StreamCase& c, const FeedOutcome& got) {
    EXPECT_EQ(got.docs, c.docs);
    EXPECT_EQ(got.firstResult, c.result);
    EXPECT_EQ(got.log, c.log);
}

// For an input of n bytes this makes n + 1 feeds: once whole, once a byte at a time, and n - 1
// times in two pieces with the cut after byte 1 up to n - 1. For {"a":1} (7 bytes) that means cuts
// 1 to 6. Cuts 0 and n are not tried, because one piece would be empty.
void RunEverySplit(JsonMode mode, const StreamCase& c) {
    // Traces nest, so a failure names the case and then the way it was fed.
    SCOPED_TRACE(c.name);
    {
        SCOPED_TRACE("whole");
        ExpectOutcome(c, FeedWhole(mode, c.input));
    }
    {
        SCOPED_TRACE("byte by byte");
        ExpectOutcome(c, FeedByteByByte(mode, c.input));
    }
    for (std::size_t cut = 1; cut < c.input.size(); ++cut) {
        SCOPED_TRACE("two pieces, cut after " + std::to_string(cut));
        ExpectOutcome(c, FeedPieces(mode, c.input, {cut}));
    }
}

TEST(Json, ServerFormParsesWholeAndInAnySplit) {
    for (const auto& c : kServerCases) RunEverySplit(JsonMode::Server, c);
}

// The client form: UTF-8 and escape sequences decoded into UTF-8 text.
const StreamCase kClientCases[] = {
    {"simple escapes", R"({"a":"q\"s\/b\\"})", {R"({a=Sq"s/b\})"}, JSON_MORE, {}},
    {"control escapes", R"({"a":"\b\f\n\r\t"})", {"{a=S\b\f\n\r\t}"}, JSON_MORE, {}},
    {"unicode escapes", R"({"a":"\u00e9\u20AC\u0041"})", {"{a=S\xc3\xa9\xe2\x82\xac" "A}"}, JSON_MORE, {}},
    {"surrogate pair", R"({"a":"\uD83D\uDE00"})", {"{a=S\xf0\x9f\x98\x80}"}, JSON_MORE, {}},
    {"lone high surrogate", R"({"a":"\uD83Dx"})", {"{a=S\xef\xbf\xbdx}"}, JSON_MORE, {}},
    {"high surrogate at end", R"({"a":"\uD83D"})", {"{a=S\xef\xbf\xbd}"}, JSON_MORE, {}},
    {"high surrogate then other escape", R"({"a":"\uD83D\u0041"})", {"{a=S\xef\xbf\xbd" "A}"},
     JSON_MORE, {}},
    {"lone low surrogate", R"({"a":"\uDE00"})", {"{a=S\xef\xbf\xbd}"}, JSON_MORE, {}},
    {"label decoded too", R"({"\u0041b":1})", {"{Ab=N1}"}, JSON_MORE, {}},
    {"raw UTF-8 kept", "{\"a\":\"\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80\"}",
     {"{a=S\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80}"}, JSON_MORE, {}},
    // Text that is not UTF-8: the document is read to its end and left out with one line; the
    // stream stays in step.
    {"bad continuation byte", "{\"a\":\"\xc3(\"}", {}, JSON_SKIPPED,
     {"JSON: Invalid UTF-8 (byte 0x28) in string, message skipped"}},
    {"stray continuation byte", "{\"a\":\"\x80\"}", {}, JSON_SKIPPED,
     {"JSON: Invalid UTF-8 (byte 0x80) in string, message skipped"}},
    {"overlong form", "{\"a\":\"\xc0\x80\"}", {}, JSON_SKIPPED,
     {"JSON: Invalid UTF-8 (byte 0x80) in string, message skipped"}},
    {"encoded surrogate", "{\"a\":\"\xed\xa0\x80\"}", {}, JSON_SKIPPED,
     {"JSON: Invalid UTF-8 (byte 0x80) in string, message skipped"}},
    {"past U+10FFFF", "{\"a\":\"\xf4\x90\x80\x80\"}", {}, JSON_SKIPPED,
     {"JSON: Invalid UTF-8 (byte 0x80) in string, message skipped"}},
    {"bad lead byte", "{\"a\":\"\xff\"}", {}, JSON_SKIPPED,
     {"JSON: Invalid UTF-8 (byte 0xff) in string, message skipped"}},
    {"sequence cut by the closing quote", "{\"a\":\"x\xc3\",\"b\":1}{\"c\":2}", {"{c=N2}"},
     JSON_SKIPPED, {"JSON: Invalid UTF-8 (byte 0x22) in string, message skipped"}},
    {"bad UTF-8 then good message", "{\"a\":\"\xc3(\"}{\"b\":\"\xc3\xa9\"}", {"{b=S\xc3\xa9}"},
     JSON_SKIPPED, {"JSON: Invalid UTF-8 (byte 0x28) in string, message skipped"}},
    {"Windows-1252 names in nested objects, one line",
     "{\"M\":\"C\",\"P\":{\"A\":[{\"L\":\"K\xfcrzel\"},{\"L\":\"\xe9t\xe9\"}]}}{\"M\":\"S\"}",
     {"{M=SS}"}, JSON_SKIPPED, {"JSON: Invalid UTF-8 (byte 0xfc) in string, message skipped"}},
    {"bad byte in a label", "{\"\xfc\":1}{\"b\":2}", {"{b=N2}"}, JSON_SKIPPED,
     {"JSON: Invalid UTF-8 (byte 0xfc) in string, message skipped"}},
    {"one line per skipped message", "{\"a\":\"\xfc\"}{\"b\":\"\xfd\"}", {}, JSON_SKIPPED,
     {"JSON: Invalid UTF-8 (byte 0xfc) in string, message skipped",
      "JSON: Invalid UTF-8 (byte 0xfd) in string, message skipped at line 1     "}},
    {"a document cut by an error forgets its bad text", "{\"a\":\"\xfc\",]}{\"b\":2}", {"{b=N2}"},
     JSON_SYNTAX, {"JSON: Invalid UTF-8 (byte 0xfc) in string, message skipped",
                   "JSON: Found start of object when expecting label"}},
    {"numbers unchanged", R"({"a":-0.5e+3})", {"{a=N-0.5e+3}"}, JSON_MORE, {}},
    {"lines counted for messages", "{\"a\":1}\r\n{\"b\":\"\xc3(\"}", {"{a=N1}"}, JSON_SKIPPED,
     {"JSON: Invalid UTF-8 (byte 0x28) in string, message skipped at line 2     "}},
};

// Client cases: escapes become UTF-8, and lone or unmatched surrogates become the three bytes of
// U+FFFD. A document with invalid UTF-8 is read to its end, not delivered, and reported as
// JSON_SKIPPED with one log line.
TEST(Json, ClientFormDecodesInAnySplit) {
    for (const auto& c : kClientCases) RunEverySplit(JsonMode::Client, c);
}

// The first document is skipped for bad UTF-8 and the second fails on a misspelling, yet the call
// reports JSON_BAD_CHARACTER: within one call an error outranks a skip as the first result. Each
// faulty document still logs its own line, and the third document is delivered.
TEST(Json, AnErrorInTheSameBufferOutranksASkippedDocument) {
    const FeedOutcome got = FeedWhole(JsonMode::Client, "{\"a\":\"\xfc\"}{\"b\":tru}{\"c\":3}");
    EXPECT_EQ(got.docs, Docs{"{c=N3}"});
    EXPECT_EQ(got.firstResult, JSON_BAD_CHARACTER);
    EXPECT_EQ(got.log.size(), 2u);
}

// With StopAtError set, ParseFragment returns at the first error instead of moving on, so the rest
// of that buffer, including the valid {"ok":1}, is never delivered.
TEST(Json, StoppingAtAnErrorHandsOverNothingFromInsideTheBrokenDocument) {
    // A message with a syntax error whose parameters look like a message of their own.
    const std::string broken = R"({"Message":x,"P":{"Message":"Antenna","Sequence":1}})";
    for (JsonMode mode : {JsonMode::Server, JsonMode::Client}) {
        Json json(mode);
        json.StopAtError(true);
        Collected collected;
        const std::string text = broken + R"({"ok":1})";
        EXPECT_EQ(json.ParseFragment(text.data(), text.size(), &collected, &Collected::Callback),
                  JSON_BAD_CHARACTER);
        // The nested object with its own "Message" member belongs to the broken document and must
        // not reach the callback as if it were a message.
        EXPECT_TRUE(collected.docs.empty());
        // The next call looks for a new document, and finds it.
        const std::string next = R"(}{"ok":2})";
        // The leftover "}" at the start of this buffer is passed over without a new error, and
        // then {"ok":2} is read.
        EXPECT_EQ(json.ParseFragment(next.data(), next.size(), &collected, &Collected::Callback), JSON_MORE);
        EXPECT_EQ(collected.docs, Docs{"{ok=N2}"});
    }
}

// Server nodes carry the line they were read on; client nodes report 0.
TEST(Json, NodesCarryLinesOnlyInServerForm) {
    const std::string text = "{\"a\":1}\n{\n\"b\":\n2}";
    struct Lines {
        std::vector<uint32_t> of;
        static void Callback(void* context, JsonValue* root) {
            auto* self = static_cast<Lines*>(context);
            for (const JsonValue* l = root->GetChild(); l; l = l->GetNext()) {
                self->of.push_back(l->GetLine());
                self->of.push_back(l->GetChild()->GetLine());
            }
        }
    };
    Lines server, client;
    Json serverJson(JsonMode::Server), clientJson(JsonMode::Client);
    serverJson.ParseFragment(text.data(), text.size(), &server, &Lines::Callback);
    clientJson.ParseFragment(text.data(), text.size(), &client, &Lines::Callback);
    // The first document is read with lines not counted; counting starts at 1 after it.
    EXPECT_EQ(server.of, (std::vector<uint32_t>{0, 0, 3, 4}));
    EXPECT_EQ(client.of, (std::vector<uint32_t>{0, 0, 0, 0}));
}

// Feeding whole and byte by byte must leave the same counter. An empty object does not start
// counting, so "{}\n\n" leaves 0. {"a":1} sets 1 and each line end adds one, with CR LF counted
// once and a lone CR counted alone, so any two line ends give 3. The last case ends at 1 because
// the second document resets the count.
TEST(Json, LineCountingStartsAfterADocumentWithMembers) {
    const struct {
        const char* input;
        uint32_t lineCounter;
    } cases[] = {
        {"{}\n\n", 0},
        {"{\"a\":1}", 1},
        {"{\"a\":1}\n\n", 3},
        {"{\"a\":1}\r\n\r\n", 3},
        {"{\"a\":1}\r\r", 3},
        {"{\"a\":1}\n\n{\"b\":2}", 1},   // and restarts with every document
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        EXPECT_EQ(FeedWhole(JsonMode::Server, c.input).lineCounter, c.lineCounter);
        EXPECT_EQ(FeedByteByByte(JsonMode::Server, c.input).lineCounter, c.lineCounter);
    }
}

// Without a callback a finished document stays in the parser. Trailing white space still returns
// JSON_COMPLETE, but the start of a second document is a logged syntax error.
TEST(Json, WithoutCallbackTheDocumentStaysAndMoreIsAnError) {
    LogCapture log;
    Json json;
    const std::string two = R"({"a":1}{"b":2})";
    EXPECT_EQ(json.ParseFragment(two.data(), 7), JSON_COMPLETE);
    EXPECT_EQ(json.ParseFragment(" \n", 2), JSON_COMPLETE);
    EXPECT_EQ(json.ParseFragment(two.data() + 7, 7), JSON_SYNTAX);
    EXPECT_EQ(log.lines, Lines{"JSON: Found start of object after end of document"});
}

// Without a callback every byte before the closing brace returns JSON_MORE, and that brace returns
// JSON_COMPLETE.
TEST(Json, WithoutCallbackEveryPieceButTheLastIsMore) {
    const std::string text = R"({"a":1})";
    Json json;
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
        EXPECT_EQ(json.ParseFragment(&text[i], 1), JSON_MORE) << "byte " << i;
    }
    EXPECT_EQ(json.ParseFragment(&text.back(), 1), JSON_COMPLETE);
}

// With a callback even the closing brace returns JSON_MORE. The check at the top of each turn
// shows the document is delivered only during the call that consumes the last byte.
TEST(Json, CallbackRunsWhileTheClosingBraceIsConsumed) {
    const std::string text = R"({"a":1})";
    Collected collected;
    Json json;
    for (std::size_t i = 0; i < text.size(); ++i) {
        EXPECT_EQ(collected.docs.size(), 0u);
        EXPECT_EQ(json.ParseFragment(&text[i], 1, &collected, &Collected::Callback), JSON_MORE);
    }
    EXPECT_EQ(collected.docs, Docs{"{a=N1}"});
}

// ParseText gives JSON_OK and a root only for exactly one complete document. A cut or empty text
// gives JSON_MORE, and trailing text or a second document gives JSON_SYNTAX; in both cases the
// root stays null.
TEST(Json, ParseTextHandsOutTheDocument) {
    struct Case {
        const char* text;
        int result;
        const char* dump;
    };
    const Case cases[] = {
        {R"({"a":[1,{"b":null}]})", JSON_OK, "{a=[N1,{b=Z}]}"},
        {R"({"a":1)", JSON_MORE, nullptr},
        {"", JSON_MORE, nullptr},
        {R"({"a":1} x)", JSON_SYNTAX, nullptr},
        {R"({"a":1}{"b":2})", JSON_SYNTAX, nullptr},
    };
    // Captures the log lines written by the failing cases.
    LogCapture log;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        JsonValue* root = nullptr;
        {
            Json json;
            EXPECT_EQ(json.ParseText(&root, c.text), c.result);
        }   // the document outlives the parser
        if (c.dump != nullptr) {
            ASSERT_NE(root, nullptr);
            EXPECT_EQ(Dump(root), c.dump);
        } else {
            EXPECT_EQ(root, nullptr);
        }
        // FreeDocument takes the pointer's address and sets it to null; it is called for the null
        // roots of the failing cases too.
        Json::FreeDocument(&root);
        EXPECT_EQ(root, nullptr);
    }
}

TEST(Json, DocumentsOfOneParserLiveSideBySide) {
    // Each document handed out keeps its own memory: parsing the next one, or a failed parse in
    // between, leaves the earlier ones as they were.
    Json json;
    JsonValue* first = nullptr;
    JsonValue* second = nullptr;
    ASSERT_EQ(json.ParseText(&first, R"({"a":[1,"x"]})"), JSON_OK);
    {
        LogCapture log;
        JsonValue* none = nullptr;
        // A cut text and a syntax error between two successful parses must leave the first
        // document as it was.
        EXPECT_EQ(json.ParseText(&none, R"({"b":)"), JSON_MORE);
        EXPECT_EQ(json.ParseText(&none, R"({"b" 1})"), JSON_SYNTAX);
    }
    ASSERT_EQ(json.ParseText(&second, R"({"c":{"d":true}})"), JSON_OK);
    EXPECT_EQ(Dump(first), "{a=[N1,Sx]}");
    EXPECT_EQ(Dump(second), "{c={d=T}}");
    // Freeing the first document leaves the second readable, so freeing one does not release the
    // other's nodes.
    Json::FreeDocument(&first);
    EXPECT_EQ(Dump(second), "{c={d=T}}");
    Json::FreeDocument(&second);
}

TEST(Json, AStreamParserReusesItsMemoryForMessagesOfAnySize) {
    // Small, large (past the first memory block), then small again, and the same three once
    // more: every message arrives whole and the parser's memory is reused between them.
    std::string large = R"({"big":[)";
    std::string largeDump = "{big=[";
    // Element i is {"n":i,"s":"item i"} and dumps as {n=Ni,s=Sitem i}; a comma goes before every
    // element but the first.
    for (int i = 0; i < 3000; ++i) {
        large += (i ? "," : "") + std::string(R"({"n":)") + std::to_string(i) + R"(,"s":"item )" +
                 std::to_string(i) + "\"}";
        largeDump += (i ? "," : "") + std::string("{n=N") + std::to_string(i) + ",s=Sitem " + std::to_string(i) + "}";
    }
    large += "]}";
    largeDump += "]}";
    const std::string text = R"({"a":1})" + large + R"({"b":"two"})";
    Json json(JsonMode::Client);
    Collected collected;
    // The same three documents are fed twice, each round in one call. The second round therefore
    // parses into memory reused from the first and must still give identical dumps, which is why
    // docs[i] is compared with once[i % 3].
    for (int round = 0; round < 2; ++round)
        EXPECT_EQ(json.ParseFragment(text.data(), text.size(), &collected, &Collected::Callback), JSON_MORE);
    const std::vector<std::string> once = {"{a=N1}", largeDump, "{b=Stwo}"};
    ASSERT_EQ(collected.docs.size(), 6u);
    for (std::size_t i = 0; i < 6; ++i) EXPECT_EQ(collected.docs[i], once[i % 3]);
}

// SetText replaces a node's text with one of any length; here it takes 70000 bytes, longer than
// the parser's per-token limit.
TEST(Json, AParsedNodeTakesANewTextOfAnyLength) {
    Json json;
    JsonValue* root = nullptr;
    ASSERT_EQ(json.ParseText(&root, R"({"a":"x","b":1,"c":"y"})"), JSON_OK);
    JsonValue* a = Json::FindMember(root, "a")->GetChild();
    const std::string longer(70000, 'z');
    EXPECT_TRUE(a->SetText(longer));
    EXPECT_TRUE(a->SetText("S\xc3\xbc" "d"));   // replaced again
    JsonValue* label = Json::FindMember(root, "c");
    EXPECT_TRUE(label->SetText(longer));
    EXPECT_EQ(std::string(a->GetText()), "S\xc3\xbc" "d");
    // "S", two bytes and "d" make 4 bytes.
    EXPECT_EQ(a->GetTextView().size(), 4u);
    EXPECT_EQ(label->GetTextView(), longer);
    EXPECT_EQ(std::strlen(label->GetText()), longer.size());
    // In the dump "a=S" is followed by the text, which itself begins with "S"; the label c now
    // dumps as the long text.
    EXPECT_EQ(Dump(root), "{a=SS\xc3\xbc" "d,b=N1," + longer + "=Sy}");
    // An object node has no text, so SetText fails and GetText stays null.
    EXPECT_FALSE(root->SetText("x"));   // a parsed object has no room for a text
    EXPECT_EQ(root->GetText(), nullptr);
    Json::FreeDocument(&root);
}

// FindMember matches labels exactly, case included, and returns the first of duplicate labels, so
// "Station" finds the value 1 and "STATION" finds nothing.
TEST(Json, FindAndAddMember) {
    Json json;
    JsonValue* root = nullptr;
    ASSERT_EQ(json.ParseText(&root, R"({"Station":1,"station":2,"Station":3})"), JSON_OK);
    const JsonValue* found = Json::FindMember(root, "Station");
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(std::string(found->GetChild()->GetTextView()), "1");
    EXPECT_EQ(Json::FindMember(root, "STATION"), nullptr);

    // AddMember appends the label and its value after the existing members. The new value is not
    // deleted here; FreeDocument releases it with the document.
    EXPECT_EQ(json.AddMember(root, "Radio", new JsonValue(JSON_NUMBER, "4", 0)), JSON_OK);
    EXPECT_EQ(Dump(root), "{Station=N1,station=N2,Station=N3,Radio=N4}");

    LogCapture log;
    JsonValue* label = new JsonValue(JSON_LABEL, "x", 0);
    // A label node is refused as a value with JSON_STRUCTURE and left unattached, so the caller
    // still owns and deletes it, and the document is unchanged.
    EXPECT_EQ(json.AddMember(root, "Bad", label), JSON_STRUCTURE);   // a label is no value
    EXPECT_EQ(label->GetParent(), nullptr);
    delete label;
    EXPECT_EQ(Dump(root), "{Station=N1,station=N2,Station=N3,Radio=N4}");
    Json::FreeDocument(&root);
}

// ---------------------------------------------------------------------------------------------
// Hostile input: bounded, logged, and the parser goes on.

TEST(Json, DeepNestingIsRefusedAndTheNextDocumentIsRead) {
    const std::string deep = "{\"a\":" + std::string(100000, '[') + "{\"b\":2}";
    const FeedOutcome got = FeedWhole(JsonMode::Server, deep);
    EXPECT_EQ(got.firstResult, JSON_STRUCTURE);
    EXPECT_EQ(got.log, Lines{"JSON: Nesting deeper than 256 levels"});
    EXPECT_EQ(got.docs, Docs{"{b=N2}"});
}

// After each refusal a later "{" can start a new document that again nests up to the limit. So
// 100000 unclosed objects may log at most 100000 / 256 + 1 = 391 lines, and no document is ever
// completed.
TEST(Json, DeeplyNestedObjectsNeverOverflowTheStack) {
    std::string deep;
    for (int i = 0; i < 100000; ++i) deep += "{\"a\":";
    const FeedOutcome got = FeedWhole(JsonMode::Server, deep);
    EXPECT_EQ(got.firstResult, JSON_STRUCTURE);
    EXPECT_TRUE(got.docs.empty());
    EXPECT_LE(got.log.size(), 100000u / 256 + 1);
}

TEST(Json, NestingUpToTheLimitIsAccepted) {
    // The root object and 255 arrays make 256 levels.
    const std::string text = "{\"a\":" + std::string(255, '[') + std::string(255, ']') + "}";
    const FeedOutcome got = FeedWhole(JsonMode::Server, text);
    EXPECT_EQ(got.firstResult, JSON_MORE);
    EXPECT_EQ(got.docs.size(), 1u);
    EXPECT_TRUE(got.log.empty());
}

// Builds piece repeated times times, reserving the full length once.
std::string Repeat(const std::string& piece, std::size_t times) {
    std::string s;
    s.reserve(piece.size() * times);
    for (std::size_t i = 0; i < times; ++i) s += piece;
    return s;
}

TEST(Json, HugeDocumentsAreRefusedAndTheNextDocumentIsRead) {
    // The root, one label, the array and its elements: the limit falls on an element.
    std::string text = "{\"a\":[";
    // kMaxNodes entries of "1," and one final "1" make kMaxNodes + 1 elements, so with the root,
    // the label and the array the document has kMaxNodes + 4 nodes.
    for (std::size_t i = 0; i < Json::kMaxNodes; ++i) text += "1,";
    text += "1]}{\"b\":2}";
    const FeedOutcome got = FeedWhole(JsonMode::Server, text);
    EXPECT_EQ(got.firstResult, JSON_STRUCTURE);
    EXPECT_EQ(got.log, Lines{"JSON: Document has more than 500000 values"});
    EXPECT_EQ(got.docs, Docs{"{b=N2}"});

    // Just below the limit is fine.
    std::string fits = "{\"a\":[";
    // This loop adds kMaxNodes - 4 elements and the final "1" one more. With the three other nodes
    // the document has exactly kMaxNodes nodes.
    for (std::size_t i = 0; i + 4 < Json::kMaxNodes; ++i) fits += "1,";
    fits += "1]}";
    const FeedOutcome ok = FeedWhole(JsonMode::Server, fits);
    EXPECT_EQ(ok.docs.size(), 1u);
    EXPECT_TRUE(ok.log.empty());
}

TEST(Json, OverlongTokensAreRefusedAndTheNextDocumentIsRead) {
    // Each case puts one token a byte over the limit into the first document. The error is
    // JSON_NO_MEMORY, and {"b":2} after it is still read.
    const std::size_t longer = Json::kMaxTokenLength + 1;
    const struct {
        const char* name;
        std::string input;
    } cases[] = {
        {"string", "{\"a\":\"" + std::string(longer, 'x') + "\"}{\"b\":2}"},
        {"label", "{\"" + std::string(longer, 'x') + "\":1}{\"b\":2}"},
        {"number", "{\"a\":" + std::string(longer, '7') + "}{\"b\":2}"},
        {"decoded escapes", "{\"a\":\"" + Repeat("\\u0041", longer) + "\"}{\"b\":2}"},
        {"decoded UTF-8", "{\"a\":\"" + Repeat("\xc3\xa9", longer / 2 + 1) + "\"}{\"b\":2}"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const FeedOutcome got = FeedWhole(JsonMode::Client, c.input);
        EXPECT_EQ(got.firstResult, JSON_NO_MEMORY);
        EXPECT_EQ(got.log, Lines{"JSON: String or number longer than 65536 bytes"});
        EXPECT_EQ(got.docs, Docs{"{b=N2}"});
    }
    // A token of exactly the limit is fine.
    const FeedOutcome fits =
        FeedWhole(JsonMode::Server, "{\"a\":\"" + std::string(Json::kMaxTokenLength, 'x') + "\"}");
    EXPECT_EQ(fits.docs.size(), 1u);
    EXPECT_TRUE(fits.log.empty());
}

TEST(Json, DestroyingAParserMidDocumentFreesThePartialTree) {
    // Leaks show under the sanitizer builds; here it must simply not crash or double free.
    for (JsonMode mode : {JsonMode::Server, JsonMode::Client}) {
        Json json(mode);
        const std::string text = R"({"a":[1,{"b":"c)";
        // JSON_MORE shows the partial tree is still held by the parser when it goes out of scope
        // at the end of this turn.
        EXPECT_EQ(json.ParseFragment(text.data(), text.size()), JSON_MORE);
    }
}

// ---------------------------------------------------------------------------------------------
// The configuration file reader

struct FileOutcome {
    // The count ReadFile returns; it stays 0 if no temporary file could be made.
    uint32_t lines = 0;
    std::string dump;
    Lines log;
};

// Runs ReadFile on content through a temporary file. Returns the line count, the dump of the
// document (empty if there is none) and the log lines written meanwhile.
FileOutcome ReadText(const std::string& content) {
    FileOutcome out;
    LogCapture log;
    std::FILE* file = std::tmpfile();
    if (file == nullptr) {
        ADD_FAILURE() << "no temporary file";
        return out;
    }
    std::fwrite(content.data(), 1, content.size(), file);
    // fwrite leaves the position at the end; without the rewind ReadFile would start at end of
    // file.
    std::rewind(file);
    JsonValue* document = nullptr;
    {
        // The parser lives only in this block, so the dump below also checks that the document
        // outlives it.
        Json json;
        out.lines = json.ReadFile(file, &document);
    }
    std::fclose(file);
    if (document != nullptr) out.dump = Dump(document);
    Json::FreeDocument(&document);
    out.log = log.lines;
    return out;
}

// ReadFile returns one more than the number of line ends, so a last line without one counts too,
// and 0 after any error; "plain" has three line ends and gives 4. A line whose first non-blank
// character is "#" is skipped, but a "#" after other text is kept. A byte order mark is skipped
// only at the very start.
TEST(Json, ReadFileSkipsCommentsAndCountsLines) {
    const std::string longValue(5000, 'v');
    const struct {
        const char* name;
        std::string content;
        uint32_t lines;
        std::string dump;
        Lines log;
    } cases[] = {
        {"plain", "{\n  \"a\" : 1\n}\n", 4, "{a=N1}", {}},
        {"no line end at the end", "{\"a\":1}", 1, "{a=N1}", {}},
        {"comment line", "{\n  \"a\" : 1,\n   # remark \"x\" : [\n  \"b\" : 2\n}\n", 6, "{a=N1,b=N2}", {}},
        {"comment after tabs", "{\n\t\t# x\n\"a\":1}\n", 4, "{a=N1}", {}},
        {"hash inside a line is no comment", "{\"a\":\"x # y\"}\n", 2, "{a=Sx # y}", {}},
        {"comments before and after", "# head\n{\"a\":1}\n# tail\n", 4, "{a=N1}", {}},
        {"error on line seven", "{\n\"a\":1,\n# c\n\"b\":2,\n\n\n\"c\":tru\n}\n", 0, "",
         {"JSON: Unexpected control character 0xa (possible misspelling of 'true') at line 7     "}},
        {"CR LF line ends", "{\r\n\"a\":1,\r\n# c\r\n\"b\":tru\r\n}\r\n", 0, "",
         {"JSON: Unexpected control character 0xd (possible misspelling of 'true') at line 4     "}},
        {"CR LF counted once", "{\r\n\"a\":1\r\n}\r\n", 4, "{a=N1}", {}},
        {"byte order mark skipped", "\xEF\xBB\xBF# c\r\n{\"a\":1}\r\n", 3, "{a=N1}", {}},
        {"byte order mark only at the start", "{\"a\":1}\n\xEF\xBB\xBF\n", 0, "",
         {"JSON: Found start of object after end of document at line 2     "}},
        // A line longer than any read buffer is still one line: the "#" in it is text.
        {"long line with a hash far in", "{\"a\":\"" + longValue + "#" + longValue + "\"}\n", 2,
         "{a=S" + longValue + "#" + longValue + "}", {}},
        {"long blank run before a comment", "{\n" + std::string(70000, ' ') + "# c\n\"a\":1}\n", 4,
         "{a=N1}", {}},
        {"ends inside the document", "{\n\"a\":1,\n", 0, "",
         {"JSON: Error reading file: unexpected end of file at line 3     "}},
        {"empty file", "", 0, "", {"JSON: Error reading file: unexpected end of file at line 1     "}},
        {"only comments", "# a\n# b\n", 0, "",
         {"JSON: Error reading file: unexpected end of file at line 3     "}},
        {"something after the document", "{}\n{}\n", 0, "",
         {"JSON: Found start of object after end of document at line 2     "}},
    };
    // The misspelling cases report the line-end byte that cut the word, 0xa or 0xd, and its line.
    // A file that ends inside a document, or holds none, reports end of file on the line after its
    // last line end.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const FileOutcome got = ReadText(c.content);
        EXPECT_EQ(got.lines, c.lines);
        EXPECT_EQ(got.dump, c.dump);
        EXPECT_EQ(got.log, c.log);
    }
}

}  // namespace
