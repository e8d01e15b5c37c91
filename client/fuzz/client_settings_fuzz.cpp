// A configuration file as the operator imports it (Load of a .ZEVOCL file) and the client then
// reads it at start: the byte copy into the settings file, the settings file through the
// program's own store (wxFileConfig), every object group read by its object, and everything
// written back. The window classes are stood in for by their settings blocks, which are what
// they read; no window is made.
#include <stdlib.h>
#include <unistd.h>

#include <wx/init.h>
#include <wx/log.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "client/app/WxSettings.h"
#include "client/core/ClientLog.h"
#include "client/core/ConfigManager.h"
#include "client/core/Configurable.h"
#include "client/core/SettingsFileCopy.h"
#include "client/core/SettingsStore.h"
#include "client/loggers/DxlogInterface.h"
#include "client/loggers/N1mmInterface.h"
#include "client/loggers/OrInterface.h"
#include "client/loggers/WlInterface.h"
#include "client/loggers/WtInterface.h"
#include "client/windows/AntDisplayCore.h"
#include "client/windows/RotatorCore.h"
#include "client/windows/SelectorSettings.h"

namespace {

void Quiet(void*, int, const std::string&) {}

// The antenna selector's part of the file: the settings block it reads and writes.
class SelectorBlock : public Configurable {
public:
    SelectorBlock() : Configurable(CONFIGURABLE_ANTSELECTOR, "Selector") {}
    void ReadConfig() override {
        Configurable::ReadConfig();
        settings.ReadConfig();
    }
    void WriteConfig() override {
        Configurable::WriteConfig();
        settings.WriteConfig();
    }
    SelectorSettings settings;
};

Configurable* Create(int type) {
    switch (type) {
    case CONFIGURABLE_N1MM: return new N1mmInterface();
    case CONFIGURABLE_WINTEST: return new WtInterface();
    case CONFIGURABLE_WRITELOG: return new WlInterface();
    case CONFIGURABLE_ANTDISPLAY: return new AntDisplayCore();
    case CONFIGURABLE_ANTSELECTOR: return new SelectorBlock();
    case CONFIGURABLE_ROTATOR: return new RotatorCore();
    case CONFIGURABLE_OMNIRIG: return new OrInterface();
    case CONFIGURABLE_DXLOG: return new DxlogInterface();
    default: return nullptr;
    }
}

std::string g_folder;

// The scratch folder goes with the run.
void RemoveFolder() {
    for (const char* name : {"/tolv_zc.ini", "/imported.ZEVOCL"}) {
        std::remove((g_folder + name).c_str());
    }
    ::rmdir(g_folder.c_str());
}

class FileBackend : public SettingsBackend {
public:
    std::unique_ptr<SettingsStore> Open() override { return std::make_unique<WxSettings>(file); }
    std::string FileName() override { return file; }
    std::string file;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static FileBackend backend;
    static std::string imported;
    static const bool once = [] {
        wxInitialize();
        wxLog::EnableLogging(false);
        SetClientLogSink(&Quiet, nullptr);
        char folder[] = "/tmp/client_settings_fuzz.XXXXXX";
        if (!mkdtemp(folder)) std::abort();
        g_folder = folder;
        std::atexit(&RemoveFolder);
        backend.file = g_folder + "/tolv_zc.ini";
        imported = g_folder + "/imported.ZEVOCL";
        ConfigManager::SetBackend(&backend);
        ConfigManager::SetFactory(&Create);
        return true;
    }();
    (void)once;
    std::FILE* f = std::fopen(imported.c_str(), "wb");
    if (!f) std::abort();
    if (size > 0 && std::fwrite(data, 1, size, f) != size) std::abort();
    std::fclose(f);
    if (!ImportSettingsFile(imported, backend.file)) std::abort();

    ConfigManager::Initialize();
    ConfigManager::Configurables = ConfigManager::ReadConfigFile();
    ConfigManager::Save();
    ConfigManager::DeleteSettings();   // writes the file
    // What was written reads again.
    ConfigManager::Initialize();
    ConfigManager::Configurables = ConfigManager::ReadConfigFile();
    ConfigManager::Configurables.reset();
    ConfigManager::DeleteSettings();
    return 0;
}
