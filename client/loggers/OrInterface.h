// Public. The rig-control interface (type 9, "OmniRig"): follows the frequencies of up to two
// radios that a shared rig-control program controls and reports every change to the server as
// a "Radio" message. On Linux the program is hamlib's rigctld, one per rig ("rigctld_1",
// "rigctld_2", each "host:port"), read every 250 ms through a RigSource. A failed attempt to
// connect is repeated every second. User-interface thread only.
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

    /// One attempt to connect to every used rig.
    void Connect();
    /// Closes the links when connected; connects again at once when reconnect is true.
    void Disconnect(bool reconnect);
    /// Reads one rig's frequency and reports a change; a failed read disconnects.
    void ReadRigFrequency(int index);

    bool IsConnected() const { return m_connected; }

    std::string rigctld[2] = {"127.0.0.1:4532", "127.0.0.1:4533"};

protected:
    void ReadOwnConfig(SettingsStore& s) override;
    void WriteOwnConfig(SettingsStore& s) override;
    std::set<std::string> OwnKeys() const override;

private:
    /// The read timer fired: every used rig is read, standing in for change events.
    void OnReadTimer();

    bool m_connected = false;
    bool m_connectingLogged = false;
    bool m_connecting = false;   // the reads right after a successful attempt are running
    std::unique_ptr<RigSource> m_source;
    std::unique_ptr<LoggerTimer> m_connectTimer;
    std::unique_ptr<LoggerTimer> m_readTimer;
};
