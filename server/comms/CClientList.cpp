#include "server/comms/CClientList.h"

#include <algorithm>

#include "server/comms/CClient.h"
#include "server/comms/CClientUpdate.h"
#include "server/log/CLog.h"
#include "server/comms/CTCPConnection.h"

CClientList theClients;

namespace {
// The rotators at run time tell the clients of new positions through the list.
[[maybe_unused]] const bool kRotationsPlugged = (engine::SetRotations(&theClients), true);
}  // namespace

namespace {

// A broadcast may close a session that stops reading (it leaves the list), so each one walks
// a copy of the list and skips what has left it meanwhile.
template <typename Fn>
void ForEach(const std::vector<CClient*>& clients, Fn fn) {
    const std::vector<CClient*> snapshot = clients;
    for (CClient* client : snapshot) {
        if (client->IsClosed()) continue;
        fn(*client);
    }
}

}  // namespace

void CClientList::Add(CClient* client) { m_clients.push_back(client); }

void CClientList::Remove(CClient* client) {
    auto it = std::find(m_clients.begin(), m_clients.end(), client);
    if (it != m_clients.end()) m_clients.erase(it);
}

void CClientList::Defer() { ++m_deferCount; }

void CClientList::Release() {
    --m_deferCount;
    if (m_deferCount < 0) {
        theLog.Print(CLog::kError, "Update release without defer");
        m_deferCount = 0;
    }
    if (m_deferCount == 0 && m_pending) {
        m_pending = false;
        UpdateAll();
    }
}

void CClientList::UpdateAll() {
    if (m_deferCount != 0) {
        m_pending = true;
        return;
    }
    // Clients that show a radio the same way share its grid and messages.
    CClientUpdate shared;
    ForEach(m_clients, [&](CClient& c) { c.Update(&shared); });
}

void CClientList::BroadcastTR(CRadio& radio) {
    ForEach(m_clients, [&](CClient& c) { c.OnTRChanged(radio); });
}

void CClientList::ClearTRAll() {
    ForEach(m_clients, [](CClient& c) { c.ClearTR(); });
}

void CClientList::BroadcastRotation(const CRotor& rotor) {
    ForEach(m_clients, [&](CClient& c) { c.SendRotation(rotor); });
}

void CClientList::BroadcastLogger(int32_t station, int32_t radio, const std::string& text) {
    ForEach(m_clients, [&](CClient& c) { c.SendLogger(station, radio, text); });
}

void CClientList::OnRXRelayChanged(CRadio& /*radio*/) {}

void CClientList::Install() {
    CTCPConnection::SetClientFactory(&CClient::Create);
    engine::SetClients(this);
    theSwitches.SetClients(this);
}
