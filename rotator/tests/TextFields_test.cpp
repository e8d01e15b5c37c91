/*
 * Tests the text helpers: blank-separated tokens with escaped blanks, fields split on a given
 * separator, lenient integer parsing with clamping, and escaping of non-printable bytes.
 */
#include <gtest/gtest.h>

#include <climits>

#include "rotator/TextFields.h"

namespace {

using rotator::ParseNumber;
using rotator::SplitFields;
using rotator::SplitTokens;
using Strings = std::vector<std::string>;

TEST(TextFields, SplitTokens) {
    struct Case { const char* name; std::string line; Strings tokens; };
    // Each single blank separates tokens, so empty tokens are kept. A backslash before a blank
    // makes that blank part of the token. A backslash before anything else stays as it is.
    const Case cases[] = {
        {"plain", "ROTATE 0 90", {"ROTATE", "0", "90"}},
        {"double blank gives empty token", "ROTATE  0 90", {"ROTATE", "", "0", "90"}},
        {"trailing blank", "STOP 0 ", {"STOP", "0", ""}},
        {"leading blank", " VERSION", {"", "VERSION"}},
        {"escaped blank", "CONFIGURE 0 COM\\ 7 4 1000", {"CONFIGURE", "0", "COM 7", "4", "1000"}},
        {"backslash elsewhere stays", "A\\B C", {"A\\B", "C"}},
        {"empty line", "", {""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SplitTokens(c.line), c.tokens);
    }
}

TEST(TextFields, SplitFields) {
    // Empty fields are kept, and an empty string gives one empty field.
    EXPECT_EQ(SplitFields("A,?,123,R", ','), (Strings{"A", "?", "123", "R"}));
    EXPECT_EQ(SplitFields("A,,1", ','), (Strings{"A", "", "1"}));
    EXPECT_EQ(SplitFields("", ' '), (Strings{""}));
}

TEST(TextFields, ParseNumber) {
    struct Case { const char* text; bool ok; int value; };
    // Leading blanks and one sign are accepted, and parsing stops at the first non-digit. Values
    // out of range clamp to INT_MAX or INT_MIN. Text with no digit fails.
    const Case cases[] = {
        {"90", true, 90},         {"90x", true, 90},       {"-5", true, -5},
        {"+7", true, 7},          {" 12", true, 12},       {"007", true, 7},
        {"2147483647", true, INT_MAX},
        {"99999999999999999999", true, INT_MAX},
        {"-99999999999999999999", true, INT_MIN},
        {"", false, 0},           {"x90", false, 0},       {"-", false, 0},
        {"+-1", false, 0},        {" ", false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        int v = 12345;
        EXPECT_EQ(ParseNumber(c.text, v), c.ok);
        if (c.ok) {
            EXPECT_EQ(v, c.value);
        }
    }
}

}  // namespace

namespace {

TEST(TextFields, PrintableEscapesEverythingButPrintableAscii) {
    struct Case { std::string text; std::string shown; };
    // Printable ASCII passes as it is. Any other byte, including 0x7F and bytes above it, becomes
    // \x followed by two upper-case hex digits.
    const Case cases[] = {
        {"ROTATE 0 90", "ROTATE 0 90"},
        {"100%", "100%"},
        {std::string("A\r\nB", 4), "A\\x0D\\x0AB"},
        {std::string("\0\x1b\x7f\xff", 4), "\\x00\\x1B\\x7F\\xFF"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        EXPECT_EQ(rotator::Printable(c.text), c.shown);
    }
}

}  // namespace
