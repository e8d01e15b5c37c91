#include "client/core/SettingsStore.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

bool ParseInt32(const std::string& text, int& value) {
    if (text.empty()) return false;
    const char* begin = text.c_str();
    if (*begin != '-' && *begin != '+' && (*begin < '0' || *begin > '9')) return false;
    char* end = nullptr;
    errno = 0;
    const long long v = std::strtoll(begin, &end, 10);
    if (errno == ERANGE || end == begin || *end != '\0') return false;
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
