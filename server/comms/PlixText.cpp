/*
 * Stateless text helpers: a saturating integer reader, a 32-bit clamp, a log-safe rendering, two
 * validators and a code-page converter. Both validators rely on Utf8Length, which decodes one
 * UTF-8 sequence and rejects overlong, surrogate and out-of-range values.
 * IsWellFormedStringContent walks the text escape by escape and hands every other byte to
 * Utf8Length. Windows1252ToUtf8 maps each byte to a code point and encodes it with AppendUtf8,
 * which needs at most three bytes because every mapped value fits in 16 bits.
 */
#include "server/comms/PlixText.h"

#include <cstdio>

namespace {

constexpr size_t kMaxLoggedBytes = 200;

bool IsHex(unsigned char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Length of the UTF-8 sequence at the start of s, 0 when it is not a valid one (overlong forms,
// surrogates and values past U+10FFFF are not).
size_t Utf8Length(std::string_view s) {
    // b(0) is read unchecked; both callers pass a view that starts before the end of the text, so
    // it is never empty.
    const auto b = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
    const unsigned char c = b(0);
    size_t n = 0;
    uint32_t value = 0;
    uint32_t min = 0;
    if (c < 0x80) return 1;
    if ((c & 0xE0) == 0xC0) { n = 2; value = c & 0x1F; min = 0x80; }
    else if ((c & 0xF0) == 0xE0) { n = 3; value = c & 0x0F; min = 0x800; }
    else if ((c & 0xF8) == 0xF0) { n = 4; value = c & 0x07; min = 0x10000; }
    else return 0;
    // A sequence cut off by the end of the text counts as invalid.
    if (s.size() < n) return 0;
    for (size_t i = 1; i < n; ++i) {
        // Each continuation byte must have the form 10xxxxxx; its low six bits are appended to the
        // value.
        if ((b(i) & 0xC0) != 0x80) return 0;
        value = (value << 6) | (b(i) & 0x3F);
    }
    // C0 80 decodes to 0, below 0x80, so it is overlong. ED A0 80 builds 0x0D, then 0x360, then
    // 0xD800, a surrogate; both give 0.
    if (value < min || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
    return n;
}

// Windows-1252 bytes 0x80 to 0x9F; the rest of the upper half is Latin-1.
constexpr uint16_t kWindows1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Handles values up to 0xFFFF only. For example, 0xE9 becomes 0xC0|3 = C3 followed by 0x80|0x29 =
// A9.
void AppendUtf8(std::string& out, uint32_t value) {
    if (value < 0x80) {
        out += static_cast<char>(value);
    } else if (value < 0x800) {
        out += static_cast<char>(0xC0 | (value >> 6));
        out += static_cast<char>(0x80 | (value & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (value >> 12));
        out += static_cast<char>(0x80 | ((value >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (value & 0x3F));
    }
}

}  // namespace

namespace plix {

// Unlike the parsing of tags, leading blanks are not skipped, so " 5" gives 0.
int64_t ParseInteger(std::string_view text) {
    size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    int64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        const int digit = text[i] - '0';
        if (value > (INT64_MAX - digit) / 10) {
            value = INT64_MAX;
            break;
        }
        value = value * 10 + digit;
    }
    return negative ? -value : value;
}

int32_t Clamp(int64_t value) {
    if (value > INT32_MAX) return INT32_MAX;
    if (value < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(value);
}

std::string Printable(std::string_view text) {
    std::string out;
    // At most 200 input bytes are used; an escaped byte takes four output characters, so the
    // output can be longer than the input.
    const size_t n = text.size() < kMaxLoggedBytes ? text.size() : kMaxLoggedBytes;
    out.reserve(n + 8);
    for (size_t i = 0; i < n; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x20 && c < 0x7F) {
            out += static_cast<char>(c);
        } else {
            char hex[8];
            // "\xNN" plus the NUL needs five of the eight bytes.
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        }
    }
    if (n < text.size()) out += "...";
    return out;
}

bool IsWellFormedStringContent(std::string_view text) {
    size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        // A control byte is not allowed raw, and a bare quote would end the string.
        if (c < 0x20 || c == '"') return false;
        if (c == '\\') {
            // A backslash as the last byte has no escape to start.
            if (i + 1 >= text.size()) return false;
            const char e = text[i + 1];
            if (e == 'u') {
                if (i + 6 > text.size()) return false;
                for (size_t k = 2; k < 6; ++k)
                    if (!IsHex(static_cast<unsigned char>(text[i + k]))) return false;
                i += 6;
                continue;
            }
            if (e != '"' && e != '\\' && e != '/' && e != 'b' && e != 'f' && e != 'n' && e != 'r' && e != 't')
                return false;
            i += 2;
            continue;
        }
        // Any other byte must begin a complete UTF-8 sequence, so a lone byte of 0x80 or above
        // fails.
        const size_t n = Utf8Length(text.substr(i));
        if (n == 0) return false;
        i += n;
    }
    return true;
}

bool IsValidUtf8(std::string_view text) {
    for (size_t i = 0; i < text.size();) {
        const size_t n = Utf8Length(text.substr(i));
        if (n == 0) return false;
        i += n;
    }
    return true;
}

std::string Windows1252ToUtf8(std::string_view text) {
    std::string out;
    // Bytes at 0x80 and above grow to two or three bytes, so half the length again is reserved as
    // a first guess.
    out.reserve(text.size() + text.size() / 2);
    for (const char c : text) {
        const auto b = static_cast<unsigned char>(c);
        // Only 0x80 to 0x9F go through the table; ASCII and 0xA0 to 0xFF keep their byte value as
        // the code point.
        AppendUtf8(out, b >= 0x80 && b < 0xA0 ? kWindows1252High[b - 0x80] : b);
    }
    return out;
}

}  // namespace plix
