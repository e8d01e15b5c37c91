/*
 * Tests JsonWriter's output byte for byte against hand-written texts, then checks that its output
 * parses back into the expected values. Each table case pairs a name with a lambda that drives a
 * fresh writer and the exact text it must produce. Together the cases cover nesting, empty
 * containers, optional items, string overloads, extreme numbers, array elements, unescaped
 * strings, several messages in one text, and Reset.
 */
#include "json/JsonWriter.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>

#include "json/Json.h"

namespace {

// The name labels failures through SCOPED_TRACE, write makes the calls, and text is the exact
// result expected from GetText.
struct WriterCase {
    const char* name;
    std::function<void(JsonWriter&)> write;
    std::string text;
};

const WriterCase kCases[] = {
    {"message with nested object and array",
     [](JsonWriter& w) {
         w.BeginObject();
         w.AddString("Message", "State");
         w.AddInt("Sequence", 7);
         w.BeginNamedObject("Parameters");
         w.AddInt("Station", 1);
         w.BeginNamedArray("Antennas");
         // An object inside an array starts on its own indented line. The second one follows a
         // comma, because EndObject marked the first as a written value.
         w.BeginObject();
         w.AddInt("Antenna", 3);
         w.EndObject();
         w.BeginObject();
         // With nothing written between them, the brace closes on the same line, giving "{}".
         w.EndObject();
         w.EndArray();
         w.EndObject();
         w.EndObject();
     },
     "{\n"
     "    \"Message\" : \"State\",\n"
     "    \"Sequence\" : 7,\n"
     "    \"Parameters\" : {\n"
     "        \"Station\" : 1,\n"
     "        \"Antennas\" : [\n"
     "            {\n"
     "                \"Antenna\" : 3\n"
     "            },\n"
     "            {}\n"
     "        ]\n"
     "    }\n"
     "}"},
    {"TR message",
     [](JsonWriter& w) {
         w.BeginObject();
         w.AddString("Message", "TR");
         w.AddInt("Sequence", 5);
         w.AddInt("Version", 1);
         w.BeginNamedObject("Parameters");
         w.AddInt("Station", 1);
         w.AddInt("Radio", 2);
         w.AddInt("TR", 3);
         w.EndObject();
         w.EndObject();
     },
     "{\n    \"Message\" : \"TR\",\n    \"Sequence\" : 5,\n    \"Version\" : 1,\n"
     "    \"Parameters\" : {\n        \"Station\" : 1,\n        \"Radio\" : 2,\n        \"TR\" : 3\n"
     "    }\n}"},
    {"empty object", [](JsonWriter& w) { w.BeginObject(); w.EndObject(); }, "{}"},
    {"empty named array",
     [](JsonWriter& w) {
         w.BeginObject();
         w.BeginNamedArray("Rotators");
         // An array with no elements closes directly after its opening bracket, on the name's
         // line.
         w.EndArray();
         w.EndObject();
     },
     "{\n    \"Rotators\" : []\n}"},
    {"empty named object",
     [](JsonWriter& w) {
         w.BeginObject();
         w.AddInt("A", 1);
         w.BeginNamedObject("P");
         // BeginNamedObject leaves the written flag false, so EndObject writes no line break and
         // "P" ends as {}.
         w.EndObject();
         w.EndObject();
     },
     "{\n    \"A\" : 1,\n    \"P\" : {}\n}"},
    {"optional items left out, commas follow what was written",
     [](JsonWriter& w) {
         w.BeginObject();
         // Skipped optional items leave the written flag alone, so "C" gets no leading comma. "F"
         // shows that 0 counts as present, since only -1 is left out.
         w.AddOptionalInt("A", -1);
         w.AddOptionalString("B", nullptr);
         w.AddInt("C", 1);
         w.AddOptionalInt("D", -1);
         w.AddOptionalString("E", std::optional<std::string>());
         w.AddOptionalInt("F", 0);
         w.AddOptionalString("G", "g");
         w.AddOptionalString("H", std::optional<std::string>("h"));
         w.EndObject();
     },
     "{\n    \"C\" : 1,\n    \"F\" : 0,\n    \"G\" : \"g\",\n    \"H\" : \"h\"\n}"},
    {"strings of every kind",
     [](JsonWriter& w) {
         const char* none = nullptr;
         w.BeginObject();
         w.AddString("A", std::string("a"));
         w.AddString("B", "b");
         w.AddString("C", std::string_view("c"));
         // A null C string is written as an empty quoted string, not left out.
         w.AddString("D", none);
         w.EndObject();
     },
     "{\n    \"A\" : \"a\",\n    \"B\" : \"b\",\n    \"C\" : \"c\",\n    \"D\" : \"\"\n}"},
    {"booleans and extreme numbers",
     [](JsonWriter& w) {
         w.BeginObject();
         w.AddBool("T", true);
         w.AddBool("F", false);
         // INT_MIN needs the full eleven characters and must come out whole.
         w.AddInt("Min", INT_MIN);
         w.AddInt("Max", INT_MAX);
         w.EndObject();
     },
     "{\n    \"T\" : true,\n    \"F\" : false,\n    \"Min\" : -2147483648,\n    \"Max\" : 2147483647\n}"},
    {"number elements",
     [](JsonWriter& w) {
         w.BeginObject();
         w.BeginNamedArray("IDs");
         w.AddIntElement(3);
         // Array elements have no optional rule, so -1 is written here.
         w.AddIntElement(-1);
         w.EndArray();
         w.EndObject();
     },
     "{\n    \"IDs\" : [\n        3,\n        -1\n    ]\n}"},
    {"strings are not escaped",
     [](JsonWriter& w) {
         w.BeginObject();
         // The inner quotes and backslash pass through unchanged, as the expected text shows.
         w.AddString("Name", "say \"hi\\n\"");
         w.EndObject();
     },
     "{\n    \"Name\" : \"say \"hi\\n\"\"\n}"},
    {"two messages in one text",
     [](JsonWriter& w) {
         w.BeginObject();
         w.EndObject();
         // The text is no longer empty and a value was written, so the second top-level object
         // gets ",\n" before it.
         w.BeginObject();
         w.AddInt("A", 1);
         w.EndObject();
     },
     "{},\n{\n    \"A\" : 1\n}"},
    {"after reset the text starts afresh",
     [](JsonWriter& w) {
         w.BeginObject();
         w.BeginNamedObject("X");
         w.AddInt("A", 1);
         // Reset drops the unclosed "{" and named object and sets the level back to 0, so the new
         // object starts with no comma or indent.
         w.Reset();
         w.BeginObject();
         w.AddInt("B", 2);
         w.EndObject();
     },
     "{\n    \"B\" : 2\n}"},
};

TEST(JsonWriter, LaysOutItemsByteForByte) {
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        JsonWriter w;
        // A freshly constructed writer must start with empty text.
        EXPECT_TRUE(w.IsEmpty());
        c.write(w);
        EXPECT_EQ(w.GetText(), c.text);
    }
}

TEST(JsonWriter, ItsOutputParsesBackToTheSameTree) {
    JsonWriter w;
    w.BeginObject();
    w.AddString("Message", "State");
    w.BeginNamedObject("Parameters");
    w.AddInt("Station", -3);
    w.AddBool("Shared", true);
    w.BeginNamedArray("Antennas");
    w.BeginObject();
    w.AddInt("Antenna", 3);
    w.EndObject();
    w.EndArray();
    w.EndObject();
    w.EndObject();
    Json json;
    JsonValue* root = nullptr;
    // ParseText must accept the writer's layout of spaces, line feeds and " : " separators.
    ASSERT_EQ(json.ParseText(&root, w.GetText()), JSON_OK);
    // FindMember returns the label, and GetChild gives its value, here the nested object.
    const JsonValue* parameters = Json::FindMember(root, "Parameters")->GetChild();
    EXPECT_EQ(Json::FindMember(parameters, "Station")->GetNumber(), -3);
    EXPECT_TRUE(Json::FindMember(parameters, "Shared")->GetBool());
    // From the "Antennas" label, the first GetChild gives the array and the second gives its first
    // element, the antenna object.
    const JsonValue* antenna = Json::FindMember(parameters, "Antennas")->GetChild()->GetChild();
    EXPECT_EQ(Json::FindMember(antenna, "Antenna")->GetNumber(), 3);
    Json::FreeDocument(&root);
}

}  // namespace
