#include "client/app/WxTransport.h"

#include <wx/app.h>
#include <wx/log.h>
#include <wx/window.h>

namespace {

constexpr int kSocketEventId = 100;

}  // namespace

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
        if (!top) return false;
        // No waiting and no yielding: a write that cannot go out at once is a failed write.
        m_socket = new wxSocketClient(wxSOCKET_NOWAIT);
        m_token = SocketEventHandler::Register(this);
        m_socket->SetEventHandler(*top, kSocketEventId);
        m_socket->SetClientData(m_token);
        m_socket->SetNotify(wxSOCKET_INPUT_FLAG | wxSOCKET_CONNECTION_FLAG | wxSOCKET_LOST_FLAG);
        m_socket->Notify(true);
    }
    wxIPV4address addr;
    if (address.empty() || port < 0 || port > 65535 ||
        !addr.Hostname(wxString::FromUTF8(address.c_str())) ||
        !addr.Service(static_cast<unsigned short>(port))) {
        return false;
    }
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
    return !m_socket->Error() && m_socket->LastWriteCount() == length;
}

long WxTransport::Read(char* buffer, std::size_t capacity) {
    if (!m_socket) return -1;
    m_socket->Read(buffer, static_cast<wxUint32>(capacity));
    if (m_socket->Error()) return m_socket->LastError() == wxSOCKET_WOULDBLOCK ? 0 : -1;
    return static_cast<long>(m_socket->LastReadCount());
}

void WxTransport::Discard() {
    if (!m_socket) return;
    SocketEventHandler::Unregister(m_token);
    m_token = nullptr;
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
