#include "json/JsonValue.h"

#include <cassert>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <mutex>
#include <new>
#include <vector>

#include "json/JsonLog.h"

#if defined(__SANITIZE_ADDRESS__)
#define ZEVO_JSON_PLAIN_HEAP 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(memory_sanitizer)
#define ZEVO_JSON_PLAIN_HEAP 1
#endif
#endif

namespace {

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

#ifndef ZEVO_JSON_PLAIN_HEAP
// Nodes come from fixed-size slots carved out of large chunks. Each thread keeps its own list of
// free slots, so making and freeing a node takes no lock; a slot freed on another thread joins
// that thread's list, and a thread that ends leaves its list to the next thread that runs short.
// Chunks stay for the life of the process (listed here, so that they remain reachable) and are
// reused for later documents.
constexpr std::size_t kSlotSize =
    (sizeof(JsonValue) + alignof(JsonValue) - 1) / alignof(JsonValue) * alignof(JsonValue);
constexpr std::size_t kSlotsPerChunk = 512;

struct FreeSlot {
    FreeSlot* next;
};

std::mutex g_poolMutex;
std::vector<void*>* g_chunks = nullptr;        // every chunk ever made
std::vector<FreeSlot*>* g_leftLists = nullptr; // free lists of threads that ended

// The free list of this thread. Kept as a plain pointer so that taking and giving back a slot
// costs no more than two moves.
thread_local FreeSlot* t_freeSlots = nullptr;

// Hands the thread's free list on when the thread ends. Armed on the slow paths only (a refill,
// or a slot given back to an empty list), so the fast paths never touch it.
struct ThreadExit {
    bool armed = false;
    ~ThreadExit() {
        if (t_freeSlots == nullptr) return;
        std::lock_guard<std::mutex> lock(g_poolMutex);
        if (g_leftLists == nullptr) g_leftLists = new std::vector<FreeSlot*>;
        g_leftLists->push_back(t_freeSlots);
        t_freeSlots = nullptr;
    }
};
thread_local ThreadExit t_exit;

void ArmThreadExit() {
    t_exit.armed = true;
}

bool RefillSlots() {
    ArmThreadExit();
    {
        std::lock_guard<std::mutex> lock(g_poolMutex);
        if (g_leftLists != nullptr && !g_leftLists->empty()) {
            t_freeSlots = g_leftLists->back();
            g_leftLists->pop_back();
            return true;
        }
    }
    void* chunk = std::malloc(kSlotSize * kSlotsPerChunk);
    if (chunk == nullptr) return false;
    {
        std::lock_guard<std::mutex> lock(g_poolMutex);
        if (g_chunks == nullptr) g_chunks = new std::vector<void*>;
        g_chunks->push_back(chunk);
    }
    char* base = static_cast<char*>(chunk);
    for (std::size_t i = kSlotsPerChunk; i-- > 0;) {
        auto* slot = reinterpret_cast<FreeSlot*>(base + i * kSlotSize);
        slot->next = t_freeSlots;
        t_freeSlots = slot;
    }
    return true;
}

void* TakeSlot() {
    if (t_freeSlots == nullptr && !RefillSlots()) return nullptr;
    FreeSlot* slot = t_freeSlots;
    t_freeSlots = slot->next;
    return slot;
}
#endif

} // namespace

void* JsonValue::operator new(std::size_t size) {
#ifdef ZEVO_JSON_PLAIN_HEAP
    return ::operator new(size);
#else
    assert(size <= kSlotSize);
    void* slot = TakeSlot();
    if (slot == nullptr) throw std::bad_alloc();
    return slot;
#endif
}

void* JsonValue::operator new(std::size_t size, const std::nothrow_t&) noexcept {
#ifdef ZEVO_JSON_PLAIN_HEAP
    return ::operator new(size, std::nothrow);
#else
    assert(size <= kSlotSize);
    return TakeSlot();
#endif
}

void JsonValue::operator delete(void* p) noexcept {
    if (p == nullptr) return;
#ifdef ZEVO_JSON_PLAIN_HEAP
    ::operator delete(p);
#else
    auto* slot = static_cast<FreeSlot*>(p);
    if (t_freeSlots == nullptr) ArmThreadExit();
    slot->next = t_freeSlots;
    t_freeSlots = slot;
#endif
}

const char* JsonValue::TypeName(JsonType type) {
    if (type < JSON_LABEL || type > JSON_NULL) return "unknown type";
    return kTypeNames[type];
}

int JsonValue::InsertChild(JsonValue* child) {
    assert(child != nullptr && child != this);
    switch (m_type) {
    case JSON_LABEL:
        if (!IsValueType(child->m_type)) {
            JsonLogPrint(JSON_LOG_ERROR, "JSON: Label %s has unknown child type", GetText() ? GetText() : "");
            return JSON_STRUCTURE;
        }
        if (!IsContainer(child->m_type) && child->m_firstChild != nullptr) {
            JsonLogPrint(JSON_LOG_ERROR, "JSON: Node under label %s which should not have child does",
                         GetText() ? GetText() : "");
            return JSON_STRUCTURE;
        }
        break;
    case JSON_ARRAY:
        if (!IsValueType(child->m_type)) {
            JsonLogPrint(JSON_LOG_ERROR, "JSON: Label has unknown child type");
            return JSON_STRUCTURE;
        }
        if (!IsContainer(child->m_type) && child->m_firstChild != nullptr) {
            JsonLogPrint(JSON_LOG_ERROR, "JSON: Node under array which should not have child does");
            return JSON_STRUCTURE;
        }
        break;
    case JSON_OBJECT:
        if (child->m_type != JSON_LABEL) {
            JsonLogPrint(JSON_LOG_ERROR, "JSON: Object has child which is not a label");
            return JSON_STRUCTURE;
        }
        break;
    default:
        JsonLogPrint(JSON_LOG_ERROR, "JSON: Label has unknown type");
        return JSON_STRUCTURE;
    }
    child->m_next = nullptr;
    LinkChild(child);
    return JSON_OK;
}

void JsonValue::DeleteChildren() {
    // Frees the nodes in document order without recursion: before a node with children is
    // freed, its children are spliced in ahead of its next sibling, so the walk is a plain list.
    // Constant stack space at any depth; the nodes go back to the pool in the order they were
    // made, which keeps the next document's nodes close together.
    JsonValue* node = m_firstChild;
    while (node != nullptr) {
        JsonValue* next = node->m_next;
        if (node->m_firstChild != nullptr) {
            node->m_lastChild->m_next = next;
            next = node->m_firstChild;
        }
        delete node;
        node = next;
    }
    m_firstChild = nullptr;
    m_lastChild = nullptr;
}

void JsonValue::TypeMismatch(JsonType expected) const {
    JsonLogPrint(JSON_LOG_ERROR, "Expected %s but found %s around line %u", TypeName(expected),
                 TypeName(m_type), m_line);
}

bool JsonValue::GetBool() const {
    const JsonValue* value = m_firstChild;
    if (value == nullptr) {
        JsonLogPrint(JSON_LOG_ERROR, "True or false missing around line %u", m_line);
        return false;
    }
    if (value->m_type == JSON_TRUE) return true;
    if (value->m_type == JSON_FALSE) return false;
    value->TypeMismatch(JSON_TRUE);
    return false;
}

int32_t JsonValue::GetNumber() const {
    const JsonValue* value = m_firstChild;
    if (value == nullptr) {
        JsonLogPrint(JSON_LOG_ERROR, "Number missing around line %u", m_line);
        return 0;
    }
    if (value->m_type != JSON_NUMBER) {
        value->TypeMismatch(JSON_NUMBER);
        return 0;
    }
    return ParseDecimal(value->m_text);
}

std::optional<std::string> JsonValue::GetString() const {
    const JsonValue* value = m_firstChild;
    if (value == nullptr) {
        JsonLogPrint(JSON_LOG_ERROR, "String missing around line %u", m_line);
        return std::nullopt;
    }
    if (value->m_type != JSON_STRING) {
        value->TypeMismatch(JSON_STRING);
        return std::nullopt;
    }
    return value->m_text;
}
