// Public. The client list (the global theClients): every session whose client asked for
// server messages, in the order of their Hello. The engine, the operator functions, the
// rotators and the switch driver bring all clients up to date through it; updates asked for
// while a change is in progress (between Defer and Release) are sent once at the end.
//
// Worker thread only. Does not own the sessions.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "server/comms/CSwitchList.h"
#include "server/engine/EngineSeams.h"
#include "server/model/CRotorList.h"

class CClient;
class CRadio;
class CRotor;

class CClientList : public IEngineClients, public ISwitchClients, public IRotationSink {
public:
    /// Appends the session.
    void Add(CClient* client);
    /// Takes the first entry of the session out; nothing when it is not listed.
    void Remove(CClient* client);

    /// Brackets a change: updates wait for the outermost Release.
    void Defer() override;
    void Release() override;
    /// Sends every session what changed (or remembers it while deferred).
    void UpdateAll() override;
    /// A switch reported a new TR state of the radio.
    void BroadcastTR(CRadio& radio) override;
    /// A switch is not operational: TR 0 wherever the last TR sent was not 0.
    void ClearTRAll() override;
    /// The rotator's position changed.
    void BroadcastRotation(const CRotor& rotor) override;
    /// A client's logger line, to the sessions that serve that station/radio.
    void BroadcastLogger(int32_t station, int32_t radio, const std::string& text);
    /// A radio's RX selection was applied to the switches; nothing to do.
    void OnRXRelayChanged(CRadio& radio);

    int GetCount() const { return static_cast<int>(m_clients.size()); }
    bool IsPending() const { return m_pending; }

    /// Makes new TCP connections speak PLIX and plugs this list into the engine and the switch
    /// list. Before the I/O manager starts.
    void Install();

private:
    std::vector<CClient*> m_clients;
    int m_deferCount = 0;
    bool m_pending = false;
};

extern CClientList theClients;
