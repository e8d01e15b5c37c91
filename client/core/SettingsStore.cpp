#include "client/core/SettingsStore.h"

#include <climits>

bool ParseInt32(std::string_view text, int& value) {
    size_t i = 0;
    const bool negative = !text.empty() && text[0] == '-';
    if (!text.empty() && (text[0] == '-' || text[0] == '+')) ++i;
    if (i == text.size()) return false;
    long long v = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c < '0' || c > '9') return false;
        // Past 2^31 the number is out of range whatever follows; the digits are still checked.
        if (v <= 2147483648LL) v = v * 10 + (c - '0');
    }
    if (negative) v = -v;
    if (v < INT_MIN || v > INT_MAX) return false;
    value = static_cast<int>(v);
    return true;
}

int SettingsStore::ReadInt(const std::string& key, int def) const {
    std::string text;
    int value = 0;
    if (!Read(key, text) || !ParseInt32(text, value)) return def;
    return value;
}

bool SettingsStore::ReadBool(const std::string& key, bool def) const {
    return ReadInt(key, def ? 1 : 0) != 0;
}

std::string SettingsStore::ReadString(const std::string& key, const std::string& def) const {
    std::string text;
    return Read(key, text) ? text : def;
}

void SettingsStore::WriteInt(const std::string& key, long value) {
    Write(key, std::to_string(value));
}
