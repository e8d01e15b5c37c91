/*
 * Unit tests for JsonValue nodes, built by hand and by the parser. They cover GetNumber's reading
 * and saturation, the typed getters' error lines and levels, the line reported for parsed
 * documents, InsertChild's type rules, sibling order and links, and freeing very deep trees or
 * freeing on another thread. Hand-built nodes are linked with InsertChild and freed through
 * DeleteChildren on a parent or by the Member helper. A LogCapture in each test records what the
 * library logs, so a test can demand silence or exactly one error line.
 */
#include "json/JsonValue.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "json/tests/JsonTestSupport.h"

namespace {

using Lines = std::vector<std::string>;

// A label on line 4 whose value (if any) stands on line 5.
struct Member {
    JsonValue label{JSON_LABEL, "Key", 4};
    // Owns the value and deletes it when the Member is destroyed; a null value leaves the label
    // childless, which is how the tests model a missing value.
    std::unique_ptr<JsonValue> value;
    explicit Member(JsonValue* v) : value(v) {
        if (v != nullptr) {
            EXPECT_EQ(label.InsertChild(v), JSON_OK);
        }
    }
};

TEST(JsonValue, GetNumberReadsADecimalIntegerAndSaturates) {
    // Reading stops at the first character that is not a digit, so "12.5" gives 12 and "1e5" gives
    // 1. Values beyond the int32 range clamp to INT32_MAX or INT32_MIN, a leading "+" is accepted,
    // and an empty text gives 0.
    const struct {
        const char* text;
        int32_t value;
    } cases[] = {
        {"12.5", 12},
        {"-7", -7},
        {"0", 0},
        {"-0", 0},
        {"1e5", 1},
        {"2147483647", INT32_MAX},
        {"2147483648", INT32_MAX},
        {"99999999999999999999999", INT32_MAX},
        {"-2147483648", INT32_MIN},
        {"-2147483649", INT32_MIN},
        {"-99999999999999999999999", INT32_MIN},
        {"+15", 15},
        {"", 0},
    };
    LogCapture log;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        Member m(new JsonValue(JSON_NUMBER, c.text, 5));
        EXPECT_EQ(m.label.GetNumber(), c.value);
    }
    // Saturated, fractional and empty texts must all be read without any log line.
    EXPECT_TRUE(log.lines.empty());
}

TEST(JsonValue, GettersLogMissingAndMistypedValues) {
    enum Getter { Bool, Number, String };
    const struct {
        const char* name;
        Getter getter;
        JsonType valueType;   // JSON_LABEL: no value at all
        const char* log;
    } cases[] = {
        {"string of a number", String, JSON_NUMBER, "Expected String value but found Number around line 5"},
        {"bool of null", Bool, JSON_NULL, "Expected True or False but found Null value around line 5"},
        {"number of a string", Number, JSON_STRING, "Expected Number but found String value around line 5"},
        {"number of an object", Number, JSON_OBJECT, "Expected Number but found Object around line 5"},
        {"string of an array", String, JSON_ARRAY, "Expected String value but found Array around line 5"},
        {"bool of false-like number", Bool, JSON_NUMBER, "Expected True or False but found Number around line 5"},
        {"string of true", String, JSON_TRUE, "Expected String value but found True or False around line 5"},
        {"missing bool", Bool, JSON_LABEL, "True or false missing around line 4"},
        {"missing number", Number, JSON_LABEL, "Number missing around line 4"},
        {"missing string", String, JSON_LABEL, "String missing around line 4"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        JsonValue* value = nullptr;
        // Strings and numbers need a text; "1" is used for both, so a mistyped number is still
        // refused by the bool and string getters.
        if (c.valueType == JSON_STRING || c.valueType == JSON_NUMBER) {
            value = new JsonValue(c.valueType, "1", 5);
        } else if (c.valueType != JSON_LABEL) {
            value = new JsonValue(c.valueType, 5);
        }
        Member m(value);
        switch (c.getter) {
        // On failure each getter falls back to false, 0 or an empty optional respectively.
        case Bool: EXPECT_FALSE(m.label.GetBool()); break;
        case Number: EXPECT_EQ(m.label.GetNumber(), 0); break;
        case String: EXPECT_FALSE(m.label.GetString().has_value()); break;
        }
        // Exactly one line is expected, at error level, for every failing case.
        EXPECT_EQ(log.lines, Lines{c.log});
        EXPECT_EQ(log.levels, std::vector<int>{JSON_LOG_ERROR});
    }
}

TEST(JsonValue, GettersReadGoodValuesSilently) {
    LogCapture log;
    Member t(new JsonValue(JSON_TRUE, 5));
    Member f(new JsonValue(JSON_FALSE, 5));
    // The backslash-quote pairs are escape sequences left raw, and GetString must hand them back
    // as they are, without unescaping them.
    Member s(new JsonValue(JSON_STRING, "Yagi \\\"40\\\"", 5));
    EXPECT_TRUE(t.label.GetBool());
    EXPECT_FALSE(f.label.GetBool());
    EXPECT_EQ(s.label.GetString(), std::optional<std::string>("Yagi \\\"40\\\""));
    EXPECT_TRUE(log.lines.empty());
}

TEST(JsonValue, ADocumentReadWithoutLineCountingReportsLineZero) {
    LogCapture log;
    Json json;
    JsonValue* root = nullptr;
    ASSERT_EQ(json.ParseText(&root, "{\n\"a\":\n\"x\"}"), JSON_OK);
    EXPECT_EQ(root->GetChild()->GetNumber(), 0);
    EXPECT_EQ(log.lines, Lines{"Expected Number but found String value around line 0"});
    Json::FreeDocument(&root);
}

TEST(JsonValue, InsertChildEnforcesTheTreeRules) {
    const struct {
        const char* name;
        JsonType parent;
        JsonType child;
        int result;
        const char* log;   // null: none
    } cases[] = {
        {"value under label", JSON_LABEL, JSON_NUMBER, JSON_OK, nullptr},
        {"object under label", JSON_LABEL, JSON_OBJECT, JSON_OK, nullptr},
        {"label under label", JSON_LABEL, JSON_LABEL, JSON_STRUCTURE, "JSON: Label Key has unknown child type"},
        {"value under array", JSON_ARRAY, JSON_NULL, JSON_OK, nullptr},
        {"array under array", JSON_ARRAY, JSON_ARRAY, JSON_OK, nullptr},
        {"label under array", JSON_ARRAY, JSON_LABEL, JSON_STRUCTURE, "JSON: Label has unknown child type"},
        {"label under object", JSON_OBJECT, JSON_LABEL, JSON_OK, nullptr},
        {"string under object", JSON_OBJECT, JSON_STRING, JSON_STRUCTURE,
         "JSON: Object has child which is not a label"},
        {"string under string", JSON_STRING, JSON_STRING, JSON_STRUCTURE, "JSON: Label has unknown type"},
        {"anything under true", JSON_TRUE, JSON_OBJECT, JSON_STRUCTURE, "JSON: Label has unknown type"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        // Every parent is given the text "Key", even for types that do not normally carry one, so
        // the log messages can show where the name is included.
        JsonValue parent(c.parent, "Key", 1);
        JsonValue* child = new JsonValue(c.child, "c", 2);
        if (c.child == JSON_OBJECT) {   // a container may bring its own children along
            ASSERT_EQ(child->InsertChild(new JsonValue(JSON_LABEL, "i", 3)), JSON_OK);
        }
        // Only labels, arrays and objects accept children: a label takes one non-label value, an
        // array takes any non-label value, and an object takes only labels.
        const int result = parent.InsertChild(child);
        EXPECT_EQ(result, c.result);
        if (c.log) {
            EXPECT_EQ(log.lines, Lines{c.log});
        } else {
            EXPECT_TRUE(log.lines.empty());
        }
        // On success the parent owns the child, and DeleteChildren frees it together with the
        // inner label of the object case.
        if (result == JSON_OK) {
            EXPECT_EQ(child->GetParent(), &parent);
            EXPECT_EQ(parent.GetChild(), child);
            parent.DeleteChildren();
        } else {   // a refused child is not linked and stays the caller's
            EXPECT_EQ(child->GetParent(), nullptr);
            EXPECT_EQ(parent.GetChild(), nullptr);
            // A refused child must be freed by hand, its own children first.
            child->DeleteChildren();
            delete child;
        }
    }
}

TEST(JsonValue, ChildrenKeepInsertionOrderAndSiblingLinks) {
    JsonValue array(JSON_ARRAY, 0);
    JsonValue* a = new JsonValue(JSON_NUMBER, "1", 0);
    JsonValue* b = new JsonValue(JSON_NUMBER, "2", 0);
    JsonValue* c = new JsonValue(JSON_NUMBER, "3", 0);
    for (JsonValue* v : {a, b, c}) ASSERT_EQ(array.InsertChild(v), JSON_OK);
    // Dump shows the children in the order they were inserted, which is the order they are read
    // back.
    EXPECT_EQ(Dump(&array), "[N1,N2,N3]");
    EXPECT_EQ(c->GetPrevious(), b);
    EXPECT_EQ(b->GetPrevious(), a);
    EXPECT_EQ(a->GetPrevious(), nullptr);
    // DeleteChildren frees all three numbers and leaves the array with no first child.
    array.DeleteChildren();
    EXPECT_EQ(array.GetChild(), nullptr);
    // The emptied node takes new children as a fresh one would.
    ASSERT_EQ(array.InsertChild(new JsonValue(JSON_TRUE, 0)), JSON_OK);
    EXPECT_EQ(Dump(&array), "[T]");
    array.DeleteChildren();
}

TEST(JsonValue, DeleteChildrenFreesAnyDepthWithoutRecursion) {
    JsonValue root(JSON_OBJECT, 0);
    JsonValue* cursor = &root;
    for (int i = 0; i < 1000000; ++i) {   // far deeper than any stack would allow recursion
        JsonValue* label = new JsonValue(JSON_LABEL, "a", 0);
        ASSERT_EQ(cursor->InsertChild(label), JSON_OK);
        JsonValue* array = new JsonValue(JSON_ARRAY, 0);
        ASSERT_EQ(label->InsertChild(array), JSON_OK);
        ASSERT_EQ(array->InsertChild(new JsonValue(JSON_NUMBER, "1", 0)), JSON_OK);
        JsonValue* object = new JsonValue(JSON_OBJECT, 0);
        ASSERT_EQ(array->InsertChild(object), JSON_OK);
        // Each round adds a label, an array and an object, so the finished tree is about three
        // million levels deep.
        cursor = object;
    }
    // A recursive free could not reach this depth on an ordinary stack, so the test passes only if
    // DeleteChildren walks the tree iteratively.
    root.DeleteChildren();
    EXPECT_EQ(root.GetChild(), nullptr);
}

TEST(JsonValue, NodesMayBeFreedOnAnotherThread) {
    Json json;
    JsonValue* root = nullptr;
    ASSERT_EQ(json.ParseText(&root, R"({"a":[1,2,3,{"b":"c"}]})"), JSON_OK);
    // Joining before the check makes the other thread's write of null into root visible here.
    std::thread([&] { Json::FreeDocument(&root); }).join();
    EXPECT_EQ(root, nullptr);
    // Both threads go on making and freeing trees.
    for (int round = 0; round < 3; ++round) {
        Json again;
        ASSERT_EQ(again.ParseText(&root, R"({"a":[1,2]})"), JSON_OK);
        Json::FreeDocument(&root);
    }
}

}  // namespace
