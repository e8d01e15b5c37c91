// The switch boxes in the order of the "Switches" section, the switch-wide relay numbering
// and its check, and the demo-mode report. One global object (theSwitches): filled and checked
// on the user-interface thread while the configuration loads.
//
// A relay is named everywhere by one number, (switch ID - 1) * 100 + relay 0 to 63.
//
// At run time the list opens every switch's link, drives the switches for the engine (it is
// the engine's switch seam), keeps the status icon, and takes the operator's Reset, Stop,
// Start and Save Switch Data from the user-interface thread as posted events: nothing of the
// switches is touched by that thread.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <mutex>
#include <vector>

#include "server/comms/CSwitch.h"
#include "server/engine/EngineSeams.h"
#include "server/model/ModelSeams.h"

class JsonValue;
class CIO;
class CIOManager;

/// What the switch list needs of the client sessions beyond the engine's client seam.
class ISwitchClients {
public:
    virtual ~ISwitchClients() = default;
    /// Every client hears TR 0 for its radios: some switch is not operational.
    virtual void ClearTRAll() {}
};

class CSwitchList : public IEngineSwitches, public IModelRelays {
public:
    static constexpr int32_t kMaxSwitches = 99;
    static constexpr int32_t kRelaysPerSwitch = 64;

    CSwitchList();
    ~CSwitchList() override;

    /// Reads the section; an unusable record is logged, dropped and makes the result false.
    bool Read(const JsonValue* array);
    /// Post-load check: slots and tables for every antenna and pair, then the ports.
    bool Check();
    /// True when the relay number is acceptable; logs its fault otherwise.
    bool CheckRelay(int32_t relay) override;
    bool IsEmpty() const { return m_switches.empty(); }
    /// The demo-mode lines when no switch is configured.
    void ReportDemoMode() const;

    int GetCount() const { return static_cast<int>(m_switches.size()); }
    CSwitch* GetAt(int i) const { return m_switches[i].get(); }

    /// Forgets every switch (for tests that load several configurations); closes links.
    void Clear();

    // --- run time ---

    /// Opens every switch's link on the manager's port and becomes the engine's switch
    /// driver. Always true. User-interface thread, inside CIOManager::Start.
    bool OpenAll(CIOManager* manager = nullptr);
    /// The links have been opened (a configuration without errors). Any thread.
    bool AreLinksOpen() const { return m_opened; }

    /// Operator commands, user-interface thread: each is posted to the worker. They do
    /// nothing when no link was opened; StartDataSave then closes the file and returns false.
    void ResetAll();
    void SetActive(bool active);
    bool StartDataSave(std::FILE* file);

    /// Worker thread: status icon index and client update.
    void UpdateStatus();
    /// Worker thread: a switch has finished its part of the data save.
    void DataSaveDone();
    /// The status index last set (0 all operational, 1 or 2 not). Worker thread.
    int GetStatus() const { return m_status; }

    /// The engine's seam (worker thread).
    void ApplyChanges() override;
    void SetCommonRelay(int32_t relay, bool on) override;
    bool GetCommonRelay(int32_t relay) override;
    void SendExtraRelays(CRadio& radio) override;
    void UpdateInhibitGroups() override;
    bool PortInhibits(const CRadio& radio, const CRadio& other) override;
    bool CarriesPair(const CRadio& radio, const CAntenna* rx, const CAntenna* subRX) override;

    /// The client sessions' side of the status (null: nothing). Worker thread.
    void SetClients(ISwitchClients* clients) { m_clients = clients; }

    /// Worker thread: carries out the posted operator commands (the request object calls it).
    void RunRequests();

private:
    struct Request {
        enum Kind { Reset, Active, Save } kind;
        bool active = false;
        std::FILE* file = nullptr;
    };
    void PostRequest(const Request& request);
    // Tests: back to a list whose links were never opened.
    void ForgetRunTime();
    void BeginDataSave(std::FILE* file);

    bool m_opened = false;
    std::unique_ptr<CIO> m_requests;          // the worker-side receiver of posted commands
    std::mutex m_requestMutex;
    std::vector<Request> m_pending;           // guarded by m_requestMutex
    int m_dumpPending = 0;
    std::FILE* m_dumpFile = nullptr;
    int m_status = -1;
    ISwitchClients* m_clients = nullptr;

private:
    std::vector<std::unique_ptr<CSwitch>> m_switches;
    std::array<bool, kMaxSwitches + 1> m_known{};       // by switch ID
    std::array<bool, kMaxSwitches + 1> m_hasRelays{};   // by switch ID
    std::array<bool, kMaxSwitches + 1> m_duplicateLogged{};   // by switch ID
};

extern CSwitchList theSwitches;
