// Configuration texts for whole-program tests: an example file read whole and edited in place
// before it is written to the test's folder.
#pragma once

#include <string>

namespace testkit {

/// The whole file, "" when it cannot be read.
std::string ReadFile(const std::string& path);

/// Replaces the first occurrence of what; false when it is missing.
bool ReplaceOnce(std::string& text, const std::string& what, const std::string& with);

/// Removes the array member "name" (with the comma before it) from a JSON object's text;
/// false when it is not there.
bool RemoveArrayMember(std::string& text, const std::string& name);

}  // namespace testkit
