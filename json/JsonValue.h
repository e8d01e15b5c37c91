// Public. One node of a parsed JSON tree.
//
// Object members are explicit label nodes: an object's children are labels, a label's one child
// is the member's value, an array's children are values. A node owns its text but not its
// children: a subtree is freed with DeleteChildren (no recursion, any depth), a whole document
// with Json::FreeDocument. Nodes are made with new and freed with delete like any object (the
// class keeps its own allocator, so a tree costs little to build and free); a node may be freed
// on another thread than the one that made it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <optional>
#include <string>
#include <string_view>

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
    JSON_INTERNAL = 10,     // unknown parse state
};

class JsonValue {
public:
    /// A node with no text and no links. `line` is 0 when lines are not counted.
    JsonValue(JsonType type, uint32_t line) : m_type(type), m_line(line) {}
    /// The same with a copy of the text.
    JsonValue(JsonType type, std::string_view text, uint32_t line)
        : m_type(type), m_hasText(true), m_text(text), m_line(line) {}
    /// Frees the text only, never the children.
    ~JsonValue() = default;
    JsonValue(const JsonValue&) = delete;
    JsonValue& operator=(const JsonValue&) = delete;

    static void* operator new(std::size_t size);
    static void* operator new(std::size_t size, const std::nothrow_t&) noexcept;
    static void operator delete(void* p) noexcept;

    /// Takes the string as the node's text (a node without text gets one).
    void SetText(std::string text) {
        m_text = std::move(text);
        m_hasText = true;
    }

    JsonType GetType() const { return m_type; }
    /// The node's text, or null for objects, arrays, true, false and null. A string keeps its
    /// characters as they stood between the quotes (escape sequences raw) unless the parser
    /// decoded them (client form, see Json.h).
    const char* GetText() const { return m_hasText ? m_text.c_str() : nullptr; }
    /// The text as a view (empty when the node has none); holds embedded NULs, too.
    std::string_view GetTextView() const { return m_text; }
    bool HasText() const { return m_hasText; }
    JsonValue* GetParent() const { return m_parent; }
    /// The first child, or null; for a label: its value.
    JsonValue* GetChild() const { return m_firstChild; }
    JsonValue* GetNext() const { return m_next; }
    JsonValue* GetPrevious() const { return m_previous; }
    /// The parser's line counter when the node was made; 0 when lines were not counted.
    uint32_t GetLine() const { return m_line; }

    /// Appends a child; JSON_OK, or JSON_STRUCTURE (logged) when the tree's rules refuse it.
    /// A refused child stays the caller's to free.
    int InsertChild(JsonValue* child);

    /// Frees every node below this one without recursion; this node stays.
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
    // Links a child after the last one without the checks of InsertChild: for the parser,
    // whose states only ever offer what the tree's rules allow.
    void LinkChild(JsonValue* child) {
        child->m_parent = this;
        child->m_previous = m_lastChild;
        if (m_lastChild != nullptr) {
            m_lastChild->m_next = child;
        } else {
            m_firstChild = child;
        }
        m_lastChild = child;
    }

    JsonType m_type;
    bool m_hasText = false;
    std::string m_text;
    JsonValue* m_next = nullptr;
    JsonValue* m_previous = nullptr;
    JsonValue* m_parent = nullptr;
    JsonValue* m_firstChild = nullptr;
    JsonValue* m_lastChild = nullptr;
    uint32_t m_line;

    friend class Json;
};
