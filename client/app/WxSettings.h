// Internal. The client's settings store over wxFileConfig: the file tolv_zc.ini in the user's
// configuration folder ($XDG_CONFIG_HOME, else ~/.config), installed as the toolkit's global
// configuration while it exists. Deleting it writes pending changes to the file.
// User-interface thread only.
#pragma once

#include <memory>
#include <string>

#include "client/core/SettingsStore.h"

class wxFileConfig;

class WxSettings : public SettingsStore {
public:
    explicit WxSettings(const std::string& fileName);
    ~WxSettings() override;

    void SetPath(const std::string& path) override;
    std::string GetPath() const override;
    bool Read(const std::string& key, std::string& value) const override;
    void Write(const std::string& key, const std::string& value) override;
    std::vector<std::string> GroupNames() const override;
    std::vector<std::string> EntryNames() const override;
    void DeleteGroup(const std::string& path) override;
    bool Flush() override;

private:
    wxFileConfig* m_config;   // owned
};

class WxSettingsBackend : public SettingsBackend {
public:
    std::unique_ptr<SettingsStore> Open() override;
    /// $XDG_CONFIG_HOME/tolv_zc.ini, or ~/.config/tolv_zc.ini.
    std::string FileName() override;
};
