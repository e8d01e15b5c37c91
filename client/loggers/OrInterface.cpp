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
    // Connected when every used rig answers; only the rigs of used radios are linked.
    for (int i = 0; i < 2; ++i) {
        if (m_radios[i].use && !m_source->Connect(i)) {
            m_source->DisconnectAll();
            m_connectTimer->StartOnce(kConnectRetryMs);
            return;
        }
    }
    ClientLog(CLIENT_LOG_MESSAGE, "Connected to OmniRig");
    m_connected = true;
    // A read that fails right after this attempt leaves the next one to the retry timer, so
    // that a rig that answers the connection but not the read is not tried in a loop.
    m_connecting = true;
    ReadRigFrequency(0);
    if (m_connected) ReadRigFrequency(1);
    m_connecting = false;
    if (m_connected) m_readTimer->StartOnce(kReadMs);
}

void OrInterface::Disconnect(bool reconnect) {
    if (!m_connected) return;
    if (m_readTimer) m_readTimer->Stop();
    m_source->DisconnectAll();
    ClientLog(CLIENT_LOG_MESSAGE, "Disconnected from OmniRig");
    m_connected = false;
    if (reconnect) Connect();
}

void OrInterface::ReadRigFrequency(int index) {
    if (index < 0 || index > 1 || !m_connected) return;
    LoggerRadio& r = m_radios[static_cast<size_t>(index)];
    if (!r.use) return;
    int64_t hz = 0;
    if (!m_source->ReadFrequency(index, hz)) {
        if (m_connecting) {
            Disconnect(false);
            m_connectTimer->StartOnce(kConnectRetryMs);
        } else {
            Disconnect(true);
        }
        return;
    }
    const int64_t kHz = hz / 1000;
    ReportFrequency(r, kHz > INT32_MAX || kHz < INT32_MIN ? 0 : static_cast<int>(kHz));
}

void OrInterface::OnReadTimer() {
    if (!m_connected) return;
    for (int i = 0; i < 2 && m_connected; ++i) ReadRigFrequency(i);
    if (m_connected) m_readTimer->StartOnce(kReadMs);
}
