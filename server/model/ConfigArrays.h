// Public. Small helpers that every record reader of the configuration file shares: walking the
// members of a record and the records of an array, the integer and string array readers, and
// the four operations on lists of int32 that the post-load steps
// use to turn IDs into sorted list positions.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "json/JsonValue.h"

/// Whether a section's value is an array of records to read: false when the section is absent;
/// a value that is not an array logs the type message and gives false.
bool IsRecordArray(const JsonValue* array);

/// Calls fn(key, label) for every member of an object node; nothing for anything else.
template <class Fn>
void ForEachMember(const JsonValue* object, Fn fn) {
    if (!object || object->GetType() != JSON_OBJECT) return;
    for (const JsonValue* label = object->GetChild(); label; label = label->GetNext()) {
        fn(label->GetTextView(), label);
    }
}

/// Calls fn(element) for every element of a label's array value that has at least one member;
/// a value that is not an array is ignored.
template <class Fn>
void ForEachEntry(const JsonValue* label, Fn fn) {
    const JsonValue* value = label->GetChild();
    if (!value || value->GetType() != JSON_ARRAY) return;
    for (const JsonValue* element = value->GetChild(); element; element = element->GetNext()) {
        if (element->GetChild()) fn(element);
    }
}

/// Appends a T, built from the element and args, for every element of a label's array value
/// that has at least one member; a value that is not an array is ignored.
template <class T, class... Args>
void ReadEntries(const JsonValue* label, std::vector<T>& out, Args... args) {
    ForEachEntry(label, [&](const JsonValue* element) { out.emplace_back(element, args...); });
}

/// Reads the value of a label that must be an array of numbers and appends each number, in
/// file order, duplicates kept. A value that is not an array logs the type message and leaves
/// the list as it is; the first element that is not a number logs the type message and stops.
/// Numbers convert like JsonValue::GetNumber (fraction and exponent dropped, saturating).
void ReadIntArray(const JsonValue* label, std::vector<int32_t>& list);

/// The same for an array of strings: appends a copy of each; the first element that is not a
/// string logs the type message and stops; an element without text logs "String missing around
/// line %d" and stops.
void ReadStringArray(const JsonValue* label, std::vector<std::string>& list);

/// Converts a JSON number text to int32 as JsonValue::GetNumber does: optional sign and the
/// integer digits; a fraction or exponent is dropped; values past the range saturate.
int32_t JsonNumberToInt(const char* text);

/// In an ascending list: nothing when the value is present; otherwise inserts it before the
/// first larger element, or appends it.
void InsertSorted(std::vector<int32_t>& list, int32_t value);
/// In an ascending list: whether the value is present.
bool ContainsSorted(const std::vector<int32_t>& list, int32_t value);
/// Removes every element equal to the value, keeping the order of the rest.
void RemoveValue(std::vector<int32_t>& list, int32_t value);
/// Sorts ascending and removes repeated values.
void SortUnique(std::vector<int32_t>& list);
