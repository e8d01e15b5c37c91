// The client listener and its connections, driven by real clients on loopback.
#include "server/comms/CTCPListener.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/SystemError.h"
#include "server/comms/CIOManager.h"
#include "server/comms/CTCPConnection.h"
#include "server/comms/tests/WorkerLog.h"

namespace {

// Milliseconds ReadSome waits on each poll; if nothing becomes readable in that time it returns
// what it has, so a stalled server fails a test instead of hanging it.
constexpr int kGuardMs = 10000;

// What the protocol objects of all connections saw.
struct Seen {
    std::mutex mutex;
    // Guarded by mutex, as is replySize when FakeClient reads it.
    std::vector<std::string> received;   // per protocol object, in order of creation
    // alive goes up in each FakeClient constructor and down in its destructor, while made only
    // goes up, so after one connection closes made stays 1 and alive returns to 0.
    std::atomic<int> alive{0};
    std::atomic<int> made{0};
    size_t replySize = 0;                // each received block is answered with this many bytes
};
// Set by the fixture for each test; FakeClient reaches the counters only through this pointer,
// since the factory receives nothing but the connection.
Seen* g_seen = nullptr;

class FakeClient : public IClientProtocol {
public:
    // The slot is taken under the lock, so m_index is the object's order of creation and later
    // appends land in its own string.
    explicit FakeClient(CTCPConnection& c) : m_connection(c) {
        std::lock_guard<std::mutex> lock(g_seen->mutex);
        m_index = g_seen->received.size();
        g_seen->received.emplace_back();
        ++g_seen->alive;
        ++g_seen->made;
    }
    ~FakeClient() override { --g_seen->alive; }
    // Every block is answered: with replySize bytes of 'r' when that is set, otherwise "ok". Send
    // runs after the lock is released.
    void Receive(const uint8_t* bytes, size_t length) override {
        size_t reply = 0;
        {
            std::lock_guard<std::mutex> lock(g_seen->mutex);
            g_seen->received[m_index].append(reinterpret_cast<const char*>(bytes), length);
            reply = g_seen->replySize;
        }
        if (reply) {
            const std::string text(reply, 'r');
            m_connection.Send(text.data(), text.size());
        } else {
            m_connection.Send("ok");
        }
    }

private:
    CTCPConnection& m_connection;
    size_t m_index = 0;
};

// Factory given to CTCPConnection: one FakeClient per connection, bound to that connection.
std::unique_ptr<IClientProtocol> MakeFake(CTCPConnection& c) { return std::make_unique<FakeClient>(c); }

// A nonzero rcvbuf is set before connect so the small receive buffer applies from the start of the
// connection; returns -1 after closing the socket when connect fails.
int Connect(int port, int rcvbuf = 0) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (rcvbuf) ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &rcvbuf, sizeof rcvbuf);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Collects bytes until at least count have arrived, the peer closes, recv fails, or a poll times
// out; the result may exceed count by part of the last read, and a shorter result means timeout or
// close.
std::string ReadSome(int fd, size_t count) {
    std::string got;
    char buf[8192];
    while (got.size() < count) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, kGuardMs) != 1) break;
        const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n <= 0) break;
        got.append(buf, static_cast<size_t>(n));
    }
    return got;
}

// Checks pred up to 1000 times, 10 ms apart, so it waits about 10 s before giving up.
template <typename Pred>
bool Eventually(Pred pred) {
    for (int i = 0; i < 1000; ++i) {
        if (pred()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

class ListenerTest : public ::testing::Test {
protected:
    // Installs the fake factory before any manager starts, so each accepted connection gets a
    // FakeClient that records into this test's Seen.
    void SetUp() override {
        g_seen = &seen;
        CTCPConnection::SetClientFactory(&MakeFake);
    }
    // Resets the manager before g_seen is cleared, because FakeClient's destructor decrements
    // through g_seen.
    void TearDown() override {
        manager.reset();
        CTCPConnection::SetClientFactory(nullptr);
        g_seen = nullptr;
    }
    // Starts a manager whose client listener takes any free port.
    void StartOn(int port) {
        // ASSERT_TRUE inside a void helper returns only from StartOn, so a caller carries on after
        // a failed start unless a later assertion stops it.
        manager = std::make_unique<CIOManager>();
        manager->SetTCPPort(port);
        ASSERT_TRUE(manager->Start());
    }
    // Returns 0 while the listener has not bound, as the port-in-use test relies on.
    int Port() { return manager->GetClientListener()->GetPort(); }

    Seen seen;
    std::unique_ptr<CIOManager> manager;
};

TEST_F(ListenerTest, ConnectAndCloseIsLoggedByLevel) {
    struct Case {
        int level;
        // Takes the client's descriptor, though neither case uses it.
        std::vector<std::string> (*expected)(int fd);
    };
    const Case cases[] = {
        {CLog::kError, [](int) { return std::vector<std::string>{}; }},
        {CLog::kInfo, [](int) {
             return std::vector<std::string>{"Connection from node 127.0.0.1",
                                             "Disconnect from node 127.0.0.1"};
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        WorkerLog log(c.level);
        // Each pass starts a fresh manager on a free port; the log is compared only after the
        // manager is reset, so lines written while it shuts down are counted too.
        StartOn(0);
        const int fd = Connect(Port());
        ASSERT_GE(fd, 0);
        ASSERT_TRUE(Eventually([&] { return seen.made.load() == 1; }));
        ::close(fd);
        ASSERT_TRUE(Eventually([&] { return seen.alive.load() == 0; }));
        manager.reset();
        EXPECT_EQ(c.expected(fd), log.Lines()) << log.Dump();
        // Clears the counters so the next case's made == 1 check starts from zero.
        seen.made = 0;
        std::lock_guard<std::mutex> lock(seen.mutex);
        seen.received.clear();
    }
}

TEST_F(ListenerTest, AtDebugLevelTheSocketNumberIsShown) {
    WorkerLog log(CLog::kDebug);
    StartOn(0);
    const int fd = Connect(Port());
    ASSERT_EQ(2, ::send(fd, "hi", 2, 0));
    EXPECT_EQ("ok", ReadSome(fd, 2));
    ::close(fd);
    ASSERT_TRUE(Eventually([&] { return seen.alive.load() == 0; }));
    manager.reset();
    // sscanf lets the socket number take any value; only the node and the byte count are checked,
    // and %31s stays within node.
    int connects = 0, received = 0, disconnects = 0;
    for (const std::string& l : log.Lines()) {
        unsigned long s = 0;
        char node[32] = {};
        unsigned n = 0;
        if (std::sscanf(l.c_str(), "Socket %lu: Connection from node %31s", &s, node) == 2 &&
            std::string(node) == "127.0.0.1")
            ++connects;
        // Requiring n == 2 ties the line to the two bytes of "hi".
        if (std::sscanf(l.c_str(), "Socket %lu: Received %u bytes", &s, &n) == 2 && n == 2)
            ++received;
        if (std::sscanf(l.c_str(), "Socket %lu: Disconnect from node %31s", &s, node) == 2)
            ++disconnects;
    }
    EXPECT_EQ(1, connects) << log.Dump();
    EXPECT_EQ(1, received) << log.Dump();
    EXPECT_EQ(1, disconnects) << log.Dump();
}

TEST_F(ListenerTest, BytesInSeveralSegmentsReachTheProtocolObjectInOrder) {
    WorkerLog log(CLog::kError);
    StartOn(0);
    const int fd = Connect(Port());
    const char* parts[] = {"{\"Mess", "age\": \"He", "llo\"", "}"};
    std::string all;
    for (const char* p : parts) {
        ASSERT_EQ(static_cast<ssize_t>(std::strlen(p)), ::send(fd, p, std::strlen(p), 0));
        all += p;
        // Each part is answered before the next goes: they arrive as separate blocks.
        EXPECT_EQ("ok", ReadSome(fd, 2));
    }
    // One entry shows all four parts went to the same protocol object; equality with all shows
    // they arrived whole and in order.
    ASSERT_TRUE(Eventually([&] {
        std::lock_guard<std::mutex> lock(seen.mutex);
        return seen.received.size() == 1 && seen.received[0] == all;
    }));
    ::close(fd);
}

TEST_F(ListenerTest, SeveralClientsAreEachServed) {
    WorkerLog log(CLog::kError);
    StartOn(0);
    int fds[4];
    // All four connect before any of them sends, so the server holds four connections at once.
    for (int& fd : fds) fd = Connect(Port());
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        ASSERT_GE(fds[i], 0);
        const std::string text = "client" + std::to_string(i);
        ASSERT_EQ(static_cast<ssize_t>(text.size()), ::send(fds[i], text.data(), text.size(), 0));
        EXPECT_EQ("ok", ReadSome(fds[i], 2));
    }
    // Each client has been answered and none has closed, so four FakeClients exist.
    EXPECT_EQ(4, seen.alive.load());
    for (int fd : fds) ::close(fd);
    ASSERT_TRUE(Eventually([&] { return seen.alive.load() == 0; }));
}

TEST_F(ListenerTest, ClientThatStopsSendingIsReleasedOnceItsAnswerHasGone) {
    // The answer is far larger than the socket buffers, so it is still being written when the
    // client's end of stream arrives.
    WorkerLog log(CLog::kError);
    // A 12 MB reply against a 16 KB client receive buffer keeps the server writing long after the
    // request.
    seen.replySize = 12 * 1024 * 1024;
    StartOn(0);
    const int fd = Connect(Port(), 16 * 1024);
    ASSERT_EQ(2, ::send(fd, "go", 2, 0));
    ASSERT_TRUE(Eventually([&] { return seen.made.load() == 1; }));
    ::shutdown(fd, SHUT_WR);
    const std::string got = ReadSome(fd, seen.replySize);
    EXPECT_EQ(seen.replySize, got.size());
    EXPECT_TRUE(Eventually([&] { return seen.alive.load() == 0; }))
        << "the connection must not outlive its last write";
    ::close(fd);
}

TEST_F(ListenerTest, PortInUseIsLoggedOnceAndTakenWhenFreed) {
    WorkerLog log(CLog::kError);
    // Someone else listens on the port first.
    const int blocker = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // sin_port stays zero, so bind takes a free port, which getsockname then reads back.
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_ANY);
    ASSERT_EQ(0, ::bind(blocker, reinterpret_cast<sockaddr*>(&a), sizeof a));
    ASSERT_EQ(0, ::listen(blocker, 1));
    socklen_t len = sizeof a;
    ::getsockname(blocker, reinterpret_cast<sockaddr*>(&a), &len);
    const int port = ntohs(a.sin_port);

    // The listener cannot bind, so exactly one bind error and one retry notice are expected, and
    // Port() reports 0.
    StartOn(port);
    const std::string line = "bind() failed with error: " + platform::SocketErrorName(EADDRINUSE);
    EXPECT_EQ(1, log.Count(line)) << log.Dump();
    const std::string named = "Clients cannot connect on TCP port " + std::to_string(port) +
                              " until it is free; tried again every 2 s";
    EXPECT_EQ(1, log.Count(named)) << log.Dump();
    EXPECT_EQ(0, Port());
    ::close(blocker);
    // Once the blocker closes, a retry binds within Eventually's 10 s; the counts checked again
    // afterwards show the retries logged nothing more.
    ASSERT_TRUE(Eventually([&] { return Port() == port; })) << log.Dump();
    const int fd = Connect(port);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(1, ::send(fd, "x", 1, 0));
    EXPECT_EQ("ok", ReadSome(fd, 2));
    ::close(fd);
    EXPECT_EQ(1, log.Count(line));
    EXPECT_EQ(1, log.Count(named));
}

TEST_F(ListenerTest, ClientThatReadsNothingIsLetGoInsteadOfBufferedWithoutEnd) {
    WorkerLog log(CLog::kError);
    seen.replySize = 3 * 1024 * 1024;   // each block of 1024 bytes is answered with 3 MB
    StartOn(0);
    // The client never reads, so replies of 3 MB per received block pile up on the server; the
    // test waits for the server to give up, log it and free the protocol object.
    const int fd = Connect(Port(), 16 * 1024);
    const std::string blocks(4 * 1024, 'q');
    ASSERT_EQ(static_cast<ssize_t>(blocks.size()), ::send(fd, blocks.data(), blocks.size(), 0));
    EXPECT_TRUE(log.WaitFor("Client at 127.0.0.1 does not read its messages; connection closed"))
        << log.Dump();
    EXPECT_TRUE(Eventually([&] { return seen.alive.load() == 0; }));
    ::close(fd);
}

TEST_F(ListenerTest, AcceptFailingForWantOfDescriptorsIsRetried) {
    WorkerLog log(CLog::kInfo);
    StartOn(0);
    // Serve one client while descriptors are free: a sanitizer build's first check of the
    // calls on this path needs descriptors of its own.
    const int first = Connect(Port());
    ASSERT_GE(first, 0);
    ASSERT_TRUE(log.WaitFor("Connection from node 127.0.0.1"));
    // Made before the limit is lowered, so it exists while the table is full; the later connect
    // needs no new descriptor.
    const int client = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(client, 0);
    // Use up every descriptor the process may have, so that the server's accept fails.
    rlimit saved{};
    ASSERT_EQ(0, ::getrlimit(RLIMIT_NOFILE, &saved));
    rlimit lowered = saved;
    // Capping the soft limit at 4096 keeps the dup loop short; the 100000 bound ends it if dup
    // never fails.
    if (lowered.rlim_cur > 4096) lowered.rlim_cur = 4096;
    ASSERT_EQ(0, ::setrlimit(RLIMIT_NOFILE, &lowered));
    std::vector<int> fillers;
    for (int i = 0; i < 100000; ++i) {
        // Copies of client fill the table until dup fails; the server shares this process, so its
        // accept then fails with EMFILE.
        const int fd = ::dup(client);
        if (fd < 0) break;
        fillers.push_back(fd);
    }
    ASSERT_FALSE(fillers.empty());
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(Port()));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The kernel completes the handshake into the listen backlog even though the server cannot yet
    // accept it.
    const bool connected = ::connect(client, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    const std::string failure = "AcceptEx() failed with error: " + platform::SocketErrorName(EMFILE);
    const bool failed = log.WaitFor(failure);
    // Descriptors are freed and the limit restored before any ASSERT can return, so a failure
    // leaves the process usable for later tests.
    for (int fd : fillers) ::close(fd);
    ::setrlimit(RLIMIT_NOFILE, &saved);
    ASSERT_TRUE(connected);
    ASSERT_TRUE(failed) << log.Dump();
    // Once descriptors are free again the waiting client is taken and served.
    ASSERT_EQ(1, ::send(client, "x", 1, 0));
    EXPECT_EQ("ok", ReadSome(client, 2)) << log.Dump();
    // Two connection lines, one for first and one for client, and a single failure line show the
    // retry took the waiting client without logging the failure again.
    EXPECT_EQ(2, log.Count("Connection from node 127.0.0.1")) << log.Dump();
    EXPECT_EQ(1, log.Count(failure)) << log.Dump();
    ::close(client);
    ::close(first);
}

}  // namespace
