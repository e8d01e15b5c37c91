// Public. The rig-control interface (type 9, "OmniRig"): follows the frequencies of up to two
// radios that a shared rig-control program controls and reports every change to the server as
// a "Radio" message. On Linux the program is hamlib's rigctld, one per rig ("rigctld_1",
// "rigctld_2", each "host:port"), read every 250 ms through a RigSource. A rig that does not
// answer is tried again every second while the other goes on being read. User-interface
// thread only.
#pragma once

#include <memory>
#include <string>

#include "client/loggers/LoggerInterface.h"
#include "client/loggers/LoggerPlatform.h"

class RigSource;

class OrInterface : public LoggerInterface {
public:
    static constexpr int kConnectRetryMs = 1000;
    static constexpr int kReadMs = 250;

    OrInterface();
    ~OrInterface() override;

    void Activate() override;

    /// One attempt to link every used rig that is not linked yet.
    void Connect();
    /// Closes the links when connected; connects again at once when reconnect is true.
    void Disconnect(bool reconnect);
    /// Reads one linked rig's frequency and reports a change; a failed read unlinks that rig
    /// and tries it again at once.
    void ReadRigFrequency(int index);

    bool IsConnected() const { return m_connected; }

    std::string rigctld[2] = {"127.0.0.1:4532", "127.0.0.1:4533"};

protected:
    void ReadOwnConfig(SettingsStore& s) override;
    void WriteOwnConfig(SettingsStore& s) override;
    std::set<std::string> OwnKeys() const override;

private:
    /// The read timer fired: every linked rig is read, standing in for change events.
    void OnReadTimer();
    /// A rig's frequency in Hz to its radio, reported when its kHz changed.
    void Report(int index, int64_t hz);

    bool m_connected = false;    // at least one used rig is linked
    bool m_linked[2] = {false, false};
    bool m_connectingLogged = false;
    std::unique_ptr<RigSource> m_source;
    std::unique_ptr<LoggerTimer> m_connectTimer;
    std::unique_ptr<LoggerTimer> m_readTimer;
};
