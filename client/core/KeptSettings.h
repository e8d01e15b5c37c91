// Public. The settings of an object's group that its class does not interpret itself, kept as
// they were read (entries and whole subgroups) and written back unchanged, so that nothing the
// user or a newer program stored is lost by a save.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "client/core/SettingsStore.h"

class KeptSettings {
public:
    /// Replaces what is kept with every entry of the selected group (except the skipped keys) and
    /// of every group below it. The store's path is left where it was.
    void Read(SettingsStore& store, const std::set<std::string>& skip);
    /// Writes everything kept into the selected group and the groups below it, in the order it
    /// was read; the store's path is left where it was.
    void Write(SettingsStore& store) const;

    /// Sets an entry of the group itself (sub empty) or of a subgroup.
    void Set(const std::string& key, const std::string& value, const std::string& sub = "");
    bool Get(const std::string& key, std::string& value, const std::string& sub = "") const;
    /// A whole decimal number in the 32-bit range, else the default.
    int GetInt(const std::string& key, int def, const std::string& sub = "") const;
    /// The direct subgroups: names that are numbers in numeric order, then the others.
    std::vector<std::string> Subgroups() const;
    void Clear() { m_entries.clear(); }

private:
    struct Entry {
        std::string group;   // relative to the object's group; empty for the group itself
        std::string key;
        std::string value;
    };
    void ReadGroup(SettingsStore& store, const std::string& relative,
                   const std::set<std::string>& skip);
    std::vector<Entry> m_entries;
};
