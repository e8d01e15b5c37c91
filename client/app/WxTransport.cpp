/*
 * Server connection transport over a non-blocking wxSocketClient. The first Connect creates the
 * socket and registers this object with SocketEventHandler under a token. Socket events are routed
 * through the top window back to OnSocketEvent, which forwards input, connection and loss to the
 * owning Communicator. Numeric addresses connect directly. Host names are resolved on a detached
 * thread, and the result returns through CallAfter to LookupDone, which finds the transport again
 * by its token. Discard unregisters both tokens and destroys the socket; the destructor stops the
 * reconnect timer before that.
 */
#include "client/app/WxTransport.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <sys/socket.h>

#include <wx/app.h>
#include <wx/log.h>
#include <wx/window.h>

#include <mutex>
#include <thread>

namespace {

constexpr int kSocketEventId = 100;

// The lookup thread posts its result while holding this lock, so once StopLookups returns, no
// further result can be posted.
std::mutex g_lookupMutex;
bool g_lookupsOpen = true;   // guarded by g_lookupMutex

// The first IPv4 address of a host name; empty when there is none.
std::string Resolve(const std::string& host) {
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* result = nullptr;
    if (getaddrinfo(host.c_str(), nullptr, &hints, &result) != 0 || !result) return "";
    char text[INET_ADDRSTRLEN] = {};
    // Only the first result is used; with AF_INET in the hints its address is a sockaddr_in.
    const auto* in = reinterpret_cast<const sockaddr_in*>(result->ai_addr);
    inet_ntop(AF_INET, &in->sin_addr, text, sizeof text);
    freeaddrinfo(result);
    return text;
}

}  // namespace

void WxTransport::StopLookups() {
    std::lock_guard<std::mutex> lock(g_lookupMutex);
    g_lookupsOpen = false;
}

WxTransport::WxTransport(Communicator& owner) : m_owner(owner), m_timer(owner) {}

WxTransport::~WxTransport() {
    m_timer.Stop();
    Discard();
}

std::unique_ptr<CommunicatorTransport> WxTransport::Make(Communicator& owner) {
    return std::make_unique<WxTransport>(owner);
}

bool WxTransport::Connect(const std::string& address, int port) {
    if (!m_socket) {
        wxWindow* top = wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
        // Without a top window there is nothing to receive socket events, so Connect fails before
        // any socket exists.
        if (!top) return false;
        // No waiting and no yielding: a write that cannot go out at once is a failed write.
        m_socket = new wxSocketClient(wxSOCKET_NOWAIT);
        m_token = SocketEventHandler::Register(this);
        m_socket->SetEventHandler(*top, kSocketEventId);
        m_socket->SetClientData(m_token);
        m_socket->SetNotify(wxSOCKET_INPUT_FLAG | wxSOCKET_CONNECTION_FLAG | wxSOCKET_LOST_FLAG);
        m_socket->Notify(true);
    }
    // The socket is created even when the address or port is rejected, and a later Connect reuses
    // it.
    if (address.empty() || port < 0 || port > 65535) return false;
    in_addr numeric{};
    if (inet_pton(AF_INET, address.c_str(), &numeric) == 1) return ConnectTo(address, port);
    // A host name: look it up on a thread of its own, so that a slow name server never holds up
    // the windows; the answer comes back through the event loop.
    if (m_lookupToken) return true;   // one lookup at a time
    m_lookupToken = SocketEventHandler::Register(this);
    void* token = m_lookupToken;
    // The thread captures only copies and the token, never this object, so a transport deleted
    // meanwhile is never touched.
    std::thread([token, address, port] {
        std::string ip = Resolve(address);
        std::lock_guard<std::mutex> lock(g_lookupMutex);
        if (!g_lookupsOpen || !wxTheApp) return;
        wxTheApp->CallAfter([token, ip, port] { LookupDone(token, !ip.empty(), ip, port); });
    }).detach();
    return true;
}

void WxTransport::LookupDone(void* token, bool found, std::string ip, int port) {
    auto* self = dynamic_cast<WxTransport*>(SocketEventHandler::Lookup(token));
    if (!self) return;   // the connection was dropped or deleted meanwhile
    SocketEventHandler::Unregister(token);
    self->m_lookupToken = nullptr;
    if (!found) {
        // Repeated failures are logged once until a lookup succeeds, but each failure still
        // reports the loss to the owner.
        if (!self->m_lookupFailed) wxLogInfo("Cannot find the address of the server");
        self->m_lookupFailed = true;
        self->m_owner.OnLost();
        return;
    }
    self->m_lookupFailed = false;
    if (!self->m_socket || !self->ConnectTo(ip, port)) self->m_owner.OnLost();
}

bool WxTransport::ConnectTo(const std::string& ip, int port) {
    wxIPV4address addr;
    if (!addr.Hostname(wxString::FromUTF8(ip.c_str())) ||
        !addr.Service(static_cast<unsigned short>(port))) {
        return false;
    }
    // With wait false, Connect returns true only when the connection completed at once. Otherwise
    // WOULDBLOCK means it is in progress, and the connection event arrives later.
    if (m_socket->Connect(addr, false)) {
        // Connected at once: report it from the event loop, as a connection event would be.
        void* token = m_token;
        wxTheApp->CallAfter([token] {
            wxSocketEvent event(kSocketEventId);
            event.m_event = wxSOCKET_CONNECTION;
            event.m_clientData = token;
            SocketEventHandler::Deliver(event);
        });
        return true;
    }
    return m_socket->LastError() == wxSOCKET_WOULDBLOCK;
}

bool WxTransport::Write(const char* data, std::size_t length) {
    if (!m_socket) return false;
    m_socket->Write(data, static_cast<wxUint32>(length));
    // A short write counts as a failure because the socket never waits for room: writing 100 bytes
    // of which 60 are accepted returns false.
    return !m_socket->Error() && m_socket->LastWriteCount() == length;
}

long WxTransport::Read(char* buffer, std::size_t capacity) {
    if (!m_socket) return -1;
    m_socket->Read(buffer, static_cast<wxUint32>(capacity));
    // WOULDBLOCK means no data yet and gives 0; any other error gives -1, as does a missing
    // socket.
    if (m_socket->Error()) return m_socket->LastError() == wxSOCKET_WOULDBLOCK ? 0 : -1;
    return static_cast<long>(m_socket->LastReadCount());
}

void WxTransport::Discard() {
    if (m_lookupToken) {
        SocketEventHandler::Unregister(m_lookupToken);
        m_lookupToken = nullptr;
    }
    if (!m_socket) return;
    SocketEventHandler::Unregister(m_token);
    m_token = nullptr;
    // The token is already unregistered, and notification and client data are cleared before
    // Destroy, so a late event cannot find this transport.
    m_socket->Notify(false);
    m_socket->SetClientData(nullptr);
    m_socket->Destroy();
    m_socket = nullptr;
}

void WxTransport::StartReconnectTimer(int ms) { m_timer.StartOnce(ms); }

void WxTransport::OnSocketEvent(wxSocketEvent& event) {
    switch (event.GetSocketEvent()) {
    case wxSOCKET_INPUT:
        m_owner.OnInput();
        break;
    case wxSOCKET_CONNECTION:
        m_owner.OnConnected();
        break;
    case wxSOCKET_LOST:
        m_owner.OnLost();
        break;
    default:
        wxLogInfo("Unknown socket event!!!");
        break;
    }
}
