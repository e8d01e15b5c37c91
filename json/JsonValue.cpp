/*
 * Builds and replaces node texts for both heap and arena nodes, links children under the tree's
 * rules, frees subtrees without recursion and reads a label's value through typed getters. SetText
 * finds the document's arena by walking parent links up to the root. The getters report every
 * missing or mistyped value through JsonLogPrint.
 */
#include "json/JsonValue.h"

#include <cassert>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

#include "json/JsonArena.h"
#include "json/JsonLog.h"

namespace {

// Indexed by JsonType, so the order must follow the enum; JSON_TRUE and JSON_FALSE share one name,
// so a mismatch message names both.
const char* const kTypeNames[] = {
    "Label", "String value", "Number", "Object", "Array", "True or False", "True or False",
    "Null value",
};

bool IsValueType(JsonType type) {
    return type >= JSON_STRING && type <= JSON_NULL;
}

bool IsContainer(JsonType type) {
    return type == JSON_OBJECT || type == JSON_ARRAY;
}

// Sign and decimal digits, stopping at the first other character; saturates at the 32-bit
// limits instead of overflowing.
int32_t ParseDecimal(std::string_view text) {
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
        negative = text[i] == '-';
        ++i;
    }
    // Accumulates in 64 bits and stops once the value reaches the limit for its sign, so the cast
    // back always fits: "-2147483649" gives INT32_MIN, "99999999999" gives INT32_MAX, "12.7" gives
    // 12, and "" or "-" gives 0.
    const int64_t limit = negative ? -int64_t(std::numeric_limits<int32_t>::min())
                                   : int64_t(std::numeric_limits<int32_t>::max());
    int64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        if (value >= limit) {
            value = limit;
            break;
        }
    }
    return static_cast<int32_t>(negative ? -value : value);
}

} // namespace

JsonValue::JsonValue(JsonType type, std::string_view text, uint32_t line)
    : JsonValue(type, line, kHasText, 0) {
    SetHeapText(new std::string(text));
}

JsonValue::~JsonValue() {
    // Arena nodes own no heap text; a heap node without text stores a null pointer, so the delete
    // does nothing.
    if (!IsInArena()) delete HeapText();
}

void* JsonValue::operator new(std::size_t size) {
    return ::operator new(size);
}

void* JsonValue::operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return ::operator new(size, std::nothrow);
}

void JsonValue::operator delete(void* p) noexcept {
    ::operator delete(p);
}

void JsonValue::LinkOutOfRange(const void* node) {
    std::fprintf(stderr, "JSON: node address %p does not fit a link\n", node);
    std::abort();
}

bool JsonValue::SetText(std::string text) {
    if (!IsInArena()) {
        delete HeapText();
        SetHeapText(new std::string(std::move(text)));
        m_kind |= kHasText;
        return true;
    }
    // An arena node made without text has no room behind its header for the block's six-byte
    // address.
    if (!HasText()) return false;
    JsonArena* arena = ArenaOfDocument();
    const uint32_t length = uint32_t(text.size());
    // The block holds a 4-byte length, the text and a NUL, for example 10 bytes for "hello". The
    // old inline text is not reclaimed, and a node whose topmost ancestor is no arena root gets no
    // block.
    char* block = arena != nullptr && text.size() < UINT32_MAX
                      ? static_cast<char*>(arena->Allocate(sizeof length + text.size() + 1))
                      : nullptr;
    if (block == nullptr) return false;
    std::memcpy(block, &length, sizeof length);
    std::memcpy(block + sizeof length, text.data(), text.size());
    block[sizeof length + text.size()] = '\0';
    // The address overwrites the start of the inline text; kTextMoved then makes GetTextView read
    // the block instead.
    StoreAddress(m_tail, block);
    m_kind |= kTextMoved;
    return true;
}

JsonValue* JsonValue::GetPrevious() const {
    const JsonValue* parent = GetParent();
    if (parent == nullptr) return nullptr;
    JsonValue* previous = nullptr;
    // Linear in the number of earlier siblings; null for a first child or for a node without a
    // parent.
    for (JsonValue* node = parent->GetChild(); node != nullptr && node != this; node = node->GetNext())
        previous = node;
    return previous;
}

JsonValue* JsonValue::LastChild() const {
    JsonValue* last = GetChild();
    if (last == nullptr) return nullptr;
    // Walks the whole sibling chain, so each InsertChild costs time in proportion to the children
    // already there.
    for (JsonValue* next = last->GetNext(); next != nullptr; next = next->GetNext()) last = next;
    return last;
}

JsonArena* JsonValue::ArenaOfDocument() {
    JsonValue* root = this;
    while (root->GetParent() != nullptr) root = root->GetParent();
    return (root->m_kind & kArenaRoot) ? JsonArena::FromFirstAllocation(root) : nullptr;
}

const char* JsonValue::TypeName(JsonType type) {
    if (type < JSON_LABEL || type > JSON_NULL) return "unknown type";
    return kTypeNames[type];
}

int JsonValue::InsertChild(JsonValue* child) {
    assert(child != nullptr && child != this);
    // A label or an array accepts any value type, but a string, number, true, false or null must
    // come without children. An object accepts labels only, and every other parent type refuses.
    switch (GetType()) {
    case JSON_LABEL:
        if (!IsValueType(child->GetType())) {
            JsonLogPrint(JSON_LOG_ERROR, "JSON: Label %s has unknown child type", GetText() ? GetText() : "");
            return JSON_STRUCTURE;
        }
        if (!IsContainer(child->GetType()) && child->GetChild() != nullptr) {
            JsonLogPrint(JSON_LOG_ERROR, "JSON: Node under label %s which should not have child does",
                         GetText() ? GetText() : "");
            return JSON_STRUCTURE;
        }
        break;
    case JSON_ARRAY:
        if (!IsValueType(child->GetType())) {
            JsonLogPrint(JSON_LOG_ERROR, "JSON: Label has unknown child type");
            return JSON_STRUCTURE;
        }
        if (!IsContainer(child->GetType()) && child->GetChild() != nullptr) {
            JsonLogPrint(JSON_LOG_ERROR, "JSON: Node under array which should not have child does");
            return JSON_STRUCTURE;
        }
        break;
    case JSON_OBJECT:
        if (child->GetType() != JSON_LABEL) {
            JsonLogPrint(JSON_LOG_ERROR, "JSON: Object has child which is not a label");
            return JSON_STRUCTURE;
        }
        break;
    default:
        JsonLogPrint(JSON_LOG_ERROR, "JSON: Label has unknown type");
        return JSON_STRUCTURE;
    }
    // Clears the child's sibling link so that no old siblings are carried in behind it.
    Store(child->m_next, nullptr);
    LinkAfter(LastChild(), child);
    if (IsInArena() && !child->IsInArena()) {
        // The document frees what was made with new when it goes.
        if (JsonArena* arena = ArenaOfDocument()) arena->m_hasHeapNodes = true;
    }
    return JSON_OK;
}

void JsonValue::DeleteChildren() {
    // Post-order walk over the parent links, in constant stack space at any depth: descend to a
    // node without children, free it, go on with its next sibling or back up to its parent,
    // whose children are then all gone.
    JsonValue* node = GetChild();
    // With children A (holding B) and C: B is freed and A's child link cleared, A now looks
    // childless and is freed, then C is freed. Finally this node's child link is cleared and the
    // walk ends.
    while (node != nullptr) {
        if (JsonValue* child = node->GetChild()) {
            node = child;
            continue;
        }
        // Next and parent are read before the delete, because the node's links are freed with it.
        JsonValue* next = node->GetNext();
        JsonValue* parent = node->GetParent();
        if (!node->IsInArena()) delete node;
        if (next != nullptr) {
            node = next;
        } else {
            // Clearing the parent's child link lets the parent be freed as a leaf on the next
            // pass.
            Store(parent->m_child, nullptr);
            node = parent == this ? nullptr : parent;
        }
    }
    Store(m_child, nullptr);
}

void JsonValue::TypeMismatch(JsonType expected) const {
    JsonLogPrint(JSON_LOG_ERROR, "Expected %s but found %s around line %u", TypeName(expected),
                 TypeName(GetType()), GetLine());
}

bool JsonValue::GetBool() const {
    const JsonValue* value = GetChild();
    if (value == nullptr) {
        JsonLogPrint(JSON_LOG_ERROR, "True or false missing around line %u", GetLine());
        return false;
    }
    if (value->GetType() == JSON_TRUE) return true;
    if (value->GetType() == JSON_FALSE) return false;
    value->TypeMismatch(JSON_TRUE);
    return false;
}

int32_t JsonValue::GetNumber() const {
    const JsonValue* value = GetChild();
    if (value == nullptr) {
        JsonLogPrint(JSON_LOG_ERROR, "Number missing around line %u", GetLine());
        return 0;
    }
    if (value->GetType() != JSON_NUMBER) {
        value->TypeMismatch(JSON_NUMBER);
        return 0;
    }
    // Only the leading sign and digits count, so "1e3" gives 1.
    return ParseDecimal(value->GetTextView());
}

std::optional<std::string> JsonValue::GetString() const {
    const JsonValue* value = GetChild();
    if (value == nullptr) {
        JsonLogPrint(JSON_LOG_ERROR, "String missing around line %u", GetLine());
        return std::nullopt;
    }
    if (value->GetType() != JSON_STRING) {
        value->TypeMismatch(JSON_STRING);
        return std::nullopt;
    }
    return std::string(value->GetTextView());
}
