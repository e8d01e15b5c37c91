// Public. The client's settings store and the list of configured objects: reads them from the
// store, starts them in a fixed order, stops and deletes them, writes them back and reloads them,
// and broadcasts the few calls one object makes to all others. One store and one live list per
// process, so every member is static. User-interface thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "client/core/SettingsStore.h"

class Configurable;
class CommunicationsManager;

using ConfigurableList = std::vector<std::unique_ptr<Configurable>>;

/// Makes the objects of types 2 to 7, 9 and 10; the program installs the one that names the
/// window and interface classes.
using ConfigurableFactory = Configurable* (*)(int type);

class ConfigManager {
public:
    static constexpr int kCustomColours = 16;
    static constexpr int kMaxId = 99999;

    /// The settings store (owned); null before Initialize and between DeleteSettings and the
    /// next Initialize.
    static SettingsStore* Settings;
    static int CurrentGroup;
    static std::unique_ptr<ConfigurableList> Configurables;
    static std::unique_ptr<ConfigurableList> PendingConfigurables;
    /// Colours of the colour dialogs as red + 256 * green + 65536 * blue.
    static uint32_t CustomColours[kCustomColours];
    static bool Started;
    static CommunicationsManager* ServerConnection;
    static Configurable* LoggerTarget;
    static bool FreezeWindows;
    static bool NoMouseFocus;

    static void SetBackend(SettingsBackend* backend);
    static void SetFactory(ConfigurableFactory factory);

    /// Opens the settings store from the backend. A store that is there is not deleted.
    static void Initialize();
    /// Deletes the store, which writes it to its file.
    static void DeleteSettings();
    static std::string GetConfigFileName();

    static void SetPath(int index);
    static void SetSubPath(int sub);

    /// Reads the objects from the store into a new list; always holds a server connection.
    static std::unique_ptr<ConfigurableList> ReadConfigFile();
    static void Start();
    static void Stop(bool save);
    static void Load();
    static void Reload();
    static void Save();

    static Configurable* CreateConfigurable(int type);
    /// The smallest id from 1 to 99999 that no object of the list carries; 0 when none is free.
    static int FindFreeId(const ConfigurableList& list);
    static CommunicationsManager* GetCommunicationsManager();

    static void ReturnToLogger();
    static void SetStationHasFocus(int station, int radio);
    static bool RegisterLoggerRadios(Configurable* subscriber, int rows, int columns,
                                     bool indicateTR);
    static void Iconize(bool iconize, bool byLogger);
    static void BringToFront();
    static void ResendFrequencies();

    /// The default custom colour of an index.
    static uint32_t DefaultCustomColour(int index);
};
