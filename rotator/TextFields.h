// Helpers that cut protocol text into tokens and fields and read numbers from them, shared by
// the command parser and the line-based controller drivers. Pure functions, no state.
#pragma once

#include <string>
#include <vector>

namespace rotator {

/// Cuts a command line at every blank; "\ " keeps a blank inside a token (the backslash is
/// dropped). Two blanks in a row give an empty token, and so do a leading or trailing blank.
std::vector<std::string> SplitTokens(const std::string& line);

/// Cuts a controller reply at every separator; empty fields count.
std::vector<std::string> SplitFields(const std::string& line, char separator);

/// Reads a decimal integer as the C library does (leading white space, one sign, digits up to
/// the first other character), saturating at the int range. Returns false when no digit
/// follows the optional white space and sign: such a token has no value.
bool ParseNumber(const std::string& text, int& value);

/// Outside text as a log line shows it: printable ASCII as it is, every other byte as \xNN,
/// so that a stray CR or escape sequence cannot break or forge a log line.
std::string Printable(const std::string& text);

}  // namespace rotator
