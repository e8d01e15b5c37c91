// Internal. A server connection's socket and reconnect timer on wx: a non-blocking
// wxSocketClient whose events go to the main window (identifier 100) and come back through
// SocketEventHandler, and a one-shot wxTimer. Writes never wait and never run the event loop.
// Owned by its Communicator. User-interface thread only.
#pragma once

#include <wx/socket.h>
#include <wx/timer.h>

#include <memory>

#include "client/shell/SocketEventHandler.h"
#include "client/core/Communicator.h"

class WxTransport : public CommunicatorTransport, public SocketEventHandler {
public:
    explicit WxTransport(Communicator& owner);
    ~WxTransport() override;

    bool Connect(const std::string& address, int port) override;
    bool Write(const char* data, std::size_t length) override;
    long Read(char* buffer, std::size_t capacity) override;
    void Discard() override;
    void StartReconnectTimer(int ms) override;

    void OnSocketEvent(wxSocketEvent& event) override;

    static std::unique_ptr<CommunicatorTransport> Make(Communicator& owner);
    /// At program exit: name lookups that finish later report nothing.
    static void StopLookups();

private:
    /// The one-shot reconnect timer: its expiry opens a new connection.
    class ConnectTimer : public wxTimer {
    public:
        explicit ConnectTimer(Communicator& owner) : m_owner(owner) {}
        void Notify() override { m_owner.OpenConnection(); }
    private:
        Communicator& m_owner;
    };

    /// Connects the socket to a numeric address; false when that fails at once.
    bool ConnectTo(const std::string& ip, int port);
    /// A host name lookup finished (on the user-interface thread).
    static void LookupDone(void* token, bool found, std::string ip, int port);

    Communicator& m_owner;
    ConnectTimer m_timer;
    void* m_lookupToken = nullptr;   // the name lookup in flight, if any
    bool m_lookupFailed = false;     // the last lookup found nothing (logged once)
    wxSocketClient* m_socket = nullptr;
    void* m_token = nullptr;
};
