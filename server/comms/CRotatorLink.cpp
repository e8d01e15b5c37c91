#include "server/comms/CRotatorLink.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/Spawn.h"
#include "platform/SystemError.h"
#include "server/comms/CIOManager.h"
#include "server/log/CLog.h"
#include "server/comms/PlixText.h"
#include "server/comms/ResolverError.h"
#include "server/model/CRotorList.h"

CRotatorLink theRotatorLink;

namespace {

constexpr const char* kProgram = "zevo-rotator";
constexpr const char* kLocalAddress = "127.0.0.1";
// One outgoing command; snprintf cuts anything longer to 63 characters plus the terminator.
constexpr size_t kCommandSize = 64;   // a command is at most 63 characters

// The IPv4 address of a text (stream, TCP); 0 or the error for the log's table.
int Resolve(const std::string& text, in_addr& out) {
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    addrinfo* found = nullptr;
    // Only IPv4 stream results are asked for, and the first one returned is used.
    const int rc = ::getaddrinfo(text.c_str(), nullptr, &hints, &found);
    if (rc != 0 || !found) {
        if (found) ::freeaddrinfo(found);
        // A success with no result is reported as EAI_NONAME, so a failure always returns a
        // non-zero code.
        return ResolverError(rc == 0 ? EAI_NONAME : rc);
    }
    // The cast holds because the hints limit the family to AF_INET.
    out = reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr;
    ::freeaddrinfo(found);
    return 0;
}

int SpawnSibling() {
    const std::string path = platform::SiblingExe(kProgram);
    // The program outlives the server and keeps its lines in its own window: it holds none of
    // the server's descriptors, so a pipe that reads the server's log ends with the server.
    if (platform::Spawn(path, {}, platform::SpawnStreams::Null) < 0) return errno ? errno : ENOENT;
    return 0;
}

}  // namespace

// --- CTCPRotator ---

CTCPRotator::CTCPRotator(CRotatorLink& owner, const sockaddr_in& address, CIOManager* manager)
    : CIO(manager), m_owner(owner), m_address(address) {}

CTCPRotator::~CTCPRotator() { CloseSocket(); }

std::string CTCPRotator::AddressText() const {
    char text[INET_ADDRSTRLEN] = {};
    // A conversion failure gives a fixed text rather than an empty one in the log.
    if (!::inet_ntop(AF_INET, &m_address.sin_addr, text, sizeof text)) return "<unknown>";
    return text;
}

void CTCPRotator::SetPort(int port, bool local) {
    m_port = port;
    m_local = local;
    // The port goes into the address in network byte order, cut to 16 bits.
    m_address.sin_port = htons(static_cast<uint16_t>(port));
    // Connecting begins at once; SendConfiguration reads the channels on each connect, so they
    // should all be added before this call.
    Connect();
}

void CTCPRotator::CloseSocket() {
    if (m_socket < 0) return;
    // -1 marks "no socket": OnRead then treats a late completion as stale, and OnEvent takes it to
    // mean a reconnect may begin.
    Manager().Port().Close(m_socket);
    m_socket = -1;
}

void CTCPRotator::SetupFailed(const char* text, int error) {
    theLog.PostSocketError(text, error);
    CloseSocket();
    // Tried again like a connect that failed under way, so the link never stays idle.
    Manager().AddTimer(kRetryMs, this, kKeyRetry);
}

bool CTCPRotator::Connect() {
    // An earlier socket is closed and partial input dropped before each attempt; m_attempts counts
    // attempts since it was last reset to 0, and ConnectFailed checks for the first one.
    CloseSocket();
    m_connected = false;
    m_line.clear();
    ++m_attempts;

    const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP);
    if (s < 0) {
        SetupFailed("Failed to get a socket: ", errno);
        return false;
    }
    sockaddr_in any{};
    any.sin_family = AF_INET;
    // Binds to any local address and port 0 before the asynchronous connect is started.
    if (::bind(s, reinterpret_cast<sockaddr*>(&any), sizeof any) != 0) {
        const int err = errno;
        ::close(s);
        SetupFailed("Failed to bind rotator socket: ", err);
        return false;
    }
    // If the manager cannot take the socket, nothing is logged here, but the retry timer is still
    // armed.
    if (!Manager().Associate(s)) {
        ::close(s);
        Manager().AddTimer(kRetryMs, this, kKeyRetry);
        return false;
    }
    SendWritesAtOnce(s);
    m_socket = s;
    // Set before StartConnect so that OnRead finds an operation outstanding when the connect
    // completes; cleared again if the start fails at once.
    m_read.pending = true;
    const int err = Manager().Port().StartConnect(s, &m_read, reinterpret_cast<const sockaddr*>(&m_address),
                                                  sizeof m_address);
    if (err == 0) return true;
    m_read.pending = false;
    // Only these four codes count as an unreachable peer; any other error is logged as a setup
    // failure.
    if (err == ECONNREFUSED || err == ETIMEDOUT || err == ENETUNREACH || err == EHOSTUNREACH) {
        // Refused at once (nothing listens on this machine): the same as a connect that fails
        // under way, so the program is started and the link waits for the retry timer.
        ConnectFailed(err);
        return false;
    }
    SetupFailed("Failed to initiate rotator connection: ", err);
    return false;
}

void CTCPRotator::ConnectFailed(int error) {
    CloseSocket();
    // Only the first failed attempt of a local link starts the program, and only when the rotor
    // list allows it. Example: a local link's first connect is refused, so StartProgram runs;
    // attempts 2, 3 and later only wait 2000 ms each and try again.
    if (m_local && m_attempts == 1 && theRotors.GetStartZEVORotator()) {
        const int err = m_owner.StartProgram();
        if (err != 0) theLog.Post("Unable to start ZEVO Rotator: " + platform::SystemErrorText(err));
    } else {
        // A remote link, or a local one with starting turned off, logs at normal level on its
        // first failure only; the error of each later failure goes to the debug log.
        if (m_attempts == 1)
            theLog.Post("TCP rotator connect failed for " + AddressText() + ". Retrying...");
        if (theLog.GetLevel() >= CLog::kDebug)
            theLog.Print(CLog::kDebug, "Rotator connect: %s", platform::SystemErrorText(error).c_str());
    }
    Manager().AddTimer(kRetryMs, this, kKeyRetry);
}

void CTCPRotator::StartReceive() {
    int err = 0;
    if (StartSocketRecv(m_socket, &err)) return;
    theLog.Post("TCP rotator receive failed: " + platform::SystemErrorText(err));
    // Connected again from the start rather than left idle for the rest of the run.
    CloseSocket();
    // Resetting the count makes the next failure a first attempt again, so a local program may be
    // started again.
    m_connected = false;
    m_attempts = 0;
    Manager().AddTimer(kRetryMs, this, kKeyRetry);
}

bool CTCPRotator::OnRead(size_t bytes, int error) {
    // OnRead serves both the connect completion and every receive; m_connected tells which one
    // this is.
    m_read.pending = false;
    // The links live for the whole run: never handed back to the manager to delete.
    if (Manager().IsShuttingDown()) return true;
    if (m_socket < 0) return true;   // an operation of a socket closed since
    if (theLog.GetLevel() >= CLog::kDebug)
        theLog.Print(CLog::kDebug, "Socket %lu: Received %u bytes", static_cast<unsigned long>(m_socket),
                     static_cast<unsigned>(bytes));

    if (m_connected) {
        // Zero bytes on a connected socket means the peer closed; the link reconnects at once
        // rather than waiting for the timer, with the count reset.
        if (bytes == 0) {
            if (theLog.GetLevel() > 0)
                theLog.Print(CLog::kDebug, "Socket %lu: Disconnected from ZEVO rotator node %s",
                             static_cast<unsigned long>(m_socket), AddressText().c_str());
            else
                theLog.Post("Disconnected from ZEVO rotator node " + AddressText());
            CloseSocket();
            m_connected = false;
            m_attempts = 0;
            Connect();
            return true;
        }
        // The bytes are parsed before the next receive is started.
        ParseInput(ReadBuffer(), bytes);
        StartReceive();
        return true;
    }
    // Not yet connected, so a non-zero error is the result of the connect itself.
    if (error != 0) {
        ConnectFailed(error);
        return true;
    }
    m_connected = true;
    if (theLog.GetLevel() > 0)
        theLog.Print(CLog::kDebug, "Socket %lu: Connected to ZEVO rotator node %s",
                     static_cast<unsigned long>(m_socket), AddressText().c_str());
    else
        theLog.Post("Connected to ZEVO rotator node " + AddressText());
    // The configuration is queued before the first receive, so the program gets VERSION and every
    // CONFIGURE ahead of any later ROTATE.
    SendConfiguration();
    StartReceive();
    return true;
}

bool CTCPRotator::OnWrite(size_t bytes, int error) {
    // Cancelled writes and writes that fail while disconnected are not logged.
    if (error != 0 && error != ECANCELED && m_connected)
        theLog.Post("TCP rotator write failed: " + platform::SystemErrorText(error));
    CIO::OnWrite(bytes, error);
    return true;   // the link stays in use whatever became of the write
}

void CTCPRotator::OnEvent(uint32_t key) {
    if (key != kKeyRetry || Manager().IsShuttingDown()) return;
    // A timer can fire after a reconnect has already begun, for example after a disconnect that
    // reconnected at once; it is then ignored.
    if (m_socket >= 0 || m_connected) return;   // already connecting again
    Connect();
}

void CTCPRotator::StartWrite() {
    if (m_socket < 0 || !m_connected) {
        // Without a connection, the write is completed at once with ENOTCONN through the manager
        // instead of reaching the socket.
        Manager().Post(WriteContext(), 0, ENOTCONN);
        return;
    }
    StartSocketSend(m_socket);
}

bool CTCPRotator::SendRotate(int32_t id, int32_t azimuth, bool stop) {
    // The channel number on the wire is the index in m_channels, not the rotator ID. Example: with
    // IDs 7 and 3 in that order, turning ID 3 to 90 sends "ROTATE 1 90\r".
    for (size_t i = 0; i < m_channels.size(); ++i) {
        if (m_channels[i].id != id) continue;
        if (!m_connected) {
            // Nothing to send to: the command is lost, and a configuration sent on the next
            // connect must not be queued behind its failure.
            theLog.Post("TCP rotator write failed: " + platform::SystemErrorText(ENOTCONN));
            // True because the rotator belongs to this link even though nothing was sent; Rotate
            // stops looking at other links.
            return true;
        }
        char command[kCommandSize];
        if (stop)
            std::snprintf(command, sizeof command, "STOP %u\r", static_cast<unsigned>(i));
        else
            std::snprintf(command, sizeof command, "ROTATE %u %d\r", static_cast<unsigned>(i), azimuth);
        Send(command);
        return true;
    }
    return false;
}

void CTCPRotator::SendConfiguration() {
    Send("VERSION\r");
    for (size_t i = 0; i < m_channels.size(); ++i) {
        const CRotatorChannel& c = m_channels[i];
        // A port name too long for one command is cut, as the program would read it anyway.
        char command[kCommandSize];
        // Example: channel 0 on "COM3" with model 5 and poll 2000 sends "CONFIGURE 0 COM3 5
        // 2000\r".
        std::snprintf(command, sizeof command, "CONFIGURE %u %s %d %d\r", static_cast<unsigned>(i),
                      c.commPort.c_str(), c.model, c.poll);
        const size_t n = std::strlen(command);
        // When snprintf cut the text, the last kept character becomes '\r', so a shortened command
        // still ends its line.
        if (n > 0 && command[n - 1] != '\r') command[n - 1] = '\r';
        Send(command);
    }
}

void CTCPRotator::ParseInput(const uint8_t* bytes, size_t length) {
    for (size_t i = 0; i < length; ++i) {
        const char c = static_cast<char>(bytes[i]);
        // Lines end only at '\r'; any other control character, such as '\n', stays in the line.
        if (c == '\r') {
            HandleLine();
            m_line.clear();
            continue;
        }
        m_line.push_back(c);
        // A line over kMaxLine characters is dropped; the bytes after it, up to the next '\r',
        // start a new line.
        if (m_line.size() > kMaxLine) {
            theLog.Print(CLog::kError, "Rotator message too long: %s", plix::Printable(m_line).c_str());
            m_line.clear();
        }
    }
}

void CTCPRotator::HandleLine() {
    if (m_line.empty()) return;
    // A line that starts with a digit is a position report "channel angle". Example: "1 245" sets
    // the rotor of the second channel to plix::Clamp(245).
    if (m_line[0] >= '0' && m_line[0] <= '9') {
        const size_t blank = m_line.find(' ');
        if (blank == std::string::npos) return;
        const int64_t channel = plix::ParseInteger(std::string_view(m_line).substr(0, blank));
        const int64_t angle = plix::ParseInteger(std::string_view(m_line).substr(blank + 1));
        // A channel outside the list is ignored, and so is a channel whose rotor ID theRotors no
        // longer finds.
        if (channel < 0 || channel >= static_cast<int64_t>(m_channels.size())) return;
        if (CRotor* rotor = theRotors.Find(m_channels[static_cast<size_t>(channel)].id))
            rotor->SetPosition(plix::Clamp(angle));
        return;
    }
    // The rest of the line after "VERSION" is logged as the program's version.
    if (m_line.compare(0, 7, "VERSION") == 0)
        theLog.Print(CLog::kInfo, "ZEVO Rotator Version%s", plix::Printable(m_line.substr(7)).c_str());
}

// --- CRotatorLink ---

CRotatorLink::CRotatorLink() = default;

// The links are released rather than destroyed, so the global's destructor never calls into a
// manager that may be gone.
CRotatorLink::~CRotatorLink() {
    // The links live until the process ends: the manager and its port may be gone already.
    for (auto& link : m_links) (void)link.release();
}

void CRotatorLink::Clear() {
    // Unlike the destructor, this destroys the links, and each closes its socket.
    m_links.clear();
    m_hasLocal = false;
}

bool CRotatorLink::AddRotator(int32_t id, const std::string& address, const std::string& commPort,
                              int32_t model, int32_t poll) {
    in_addr resolved{};
    const int err = Resolve(address, resolved);
    if (err != 0) {
        theLog.PostSocketError("Rotator address translation failure: ", err);
        return false;
    }
    const CRotatorChannel channel{id, commPort, model, poll};
    for (auto& link : m_links) {
        // Links are matched by resolved IPv4 address, so two names for the same machine share one
        // link and one channel numbering.
        if (link->GetAddress().sin_addr.s_addr == resolved.s_addr) {
            link->AddChannel(channel);
            return true;
        }
    }
    sockaddr_in remote{};
    remote.sin_family = AF_INET;
    remote.sin_addr = resolved;
    auto link = std::make_unique<CTCPRotator>(*this, remote, m_manager);
    link->AddChannel(channel);
    m_links.push_back(std::move(link));
    return true;
}

bool CRotatorLink::Start() {
    // With no rotators, nothing is resolved or connected.
    if (m_links.empty()) return true;
    const int err = Resolve(kLocalAddress, m_local);
    m_hasLocal = err == 0;
    if (err != 0) theLog.PostSocketError("Local address translation failure: ", err);
    for (auto& link : m_links) {
        // A link is local only when its resolved address equals the resolved 127.0.0.1.
        const bool local = m_hasLocal && link->GetAddress().sin_addr.s_addr == m_local.s_addr;
        link->SetPort(m_port, local);
    }
    return true;
}

bool CRotatorLink::Rotate(int32_t id, int32_t azimuth, bool stop) {
    for (auto& link : m_links) {
        // The first link that has the ID sends; an ID added on several links reaches only the
        // first.
        if (link->SendRotate(id, azimuth, stop)) return true;
    }
    return false;
}

// An empty std::function tests false, so clearing the starter falls back to spawning the sibling
// program.
int CRotatorLink::StartProgram() const { return m_starter ? m_starter() : SpawnSibling(); }
