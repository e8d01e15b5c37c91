// Public. The streaming JSON parser.
//
// Json turns JSON text into a tree of JsonValue nodes. Its whole state (parse state, lexer state,
// partial token, cursor, line counter) lives in the object, so a document may arrive in any
// number of pieces: every call consumes one buffer and the next call goes on where it stopped,
// even inside a token. A document is always an object. With a completion callback every
// finished top-level object is handed over as soon as its closing brace is read, then freed, and
// the parser goes on with the rest of the buffer (messages written back to back). Without one the
// finished document stays in the parser (ParseText, ReadFile hand it out).
//
// Two forms of the same parser, chosen when it is made:
//
//   JsonMode::Server  8-bit text kept as it stood: a string's escape sequences stay raw (a "\n"
//                     in the input stays a backslash and an n), bytes of 128 and above are taken
//                     as they are. Nodes carry the line on which they ended. The server (its
//                     configuration file and its client sessions) and the panel clients (Tessel,
//                     Twirl) use this form.
//   JsonMode::Client  the operator client's decoding form: bytes inside strings must be UTF-8,
//                     and escape sequences are resolved: \" \/ \\ give the
//                     character, \b \f \n \r \t give 8 12 10 13 9, \uXXXX gives that character
//                     (a surrogate pair of two \u escapes gives one character; a lone surrogate
//                     gives U+FFFD). Node texts are UTF-8 (wxString::FromUTF8 takes them as they
//                     are). Nodes carry no line number (0); the line counter serves the messages.
//                     A string that is not UTF-8 (a bad sequence, an overlong form, a surrogate
//                     or a value past U+10FFFF) does not break the stream: the document is read
//                     to its end and then left out with one log line (JSON_SKIPPED), so the
//                     documents after it arrive as usual.
//
// Failures are logged through the library's sink (JsonLog.h) at the error level, with the suffix
// " at line <n>" while lines are counted. After a failure the parser drops the partial document,
// skips input up to the next "{" and is ready for the next document, so one bad message on a
// stream costs that message only. Tokens longer than kMaxTokenLength, nesting deeper than
// kMaxDepth and documents of more than kMaxNodes nodes are refused, so that no input can make
// the parser use unbounded memory. The parser never recurses.
//
// One parser belongs to one thread at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "json/JsonValue.h"

class JsonArena;

enum class JsonMode {
    Server,
    Client,
};

/// Receives each finished top-level object. The tree is freed when the callback returns: the
/// callback must not keep it.
using JsonCallback = void (*)(void* context, JsonValue* root);

class Json {
public:
    /// Longest string or number token, in bytes (after decoding).
    static constexpr std::size_t kMaxTokenLength = 65536;
    /// Deepest nesting of objects and arrays.
    static constexpr int kMaxDepth = 256;
    /// Most nodes (labels and values) in one document.
    static constexpr std::size_t kMaxNodes = 500000;

    explicit Json(JsonMode mode = JsonMode::Server);
    /// Frees a partial document; a document handed out by ParseText or ReadFile stays the
    /// caller's.
    ~Json();
    Json(const Json&) = delete;
    Json& operator=(const Json&) = delete;

    /// Consumes the whole buffer (with a callback; without one it stops at its first error).
    /// Returns JSON_MORE (2) when it is used up and no document is
    /// complete in the parser (always so with a callback, unless an error occurred),
    /// JSON_COMPLETE (3) when a document is complete (no callback), or the first error of the
    /// call: JSON_SYNTAX, JSON_NO_MEMORY, JSON_BAD_CHARACTER, JSON_STRUCTURE, JSON_INTERNAL. With a
    /// callback the parser goes on after an error and still hands over the good documents that
    /// follow in the same buffer. JSON_SKIPPED (client form) when, without such an error, a
    /// document was left out for text that is not UTF-8; the stream is still in step.
    int ParseFragment(const char* buffer, std::size_t length, void* context = nullptr,
                      JsonCallback callback = nullptr);

    /// With a callback, an error ends the call: nothing more of that buffer is read, so no
    /// object from inside the broken document is handed over as if it were one of its own.
    /// The next call looks for the start of a document again. For readers that take a whole
    /// message per call.
    void StopAtError(bool on) { m_stopAtError = on; }

    /// Parses one whole text without callback. `*root` must be null. On success stores the
    /// document there (it is the caller's, free it with FreeDocument) and returns JSON_OK;
    /// otherwise returns the result of ParseFragment (JSON_MORE when the text ends too early).
    /// Once a document was handed out, the next ParseText or ReadFile begins a new one.
    int ParseText(JsonValue** root, std::string_view text);

    /// Reads a whole configuration file (open for reading) into one document, counting lines
    /// from 1. A line whose first character other than blanks and tabs is "#" is a comment. A
    /// CR LF line end counts as one line. Returns the final line counter (one more than the line
    /// ends read) and stores the document in `*document` (which must be null), or returns 0
    /// after logging why.
    uint32_t ReadFile(std::FILE* file, JsonValue** document);

    /// Frees the document `*document` points to (if any) and sets the pointer to null: a parsed
    /// document all at once with its arena, a tree made with new node by node.
    static void FreeDocument(JsonValue** document);

    /// Bytes a parsed document's nodes and texts take, and bytes its arena holds from the
    /// system; 0 for a tree made with new.
    static std::size_t DocumentBytesUsed(const JsonValue* document);
    static std::size_t DocumentBytesHeld(const JsonValue* document);

    /// The first label of the object whose text equals the name exactly, or null.
    static JsonValue* FindMember(const JsonValue* object, std::string_view name);

    /// Adds a member: a new label holding the name, stamped with the current line counter, with
    /// the value under it, appended to the object. Returns JSON_OK or the refusal of the tree
    /// (JSON_STRUCTURE); a refused value stays the caller's.
    int AddMember(JsonValue* object, std::string_view name, JsonValue* value);

    JsonMode GetMode() const { return m_mode; }
    /// The line counter: 0 while lines are not counted, else the current line.
    uint32_t GetLineCounter() const { return m_line; }
    /// 0 when the parser expects the start of a document.
    int GetParseState() const { return m_parseState; }
    int GetLexState() const { return m_lexState; }

private:
    int Lexer(const char* end);
    int Bad(const char* at);
    int TooLong(const char* at);
    int TokenInPlace(int token, const char* data, std::size_t size, const char* next);
    bool RawAppend(const char* data, std::size_t n);
    bool AppendLexText(const char* data, std::size_t n);
    bool AppendCodePoint(uint32_t value);
    bool AppendEscapedUnit(uint32_t unit);
    bool FlushSurrogate();
    void CountLine();
    const char* SkipSpace(const char* p, const char* end);
    int Step(int token, void* context, JsonCallback callback);
    int TakePunctuation(char c, void* context, JsonCallback callback, bool& taken);
    int OpenContainer();
    bool RoomForNode();
    int InsertValue(int token);
    int CloseObject(void* context, JsonCallback callback);
    int CloseArray();
    int Fail(int result, int token);
    JsonValue* NewNode(JsonType type);
    JsonValue* NewTextNode(JsonType type);
    JsonValue* NewArenaNode(JsonType type, const char* text, std::size_t length, bool hasText);
    bool ScanSimpleValue(const char*& p, const char* end, const bool* plain, JsonType& type,
                         const char*& text, std::size_t& length) const;
    bool FastMember(const char* end);
    bool FastElement(const char* end);
    void LinkNode(JsonValue* node);
    void InvalidCharacter();
    void NotUtf8(unsigned char byte);
    void OutOfMemory();
    void LogFound(const char* format);
    const char* LexStateName() const;
    const char* LineText();
    void DropDocument();
    void ForgetHandedOut();

    // In the order the parser's description lists them.
    int m_parseState = 0;
    int m_lexState = 0;
    std::string m_lexText;
    const char* m_readPos = nullptr;
    int32_t m_current = 0;
    uint32_t m_line = 0;
    char m_lineSuffix[24] = {};
    JsonValue* m_cursor = nullptr;

    JsonMode m_mode;
    JsonValue* m_root = nullptr;     // root of the document being built or complete
    bool m_handedOut = false;        // the complete document belongs to a caller
    bool m_skipping = false;         // after an error: skip to the next "{"
    bool m_stopAtError = false;      // an error ends the call (StopAtError)
    bool m_afterCR = false;          // the last line end was a CR (an LF after it is not counted)
    int m_depth = 0;                 // open objects and arrays
    std::size_t m_nodes = 0;         // nodes in the document being built
    uint32_t m_decodeValue = 0;      // client form: the \u value or UTF-8 character being read
    uint32_t m_decodeMin = 0;        // client form: smallest value the UTF-8 lead byte allows
    uint32_t m_highSurrogate = 0;    // client form: a \u high surrogate waiting for its pair
    bool m_notUtf8 = false;          // client form: the document being read has a bad string
    // A string or number token that lay whole in the caller's buffer: its text there, used
    // before the call returns (then the lexer text is not used).
    const char* m_inPlaceData = nullptr;
    std::size_t m_inPlaceSize = 0;
    bool m_inPlace = false;
    // The arena of the document being built; it goes with a document handed out, and is reused
    // for the next document otherwise.
    JsonArena* m_arena = nullptr;
    std::size_t m_sizeHint = 0;      // bytes of text the next document comes from, when known
    // The last child of each open object or array, by depth (the nodes keep no such link).
    JsonValue* m_lastChild[kMaxDepth + 1] = {};
};
