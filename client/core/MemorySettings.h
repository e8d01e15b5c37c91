// Public. A settings store held in memory, with the group and entry order of an ini file. Used by
// the tests of everything that reads and writes settings; it can also write and read ini text so
// that a test can prepare or inspect a settings file's content.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "client/core/SettingsStore.h"

class MemorySettings : public SettingsStore {
public:
    MemorySettings();
    ~MemorySettings() override;

    void SetPath(const std::string& path) override;
    std::string GetPath() const override;
    bool Read(const std::string& key, std::string& value) const override;
    void Write(const std::string& key, const std::string& value) override;
    std::vector<std::string> GroupNames() const override;
    std::vector<std::string> EntryNames() const override;
    void DeleteGroup(const std::string& path) override;
    bool Flush() override;

    /// Every entry as "path/key=value" lines, groups depth first in store order.
    std::string Dump() const;
    /// Number of Flush calls so far.
    int Flushes() const { return m_flushes; }

private:
    struct Group {
        std::string name;
        std::vector<std::pair<std::string, std::string>> entries;
        std::vector<std::unique_ptr<Group>> groups;
    };
    Group* Find(const std::string& path, bool create) const;
    std::string Resolve(const std::string& relative) const;
    static void DumpGroup(const Group& g, const std::string& path, std::string& out);

    std::unique_ptr<Group> m_root;
    std::string m_path = "/";
    int m_flushes = 0;
};
