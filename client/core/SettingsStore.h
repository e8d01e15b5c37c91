// Public. The client's settings store as the core sees it: groups addressed by "/"-separated
// paths, each holding text entries and subgroups, as in an ini file.
//
// The wx shell implements it over wxFileConfig (the file tolv_zc.ini); MemorySettings keeps it in
// memory for tests. Numbers are stored as decimal text, booleans as 0 and 1.
// User-interface thread only.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

class SettingsStore {
public:
    virtual ~SettingsStore() = default;

    /// Selects the current group: an absolute path ("/configurable/3") or one relative to the
    /// current group. A group need not exist to be selected; writing creates it.
    virtual void SetPath(const std::string& path) = 0;
    virtual std::string GetPath() const = 0;
    /// Reads an entry of the current group; false when it is missing.
    virtual bool Read(const std::string& key, std::string& value) const = 0;
    virtual void Write(const std::string& key, const std::string& value) = 0;
    /// Direct subgroups and entries of the current group, in the store's order.
    virtual std::vector<std::string> GroupNames() const = 0;
    virtual std::vector<std::string> EntryNames() const = 0;
    /// Deletes a group (absolute path) with everything below it.
    virtual void DeleteGroup(const std::string& path) = 0;
    /// Writes pending changes to the file; true on success.
    virtual bool Flush() = 0;

    // Typed helpers over Read and Write.
    /// The entry as a decimal integer; the default when it is missing, is not a whole decimal
    /// number or lies outside the 32-bit range.
    int ReadInt(const std::string& key, int def) const;
    /// Non-zero reads as true.
    bool ReadBool(const std::string& key, bool def) const;
    std::string ReadString(const std::string& key, const std::string& def) const;
    void WriteInt(const std::string& key, long value);
    void WriteBool(const std::string& key, bool value) { WriteInt(key, value ? 1 : 0); }
};

/// Opens the client's settings store and names its file. The shell installs the one over
/// wxFileConfig; tests install one that hands out MemorySettings.
class SettingsBackend {
public:
    virtual ~SettingsBackend() = default;
    /// A new store, read from the settings file as it now stands.
    virtual std::unique_ptr<SettingsStore> Open() = 0;
    /// Full path of the settings file.
    virtual std::string FileName() = 0;
};

/// Parses a whole decimal integer (optional sign, digits, nothing else); false when the text is
/// not one or lies outside the 32-bit range.
bool ParseInt32(std::string_view text, int& value);
