/*
 * Supplies the logger interfaces' platform services in the wx program: one-shot timers calling a
 * stored function, UDP receive sockets, rigctld rig sources, a WriteLog port that never attaches,
 * and WriteLog's rotor window on the window-message service. Each socket sends its events to the
 * application's top window under identifier 100 and registers with SocketEventHandler. The
 * returned token is stored as the socket's client data, and a read loop checks it with Lookup to
 * see whether its port still exists. Install puts one static instance in place for LoggerPlatform.
 */
#include "client/loggers/WxLoggerPlatform.h"

#include <wx/app.h>
#include <wx/socket.h>
#include <wx/timer.h>
#include <wx/window.h>

#include <vector>

#include "client/shell/SocketEventHandler.h"
#include "client/loggers/BroadcastAddresses.h"
#include "client/loggers/LoggerDialogs.h"
#include "client/loggers/RigctldSource.h"
#include "client/loggers/WriteLogPort.h"
#include "client/shell/WindowMessageService.h"

namespace {

constexpr int kSocketEventId = 100;
// Datagrams taken per input event; the rest wait for the next one.
constexpr int kDatagramsPerEvent = 64;

// wxTimer is inherited privately, so owners see only LoggerTimer; Notify runs the stored function
// each time the one-shot expires.
class WxLoggerTimer : public LoggerTimer, private wxTimer {
public:
    explicit WxLoggerTimer(std::function<void()> notify) : m_notify(std::move(notify)) {}
    ~WxLoggerTimer() override { wxTimer::Stop(); }
    void StartOnce(int ms) override { wxTimer::StartOnce(ms); }
    void Stop() override { wxTimer::Stop(); }
    bool IsRunning() const override { return wxTimer::IsRunning(); }

private:
    void Notify() override { m_notify(); }
    std::function<void()> m_notify;
};

class WxDatagramPort : public DatagramPort, public SocketEventHandler {
public:
    WxDatagramPort(wxDatagramSocket* socket, DatagramSink& sink)
        : m_socket(socket), m_sink(sink), m_buffer(LoggerPlatform::kMaxDatagram) {
        m_token = SocketEventHandler::Register(this);
        // Needs a top window, which OpenDatagram checks before any socket is made.
        m_socket->SetEventHandler(*wxTheApp->GetTopWindow(), kSocketEventId);
        m_socket->SetClientData(m_token);
        // Only input is asked for, so any other event reaching OnSocketEvent is reported as a bad
        // status.
        m_socket->SetNotify(wxSOCKET_INPUT_FLAG);
        m_socket->Notify(true);
    }
    ~WxDatagramPort() override {
        SocketEventHandler::Unregister(m_token);
        m_socket->Notify(false);
        m_socket->SetClientData(nullptr);
        m_socket->Destroy();
    }

    void OnSocketEvent(wxSocketEvent& event) override {
        if (event.GetSocketEvent() != wxSOCKET_INPUT) {
            m_sink.OnBadStatus();
            return;
        }
        // Copied to a local: if OnDatagram destroys this port, its members can no longer be read,
        // yet the copy can still be looked up.
        void* token = m_token;
        for (int i = 0; i < kDatagramsPerEvent; ++i) {
            wxIPV4address from;
            // A datagram is taken whole: the buffer holds the largest there can be.
            m_socket->RecvFrom(from, m_buffer.data(), static_cast<wxUint32>(m_buffer.size()));
            // With wxSOCKET_NOWAIT a read on an empty queue fails at once, which ends the loop
            // when no datagrams are left.
            if (m_socket->Error()) return;
            const size_t length = m_socket->LastCount();
            if (length > 0) m_sink.OnDatagram(m_buffer.data(), length);
            // The handling may have dropped this socket (a reconfiguration).
            if (!SocketEventHandler::Lookup(token)) return;
        }
    }

private:
    wxDatagramSocket* m_socket;
    DatagramSink& m_sink;
    std::vector<char> m_buffer;
    void* m_token = nullptr;
};

// A socket with the sockets on the broadcast addresses that reach its address.
class DatagramPorts : public DatagramPort {
public:
    // Holds the sockets only; each delivers to the sink by itself, and all are destroyed together.
    explicit DatagramPorts(std::vector<std::unique_ptr<DatagramPort>> ports) : m_ports(std::move(ports)) {}

private:
    std::vector<std::unique_ptr<DatagramPort>> m_ports;
};

std::unique_ptr<DatagramPort> OpenOne(const std::string& address, int port, DatagramSink& sink) {
    wxIPV4address local;
    if (!local.Hostname(wxString::FromUTF8(address.c_str())) ||
        !local.Service(static_cast<unsigned short>(port))) {
        return nullptr;
    }
    // Address reuse lets the main and broadcast sockets of one OpenDatagram bind the same port.
    auto* socket = new wxDatagramSocket(local, wxSOCKET_REUSEADDR | wxSOCKET_NOWAIT);
    if (!socket->IsOk()) {
        socket->Destroy();
        return nullptr;
    }
    return std::make_unique<WxDatagramPort>(socket, sink);
}

// WriteLog's rotor window: an object of the window-message service whose title is the window
// class that WriteLog looks for.
class RotorWindow : public RotorEndpoint, public WindowMessageTarget {
public:
    RotorWindow(std::string className, WindowMessageHandler handler)
        : m_className(std::move(className)), m_handler(std::move(handler)) {}
    ~RotorWindow() override { WindowMessageService::Remove(this); }

    int32_t WindowMessage(uint32_t message, uint32_t wParam, int32_t lParam) override {
        return m_handler(message, wParam, lParam);
    }
    std::string WindowTitle() const override { return m_className; }

private:
    std::string m_className;
    WindowMessageHandler m_handler;
};

}  // namespace

std::unique_ptr<LoggerTimer> WxLoggerPlatform::MakeTimer(std::function<void()> notify) {
    return std::make_unique<WxLoggerTimer>(std::move(notify));
}

std::unique_ptr<DatagramPort> WxLoggerPlatform::OpenDatagram(const std::string& address, int port,
                                                             DatagramSink& sink) {
    // The port check also keeps the unsigned short cast in OpenOne exact.
    if (!wxTheApp || !wxTheApp->GetTopWindow() || port < 0 || port > 65535) return nullptr;
    auto main = OpenOne(address, port, sink);
    if (!main) return nullptr;
    const std::vector<std::string> broadcasts = BroadcastAddressesFor(address, LocalInterfaceAddresses());
    // With no broadcast address, the single socket is returned bare.
    if (broadcasts.empty()) return main;
    std::vector<std::unique_ptr<DatagramPort>> ports;
    ports.push_back(std::move(main));
    // The logger's broadcasts: best effort, the address itself is what was asked for.
    for (const std::string& b : broadcasts) {
        // A broadcast socket that fails to open is skipped without a message.
        if (auto extra = OpenOne(b, port, sink)) ports.push_back(std::move(extra));
    }
    return std::make_unique<DatagramPorts>(std::move(ports));
}

std::unique_ptr<RigSource> WxLoggerPlatform::MakeRigSource(const std::string& rig1,
                                                           const std::string& rig2) {
    return std::make_unique<RigctldSource>(rig1, rig2);
}

std::unique_ptr<WriteLogPort> WxLoggerPlatform::MakeWriteLogPort() {
    // So WlInterface never attaches here and keeps retrying each second.
    return std::make_unique<NoWriteLog>();
}

std::unique_ptr<RotorEndpoint> WxLoggerPlatform::OfferRotorWindow(int id,
                                                                  const std::string& className,
                                                                  WindowMessageHandler handler) {
    if (id < 0) return nullptr;   // no object path for it
    auto window = std::make_unique<RotorWindow>(className, std::move(handler));
    // For id 3 the path is the service's root path followed by "/writelog/3".
    const std::string path =
        std::string(WindowMessageService::kRootPath) + "/writelog/" + std::to_string(id);
    // An empty returned path means the window was not added, and it is dropped.
    if (WindowMessageService::AddAt(window.get(), path).empty()) return nullptr;
    return window;
}

void WxLoggerPlatform::Install() {
    // A function-local static outlives every caller, so the pointer given to LoggerPlatform stays
    // valid; a second Install installs the same object.
    static WxLoggerPlatform platform;
    LoggerPlatform::Install(&platform);
    LoggerInterface::SetDialogRunner(&RunLoggerDialog);
}
