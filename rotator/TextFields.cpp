/*
 * Cuts command lines and controller replies into pieces, reads saturating decimal integers and
 * escapes bytes for log lines; each function depends only on its arguments.
 */
#include "rotator/TextFields.h"

#include <climits>
#include <cstdio>

namespace rotator {

std::vector<std::string> SplitTokens(const std::string& line) {
    std::vector<std::string> tokens(1);
    for (size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (c == ' ') {
            std::string& cur = tokens.back();
            if (!cur.empty() && cur.back() == '\\') {
                cur.back() = ' ';       // an escaped blank stays inside the token
            } else {
                tokens.emplace_back();
            }
        } else {
            tokens.back() += c;
        }
    }
    return tokens;
}

std::vector<std::string> SplitFields(const std::string& line, char separator) {
    // For example "A,?,123,s" with ',' gives four fields, and "" gives one empty field.
    std::vector<std::string> fields(1);
    for (char c : line) {
        if (c == separator) {
            fields.emplace_back();
        } else {
            fields.back() += c;
        }
    }
    return fields;
}

bool ParseNumber(const std::string& text, int& value) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    if (i >= text.size() || text[i] < '0' || text[i] > '9') return false;
    long long v = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        v = v * 10 + (text[i] - '0');
        // Capping the magnitude at INT_MAX + 1 stops overflow on long digit runs and still lets
        // "-2147483648" reach INT_MIN exactly, while "99999999999" becomes INT_MAX.
        if (v > static_cast<long long>(INT_MAX) + 1) v = static_cast<long long>(INT_MAX) + 1;
    }
    if (negative) v = -v;
    if (v > INT_MAX) v = INT_MAX;
    if (v < INT_MIN) v = INT_MIN;
    value = static_cast<int>(v);
    return true;
}

std::string Printable(const std::string& text) {
    std::string out;
    for (unsigned char c : text) {
        if (c >= 0x20 && c < 0x7F) {
            out += static_cast<char>(c);
        } else {
            char buf[8];
            // A carriage return, 0x0D, becomes the four characters \x0D; the 8-byte buffer holds
            // them and the terminator.
            std::snprintf(buf, sizeof buf, "\\x%02X", c);
            out += buf;
        }
    }
    return out;
}

}  // namespace rotator
