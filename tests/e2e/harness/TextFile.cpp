/*
 * Reads a whole file into a string and edits such text by plain text search rather than by parsing
 * it; each edit changes only the first match.
 */
#include "tests/e2e/harness/TextFile.h"

#include <fstream>
#include <sstream>

namespace testkit {

std::string ReadFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

bool ReplaceOnce(std::string& text, const std::string& what, const std::string& with) {
    const auto at = text.find(what);
    if (at == std::string::npos) return false;
    text.replace(at, what.size(), with);
    return true;
}

bool RemoveArrayMember(std::string& text, const std::string& name) {
    const auto key = text.find("\"" + name + "\"");
    if (key == std::string::npos) return false;
    // The erase starts at the nearest comma before the key, so a key with no comma anywhere before
    // it makes the call return false.
    const auto comma = text.rfind(',', key);
    auto open = text.find('[', key);
    if (comma == std::string::npos || open == std::string::npos) return false;
    int depth = 0;
    // Bracket depth skips nested arrays: in ', "b": [1,[2]]' the inner ']' leaves depth 1, and
    // only the last brings it to 0, so the erase runs from the comma through that last ']'.
    for (auto at = open; at < text.size(); ++at) {
        if (text[at] == '[') ++depth;
        if (text[at] == ']' && --depth == 0) {
            text.erase(comma, at + 1 - comma);
            return true;
        }
    }
    // An array whose brackets never close leaves the text unchanged.
    return false;
}

}  // namespace testkit
