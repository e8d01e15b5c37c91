/*
 * Parses whole decimal integers and builds the typed read and write helpers on top of the store's
 * virtual Read and Write.
 */
#include "client/core/SettingsStore.h"

#include <charconv>
#include <system_error>

bool ParseInt32(std::string_view text, int& value) {
    // std::from_chars takes a minus sign only.
    if (!text.empty() && text[0] == '+') {
        text.remove_prefix(1);
        // Without this check "+-5" would be accepted once the plus is stripped. A lone "+" leaves
        // empty text, which from_chars rejects.
        if (!text.empty() && text[0] == '-') return false;
    }
    int v = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, v);
    // Trailing characters such as "12a" and values outside int, which set result_out_of_range, are
    // both refused.
    if (error != std::errc() || stop != end) return false;
    value = v;
    return true;
}

int SettingsStore::ReadInt(const std::string& key, int def) const {
    std::string text;
    int value = 0;
    if (!Read(key, text) || !ParseInt32(text, value)) return def;
    return value;
}

bool SettingsStore::ReadBool(const std::string& key, bool def) const {
    // For example, "2" reads as true, while "yes" falls back to def.
    return ReadInt(key, def ? 1 : 0) != 0;
}

std::string SettingsStore::ReadString(const std::string& key, const std::string& def) const {
    std::string text;
    return Read(key, text) ? text : def;
}

void SettingsStore::WriteInt(const std::string& key, long value) {
    Write(key, std::to_string(value));
}
