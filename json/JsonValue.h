// Public. One node of a parsed JSON tree.
//
// Object members are explicit label nodes: an object's children are labels, a label's one child
// is the member's value, an array's children are values.
//
// Two kinds of node share this class:
//   - Nodes of a parsed document live in the document's arena (JsonArena.h), packed one after
//     the other with their text right behind them, and go all at once with the document
//     (Json::FreeDocument, or the parser's reuse of its arena for the next message). Such a node
//     is never deleted on its own.
//   - Nodes made with new (or on the stack) keep their text on the heap and are freed like any
//     object. A subtree of them is freed with DeleteChildren (no recursion, any depth).
// Either kind may be linked under the other with InsertChild; a document frees the nodes made
// with new that were added to it.
//
// Links are stored as 48-bit addresses (every user-space address on the 64-bit Linux targets
// fits), and a node has no previous-sibling or last-child link of its own: the parser keeps the
// last child of each open container. So a parsed node costs 24 bytes plus its text.
// A document may be freed on another thread than the one that parsed it.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <optional>
#include <string>
#include <string_view>

static_assert(std::endian::native == std::endian::little, "node links are stored little-endian");

enum JsonType : int32_t {
    JSON_LABEL = 0,
    JSON_STRING = 1,
    JSON_NUMBER = 2,
    JSON_OBJECT = 3,
    JSON_ARRAY = 4,
    JSON_TRUE = 5,
    JSON_FALSE = 6,
    JSON_NULL = 7,
};

// Results shared by the tree and the parser.
enum JsonResult : int {
    JSON_OK = 1,
    JSON_MORE = 2,          // buffer used up, document not complete (or between documents)
    JSON_COMPLETE = 3,      // document complete, only white space after it
    JSON_SYNTAX = 4,        // syntax error
    JSON_NO_MEMORY = 5,     // out of memory, or a token longer than the parser accepts
    JSON_BAD_CHARACTER = 6, // bad character
    JSON_STRUCTURE = 7,     // the tree refused a node, or nesting too deep
    JSON_SKIPPED = 8,       // a whole document was left out: a string in it was not UTF-8
    JSON_INTERNAL = 10,     // unknown parse state
};

class JsonArena;

class JsonValue {
public:
    /// A node with no text and no links. `line` is 0 when lines are not counted.
    JsonValue(JsonType type, uint32_t line) : JsonValue(type, line, 0, 0) { SetHeapText(nullptr); }
    /// The same with a copy of the text.
    JsonValue(JsonType type, std::string_view text, uint32_t line);
    /// Frees the text only, never the children.
    ~JsonValue();
    JsonValue(const JsonValue&) = delete;
    JsonValue& operator=(const JsonValue&) = delete;

    static void* operator new(std::size_t size);
    static void* operator new(std::size_t size, const std::nothrow_t&) noexcept;
    static void operator delete(void* p) noexcept;

    /// Takes the string as the node's text (a node without text gets one). A parsed node keeps
    /// the new text in its document's arena. False, and nothing changes, for a parsed node that
    /// was made without text (it has no room for one), one unlinked from its document, or when
    /// memory runs out.
    bool SetText(std::string text);

    JsonType GetType() const { return JsonType(m_kind & kTypeMask); }
    /// The node's text, or null for objects, arrays, true, false and null. A string keeps its
    /// characters as they stood between the quotes (escape sequences raw) unless the parser
    /// decoded them (client form, see Json.h).
    const char* GetText() const { return HasText() ? GetTextView().data() : nullptr; }
    /// The text as a view (empty when the node has none); holds embedded NULs, too. The
    /// character after its end is a NUL.
    std::string_view GetTextView() const {
        if ((m_kind & (kInArena | kTextMoved)) == kInArena) {
            return {InlineText(), (m_kind & kHasText) ? Length() : 0};
        }
        if (m_kind & kInArena) {   // replaced text, in a block of the arena
            const char* block = MovedText();
            uint32_t length;
            std::memcpy(&length, block, sizeof length);
            return {block + sizeof length, length};
        }
        const std::string* text = HeapText();
        return text != nullptr ? std::string_view(*text) : std::string_view();
    }
    bool HasText() const { return (m_kind & kHasText) != 0; }
    JsonValue* GetParent() const { return Load(m_parent); }
    /// The first child, or null; for a label: its value.
    JsonValue* GetChild() const { return Load(m_child); }
    JsonValue* GetNext() const { return Load(m_next); }
    /// The previous sibling, found from the parent's first child (siblings keep no back link).
    JsonValue* GetPrevious() const;
    /// The parser's line counter when the node was made; 0 when lines were not counted. Lines
    /// past 16777215 read as 16777215.
    uint32_t GetLine() const { return uint32_t(m_line[0]) | uint32_t(m_line[1]) << 8 | uint32_t(m_line[2]) << 16; }
    /// True for a node that lives in a parsed document's arena.
    bool IsInArena() const { return (m_kind & kInArena) != 0; }

    /// Appends a child; JSON_OK, or JSON_STRUCTURE (logged) when the tree's rules refuse it.
    /// A refused child stays the caller's to free.
    int InsertChild(JsonValue* child);

    /// Unlinks every node below this one without recursion and frees those made with new; this
    /// node stays. The arena's nodes go with their document.
    void DeleteChildren();

    // Typed getters, called on a label: they read the label's value. A missing or mistyped
    // value is logged with its line and gives false, 0 or no string, so that a reader can
    // count the error and go on.
    bool GetBool() const;
    /// The value as a decimal integer (sign and digits; a fraction or exponent is dropped).
    /// Values outside the 32-bit range saturate at INT32_MIN / INT32_MAX.
    int32_t GetNumber() const;
    /// A copy of the string value's text, or nothing.
    std::optional<std::string> GetString() const;

    /// Logs "Expected <expected> but found <this node's type> around line <this node's line>".
    void TypeMismatch(JsonType expected) const;

    /// The type's name as the messages give it ("Label", "String value", ...).
    static const char* TypeName(JsonType type);

private:
    static constexpr uint8_t kTypeMask = 0x07;
    static constexpr uint8_t kTextMoved = 0x08;  // arena node: m_tail points to its new text
    static constexpr uint8_t kHasText = 0x10;
    static constexpr uint8_t kInArena = 0x20;    // text inline behind the header
    static constexpr uint8_t kArenaRoot = 0x40;  // first node of its arena: the document
    static constexpr uint8_t kLength16 = 0x80;   // bit 16 of an arena node's text length
    static constexpr uint32_t kMaxLine = 0xFFFFFF;

    // Only the header; arena nodes are made by MakeInArena.
    JsonValue(JsonType type, uint32_t line, uint8_t flags, uint32_t length)
        : m_next(), m_parent(), m_child(),
          m_kind(uint8_t(uint8_t(type) | flags | ((length >> 16) & 1 ? kLength16 : 0))),
          m_length{uint8_t(length), uint8_t(length >> 8)} {
        if (line > kMaxLine) line = kMaxLine;
        m_line[0] = uint8_t(line);
        m_line[1] = uint8_t(line >> 8);
        m_line[2] = uint8_t(line >> 16);
    }

    /// Bytes an arena node of this text length takes: the header, and its text with a NUL in
    /// room enough for the link to a replacement text.
    static std::size_t ArenaSize(bool hasText, std::size_t length) {
        if (!hasText) return kHeaderSize;
        return kHeaderSize + (length + 1 > kLinkBytes ? length + 1 : kLinkBytes);
    }
    /// Builds a node with its text inline at `where`, which holds ArenaSize bytes.
    static JsonValue* MakeInArena(void* where, JsonType type, const char* text, std::size_t length,
                                  bool hasText, uint32_t line) {
        auto* node = ::new (where) JsonValue(type, line, uint8_t(kInArena | (hasText ? kHasText : 0)),
                                             uint32_t(length));
        if (hasText) {
            char* inlineText = static_cast<char*>(where) + kHeaderSize;
            if (length != 0) std::memcpy(inlineText, text, length);
            inlineText[length] = '\0';
        }
        return node;
    }

    static JsonValue* Load(const uint8_t (&link)[6]) {
        uint64_t value = 0;
        std::memcpy(&value, link, 6);
        return reinterpret_cast<JsonValue*>(value);
    }
    static constexpr std::size_t kLinkBytes = 6;
    static void Store(uint8_t (&link)[6], const JsonValue* node) { StoreAddress(link, node); }
    static void StoreAddress(uint8_t* link, const void* node) {
        const auto value = reinterpret_cast<uint64_t>(node);
        // Never so on the platforms we build for; refuse rather than corrupt the tree.
        if ((value >> 48) != 0) [[unlikely]] LinkOutOfRange(node);
        std::memcpy(link, &value, 6);
    }
    [[noreturn]] static void LinkOutOfRange(const void* node);

    const char* InlineText() const { return reinterpret_cast<const char*>(this) + kHeaderSize; }
    // Parsed tokens are at most 65536 bytes long: 17 bits.
    std::size_t Length() const {
        return std::size_t(m_length[0]) | std::size_t(m_length[1]) << 8 | ((m_kind & kLength16) ? 0x10000 : 0);
    }
    std::string* HeapText() const {
        std::string* text;
        std::memcpy(&text, m_tail, sizeof text);
        return text;
    }
    void SetHeapText(std::string* text) { std::memcpy(m_tail, &text, sizeof text); }
    const char* MovedText() const {
        uint64_t value = 0;
        std::memcpy(&value, m_tail, kLinkBytes);
        return reinterpret_cast<const char*>(value);
    }

    // Links a child after `last` (the current last child, or null) without the checks of
    // InsertChild: for the parser, which knows the last child and whose states only ever offer
    // what the tree's rules allow.
    void LinkAfter(JsonValue* last, JsonValue* child) {
        Store(child->m_parent, this);
        if (last != nullptr) {
            Store(last->m_next, child);
        } else {
            Store(m_child, child);
        }
    }
    JsonValue* LastChild() const;
    JsonArena* ArenaOfDocument();

    uint8_t m_next[6];
    uint8_t m_parent[6];
    uint8_t m_child[6];
    uint8_t m_kind;        // type and flags
    uint8_t m_length[2];   // arena nodes: the text's length, below bit 16
    uint8_t m_line[3];
    static constexpr std::size_t kHeaderSize = 24;
    // Heap nodes: the address of their text (a std::string), or null. Arena nodes with text:
    // where their text begins, running on past the end of the class into the arena; or, once
    // the text was replaced, the 48-bit address of a block of the arena holding its length and
    // the new text. Arena nodes without text own none of these bytes.
    uint8_t m_tail[8];

    friend class Json;
};

static_assert(sizeof(JsonValue) == 32 && alignof(JsonValue) == 1);
