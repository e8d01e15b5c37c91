/*
 * Implements the shared readers and list helpers. JsonNumberToInt parses a number text's leading
 * sign and digits with saturation, and ReadIntArray uses it for each element. ReadStringArray
 * copies string elements. The sorted-list helpers keep ascending, duplicate-free lists that the
 * post-load steps build from IDs. Each array reader stops at its first bad element and keeps
 * whatever it appended before it.
 */
#include "server/model/ConfigArrays.h"

#include <algorithm>
#include <climits>

#include "json/JsonValue.h"
#include "server/log/CLog.h"

// Digits are summed in 64 bits and clamped to INT32_MAX + 1 at every step, so a long digit run
// cannot overflow. That bound lets "-2147483648" reach INT32_MIN exactly, while "2147483648"
// saturates to INT32_MAX. Reading stops at the first non-digit, so "12.7e3" gives 12, and null or
// a text without digits gives 0.
int32_t JsonNumberToInt(const char* text) {
    if (!text) return 0;
    const char* p = text;
    bool negative = false;
    if (*p == '-') {
        negative = true;
        ++p;
    } else if (*p == '+') {
        ++p;
    }
    int64_t value = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        value = value * 10 + (*p - '0');
        if (value > static_cast<int64_t>(INT32_MAX) + 1) value = static_cast<int64_t>(INT32_MAX) + 1;
    }
    if (negative) value = -value;
    if (value > INT32_MAX) return INT32_MAX;
    if (value < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(value);
}

// A null label, or a label without a value, appends nothing and logs nothing.
void ReadIntArray(const JsonValue* label, std::vector<int32_t>& list) {
    const JsonValue* value = label ? label->GetChild() : nullptr;
    if (!value) return;
    if (value->GetType() != JSON_ARRAY) {
        value->TypeMismatch(JSON_ARRAY);
        return;
    }
    for (const JsonValue* e = value->GetChild(); e; e = e->GetNext()) {
        if (e->GetType() != JSON_NUMBER) {
            e->TypeMismatch(JSON_NUMBER);
            return;
        }
        list.push_back(JsonNumberToInt(e->GetText()));
    }
}

void ReadStringArray(const JsonValue* label, std::vector<std::string>& list) {
    const JsonValue* value = label ? label->GetChild() : nullptr;
    if (!value) return;
    if (value->GetType() != JSON_ARRAY) {
        value->TypeMismatch(JSON_ARRAY);
        return;
    }
    for (const JsonValue* e = value->GetChild(); e; e = e->GetNext()) {
        if (e->GetType() != JSON_STRING) {
            e->TypeMismatch(JSON_STRING);
            return;
        }
        if (!e->HasText()) {
            theLog.Print(CLog::kError, "String missing around line %d", static_cast<int>(e->GetLine()));
            return;
        }
        list.emplace_back(e->GetTextView());
    }
}

// lower_bound finds the first element not less than the value; an equal element means the value is
// already present, so the list never gains a duplicate. Example: {2, 5} with 4 inserts before 5,
// giving {2, 4, 5}.
void InsertSorted(std::vector<int32_t>& list, int32_t value) {
    auto it = std::lower_bound(list.begin(), list.end(), value);
    if (it != list.end() && *it == value) return;
    list.insert(it, value);
}

// binary_search needs the list ascending; on an unsorted list the answer is not reliable.
bool ContainsSorted(const std::vector<int32_t>& list, int32_t value) {
    return std::binary_search(list.begin(), list.end(), value);
}

void RemoveValue(std::vector<int32_t>& list, int32_t value) {
    list.erase(std::remove(list.begin(), list.end(), value), list.end());
}

// std::unique drops only adjacent repeats, so sorting first makes every repeat adjacent: {5, 3, 5}
// becomes {3, 5}.
void SortUnique(std::vector<int32_t>& list) {
    std::sort(list.begin(), list.end());
    list.erase(std::unique(list.begin(), list.end()), list.end());
}

bool IsRecordArray(const JsonValue* array) {
    if (!array) return false;
    if (array->GetType() != JSON_ARRAY) {
        array->TypeMismatch(JSON_ARRAY);
        return false;
    }
    return true;
}
