/*
 * Copies every entry at and below a store's current group into a flat list of relative group, key
 * and value records, and writes them back in the same order. Read clears the list, walks the
 * groups depth first from the current path, and restores that path afterwards. Write selects each
 * record's group below whatever path is current when it is called. Set, Get and GetInt match
 * records by exact group and key, and Subgroups derives the top-level subgroup names from the
 * recorded groups.
 */
#include "client/core/KeptSettings.h"

#include <algorithm>

namespace {

constexpr int kMaxDepth = 16;   // deeper groups than any object writes are not followed

}  // namespace

void KeptSettings::Read(SettingsStore& store, const std::set<std::string>& skip) {
    m_entries.clear();
    const std::string base = store.GetPath();
    ReadGroup(store, "", skip);
    // ReadGroup leaves the store inside subgroups while it descends, so the caller's path is put
    // back here.
    store.SetPath(base);
}

void KeptSettings::ReadGroup(SettingsStore& store, const std::string& relative,
                             const std::set<std::string>& skip) {
    // Depth is counted by slashes: "a" has 0 and "a/b" has 1. A relative path with 16 slashes,
    // which is 17 levels down, is not read at all.
    if (std::count(relative.begin(), relative.end(), '/') >= kMaxDepth) return;
    const std::string here = store.GetPath();
    for (const std::string& key : store.EntryNames()) {
        // The skip set applies only to the top group, so a skipped key name inside a subgroup is
        // still kept.
        if (relative.empty() && skip.count(key)) continue;
        std::string value;
        if (store.Read(key, value)) m_entries.push_back({relative, key, value});
    }
    for (const std::string& group : store.GroupNames()) {
        // The child path is built from the saved absolute path, so it does not depend on where the
        // recursion left the store.
        store.SetPath(here + "/" + group);
        ReadGroup(store, relative.empty() ? group : relative + "/" + group, skip);
        store.SetPath(here);
    }
}

void KeptSettings::Write(SettingsStore& store) const {
    const std::string base = store.GetPath();
    for (const Entry& e : m_entries) {
        // Each record selects its own group, so consecutive records of one group select it again.
        store.SetPath(e.group.empty() ? base : base + "/" + e.group);
        store.Write(e.key, e.value);
    }
    store.SetPath(base);
}

void KeptSettings::Set(const std::string& key, const std::string& value, const std::string& sub) {
    for (Entry& e : m_entries) {
        // Set replaces the first match and never adds a second record for the same group and key.
        if (e.group == sub && e.key == key) {
            e.value = value;
            return;
        }
    }
    m_entries.push_back({sub, key, value});
}

bool KeptSettings::Get(const std::string& key, std::string& value, const std::string& sub) const {
    for (const Entry& e : m_entries) {
        if (e.group == sub && e.key == key) {
            value = e.value;
            return true;
        }
    }
    return false;
}

int KeptSettings::GetInt(const std::string& key, int def, const std::string& sub) const {
    std::string text;
    int value = 0;
    // A missing entry or text such as "12x" yields def.
    return Get(key, text, sub) && ParseInt32(text, value) ? value : def;
}

std::vector<std::string> KeptSettings::Subgroups() const {
    std::vector<std::string> names;
    for (const Entry& e : m_entries) {
        if (e.group.empty()) continue;
        // A group "3/sub" contributes "3".
        const std::string top = e.group.substr(0, e.group.find('/'));
        if (std::find(names.begin(), names.end(), top) == names.end()) names.push_back(top);
    }
    std::stable_sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        int ia = 0, ib = 0;
        const bool na = ParseInt32(a, ia) && ia >= 0;
        const bool nb = ParseInt32(b, ib) && ib >= 0;
        if (na != nb) return na;
        // Non-negative numbers sort numerically ahead of everything else, and the rest sort as
        // strings. For example, ["b","10","2","-1"] becomes ["2","10","-1","b"]. Because the sort
        // is stable, "2" and "02" keep the order in which they were first seen.
        return na ? ia < ib : a < b;
    });
    return names;
}
