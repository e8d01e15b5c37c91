/*
 * Parses a stream of JSON objects incrementally: a byte-driven lexer turns each buffer into
 * tokens, and a parser state machine links the values into a tree of JsonValue nodes placed in an
 * arena. Both machines keep their state in members, so a string, a number or a whole document may
 * be split across any number of ParseFragment calls. With a callback, each finished top-level
 * object is passed to it and the arena is reused. Without one, ParseText and ReadFile hand over
 * the tree with its arena, and FreeDocument releases it. On an error the partial tree is dropped
 * and reading resumes at the next "{".
 */
#include "json/Json.h"

#include <cassert>
#include <cerrno>
#include <cstring>

#include <sys/stat.h>

#include "json/JsonArena.h"
#include "json/JsonLog.h"

namespace {

// Lexer tokens.
enum Token : int {
    // ParseFragment ends its pass on TOK_NONE. Step takes every other value here.
    TOK_NONE = 0,      // buffer used up
    TOK_BAD = 1,       // bad character (not consumed)
    TOK_TRUE = 2,
    TOK_FALSE = 3,
    TOK_NULL = 4,
    TOK_LBRACE = 5,
    TOK_RBRACE = 6,
    TOK_LBRACKET = 7,
    TOK_RBRACKET = 8,
    TOK_COLON = 9,
    TOK_COMMA = 10,
    TOK_STRING = 11,   // text in place or in the lexer text
    TOK_NUMBER = 12,   // text in place or in the lexer text
    // Step turns this into JSON_NO_MEMORY without logging again.
    TOK_TOO_LONG = 15, // a string or number past the length limit (already logged)
};

// Lexer states.
enum LexState : int {
    // The lexer state survives between Lexer calls. A token cut off by the end of one buffer goes
    // on in the same state with the next buffer's first byte.
    LEX_START = 0,
    LEX_STRING = 1,
    LEX_ESCAPE = 2,
    LEX_HEX_FIRST = 3,
    LEX_HEX_LAST = 6,
    LEX_TRUE_FIRST = 7,     // 7..9 after t, 10..13 after f, 14..16 after n
    LEX_NULL_LAST = 16,
    LEX_MINUS = 17,
    LEX_ZERO = 18,
    LEX_INT = 19,
    LEX_DOT = 20,
    LEX_FRAC = 21,
    LEX_EXP = 22,
    LEX_EXP_SIGN = 23,
    LEX_EXP_DIGITS = 24,
    // A two-byte lead byte sets 25, a three-byte lead 26 and a four-byte lead 27. Each
    // continuation byte counts the state down, and the byte taken in 25 completes the character.
    LEX_UTF8_LAST = 25,     // client form: 25 + n = n + 1 continuation bytes still to come
    LEX_UTF8_FIRST = 27,
};

// Parser states.
enum ParseState : int {
    // PARSE_NEW_OBJECT and PARSE_NEW_ARRAY are set once a "{" or "[" has been read, and they
    // consume no token. ParseFragment calls OpenContainer for them before it reads again.
    PARSE_START = 0,
    PARSE_NEW_OBJECT = 1,
    PARSE_LABEL_OR_END = 2,
    PARSE_SEPARATOR_OR_END = 3,
    PARSE_LABEL = 4,
    PARSE_COLON = 5,
    PARSE_VALUE = 6,
    PARSE_NEW_ARRAY = 7,
    PARSE_ELEMENT_OR_END = 8,
    PARSE_ARRAY_SEPARATOR_OR_END = 9,
    // Only CloseObject sets this, and only when there is no callback. The finished tree then waits
    // in m_root, and any further token is an error.
    PARSE_DONE = 99,
};

// The letters of true, false and null after their first one, by lexer state 7..16, and the token
// that the last letter completes (0 while more letters follow).
const char kLiteralLetters[] = "rue" "alse" "ull";
// Indexed by lexer state minus 7. For "false", state 10 checks index 3 ('a') and state 13 checks
// index 6 ('e'), where TOK_FALSE completes the word; state 16 is index 9, which closes "null".
const int kLiteralToken[] = {0, 0, TOK_TRUE, 0, 0, 0, TOK_FALSE, 0, 0, TOK_NULL};

// Says what the first byte after blanks begins; Lexer's LEX_START branch switches on it.
// START_BAD, the zero value, covers every byte not set in the constructor.
enum StartClass : uint8_t {
    START_BAD,
    START_BLANK,
    START_LF,
    START_CR,
    START_PUNCTUATION,
    START_QUOTE,
    START_NUMBER,
    START_LITERAL,
};

// Built at compile time and indexed by the byte taken as unsigned char, so each of the 256 values
// has an entry in every table.
struct ByteClasses {
    bool plainServer[256];   // string bytes that need no attention (server form)
    bool plainClient[256];   // the same for the client form: ASCII only
    bool terminator[256];    // bytes that end a number
    uint8_t start[256];      // what a byte begins between tokens
    uint8_t punctuation[256];
    constexpr ByteClasses() : plainServer(), plainClient(), terminator(), start(), punctuation() {
        for (int c = 0; c < 256; ++c) {
            // Only the quote, the backslash and bytes 1 to 31 stop a string scan; byte 0 counts as
            // plain.
            const bool special = c == '"' || c == '\\' || (c >= 1 && c < 32);
            plainServer[c] = !special;
            // The client form also stops at every byte from 128 up, so multi-byte characters go
            // through the UTF-8 states and are checked there.
            plainClient[c] = !special && c < 128;
            start[c] = (c == '-' || (c >= '0' && c <= '9')) ? START_NUMBER : START_BAD;
        }
        // A number ends at a blank, a line end, a comma or a closing bracket. The terminator
        // itself is left for the next token.
        for (int c : {'\t', '\n', '\r', ' ', ',', ']', '}'}) terminator[c] = true;
        start[int(' ')] = START_BLANK;
        start[int('\t')] = START_BLANK;
        start[int('\n')] = START_LF;
        start[int('\r')] = START_CR;
        start[int('"')] = START_QUOTE;
        start[int('t')] = START_LITERAL;
        start[int('f')] = START_LITERAL;
        start[int('n')] = START_LITERAL;
        const struct {
            char c;
            int token;
        } marks[] = {{'{', TOK_LBRACE}, {'}', TOK_RBRACE}, {'[', TOK_LBRACKET},
                     {']', TOK_RBRACKET}, {':', TOK_COLON}, {',', TOK_COMMA}};
        for (const auto& m : marks) {
            start[int(m.c)] = START_PUNCTUATION;
            // punctuation holds a token only for these six bytes, and it is read only where start
            // says START_PUNCTUATION.
            punctuation[int(m.c)] = uint8_t(m.token);
        }
    }
};
constexpr ByteClasses kBytes;

// Passes over blanks and tabs, eight bytes at a time through runs of blanks (indentation).
const char* SkipBlanks(const char* p, const char* end) {
    // Mostly there is none, or only the one the caller has passed.
    if (p >= end || (*p != ' ' && *p != '\t')) return p;
    // Eight ASCII spaces form one 64-bit word. memcpy reads the bytes without alignment trouble,
    // and a tab anywhere in the word ends the fast steps. Ten spaces and then a quote take one
    // word step and two byte steps.
    constexpr uint64_t kEightBlanks = 0x2020202020202020ull;
    for (;;) {
        while (end - p >= 8) {
            uint64_t word;
            std::memcpy(&word, p, sizeof word);
            if (word != kEightBlanks) break;
            p += 8;
        }
        // One blank or tab is taken here, and then the word loop is tried again from the next
        // byte.
        if (p < end && (*p == ' ' || *p == '\t')) {
            ++p;
            continue;
        }
        return p;
    }
}

bool IsDigit(unsigned char c) {
    return c >= '0' && c <= '9';
}

int HexValue(unsigned char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The character an escape letter stands for in the client form; 0 for a letter that is no
// escape ("u" is handled apart).
char EscapedChar(unsigned char c) {
    // Both forms call this. The client stores the byte returned. The server uses only the 0
    // result, to refuse a letter, and keeps the letter as written.
    switch (c) {
    case '"': return '"';
    case '/': return '/';
    case '\\': return '\\';
    case 'b': return 8;
    case 'f': return 12;
    case 'n': return 10;
    case 'r': return 13;
    case 't': return 9;
    default: return 0;
    }
}

} // namespace

// Only the mode is set here. The arena is made by the OpenContainer that opens the first root,
// sized then from m_sizeHint.
Json::Json(JsonMode mode) : m_mode(mode) {}

Json::~Json() {
    // DropDocument leaves a handed-out tree alone, so a document given to a caller outlives the
    // parser.
    DropDocument();
    JsonArena::Destroy(m_arena);
}

// ---------------------------------------------------------------------------------------------
// Messages

const char* Json::LineText() {
    // m_line 0 means line counting is off, and messages then carry no position. Otherwise the
    // number is left-aligned in six columns.
    if (m_line == 0) {
        m_lineSuffix[0] = '\0';
    } else {
        std::snprintf(m_lineSuffix, sizeof m_lineSuffix, " at line %-6u", m_line);
    }
    return m_lineSuffix;
}

// The tests follow the LexState layout, so each relies on the ones before it. States 7 to 9 are
// inside "true", 10 to 13 inside "false", 17 to 24 a number, and 25 to 27 a UTF-8 sequence in a
// string.
const char* Json::LexStateName() const {
    if (m_lexState == LEX_START) return "start of object";
    if (m_lexState == LEX_STRING) return "string";
    if (m_lexState <= LEX_HEX_LAST) return "escape sequence";
    if (m_lexState <= 9) return "true value";
    if (m_lexState <= 13) return "false value";
    if (m_lexState <= LEX_NULL_LAST) return "null value";
    if (m_lexState <= LEX_EXP_DIGITS) return "number";
    if (m_lexState <= LEX_UTF8_FIRST) return "string";
    return "unknown state (internal error)";
}

void Json::LogFound(const char* format) {
    // The format takes the state phrase first and the line suffix second.
    JsonLogPrint(JSON_LOG_ERROR, format, LexStateName(), LineText());
}

// Reports the byte that Bad stored in m_current. The wording depends on the lexer state the byte
// broke, and a state past 27 logs nothing.
void Json::InvalidCharacter() {
    char what[80];
    // Bytes below 32 are printed as hex rather than written into the message as they are.
    if (m_current >= 32) {
        std::snprintf(what, sizeof what, "character '%c'", static_cast<char>(m_current));
    } else {
        std::snprintf(what, sizeof what, "control character 0x%x", static_cast<unsigned>(m_current));
    }
    const char* format;
    if (m_lexState == LEX_START) {
        format = "JSON: Unexpected %s in object%s";
    } else if (m_lexState == LEX_STRING) {
        format = "JSON: Invalid %s in string%s";
    } else if (m_lexState <= LEX_HEX_LAST) {
        format = "JSON: Unexpected %s in escape sequence%s";
    } else if (m_lexState <= 9) {
        format = "JSON: Unexpected %s (possible misspelling of 'true')%s";
    } else if (m_lexState <= 13) {
        format = "JSON: Unexpected %s (possible misspelling of 'false')%s";
    } else if (m_lexState <= LEX_NULL_LAST) {
        format = "JSON: Unexpected %s (possible misspelling of 'null')%s";
    } else if (m_lexState <= LEX_EXP_DIGITS) {
        format = "JSON: Invalid %s in number%s";
    } else if (m_lexState <= LEX_UTF8_FIRST) {
        format = "JSON: Invalid %s in string%s";   // a broken UTF-8 sequence (client form)
    } else {
        return;
    }
    JsonLogPrint(JSON_LOG_ERROR, format, what, LineText());
}

void Json::NotUtf8(unsigned char byte) {
    // One line per document; the rest of it is read only to find where it ends.
    if (m_notUtf8) return;
    // DropDocument clears the flag. While it is set the lexer keeps reading, and CloseObject
    // throws the document away when its root closes.
    m_notUtf8 = true;
    JsonLogPrint(JSON_LOG_ERROR, "JSON: Invalid UTF-8 (byte 0x%02x) in string, message skipped%s",
                 byte, LineText());
}

void Json::OutOfMemory() {
    JsonLogPrint(JSON_LOG_ERROR, "JSON: Out of memory%s", LineText());
}

// ---------------------------------------------------------------------------------------------
// Lexer

bool Json::RawAppend(const char* data, std::size_t n) {
    // The limit applies to the whole token collected so far, across buffers, not to this piece
    // alone. A string already holding kMaxTokenLength - 1 bytes can take one more byte and no
    // more.
    if (m_lexText.size() + n > kMaxTokenLength) {
        JsonLogPrint(JSON_LOG_ERROR, "JSON: String or number longer than %zu bytes%s",
                     kMaxTokenLength, LineText());
        return false;
    }
    m_lexText.append(data, n);
    return true;
}

bool Json::AppendLexText(const char* data, std::size_t n) {
    if (n == 0) return true;
    // Ordinary text after a lone high surrogate stands after U+FFFD, which goes in first so the
    // output keeps its order.
    if (m_highSurrogate != 0 && !FlushSurrogate()) return false;
    return RawAppend(data, n);
}

bool Json::FlushSurrogate() {
    // A high surrogate that no low one followed stands for nothing: it becomes U+FFFD.
    m_highSurrogate = 0;
    return AppendCodePoint(0xFFFD);
}

// Encodes the value as UTF-8 by its range. U+00E9 is below 0x800, so it gives 0xC0 | 3 = 0xC3 and
// then 0x80 | 0x29 = 0xA9.
bool Json::AppendCodePoint(uint32_t value) {
    char bytes[4];
    std::size_t n;
    if (value < 0x80) {
        bytes[0] = static_cast<char>(value);
        n = 1;
    } else if (value < 0x800) {
        bytes[0] = static_cast<char>(0xC0 | (value >> 6));
        bytes[1] = static_cast<char>(0x80 | (value & 0x3F));
        n = 2;
    } else if (value < 0x10000) {
        bytes[0] = static_cast<char>(0xE0 | (value >> 12));
        bytes[1] = static_cast<char>(0x80 | ((value >> 6) & 0x3F));
        bytes[2] = static_cast<char>(0x80 | (value & 0x3F));
        n = 3;
    } else {
        bytes[0] = static_cast<char>(0xF0 | (value >> 18));
        bytes[1] = static_cast<char>(0x80 | ((value >> 12) & 0x3F));
        bytes[2] = static_cast<char>(0x80 | ((value >> 6) & 0x3F));
        bytes[3] = static_cast<char>(0x80 | (value & 0x3F));
        n = 4;
    }
    return RawAppend(bytes, n);
}

bool Json::AppendEscapedUnit(uint32_t unit) {
    if (m_highSurrogate != 0) {
        if (unit >= 0xDC00 && unit <= 0xDFFF) {
            const uint32_t value = 0x10000 + ((m_highSurrogate - 0xD800) << 10) + (unit - 0xDC00);
            m_highSurrogate = 0;
            return AppendCodePoint(value);
        }
        // A pending high surrogate followed by anything but a low one becomes U+FFFD before this
        // unit is handled.
        if (!FlushSurrogate()) return false;
    }
    if (unit >= 0xD800 && unit <= 0xDBFF) {
        m_highSurrogate = unit;
        return true;
    }
    // A low surrogate with no high one before it is replaced in the same way.
    if (unit >= 0xDC00 && unit <= 0xDFFF) unit = 0xFFFD;
    return AppendCodePoint(unit);
}

// Passes over blanks and line ends for ParseFragment's quick paths. It counts lines the same way
// the lexer does, so both paths report the same line.
const char* Json::SkipSpace(const char* p, const char* end) {
    while (p < end) {
        const char c = *p;
        if (c == ' ' || c == '\t') {
            p = SkipBlanks(p + 1, end);
            m_afterCR = false;
        } else if (c == '\n') {
            // A line feed right after a carriage return completes a CR LF pair and is not counted
            // again; m_afterCR carries that across buffer ends.
            if (!m_afterCR) CountLine();
            m_afterCR = false;
            ++p;
        } else if (c == '\r') {
            CountLine();
            m_afterCR = true;
            ++p;
        } else {
            break;
        }
    }
    return p;
}

void Json::CountLine() {
    // 0 keeps counting off. The count stops at UINT32_MAX instead of wrapping round to 0, which
    // would switch it off.
    if (m_line != 0 && m_line != UINT32_MAX) ++m_line;
}

// The byte stays unread, since m_readPos is left on it. InvalidCharacter later names it from
// m_current.
int Json::Bad(const char* at) {
    m_current = static_cast<int8_t>(*at);
    m_readPos = at;
    return TOK_BAD;
}

// m_readPos is set so that the pass can go on after Fail. RawAppend has already logged the
// message.
int Json::TooLong(const char* at) {
    m_readPos = at;
    return TOK_TOO_LONG;
}

// Hands out a string or number that lies whole in the caller's buffer, without collecting it. Step
// uses it at once in the same ParseFragment pass, and Fail clears m_inPlace.
int Json::TokenInPlace(int token, const char* data, std::size_t size, const char* next) {
    // An over-long token goes through RawAppend only to get its message; from empty text, that
    // append fails for any size past the limit.
    if (size > kMaxTokenLength) {
        m_lexText.clear();
        if (!RawAppend(data, size)) return TooLong(next);
    }
    m_inPlaceData = data;
    m_inPlaceSize = size;
    m_inPlace = true;
    m_readPos = next;
    return token;
}

int Json::Lexer(const char* end) {
    // Reads from m_readPos and returns one token. It leaves m_readPos after the token, on the
    // offending byte for TOK_BAD, or at end for TOK_NONE.
    const char* p = m_readPos;
    // The client form decodes escapes and UTF-8 into the token text. The server form keeps string
    // bytes as written, backslashes included, and lets bytes from 128 up pass unchecked.
    const bool decode = m_mode == JsonMode::Client;
    const bool* plain = decode ? kBytes.plainClient : kBytes.plainServer;

    // Fail sets m_skipping when the token that failed was not a "{". Line ends are still counted,
    // so later messages give the right line.
    if (m_skipping) {
        // After an error: pass over everything up to the next "{", counting line ends.
        while (p < end && *p != '{') {
            if (*p == '\n') {
                if (!m_afterCR) CountLine();
                m_afterCR = false;
            } else if (*p == '\r') {
                CountLine();
                m_afterCR = true;
            } else {
                m_afterCR = false;
            }
            ++p;
        }
        if (p == end) {
            m_readPos = end;
            return TOK_NONE;
        }
        // The "{" is not consumed: the loop below reads it as the first token of the next
        // document.
        m_skipping = false;
    }

    for (;;) {
        // Reaching the end in any state keeps that state, so the next buffer continues the token.
        if (p >= end) {
            m_readPos = end;
            return TOK_NONE;
        }
        unsigned char c = static_cast<unsigned char>(*p);

        switch (m_lexState) {
        case LEX_START:
            // Between tokens. A string or number that lies whole in this buffer is handed over
            // in place; one that goes on past its end is collected in the lexer text.
            for (;;) {
                if (p >= end) {
                    m_readPos = end;
                    return TOK_NONE;
                }
                c = static_cast<unsigned char>(*p);
                switch (kBytes.start[c]) {
                case START_BLANK:
                    p = SkipBlanks(p + 1, end);
                    m_afterCR = false;
                    continue;
                case START_LF:
                    // A line end is mostly followed by the next line's indent.
                    if (!m_afterCR) CountLine();
                    m_afterCR = false;
                    p = SkipBlanks(p + 1, end);
                    continue;
                case START_CR:
                    CountLine();
                    m_afterCR = true;
                    ++p;
                    continue;
                case START_PUNCTUATION:
                    m_afterCR = false;
                    m_readPos = p + 1;
                    return kBytes.punctuation[c];
                case START_QUOTE: {
                    m_afterCR = false;
                    const char* text = ++p;
                    while (p < end && plain[static_cast<unsigned char>(*p)]) ++p;
                    // For "name" with its closing quote before the buffer end, the text between
                    // the quotes goes out in place.
                    if (p < end && *p == '"') return TokenInPlace(TOK_STRING, text, std::size_t(p - text), p + 1);
                    m_lexText.clear();
                    // The string goes on past the buffer. Its start is collected here, and
                    // LEX_STRING continues it with the next buffer.
                    if (!RawAppend(text, std::size_t(p - text))) return TooLong(p);
                    m_lexState = LEX_STRING;
                    break;
                }
                case START_NUMBER: {
                    m_afterCR = false;
                    // The usual integer: an optional minus, then 0 or a run of digits.
                    const char* q = p;
                    if (*q == '-') ++q;
                    if (q < end && *q == '0') {
                        ++q;
                    } else {
                        while (q < end && IsDigit(static_cast<unsigned char>(*q))) ++q;
                    }
                    // A plain integer must end in a digit, which refuses a lone minus, and a
                    // terminator must follow within this buffer. For "-12," the token is "-12" and
                    // the comma stays. "0.5", "012", or a "7" at the buffer end go through the
                    // states instead, where "012" fails after its zero.
                    if (q < end && q > p && IsDigit(static_cast<unsigned char>(q[-1])) &&
                        kBytes.terminator[static_cast<unsigned char>(*q)]) {
                        return TokenInPlace(TOK_NUMBER, p, std::size_t(q - p), q);
                    }
                    // Anything else goes through the number states byte by byte.
                    m_lexText.assign(1, static_cast<char>(c));
                    m_lexState = c == '-' ? LEX_MINUS : c == '0' ? LEX_ZERO : LEX_INT;
                    ++p;
                    break;
                }
                case START_LITERAL: {
                    m_afterCR = false;
                    // LEX_TRUE_FIRST, 10 and 14 are the states for the second letter of true,
                    // false and null.
                    const int first = c == 't' ? LEX_TRUE_FIRST : c == 'f' ? 10 : 14;
                    const std::size_t rest = c == 'f' ? 4 : 3;
                    ++p;
                    // When every remaining letter is in this buffer, the word is matched at once.
                    // kLiteralToken at the index of its last letter gives the token.
                    if (std::size_t(end - p) >= rest &&
                        std::memcmp(p, &kLiteralLetters[first - LEX_TRUE_FIRST], rest) == 0) {
                        m_readPos = p + rest;
                        return kLiteralToken[first - LEX_TRUE_FIRST + rest - 1];
                    }
                    // Otherwise the letters are checked one at a time from the second, even when
                    // the word goes on into the next buffer.
                    m_lexState = first;
                    break;
                }
                default:
                    m_afterCR = false;
                    return Bad(p);
                }
                break;   // into another state
            }
            continue;

        case LEX_STRING: {
            // Collects a run of plain bytes, then looks at the byte that stopped it.
            const char* start = p;
            while (p < end && plain[static_cast<unsigned char>(*p)]) ++p;
            if (!AppendLexText(start, std::size_t(p - start))) return TooLong(p);
            // The buffer ended inside the string. The outer loop returns TOK_NONE, and LEX_STRING
            // carries on next time.
            if (p == end) continue;
            c = static_cast<unsigned char>(*p);
            if (c == '"') {
                // A high surrogate just before the closing quote has no partner and becomes
                // U+FFFD.
                if (m_highSurrogate != 0 && !FlushSurrogate()) return TooLong(p);
                m_lexState = LEX_START;
                m_readPos = p + 1;
                return TOK_STRING;
            }
            if (c == '\\') {
                // The server form keeps the backslash and the escape letter as written. The client
                // form stores only the decoded character.
                if (!decode && !RawAppend("\\", 1)) return TooLong(p);
                m_lexState = LEX_ESCAPE;
                ++p;
                continue;
            }
            // Only the client form gets past this point with a byte from 128 up, since the server
            // form counts those bytes as plain.
            if (c < 32) return Bad(p);   // a control character 1 to 31
            // Client form: the lead byte of a UTF-8 sequence.
            if (c >= 0xC0 && c <= 0xDF) {
                m_decodeValue = c & 0x1F;
                // The smallest value a sequence of this length may encode, so an overlong form is
                // caught once it is complete.
                m_decodeMin = 0x80;
                m_lexState = LEX_UTF8_LAST;
            } else if (c >= 0xE0 && c <= 0xEF) {
                m_decodeValue = c & 0x0F;
                m_decodeMin = 0x800;
                m_lexState = LEX_UTF8_LAST + 1;
            } else if (c >= 0xF0 && c <= 0xF7) {
                m_decodeValue = c & 0x07;
                m_decodeMin = 0x10000;
                m_lexState = LEX_UTF8_FIRST;
            } else {
                NotUtf8(c);   // no lead byte: the string goes on after it
            }
            ++p;
            continue;
        }

        case LEX_ESCAPE:
            if (c == 'u') {
                // The server form copies the "u" and the four digits unchanged. The client form
                // adds the digits up in m_decodeValue.
                if (!decode && !RawAppend("u", 1)) return TooLong(p);
                m_decodeValue = 0;
                m_lexState = LEX_HEX_FIRST;
            } else {
                const char decoded = EscapedChar(c);
                // Any other letter is not an escape, and the sequence is refused.
                if (decoded == 0) return Bad(p);
                const char stored = decode ? decoded : static_cast<char>(c);
                if (!(decode ? AppendLexText(&stored, 1) : RawAppend(&stored, 1))) return TooLong(p);
                m_lexState = LEX_STRING;
            }
            ++p;
            continue;

        case 3:
        case 4:
        case 5:
        case LEX_HEX_LAST: {
            const int digit = HexValue(c);
            if (digit < 0) return Bad(p);
            bool stored = true;
            if (decode) {
                // Each digit shifts in four bits. "00e9" reaches 0xE9 after the fourth digit, and
                // that value is then appended as a code unit.
                m_decodeValue = m_decodeValue * 16 + uint32_t(digit);
                if (m_lexState == LEX_HEX_LAST) stored = AppendEscapedUnit(m_decodeValue);
            } else {
                const char raw = static_cast<char>(c);
                stored = RawAppend(&raw, 1);
            }
            if (!stored) return TooLong(p);
            // The fourth digit returns to the string; the first three move on to the next digit
            // state.
            m_lexState = m_lexState == LEX_HEX_LAST ? LEX_STRING : m_lexState + 1;
            ++p;
            continue;
        }

        case LEX_TRUE_FIRST:
        case 8:
        case 9:
        case 10:
        case 11:
        case 12:
        case 13:
        case 14:
        case 15:
        case LEX_NULL_LAST: {
            // State 7 maps to index 0 of kLiteralLetters; state 12, for example, is index 5, the
            // 's' of "false".
            const int index = m_lexState - LEX_TRUE_FIRST;
            if (c != static_cast<unsigned char>(kLiteralLetters[index])) return Bad(p);
            ++p;
            if (kLiteralToken[index] != 0) {
                m_lexState = LEX_START;
                m_readPos = p;
                return kLiteralToken[index];
            }
            // The next letter of the same word belongs to the next state.
            ++m_lexState;
            continue;
        }

        case LEX_MINUS:
        case LEX_DOT:
        case LEX_EXP_SIGN:
        case LEX_ZERO:
        case LEX_EXP: {
            // After a minus comes a digit; after a dot, a digit; after "e", a sign or a digit;
            // after a sign, a digit. A zero is a whole integer part, so only a terminator, a
            // fraction or an exponent may follow it.
            int next;
            if (m_lexState == LEX_ZERO) {
                if (kBytes.terminator[c]) {
                    m_lexState = LEX_START;
                    m_readPos = p;
                    return TOK_NUMBER;
                }
                next = c == '.' ? LEX_DOT : (c == 'e' || c == 'E') ? LEX_EXP : -1;
            } else if (m_lexState == LEX_MINUS) {
                next = c == '0' ? LEX_ZERO : IsDigit(c) ? LEX_INT : -1;
            } else if (m_lexState == LEX_DOT) {
                next = IsDigit(c) ? LEX_FRAC : -1;
            } else if (m_lexState == LEX_EXP) {
                next = (c == '+' || c == '-') ? LEX_EXP_SIGN : IsDigit(c) ? LEX_EXP_DIGITS : -1;
            } else {
                next = IsDigit(c) ? LEX_EXP_DIGITS : -1;
            }
            // Apart from LEX_ZERO, these states need one more byte before the number can end, so a
            // terminator is refused as well: "1.," and "1e," fail.
            if (next < 0) return Bad(p);
            const char ch = static_cast<char>(c);
            if (!RawAppend(&ch, 1)) return TooLong(p);
            m_lexState = next;
            ++p;
            continue;
        }

        // A run of digits is collected in one append; the state says which part of the number the
        // digits belong to.
        case LEX_INT:
        case LEX_FRAC:
        case LEX_EXP_DIGITS: {
            const char* start = p;
            while (p < end && IsDigit(static_cast<unsigned char>(*p))) ++p;
            if (!RawAppend(start, std::size_t(p - start))) return TooLong(p);
            if (p == end) continue;
            c = static_cast<unsigned char>(*p);
            if (kBytes.terminator[c]) {   // the terminator stays for the next token
                m_lexState = LEX_START;
                m_readPos = p;
                return TOK_NUMBER;
            }
            int next = -1;
            // A dot may follow only the integer part, and an exponent only the integer or fraction
            // part, so "1.2.3" and "1e5e5" fail.
            if (c == '.' && m_lexState == LEX_INT) {
                next = LEX_DOT;
            } else if ((c == 'e' || c == 'E') && m_lexState != LEX_EXP_DIGITS) {
                next = LEX_EXP;
            }
            if (next < 0) return Bad(p);
            const char ch = static_cast<char>(c);
            if (!RawAppend(&ch, 1)) return TooLong(p);
            m_lexState = next;
            ++p;
            continue;
        }

        case LEX_UTF8_LAST:
        case LEX_UTF8_LAST + 1:
        case LEX_UTF8_FIRST: {
            if ((c & 0xC0) != 0x80) {
                // The sequence is cut short; the byte is read again as part of the string (it
                // may be the closing quote).
                NotUtf8(c);
                m_lexState = LEX_STRING;
                continue;
            }
            // For "é" as C3 A9, the lead byte leaves 3 and A9 gives (3 << 6) | 0x29 = 0xE9, which
            // is above the minimum of 0x80.
            m_decodeValue = (m_decodeValue << 6) | (c & 0x3F);
            ++p;
            // States 26 and 27 still wait for more continuation bytes.
            if (m_lexState != LEX_UTF8_LAST) {
                --m_lexState;
                continue;
            }
            m_lexState = LEX_STRING;
            // Overlong forms, surrogates and values past U+10FFFF are not characters.
            if (m_decodeValue < m_decodeMin || (m_decodeValue >= 0xD800 && m_decodeValue <= 0xDFFF) ||
                m_decodeValue > 0x10FFFF) {
                NotUtf8(c);
                continue;
            }
            // A pending high surrogate from an escape is settled before the character that follows
            // it.
            if (m_highSurrogate != 0 && !FlushSurrogate()) return TooLong(p);
            if (!AppendCodePoint(m_decodeValue)) return TooLong(p);
            continue;
        }

        default:
            // Logs the state number and treats the byte as bad, which sends the document through
            // Fail.
            JsonLogPrint(JSON_LOG_ERROR, "JSON: Internal error, lex_state missing: %d", m_lexState);
            return Bad(p);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Parser

static_assert(Json::kMaxTokenLength < 0x20000, "a parsed text length must fit 17 bits");

// Every parsed node comes from the document's arena. The server form stamps the node with the
// current line, and the client form stamps 0.
JsonValue* Json::NewArenaNode(JsonType type, const char* text, std::size_t length, bool hasText) {
    // The arena exists: the document's root made it (OpenContainer).
    void* where = m_arena->Allocate(JsonValue::ArenaSize(hasText, length));
    if (where == nullptr) return nullptr;
    return JsonValue::MakeInArena(where, type, text, length, hasText,
                                  m_mode == JsonMode::Server ? m_line : 0);
}

JsonValue* Json::NewNode(JsonType type) {
    return NewArenaNode(type, nullptr, 0, false);
}

// m_lastChild keeps the tail of each open level, so appending a child needs no walk along its
// siblings.
void Json::LinkNode(JsonValue* node) {
    // Under a label: its one value. Under an object or array (the innermost open container):
    // after its last child.
    if (m_cursor->GetType() == JSON_LABEL) {
        m_cursor->LinkAfter(nullptr, node);
        return;
    }
    m_cursor->LinkAfter(m_lastChild[m_depth], node);
    m_lastChild[m_depth] = node;
}

// Ends the current document after an error and hands result back unchanged, so callers can return
// the call directly.
int Json::Fail(int result, int token) {
    m_inPlace = false;
    if (m_parseState == PARSE_DONE) return result;   // the finished document stays as it is
    DropDocument();
    m_parseState = PARSE_START;
    m_lexState = LEX_START;
    m_lexText.clear();
    m_depth = 0;
    m_highSurrogate = 0;
    // Go on with the next document: from the "{" that caused the error, or from the next one.
    if (token == TOK_LBRACE) {
        // The "{" has already been consumed, so skipping to the next one would lose this
        // document's start. The next pass opens it directly instead.
        m_parseState = PARSE_NEW_OBJECT;
    } else {
        m_skipping = true;
    }
    return result;
}

void Json::DropDocument() {
    // A tree handed to a caller is left alone; only the parser's pointers are cleared below.
    if (m_root != nullptr && !m_handedOut) {
        // For an arena tree, heap children are deleted first when the arena reports any, and Reset
        // then readies the same arena for the next document.
        if (m_arena != nullptr && m_root->IsInArena()) {
            if (m_arena->m_hasHeapNodes) m_root->DeleteChildren();
            m_arena->Reset();
        } else {
            FreeDocument(&m_root);
        }
    }
    m_root = nullptr;
    m_cursor = nullptr;
    m_handedOut = false;
    m_depth = 0;
    m_notUtf8 = false;
}

// Counts the values of the current document; OpenContainer sets the count back to 0 when a new
// root begins.
bool Json::RoomForNode() {
    if (m_nodes < kMaxNodes) {
        ++m_nodes;
        return true;
    }
    JsonLogPrint(JSON_LOG_ERROR, "JSON: Document has more than %zu values%s", kMaxNodes, LineText());
    return false;
}

int Json::OpenContainer() {
    // With no open container, the only state that leads here is PARSE_NEW_OBJECT, set from
    // PARSE_START or by Fail's restart. A root is therefore always an object.
    const bool isObject = m_parseState == PARSE_NEW_OBJECT;
    if (m_depth >= kMaxDepth) {
        JsonLogPrint(JSON_LOG_ERROR, "JSON: Nesting deeper than %d levels%s", kMaxDepth, LineText());
        return Fail(JSON_STRUCTURE, TOK_NONE);
    }
    if (m_cursor == nullptr) {   // a new document: its root comes first in the arena
        m_nodes = 0;
        if (m_arena != nullptr) {
            m_arena->Reset();
        } else {
            // Room for the whole document when its size is known (a parsed document takes two
            // to five times its text), else for a typical message.
            m_arena = JsonArena::Create(m_sizeHint != 0 ? m_sizeHint * 5 : 4096);
            // The hint serves a single arena: a 1000-byte file asks for 5000 bytes, and the hint
            // is then cleared.
            m_sizeHint = 0;
            if (m_arena == nullptr) {
                OutOfMemory();
                return Fail(JSON_NO_MEMORY, TOK_NONE);
            }
        }
    }
    if (!RoomForNode()) return Fail(JSON_STRUCTURE, TOK_NONE);
    JsonValue* node = NewNode(isObject ? JSON_OBJECT : JSON_ARRAY);
    if (node == nullptr) {
        OutOfMemory();
        return Fail(JSON_NO_MEMORY, TOK_NONE);
    }
    // The mark lets FreeDocument and the size queries find the arena from the root, which is its
    // first allocation after Create or Reset.
    if (m_cursor == nullptr) node->m_kind |= JsonValue::kArenaRoot;
    if (m_cursor != nullptr) {
        LinkNode(node);   // the cursor is a label or an array here
    } else {
        m_root = node;
    }
    // Depth 0 is outside any container, so m_lastChild[1] is the tail of the root's members.
    ++m_depth;
    m_lastChild[m_depth] = nullptr;
    m_cursor = node;
    m_parseState = isObject ? PARSE_LABEL_OR_END : PARSE_ELEMENT_OR_END;
    return 0;
}

int Json::InsertValue(int token) {
    // Literals need no text. Strings and numbers take their text through NewTextNode.
    if (!RoomForNode()) return Fail(JSON_STRUCTURE, token);
    JsonValue* node;
    switch (token) {
    case TOK_TRUE: node = NewNode(JSON_TRUE); break;
    case TOK_FALSE: node = NewNode(JSON_FALSE); break;
    case TOK_NULL: node = NewNode(JSON_NULL); break;
    default: node = NewTextNode(token == TOK_STRING ? JSON_STRING : JSON_NUMBER); break;
    }
    if (node == nullptr) {
        OutOfMemory();
        return Fail(JSON_NO_MEMORY, token);
    }
    LinkNode(node);   // the cursor is a label or an array here
    return 0;
}

// Takes the text of the last string or number token from the caller's buffer when it was handed
// over in place, and from m_lexText otherwise. It then clears that source so the text is used
// once.
JsonValue* Json::NewTextNode(JsonType type) {
    JsonValue* node;
    if (m_inPlace) {
        node = NewArenaNode(type, m_inPlaceData, m_inPlaceSize, true);
        m_inPlace = false;
    } else {
        node = NewArenaNode(type, m_lexText.data(), m_lexText.size(), true);
        m_lexText.clear();
    }
    return node;
}

int Json::CloseObject(void* context, JsonCallback callback) {
    // Closing from PARSE_SEPARATOR_OR_END means the object had at least one member; closing from
    // PARSE_LABEL_OR_END means it was "{}".
    const bool hadMembers = m_parseState == PARSE_SEPARATOR_OR_END;
    JsonValue* parent = m_cursor->GetParent();
    --m_depth;
    if (parent == nullptr) {
        // A document with a string that was not UTF-8 is never passed on; the caller sees
        // JSON_SKIPPED.
        if (m_notUtf8) {
            // Already logged; the stream goes on with the next document.
            DropDocument();
            m_parseState = PARSE_START;
            m_lexState = LEX_START;
            if (hadMembers) m_line = 1;
            return JSON_SKIPPED;
        }
        // Without a callback, the tree stays in m_root, and PARSE_DONE makes any further token an
        // error.
        if (callback == nullptr) {
            m_parseState = PARSE_DONE;
            return 0;
        }
        // The parser lets go of the root before the callback runs, so it is already set up to read
        // the next "{".
        JsonValue* root = m_root;
        m_root = nullptr;
        m_cursor = nullptr;
        m_depth = 0;
        m_parseState = PARSE_START;
        m_lexState = LEX_START;
        // Right after the callback returns, the arena holding the tree is reset or destroyed, so
        // the callback may use the tree only during the call.
        callback(context, root);
        // The next message reuses the arena; one that outgrew it gets a larger first chunk.
        if (m_arena->m_hasHeapNodes) root->DeleteChildren();
        // An arena that spilled and now holds 20000 bytes is replaced by one created with 20000.
        // One holding more than 65536 bytes, or one that never spilled, is only reset.
        if (m_arena->Spilled() && m_arena->Held() <= 65536) {
            const std::size_t held = m_arena->Held();
            JsonArena::Destroy(m_arena);
            m_arena = JsonArena::Create(held);
        } else {
            m_arena->Reset();
        }
        if (hadMembers) m_line = 1;   // line counting is on from here, for the next document
        return 0;
    }
    // The closed object was a member value, so the cursor returns to the object that holds the
    // label, which then expects a comma or "}".
    if (parent->GetType() == JSON_LABEL) {
        JsonValue* object = parent->GetParent();
        if (object == nullptr || object->GetType() != JSON_OBJECT) {
            JsonLogPrint(JSON_LOG_ERROR, hadMembers ? "JSON: Parent of label is not an object%s"
                                                    : "JSON: Parent of object is not label%s",
                         LineText());
            return Fail(JSON_STRUCTURE, TOK_RBRACE);
        }
        m_cursor = object;
        m_parseState = PARSE_SEPARATOR_OR_END;
        return 0;
    }
    // The closed object was an array element, so the array gets the cursor back and expects a
    // comma or "]".
    if (parent->GetType() == JSON_ARRAY) {
        m_cursor = parent;
        m_parseState = PARSE_ARRAY_SEPARATOR_OR_END;
        return 0;
    }
    JsonLogPrint(JSON_LOG_ERROR, hadMembers ? "JSON: Parent of object is not label or array%s"
                                            : "JSON: Parent of object has unknown type%s",
                 LineText());
    return Fail(JSON_STRUCTURE, TOK_RBRACE);
}

// Works like CloseObject for nested arrays. An array is never a root, so a missing parent is an
// error here.
int Json::CloseArray() {
    const bool afterElement = m_parseState == PARSE_ARRAY_SEPARATOR_OR_END;
    JsonValue* parent = m_cursor->GetParent();
    --m_depth;
    if (parent != nullptr && parent->GetType() == JSON_LABEL) {
        JsonValue* object = parent->GetParent();
        if (object == nullptr || object->GetType() != JSON_OBJECT) {
            const char* format = afterElement ? "JSON: Label parent must be an object%s"
                                 : object == nullptr ? "JSON: Array has no parent%s"
                                                     : "JSON: Parent of label must be an object%s";
            JsonLogPrint(JSON_LOG_ERROR, format, LineText());
            return Fail(JSON_STRUCTURE, TOK_RBRACKET);
        }
        m_cursor = object;
        m_parseState = PARSE_SEPARATOR_OR_END;
        return 0;
    }
    if (parent != nullptr && parent->GetType() == JSON_ARRAY) {
        m_cursor = parent;
        m_parseState = PARSE_ARRAY_SEPARATOR_OR_END;
        return 0;
    }
    JsonLogPrint(JSON_LOG_ERROR, afterElement ? "JSON: Array parent must be label or array%s"
                                              : "JSON: Parent of array is not label or array%s",
                 LineText());
    return Fail(JSON_STRUCTURE, TOK_RBRACKET);
}

// Feeds one token to the parser state machine. It returns 0 to go on, or the code that Fail passes
// back.
int Json::Step(int token, void* context, JsonCallback callback) {
    if (token == TOK_TOO_LONG) return Fail(JSON_NO_MEMORY, token);   // already logged

    switch (m_parseState) {
    case PARSE_START:
        if (token == TOK_LBRACE) {
            m_parseState = PARSE_NEW_OBJECT;
            return 0;
        }
        if (token == TOK_BAD) {
            InvalidCharacter();
            return Fail(JSON_SYNTAX, token);
        }
        LogFound("JSON: Found %s when expecting an object%s");
        return Fail(JSON_SYNTAX, token);

    case PARSE_LABEL_OR_END:
    case PARSE_LABEL:
        // The label becomes the cursor, so the value read after the colon is linked under it.
        if (token == TOK_STRING) {
            if (!RoomForNode()) return Fail(JSON_STRUCTURE, token);
            JsonValue* label = NewTextNode(JSON_LABEL);
            if (label == nullptr) {
                OutOfMemory();
                return Fail(JSON_NO_MEMORY, token);
            }
            LinkNode(label);   // the cursor is an object here
            m_cursor = label;
            m_parseState = PARSE_COLON;
            return 0;
        }
        // In PARSE_LABEL a comma has just been read, so a "}" there fails; this refuses a trailing
        // comma such as {"a":1,}.
        if (m_parseState == PARSE_LABEL_OR_END) {
            if (token == TOK_RBRACE) return CloseObject(context, callback);
            LogFound("JSON: Found %s when expecting label or end of object%s");
            return Fail(JSON_SYNTAX, token);
        }
        if (token == TOK_BAD) {
            InvalidCharacter();
            return Fail(JSON_BAD_CHARACTER, token);
        }
        LogFound("JSON: Found %s when expecting label%s");
        return Fail(JSON_SYNTAX, token);

    case PARSE_SEPARATOR_OR_END:
        if (token == TOK_COMMA) {
            m_parseState = PARSE_LABEL;
            return 0;
        }
        if (token == TOK_RBRACE) return CloseObject(context, callback);
        LogFound("JSON: Found %s when expecting separator or end of object%s");
        return Fail(JSON_SYNTAX, token);

    case PARSE_COLON:
        if (token == TOK_COLON) {
            m_parseState = PARSE_VALUE;
            return 0;
        }
        LogFound("JSON: Found %s when expecting separator%s");
        return Fail(JSON_SYNTAX, token);

    case PARSE_VALUE:
        switch (token) {
        case TOK_BAD:
            InvalidCharacter();
            return Fail(JSON_BAD_CHARACTER, token);
        case TOK_TRUE:
        case TOK_FALSE:
        case TOK_NULL:
        case TOK_STRING:
        case TOK_NUMBER: {
            // After the value is linked under its label, the cursor goes back to the label's
            // object.
            JsonValue* label = m_cursor;
            const int result = InsertValue(token);
            if (result != 0) return result;
            m_cursor = label->GetParent();
            m_parseState = PARSE_SEPARATOR_OR_END;
            return 0;
        }
        // The nested container is opened by OpenContainer on the next loop pass and is linked
        // under the current label or array.
        case TOK_LBRACE:
            m_parseState = PARSE_NEW_OBJECT;
            return 0;
        case TOK_LBRACKET:
            m_parseState = PARSE_NEW_ARRAY;
            return 0;
        default:
            LogFound("JSON: Found %s when expecting a value%s");
            return Fail(JSON_SYNTAX, token);
        }

    case PARSE_ELEMENT_OR_END:
        switch (token) {
        case TOK_BAD:
            InvalidCharacter();
            return Fail(JSON_BAD_CHARACTER, token);
        case TOK_TRUE:
        case TOK_FALSE:
        case TOK_NULL:
        case TOK_STRING:
        case TOK_NUMBER: {
            const int result = InsertValue(token);
            if (result != 0) return result;
            m_parseState = PARSE_ARRAY_SEPARATOR_OR_END;
            return 0;
        }
        case TOK_LBRACE:
            m_parseState = PARSE_NEW_OBJECT;
            return 0;
        case TOK_LBRACKET:
            m_parseState = PARSE_NEW_ARRAY;
            return 0;
        case TOK_RBRACKET:
            return CloseArray();
        default:
            LogFound("JSON: Found %s when expecting a value or end of array%s");
            return Fail(JSON_SYNTAX, token);
        }

    case PARSE_ARRAY_SEPARATOR_OR_END:
        if (token == TOK_COMMA) {
            m_parseState = PARSE_ELEMENT_OR_END;
            return 0;
        }
        if (token == TOK_RBRACKET) return CloseArray();
        LogFound("JSON: Found %s when expecting separator or end of array%s");
        return Fail(JSON_SYNTAX, token);

    case PARSE_DONE:
        LogFound("JSON: Found %s after end of document%s");
        return Fail(JSON_SYNTAX, token);

    default:
        JsonLogPrint(JSON_LOG_ERROR, "JSON: Unknown state(internal error)%s", LineText());
        return Fail(JSON_INTERNAL, token);
    }
}

// A quick path for ParseFragment. It takes a ":", "," or closing bracket that the state expects
// straight from the buffer and sets taken. Any other byte is left for the lexer and Step, which
// also write the error messages.
int Json::TakePunctuation(char c, void* context, JsonCallback callback, bool& taken) {
    int next;
    switch (m_parseState) {
    case PARSE_COLON:
        next = c == ':' ? PARSE_VALUE : -1;
        break;
    case PARSE_SEPARATOR_OR_END:
        // A "}" in PARSE_LABEL_OR_END, the empty object, is not taken here and goes the lexer way.
        // PARSE_DONE here only marks a closing bracket.
        next = c == ',' ? PARSE_LABEL : c == '}' ? PARSE_DONE : -1;
        break;
    case PARSE_ARRAY_SEPARATOR_OR_END:
        next = c == ',' ? PARSE_ELEMENT_OR_END : c == ']' ? PARSE_DONE : -1;
        break;
    default:
        next = -1;
        break;
    }
    if (next < 0) return 0;
    taken = true;
    // The byte is consumed before the close, so a callback run from CloseObject leaves m_readPos
    // past the "}".
    ++m_readPos;
    m_afterCR = false;
    if (next != PARSE_DONE) {
        m_parseState = next;
        return 0;
    }
    return c == '}' ? CloseObject(context, callback) : CloseArray();
}

// The usual member and array element: a plain string (no escape, no control character, in the
// client form ASCII only) or a plain integer, whole in this buffer with only blanks between its
// parts. These are read here in one go, giving the same nodes as the token-by-token path, which
// takes everything else (and these, too, whenever the shortcut declines).
inline bool Json::ScanSimpleValue(const char*& p, const char* end, const bool* plain, JsonType& type,
                                  const char*& text, std::size_t& length) const {
    // On success, p moves past the value and text, length and type are set. Both callers pass a
    // local copy, so a refusal leaves m_readPos where it was.
    const char* q = p;
    if (*q == '"') {
        text = ++q;
        while (q < end && plain[static_cast<unsigned char>(*q)]) ++q;
        if (q >= end || *q != '"') return false;
        length = std::size_t(q - text);
        type = JSON_STRING;
        p = q + 1;
    } else {
        if (*q == '-') ++q;
        if (q < end && *q == '0') {
            ++q;
        } else {
            while (q < end && IsDigit(static_cast<unsigned char>(*q))) ++q;
        }
        if (!(q < end && q > p && IsDigit(static_cast<unsigned char>(q[-1])) &&
              kBytes.terminator[static_cast<unsigned char>(*q)]))
            return false;
        text = p;
        length = std::size_t(q - p);
        type = JSON_NUMBER;
        p = q;
    }
    // A value past the limit is declined, so the token path reports it.
    return length <= kMaxTokenLength;
}

// At the opening quote of a label, in an object.
inline bool Json::FastMember(const char* end) {
    // Reads a whole "label": value member and adds both nodes at once, as Step would after its
    // label, colon and value tokens. A false result leaves the parse state, node count and
    // m_readPos as they were.
    const bool* plain = m_mode == JsonMode::Client ? kBytes.plainClient : kBytes.plainServer;
    const char* p = m_readPos;
    JsonType labelType, valueType;
    const char *label, *value;
    std::size_t labelLength, valueLength;
    if (!ScanSimpleValue(p, end, plain, labelType, label, labelLength)) return false;
    // Only blanks and tabs may lie between label, colon and value; a line end there makes the
    // shortcut decline.
    p = SkipBlanks(p, end);
    if (p >= end || *p != ':') return false;
    p = SkipBlanks(p + 1, end);
    // A value that is an object, an array, a literal or anything else makes the shortcut decline.
    if (p >= end || (*p != '"' && kBytes.start[static_cast<unsigned char>(*p)] != START_NUMBER)) return false;
    if (!ScanSimpleValue(p, end, plain, valueType, value, valueLength)) return false;
    // Declining at the node limit lets the token path log the limit message.
    if (m_nodes + 2 > kMaxNodes) return false;
    JsonValue* labelNode = NewArenaNode(JSON_LABEL, label, labelLength, true);
    JsonValue* valueNode = labelNode != nullptr ? NewArenaNode(valueType, value, valueLength, true) : nullptr;
    if (valueNode == nullptr) return false;
    m_nodes += 2;
    LinkNode(labelNode);
    labelNode->LinkAfter(nullptr, valueNode);
    m_parseState = PARSE_SEPARATOR_OR_END;
    m_afterCR = false;
    m_readPos = p;
    return true;
}

// At the first character of an array element.
inline bool Json::FastElement(const char* end) {
    // Reads one plain array element in the same way; a nested container or a literal goes the
    // token path.
    const bool* plain = m_mode == JsonMode::Client ? kBytes.plainClient : kBytes.plainServer;
    const char* p = m_readPos;
    if (*p != '"' && kBytes.start[static_cast<unsigned char>(*p)] != START_NUMBER) return false;
    JsonType type;
    const char* value;
    std::size_t length;
    if (!ScanSimpleValue(p, end, plain, type, value, length)) return false;
    if (m_nodes + 1 > kMaxNodes) return false;
    JsonValue* node = NewArenaNode(type, value, length, true);
    if (node == nullptr) return false;
    ++m_nodes;
    LinkNode(node);
    m_parseState = PARSE_ARRAY_SEPARATOR_OR_END;
    m_afterCR = false;
    m_readPos = p;
    return true;
}

// The lexer and the parser's steps are compiled into this loop (one call site each), which keeps
// the per-token cost low.
__attribute__((flatten)) int Json::ParseFragment(const char* buffer, std::size_t length,
                                                 void* context, JsonCallback callback) {
    // Runs both machines over one buffer until the buffer is used up or an error ends the pass;
    // the buffer may end anywhere, even inside a token.
    assert(buffer != nullptr || length == 0);
    const char* end = buffer + length;
    m_readPos = buffer;
    int firstError = 0;
    bool skipped = false;
    for (;;) {
        int result;
        // A "{" or "[" read in the last step opens its container before anything else happens,
        // even at the end of the buffer.
        if (m_parseState == PARSE_NEW_OBJECT || m_parseState == PARSE_NEW_ARRAY) {
            result = OpenContainer();   // these two states read no token
        } else {
            if (m_readPos >= end) break;
            bool taken = false;
            result = 0;
            // The quick paths need the lexer between tokens and not skipping; everything else goes
            // to Lexer.
            if (m_lexState == LEX_START && !m_skipping) {
                // Between tokens: the separators and closing brackets that most states expect
                // are taken here at once; everything else goes to the lexer.
                m_readPos = SkipSpace(m_readPos, end);
                if (m_readPos == end) break;
                // A quote can start a label only where one is expected; an array element may start
                // with a quote or a number.
                if (*m_readPos == '"' && (m_parseState == PARSE_LABEL || m_parseState == PARSE_LABEL_OR_END)) {
                    if (FastMember(end)) continue;
                } else if (m_parseState == PARSE_ELEMENT_OR_END) {
                    if (FastElement(end)) continue;
                }
                result = TakePunctuation(*m_readPos, context, callback, taken);
            }
            // When no quick path took the byte, the lexer reads a token; TOK_NONE means the buffer
            // is used up.
            if (!taken) {
                const int token = Lexer(end);
                if (token == TOK_NONE) break;
                result = Step(token, context, callback);
            }
        }
        if (result == JSON_SKIPPED) {
            skipped = true;
            // When parsing a single document, a skip ends the pass.
            if (callback == nullptr) break;
        } else if (result != 0) {
            if (firstError == 0) firstError = result;
            if (callback == nullptr) break;   // a single document: stop at its first error
            // Otherwise Fail has already set up the restart, and parsing goes on with the next
            // document in the same buffer.
            if (m_stopAtError) {
                // The rest of the buffer belongs to the broken document: the next call looks
                // for a new one.
                m_parseState = PARSE_START;
                m_skipping = true;
                break;
            }
        }
    }
    // m_readPos pointed into the caller's buffer, which may go away after this call.
    m_readPos = nullptr;
    if (firstError != 0) return firstError;
    if (skipped) return JSON_SKIPPED;
    // In callback mode CloseObject resets to PARSE_START, so a pass that delivered documents still
    // returns JSON_MORE unless an error or a skip came first.
    return m_parseState == PARSE_DONE ? JSON_COMPLETE : JSON_MORE;
}

void Json::ForgetHandedOut() {
    // A parser whose last document went to a caller starts the next one afresh.
    if (m_handedOut) {
        // The tree now belongs to the caller, so the pointers are cleared without freeing
        // anything, and parsing starts again at PARSE_START.
        m_root = nullptr;
        m_cursor = nullptr;
        m_handedOut = false;
        m_parseState = PARSE_START;
    }
}

// Parses one whole document from text. The result is JSON_MORE when the text ends before the root
// closes, and only JSON_COMPLETE gives the caller the tree.
int Json::ParseText(JsonValue** root, std::string_view text) {
    assert(root != nullptr && *root == nullptr);
    ForgetHandedOut();
    // The hint is recorded only when OpenContainer will have to create an arena.
    if (m_arena == nullptr) m_sizeHint = text.size();
    const int result = ParseFragment(text.data(), text.size());
    if (result != JSON_COMPLETE) return result;
    *root = m_root;
    m_handedOut = true;
    m_arena = nullptr;   // it goes with the document
    return JSON_OK;
}

// Reads one document from a file, feeding the parser one line at a time so that comment lines can
// be dropped. Returns the line count on success and 0 on any failure.
uint32_t Json::ReadFile(std::FILE* file, JsonValue** document) {
    assert(file != nullptr && document != nullptr && *document == nullptr);
    ForgetHandedOut();
    m_line = 1;
    struct stat info;
    // Only a regular file gives a size hint; a pipe or a terminal leaves the default arena size.
    if (m_arena == nullptr && fstat(fileno(file), &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0)
        m_sizeHint = std::size_t(info.st_size);
    int last = JSON_MORE;
    bool atLineStart = true;   // only blanks and tabs so far on this line
    bool inComment = false;
    bool firstRead = true;
    char buffer[65536];
    // Reading goes on after JSON_COMPLETE, so trailing blanks are accepted, while any further
    // token fails with "after end of document".
    while (last == JSON_MORE || last == JSON_COMPLETE) {
        const std::size_t n = std::fread(buffer, 1, sizeof buffer, file);
        if (n == 0) break;
        const char* p = buffer;
        const char* end = buffer + n;
        // A file saved by a Windows editor may begin with the UTF-8 byte order mark.
        if (firstRead && n >= 3 && std::memcmp(buffer, "\xEF\xBB\xBF", 3) == 0) p += 3;
        firstRead = false;
        while (p < end && (last == JSON_MORE || last == JSON_COMPLETE)) {
            if (inComment) {
                const char* lineEnd = static_cast<const char*>(std::memchr(p, '\n', std::size_t(end - p)));
                if (lineEnd == nullptr) {
                    p = end;
                    break;
                }
                p = lineEnd + 1;
                inComment = false;
                atLineStart = true;
                continue;
            }
            // A line whose first non-blank byte is "#" is a comment up to its line feed; a "#"
            // later in a line goes to the parser.
            if (atLineStart) {
                while (p < end && (*p == ' ' || *p == '\t')) ++p;
                if (p == end) break;
                atLineStart = false;
                if (*p == '#') {
                    // The comment's line feed never reaches the parser, so the line is counted
                    // here.
                    CountLine();
                    inComment = true;
                    continue;
                }
            }
            // Each piece ends just after a line feed, so the next one starts at a line start where
            // a comment can be seen. Leading blanks are dropped beforehand, as the parser would
            // pass over them anyway.
            const char* lineEnd = static_cast<const char*>(std::memchr(p, '\n', std::size_t(end - p)));
            const char* pieceEnd = lineEnd != nullptr ? lineEnd + 1 : end;
            last = ParseFragment(p, std::size_t(pieceEnd - p));
            p = pieceEnd;
            if (lineEnd != nullptr) atLineStart = true;
        }
    }
    // The parser has already logged the error. The partial tree is dropped and nothing is handed
    // out.
    if (last != JSON_MORE && last != JSON_COMPLETE) {
        DropDocument();   // the parser has logged why
        m_handedOut = false;
        return 0;
    }
    // No parse error was found, yet no document was completed: either a read error occurred, or
    // the file ended inside or before the root.
    if (std::ferror(file) || last != JSON_COMPLETE) {
        const char* why = std::ferror(file) ? std::strerror(errno) : "unexpected end of file";
        JsonLogPrint(JSON_LOG_ERROR, "JSON: Error reading file: %s%s", why, LineText());
        DropDocument();
        m_parseState = PARSE_START;
        m_lexState = LEX_START;
        m_lexText.clear();
        return 0;
    }
    *document = m_root;
    m_handedOut = true;
    m_arena = nullptr;   // it goes with the document
    // m_line is at least 1 here, so a success is never mistaken for the failure value 0.
    return m_line;
}

void Json::FreeDocument(JsonValue** document) {
    // A null pointer or an empty document leaves nothing to free. The caller's pointer is cleared
    // before the tree is released.
    if (document == nullptr || *document == nullptr) return;
    JsonValue* root = *document;
    *document = nullptr;
    // A root that marks an arena is released with it: heap children are deleted first when the
    // arena reports any, and then the arena is destroyed.
    if (root->m_kind & JsonValue::kArenaRoot) {
        JsonArena* arena = JsonArena::FromFirstAllocation(root);
        if (arena->m_hasHeapNodes) root->DeleteChildren();
        JsonArena::Destroy(arena);
        return;
    }
    // Otherwise the children are deleted as nodes, and the root itself is deleted only when it is
    // not inside an arena.
    root->DeleteChildren();
    if (!root->IsInArena()) delete root;
}

std::size_t Json::DocumentBytesUsed(const JsonValue* document) {
    // Returns 0 for a tree that has no arena of its own, such as one built from heap nodes.
    if (document == nullptr || !(document->m_kind & JsonValue::kArenaRoot)) return 0;
    return JsonArena::FromFirstAllocation(const_cast<JsonValue*>(document))->Used();
}

std::size_t Json::DocumentBytesHeld(const JsonValue* document) {
    if (document == nullptr || !(document->m_kind & JsonValue::kArenaRoot)) return 0;
    return JsonArena::FromFirstAllocation(const_cast<JsonValue*>(document))->Held();
}

// Searches the object's labels in order and returns the first one with the name, not its value, so
// among duplicate names the earlier one wins. Returns nullptr when none matches.
JsonValue* Json::FindMember(const JsonValue* object, std::string_view name) {
    assert(object != nullptr && object->GetType() == JSON_OBJECT);
    for (JsonValue* label = object->GetChild(); label != nullptr; label = label->GetNext()) {
        if (label->GetType() == JSON_LABEL && label->GetTextView() == name) return label;
    }
    return nullptr;
}

int Json::AddMember(JsonValue* object, std::string_view name, JsonValue* value) {
    assert(object != nullptr && object->GetType() == JSON_OBJECT && object != value);
    // The label is a heap node stamped with the current line. The value goes under it before the
    // label goes into the object.
    JsonValue* label = new (std::nothrow) JsonValue(JSON_LABEL, name, m_line);
    if (label == nullptr) {
        OutOfMemory();
        return JSON_NO_MEMORY;
    }
    int result = label->InsertChild(value);
    if (result == JSON_OK) {
        result = object->InsertChild(label);
        if (result != JSON_OK) {   // give the value back unlinked
            JsonValue::Store(label->m_child, nullptr);
            JsonValue::Store(value->m_parent, nullptr);
        }
    }
    // On any failure the label is freed and the value is left to the caller.
    if (result != JSON_OK) delete label;
    return result;
}
