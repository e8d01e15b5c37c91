#include "client/loggers/OrInterface.h"

#include "client/core/ClientLog.h"
#include "client/core/SettingsStore.h"
#include "client/loggers/RigSource.h"

OrInterface::OrInterface() : LoggerInterface(CONFIGURABLE_OMNIRIG, 2) {}

OrInterface::~OrInterface() {
    Disconnect(false);
    m_readTimer.reset();
    m_connectTimer.reset();
}

void OrInterface::ReadOwnConfig(SettingsStore& s) {
    rigctld[0] = s.ReadString("rigctld_1", "127.0.0.1:4532");
    rigctld[1] = s.ReadString("rigctld_2", "127.0.0.1:4533");
}

void OrInterface::WriteOwnConfig(SettingsStore& s) {
    s.Write("rigctld_1", rigctld[0]);
    s.Write("rigctld_2", rigctld[1]);
}

std::set<std::string> OrInterface::OwnKeys() const { return {"rigctld_1", "rigctld_2"}; }

void OrInterface::Activate() {
    m_connected = false;
    LoggerPlatform& platform = LoggerPlatform::Get();
    m_source = platform.MakeRigSource(rigctld[0], rigctld[1]);
    m_connectTimer = platform.MakeTimer([this] { Connect(); });
    m_readTimer = platform.MakeTimer([this] { OnReadTimer(); });
    Connect();
}

void OrInterface::Connect() {
    if (!m_source) return;
    if (!m_connectingLogged) {
        ClientLog(CLIENT_LOG_MESSAGE, "Connecting to OmniRig");
        m_connectingLogged = true;
    }
    // Each used rig is linked on its own, and counts once it has answered a read: a rig that
    // is switched off, or whose daemon has gone, must not keep the other radio's frequency
    // from the server. Those that do not answer are tried again every second, quietly.
    bool missing = false;
    for (int i = 0; i < 2; ++i) {
        if (!m_radios[i].use || m_linked[i]) continue;
        int64_t hz = 0;
        if (!m_source->Connect(i) || !m_source->ReadFrequency(i, hz)) {
            missing = true;
            continue;
        }
        m_linked[i] = true;
        if (!m_connected) {
            ClientLog(CLIENT_LOG_MESSAGE, "Connected to OmniRig");
            m_connected = true;
        }
        Report(i, hz);
    }
    if (missing) m_connectTimer->StartOnce(kConnectRetryMs);
    if (m_connected && !m_readTimer->IsRunning()) m_readTimer->StartOnce(kReadMs);
}

void OrInterface::Disconnect(bool reconnect) {
    if (!m_connected) return;
    if (m_readTimer) m_readTimer->Stop();
    m_source->DisconnectAll();
    m_linked[0] = m_linked[1] = false;
    ClientLog(CLIENT_LOG_MESSAGE, "Disconnected from OmniRig");
    m_connected = false;
    if (reconnect) Connect();
}

void OrInterface::ReadRigFrequency(int index) {
    if (index < 0 || index > 1 || !m_linked[index]) return;
    int64_t hz = 0;
    if (!m_source->ReadFrequency(index, hz)) {
        // The source has closed this rig's link; the other rig goes on being read.
        m_linked[index] = false;
        if (!m_linked[0] && !m_linked[1]) {
            m_readTimer->Stop();
            ClientLog(CLIENT_LOG_MESSAGE, "Disconnected from OmniRig");
            m_connected = false;
        }
        Connect();
        return;
    }
    Report(index, hz);
}

void OrInterface::Report(int index, int64_t hz) {
    const int64_t kHz = hz / 1000;
    const int reported = kHz > INT32_MAX || kHz < INT32_MIN ? 0 : static_cast<int>(kHz);
    ReportFrequency(m_radios[static_cast<size_t>(index)], reported);
}

void OrInterface::OnReadTimer() {
    if (!m_connected) return;
    for (int i = 0; i < 2; ++i) ReadRigFrequency(i);
    if (m_connected && !m_readTimer->IsRunning()) m_readTimer->StartOnce(kReadMs);
}
