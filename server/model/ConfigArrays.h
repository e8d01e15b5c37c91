// Public. Small helpers that every record reader of the configuration file shares: the integer
// and string array readers, and the four operations on lists of int32 that the post-load steps
// use to turn IDs into sorted list positions.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class JsonValue;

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
