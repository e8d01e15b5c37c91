// Internal. Tessel's settings file through wxFileConfig on an explicit path; every write is
// flushed at once, as a profile write is. Section names match without regard to case.
#pragma once

#include <wx/fileconf.h>

#include <memory>

#include "panels/tessel/TesselSettings.h"

class WxIniStore : public IniStore {
public:
    explicit WxIniStore(const std::string& path);
    std::optional<std::string> Read(const std::string& section, const std::string& key) override;
    void Write(const std::string& section, const std::string& key, const std::string& value) override;

private:
    std::unique_ptr<wxFileConfig> m_file;
};
