// Public. Small text helpers of the PLIX sessions: reading a number from a message's text
// without overflow, making outside text safe for a log line, checking that a text can be
// written between quotes as a JSON string that every client reads, and reading text of the
// Windows code page as UTF-8. No state; any thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace plix {

/// The decimal integer at the start of the text: an optional sign and digits, stopping at the
/// first other character (no digits give 0). Saturates at the limits of 64 bits.
int64_t ParseInteger(std::string_view text);

/// The value limited to the 32-bit range.
int32_t Clamp(int64_t value);

/// The text for a log line: bytes outside printable ASCII as \xNN, at most 200 characters of
/// input (then "...").
std::string Printable(std::string_view text);

/// The text, as it stands between the quotes, is a well-formed JSON string: valid UTF-8, no
/// control characters, no bare double quote, and every backslash starts a valid escape.
bool IsWellFormedStringContent(std::string_view text);

/// The text is valid UTF-8 (no overlong forms, surrogates or values past U+10FFFF).
bool IsValidUtf8(std::string_view text);

/// Windows-1252 text (the code page of Western Windows editors) as UTF-8. The five bytes the
/// code page leaves undefined become the control characters of the same number, as web
/// browsers read them.
std::string Windows1252ToUtf8(std::string_view text);

}  // namespace plix
