/*
 * Tests CompletionPort against real loopback TCP and UDP sockets, pipes and a pty. Each test opens
 * a fresh port in SetUp, hands descriptors over with Associate, and starts operations with a
 * context pointer. It then checks the packets Wait returns: their context, key, byte count and
 * error, their order, and that each operation yields exactly one packet. Helpers build listeners
 * and connected pairs, shrink socket buffers, and read slowly on a thread of their own, so that
 * sends must complete in pieces.
 */
#include "platform/CompletionPort.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

using platform::CompletionPort;
using platform::Packet;
using platform::WaitResult;

// Long enough never to run out on a loaded machine; only guards against a hang.
constexpr int kGuardMs = 10000;

// Port 0 lets the system pick a free port, which PortOf reads back.
sockaddr_in Loopback(uint16_t port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return a;
}

// Reads back the local port of fd, in host byte order.
uint16_t PortOf(int fd) {
    sockaddr_in a{};
    socklen_t len = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    return ntohs(a.sin_port);
}

// A loopback listener on a system-chosen port with a backlog of 8.
int Listener() {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a = Loopback(0);
    EXPECT_EQ(0, ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a));
    EXPECT_EQ(0, ::listen(fd, 8));
    return fd;
}

// A connected pair of blocking loopback TCP sockets.
struct TcpPair {
    int a = -1;
    int b = -1;
    TcpPair() {
        // The listener is closed once b is accepted; the connected pair outlives it.
        const int l = Listener();
        a = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr = Loopback(PortOf(l));
        EXPECT_EQ(0, ::connect(a, reinterpret_cast<sockaddr*>(&addr), sizeof addr));
        b = ::accept(l, nullptr, nullptr);
        ::close(l);
    }
    ~TcpPair() {
        if (a >= 0) ::close(a);
        if (b >= 0) ::close(b);
    }
    // Hands side a over to the port (which closes it).
    int TakeA() {
        const int fd = a;
        a = -1;
        return fd;
    }
};

// Small socket buffers, so that a large send completes only after many partial sends.
void ShrinkBuffers(const TcpPair& pair) {
    // 16 KiB on a's send side and b's receive side.
    const int small = 16 * 1024;
    ::setsockopt(pair.a, SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
    ::setsockopt(pair.b, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
}

// Reads count bytes from fd into got on a thread of its own, chunk bytes at a time, pausing now
// and then so that the sender finds the socket full.
std::thread SlowReader(int fd, std::vector<unsigned char>& got, size_t count, size_t chunk) {
    return std::thread([fd, &got, count, chunk] {
        std::vector<unsigned char> buffer(chunk);
        int rounds = 0;
        // The loop ends after count bytes, after 100000 receives, or on a recv of 0 or an error,
        // so a stalled transfer cannot spin forever.
        while (got.size() < count && rounds++ < 100000) {
            const ssize_t n = ::recv(fd, buffer.data(), buffer.size(), 0);
            if (n <= 0) break;
            got.insert(got.end(), buffer.begin(), buffer.begin() + n);
            if (rounds % 64 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
}

class CompletionPortTest : public ::testing::Test {
protected:
    // ASSERT in SetUp skips the test body when the port cannot be opened.
    void SetUp() override { ASSERT_EQ(0, port.Open()); }

    Packet Next() {
        Packet p;
        // On a timeout the expectation fails and a default packet is returned, so the caller's
        // checks fail instead of hanging.
        EXPECT_EQ(WaitResult::Packet, port.Wait(kGuardMs, p));
        return p;
    }

    CompletionPort port;
    // Only the addresses matter: they tell the packets of different operations apart.
    int ctx1 = 0, ctx2 = 0, ctx3 = 0;   // their addresses serve as contexts
};

TEST_F(CompletionPortTest, WaitTimesOutWhenNothingIsQueued) {
    // 0 checks a wait that does not block; 1 and 20 check short real waits.
    for (int ms : {0, 1, 20}) {
        SCOPED_TRACE(ms);
        Packet p;
        EXPECT_EQ(WaitResult::Timeout, port.Wait(ms, p));
    }
}

TEST_F(CompletionPortTest, PostsFromAnotherThreadArriveInOrder) {
    constexpr uint32_t kCount = 5000;
    std::thread poster([this] {
        // Each field gets its own value derived from i (error cycles 0 to 6, bytes is twice the
        // key), so any mixed-up field shows.
        for (uint32_t i = 1; i <= kCount; ++i) port.Post(&ctx1, i, i * 2, static_cast<int>(i % 7));
    });
    for (uint32_t i = 1; i <= kCount; ++i) {
        Packet p = Next();
        ASSERT_EQ(&ctx1, p.context);
        ASSERT_EQ(i, p.key);
        ASSERT_EQ(i * 2, p.bytes);
        ASSERT_EQ(static_cast<int>(i % 7), p.error);
    }
    poster.join();
    Packet p;
    // After all 5000 packets the queue must be empty.
    EXPECT_EQ(WaitResult::Timeout, port.Wait(0, p));
}

TEST_F(CompletionPortTest, PostWakesAnInfiniteWait) {
    std::thread poster([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        port.Post(nullptr, 0, 0, 0);
    });
    Packet p;
    // The key is preset to 99 so the test sees Wait overwrite it with the posted 0.
    p.key = 99;
    EXPECT_EQ(WaitResult::Packet, port.Wait(CompletionPort::kInfinite, p));
    EXPECT_EQ(nullptr, p.context);
    EXPECT_EQ(0u, p.key);
    poster.join();
}

// Only the packet that finds the queue empty wakes the waiter; the ones behind it must still
// come out of waits without a limit, each round after the waiter has blocked again.
TEST_F(CompletionPortTest, BurstsWakeAnInfiniteWaitOnceAndAllArrive) {
    constexpr uint32_t kRounds = 20;
    constexpr uint32_t kBurst = 3;
    std::atomic<uint32_t> taken{0};
    std::thread poster([&] {
        for (uint32_t round = 0; round < kRounds; ++round) {
            while (taken.load() < round * kBurst) std::this_thread::yield();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));   // the waiter blocks
            // Keys run 1 to 60 over all rounds; for example, round 2 posts 7, 8 and 9.
            for (uint32_t i = 0; i < kBurst; ++i) port.Post(&ctx1, round * kBurst + i + 1, 0, 0);
        }
    });
    for (uint32_t i = 1; i <= kRounds * kBurst; ++i) {
        Packet p;
        ASSERT_EQ(WaitResult::Packet, port.Wait(CompletionPort::kInfinite, p));
        ASSERT_EQ(i, p.key);
        taken.store(i);
    }
    poster.join();
}

// What the peer of a pending receive does and the packet that must follow.
struct RecvCase {
    const char* name;
    bool dataFirst;            // the peer acts before the receive is started
    void (*peer)(int fd);
    size_t bytes;
    int error;
};

void PeerSendsHello(int fd) { ASSERT_EQ(5, ::send(fd, "hello", 5, 0)); }
void PeerCloses(int fd) { ::shutdown(fd, SHUT_WR); }
void PeerResets(int fd) {
    linger l{1, 0};   // close with RST
    ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &l, sizeof l);
    ::close(fd);
}

TEST_F(CompletionPortTest, ReceiveCompletesWithWhatThePeerDid) {
    const RecvCase cases[] = {
        {"data after start", false, PeerSendsHello, 5, 0},
        {"data before start", true, PeerSendsHello, 5, 0},
        {"orderly close", false, PeerCloses, 0, 0},
        {"close before start", true, PeerCloses, 0, 0},
        {"reset", false, PeerResets, 0, ECONNRESET},
    };
    for (const RecvCase& c : cases) {
        SCOPED_TRACE(c.name);
        TcpPair pair;
        const int fd = pair.TakeA();
        ASSERT_EQ(0, port.Associate(fd));
        char buf[64] = {};
        // Only the reset case closes b itself, so the test checks for it to avoid a second close.
        const bool reset = c.peer == PeerResets;
        if (c.dataFirst) {
            c.peer(pair.b);
            // Let the bytes or the close reach the other end before the receive starts.
            pollfd pfd{fd, POLLIN, 0};
            // Waits until the data or the FIN is readable on fd, so the receive starts with it
            // already there.
            ASSERT_EQ(1, ::poll(&pfd, 1, kGuardMs));
        }
        ASSERT_EQ(0, port.StartRecv(fd, &ctx1, buf, sizeof buf));
        if (!c.dataFirst) {
            c.peer(pair.b);
            // PeerResets has closed b, so TcpPair's destructor must not close it again.
            if (reset) pair.b = -1;
        }
        Packet p = Next();
        EXPECT_EQ(&ctx1, p.context);
        EXPECT_EQ(0u, p.key);
        EXPECT_EQ(c.bytes, p.bytes);
        EXPECT_EQ(c.error, p.error);
        if (c.bytes == 5) {
            EXPECT_EQ(0, std::memcmp(buf, "hello", 5));
        }
        // Close after the packet must not add a cancel packet for an operation that already
        // completed.
        port.Close(fd);
        Packet none;
        EXPECT_EQ(WaitResult::Timeout, port.Wait(0, none)) << "one packet per operation";
    }
}

TEST_F(CompletionPortTest, RefusedOrRejectedStartsGiveAnErrorAndNoPacket) {
    TcpPair pair;
    const int fd = pair.TakeA();
    char buf[16];
    // A descriptor must be associated before any operation, and only once: a second Associate
    // gives EEXIST.
    EXPECT_EQ(EBADF, port.StartRecv(fd, &ctx1, buf, sizeof buf)) << "not associated";
    ASSERT_EQ(0, port.Associate(fd));
    EXPECT_EQ(EEXIST, port.Associate(fd));
    ASSERT_EQ(0, port.StartRecv(fd, &ctx1, buf, sizeof buf));
    // While a receive is pending, any second read-side start, an accept included, is refused with
    // EBUSY and queues nothing.
    EXPECT_EQ(EBUSY, port.StartRecv(fd, &ctx2, buf, sizeof buf)) << "second read";
    EXPECT_EQ(EBUSY, port.StartAccept(fd, &ctx2, nullptr)) << "accept is a read too";
    Packet p;
    EXPECT_EQ(WaitResult::Timeout, port.Wait(0, p));
    // Close turns the pending receive into a single ECANCELED packet.
    port.Close(fd);
    p = Next();
    EXPECT_EQ(&ctx1, p.context);
    EXPECT_EQ(ECANCELED, p.error);
    EXPECT_EQ(WaitResult::Timeout, port.Wait(0, p));
}

TEST_F(CompletionPortTest, CloseAbortsPendingOperationsAheadOfLaterPosts) {
    TcpPair pair;
    const int fd = pair.TakeA();
    ASSERT_EQ(0, port.Associate(fd));
    char buf[16];
    // Post 1 before the receive and Post 2 after Close bracket the abort packet, so the test can
    // show it queues in call order.
    port.Post(&ctx3, 1, 0, 0);
    ASSERT_EQ(0, port.StartRecv(fd, &ctx1, buf, sizeof buf));
    port.Close(fd);
    port.Post(&ctx3, 2, 0, 0);
    Packet p = Next();
    EXPECT_EQ(&ctx3, p.context);
    EXPECT_EQ(1u, p.key);
    p = Next();
    EXPECT_EQ(&ctx1, p.context);
    EXPECT_EQ(ECANCELED, p.error);
    EXPECT_EQ(0u, p.bytes);
    p = Next();
    EXPECT_EQ(&ctx3, p.context);
    EXPECT_EQ(2u, p.key);
    // The descriptor is closed: the peer sees the end of the stream.
    char c;
    // recv returning 0 on the peer shows that Close really closed fd.
    EXPECT_EQ(0, ::recv(pair.b, &c, 1, 0));
    EXPECT_EQ(WaitResult::Timeout, port.Wait(0, p));
}

TEST_F(CompletionPortTest, CompletedOperationIsNotAbortedAgainByClose) {
    TcpPair pair;
    const int fd = pair.TakeA();
    ASSERT_EQ(0, port.Associate(fd));
    ASSERT_EQ(3, ::send(pair.b, "abc", 3, 0));
    pollfd pfd{fd, POLLIN, 0};
    ASSERT_EQ(1, ::poll(&pfd, 1, kGuardMs));
    char buf[16];
    // With three bytes already waiting, the receive completes inside StartRecv, so Close has
    // nothing to abort and the only packet carries 3 bytes.
    ASSERT_EQ(0, port.StartRecv(fd, &ctx1, buf, sizeof buf));   // finishes at once
    port.Close(fd);
    Packet p = Next();
    EXPECT_EQ(3u, p.bytes);
    EXPECT_EQ(0, p.error);
    EXPECT_EQ(WaitResult::Timeout, port.Wait(0, p));
}

TEST_F(CompletionPortTest, ConnectReportsRefusalAsItsPacket) {
    const int l = Listener();
    const uint16_t closedPort = PortOf(l);
    ::close(l);   // nothing listens there now
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_EQ(0, port.Associate(fd));
    sockaddr_in a = Loopback(closedPort);
    ASSERT_EQ(0, port.StartConnect(fd, &ctx1, reinterpret_cast<sockaddr*>(&a), sizeof a));
    Packet p = Next();
    EXPECT_EQ(&ctx1, p.context);
    // The refusal arrives as the connect's packet error, not as a failure of StartConnect.
    EXPECT_EQ(ECONNREFUSED, p.error);
    port.Close(fd);
}

TEST_F(CompletionPortTest, AcceptAndConnectMeet) {
    const int l = Listener();
    ASSERT_EQ(0, port.Associate(l));
    platform::AcceptTarget target;
    ASSERT_EQ(0, port.StartAccept(l, &ctx1, &target));
    const int c = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_EQ(0, port.Associate(c));
    sockaddr_in a = Loopback(PortOf(l));
    ASSERT_EQ(0, port.StartConnect(c, &ctx2, reinterpret_cast<sockaddr*>(&a), sizeof a));
    bool accepted = false, connected = false;
    // The accept and connect packets may arrive in either order.
    for (int i = 0; i < 2; ++i) {
        Packet p = Next();
        EXPECT_EQ(0, p.error);
        if (p.context == &ctx1) accepted = true;
        if (p.context == &ctx2) connected = true;
    }
    ASSERT_TRUE(accepted);
    ASSERT_TRUE(connected);
    ASSERT_GE(target.fd, 0);
    auto* peer = reinterpret_cast<sockaddr_in*>(&target.peer);
    EXPECT_EQ(AF_INET, peer->sin_family);
    EXPECT_EQ(htonl(INADDR_LOOPBACK), peer->sin_addr.s_addr);
    // The peer address filled in by the accept is the connecting socket's own local address.
    EXPECT_EQ(PortOf(c), ntohs(peer->sin_port));

    // The accepted socket works with the port too.
    ASSERT_EQ(0, port.Associate(target.fd));
    char buf[8] = {};
    ASSERT_EQ(0, port.StartRecv(target.fd, &ctx3, buf, sizeof buf));
    ASSERT_EQ(0, port.StartSend(c, &ctx2, "ping", 4));
    // One packet for the send and one for the receive, 4 bytes each, in either order.
    for (int i = 0; i < 2; ++i) {
        Packet p = Next();
        EXPECT_EQ(4u, p.bytes);
        EXPECT_EQ(0, p.error);
    }
    EXPECT_EQ(0, std::memcmp(buf, "ping", 4));
    port.Close(target.fd);
    port.Close(c);
    port.Close(l);
}

// A receive that finds bytes waiting finishes as soon as it starts. A peer that never runs dry
// must still leave room for the descriptors that only readiness reports: a connection waiting
// at a listener is accepted while the stream goes on.
TEST_F(CompletionPortTest, EndlessStreamDoesNotKeepAListenerWaiting) {
    TcpPair stream;
    const std::string burst(64 * 1024, 'x');
    ASSERT_EQ(static_cast<ssize_t>(burst.size()), ::send(stream.b, burst.data(), burst.size(), 0));
    const int reader = stream.TakeA();
    ASSERT_EQ(0, port.Associate(reader));
    char byte = 0;
    ASSERT_EQ(0, port.StartRecv(reader, &ctx1, &byte, 1));   // one byte a packet: many turns

    const int l = Listener();
    ASSERT_EQ(0, port.Associate(l));
    platform::AcceptTarget target;
    ASSERT_EQ(0, port.StartAccept(l, &ctx2, &target));
    // The stream's first packets are queued before anyone knocks at the listener.
    for (int i = 0; i < 8; ++i) {
        Packet p = Next();
        ASSERT_EQ(&ctx1, p.context);
        ASSERT_EQ(0, port.StartRecv(reader, &ctx1, &byte, 1));
    }
    const int c = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a = Loopback(PortOf(l));
    // A plain blocking connect: the connection waits in the listener's backlog until the port
    // serves the pending accept.
    ASSERT_EQ(0, ::connect(c, reinterpret_cast<sockaddr*>(&a), sizeof a));

    int streamed = 0;
    bool accepted = false;
    // The cap of 2000 ends the test when the listener is never served, instead of running through
    // all 65536 one-byte packets.
    while (!accepted && streamed < 2000) {
        Packet p = Next();
        if (p.context == &ctx2) {
            accepted = true;
        } else {
            ASSERT_EQ(&ctx1, p.context);
            ASSERT_EQ(1u, p.bytes);
            ++streamed;
            ASSERT_EQ(0, port.StartRecv(reader, &ctx1, &byte, 1));
        }
    }
    EXPECT_TRUE(accepted) << "still streaming after " << streamed << " packets";
    // The accept's packet must come within kPacketsPerLook stream packets of the connect.
    EXPECT_LE(streamed, static_cast<int>(CompletionPort::kPacketsPerLook));
    // target.fd was never associated, so it is closed directly.
    if (target.fd >= 0) ::close(target.fd);
    ::close(c);
    port.Close(reader);
    port.Close(l);
}

TEST_F(CompletionPortTest, LargeSendCompletesOnlyWhenEveryByteHasGone) {
    TcpPair pair;
    ShrinkBuffers(pair);
    const int fd = pair.TakeA();
    ASSERT_EQ(0, port.Associate(fd));

    // 4 MiB against 16 KiB buffers forces many partial sends before the one packet.
    std::vector<unsigned char> data(4 * 1024 * 1024);
    // The pattern (i*31 + i/977) does not repeat with a short period, so a lost, repeated or
    // reordered chunk breaks the comparison.
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<unsigned char>(i * 31 + i / 977);
    ASSERT_EQ(0, port.StartSend(fd, &ctx1, data.data(), data.size()));
    Packet p;
    // With nobody reading, the buffers fill long before 4 MiB, so no packet may come within 50 ms.
    EXPECT_EQ(WaitResult::Timeout, port.Wait(50, p)) << "the reader has not read yet";

    std::vector<unsigned char> got;
    got.reserve(data.size());
    std::thread reader = SlowReader(pair.b, got, data.size(), 8192);
    p = Next();
    reader.join();
    EXPECT_EQ(&ctx1, p.context);
    EXPECT_EQ(0, p.error);
    // The single packet carries the whole length, not the size of any partial send.
    EXPECT_EQ(data.size(), p.bytes);
    EXPECT_TRUE(got == data);
    port.Close(fd);
}

TEST_F(CompletionPortTest, PartsGoOutAsOneStreamAcrossPartialSends) {
    TcpPair pair;
    ShrinkBuffers(pair);
    const int fd = pair.TakeA();
    ASSERT_EQ(0, port.Associate(fd));

    // A large head, a short middle and a large tail: the sends stop inside each of them.
    std::vector<unsigned char> head(1500 * 1024), tail(900 * 1024);
    for (size_t i = 0; i < head.size(); ++i) head[i] = static_cast<unsigned char>(i * 7 + i / 1013);
    for (size_t i = 0; i < tail.size(); ++i) tail[i] = static_cast<unsigned char>(i * 13 + i / 331);
    char middle[] = "17";
    // The 2-byte middle part sits between parts far larger than the buffers, so partial sends stop
    // inside the head, the middle and the tail.
    const iovec parts[] = {{head.data(), head.size()}, {middle, 2}, {tail.data(), tail.size()}};
    ASSERT_EQ(0, port.StartSendParts(fd, &ctx1, parts, 3));
    std::vector<unsigned char> expected;
    expected.reserve(head.size() + 2 + tail.size());
    expected.insert(expected.end(), head.begin(), head.end());
    expected.insert(expected.end(), middle, middle + 2);
    expected.insert(expected.end(), tail.begin(), tail.end());

    std::vector<unsigned char> got;
    std::thread reader = SlowReader(pair.b, got, expected.size(), 3000);   // odd reads, odd stops
    Packet p = Next();
    reader.join();
    EXPECT_EQ(&ctx1, p.context);
    EXPECT_EQ(0, p.error);
    EXPECT_EQ(expected.size(), p.bytes);
    EXPECT_TRUE(got == expected);
    // One part more than kMaxSendParts is refused at start with EINVAL.
    EXPECT_EQ(EINVAL, port.StartSendParts(fd, &ctx2, parts, CompletionPort::kMaxSendParts + 1));
    port.Close(fd);
}

TEST_F(CompletionPortTest, SendToAClosedPeerFails) {
    TcpPair pair;
    const int fd = pair.TakeA();
    ASSERT_EQ(0, port.Associate(fd));
    linger l{1, 0};
    ::setsockopt(pair.b, SOL_SOCKET, SO_LINGER, &l, sizeof l);
    ::close(pair.b);
    pair.b = -1;
    pollfd pfd{fd, POLLIN, 0};
    // Waits until the reset is readable on fd, so the send starts on a connection the peer has
    // already reset.
    ASSERT_EQ(1, ::poll(&pfd, 1, kGuardMs));
    std::vector<char> data(256 * 1024, 'x');
    ASSERT_EQ(0, port.StartSend(fd, &ctx1, data.data(), data.size()));
    Packet p = Next();
    // The test only requires some error and fewer bytes than asked, not a particular errno or
    // count.
    EXPECT_NE(0, p.error);
    EXPECT_LT(p.bytes, data.size());
    port.Close(fd);
}

TEST_F(CompletionPortTest, RecvFromReportsTheDatagramsRealLength) {
    const int rx = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in a = Loopback(0);
    ASSERT_EQ(0, ::bind(rx, reinterpret_cast<sockaddr*>(&a), sizeof a));
    ASSERT_EQ(0, port.Associate(rx));
    const int tx = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in txa = Loopback(0);
    ASSERT_EQ(0, ::bind(tx, reinterpret_cast<sockaddr*>(&txa), sizeof txa));
    sockaddr_in to = Loopback(PortOf(rx));

    // 1023 bytes fits the 1024-byte buffer, 1024 fills it exactly and 1500 overflows it. The
    // packet must still report each datagram's full length; only the first 1024 bytes are
    // compared.
    for (size_t size : {size_t{1023}, size_t{1024}, size_t{1500}}) {
        SCOPED_TRACE(size);
        std::vector<unsigned char> dgram(size);
        for (size_t i = 0; i < size; ++i) dgram[i] = static_cast<unsigned char>(i * 7 + size);
        unsigned char buf[1024] = {};
        platform::DatagramSource from;
        ASSERT_EQ(0, port.StartRecvFrom(rx, &ctx1, buf, sizeof buf, &from));
        ASSERT_EQ(static_cast<ssize_t>(size),
                  ::sendto(tx, dgram.data(), size, 0, reinterpret_cast<sockaddr*>(&to), sizeof to));
        Packet p = Next();
        EXPECT_EQ(&ctx1, p.context);
        EXPECT_EQ(0, p.error);
        EXPECT_EQ(size, p.bytes);
        EXPECT_EQ(0, std::memcmp(buf, dgram.data(), std::min(size, sizeof buf)));
        auto* src = reinterpret_cast<sockaddr_in*>(&from.address);
        EXPECT_EQ(PortOf(tx), ntohs(src->sin_port));
        EXPECT_EQ(htonl(INADDR_LOOPBACK), src->sin_addr.s_addr);
    }
    port.Close(rx);
    ::close(tx);
}

TEST_F(CompletionPortTest, ReadAndWriteWorkOnAPipe) {
    int fds[2];
    ASSERT_EQ(0, ::pipe2(fds, O_CLOEXEC));
    ASSERT_EQ(0, port.Associate(fds[0]));
    ASSERT_EQ(0, port.Associate(fds[1]));
    // 300000 bytes is more than the default 64 KiB Linux pipe buffer, so the write completes only
    // as the reads drain the pipe.
    std::vector<char> data(300000);
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i % 251);
    ASSERT_EQ(0, port.StartWrite(fds[1], &ctx1, data.data(), data.size()));
    std::vector<char> got;
    char buf[1024];
    bool written = false;
    ASSERT_EQ(0, port.StartRead(fds[0], &ctx2, buf, sizeof buf));
    // Runs until the write's packet has come and every byte was read; 100000 rounds guard against
    // a hang.
    for (int i = 0; i < 100000 && (!written || got.size() < data.size()); ++i) {
        Packet p = Next();
        ASSERT_EQ(0, p.error);
        if (p.context == &ctx1) {
            EXPECT_EQ(data.size(), p.bytes);
            written = true;
        } else {
            ASSERT_EQ(&ctx2, p.context);
            ASSERT_GT(p.bytes, 0u);
            got.insert(got.end(), buf, buf + p.bytes);
            if (got.size() < data.size()) {
                // Each read packet is followed by a new read until all data has arrived, so at
                // most one read is pending.
                ASSERT_EQ(0, port.StartRead(fds[0], &ctx2, buf, sizeof buf));
            }
        }
    }
    EXPECT_TRUE(written);
    EXPECT_TRUE(got == data);
    // The writer's end closed: a read gives 0 bytes.
    port.Close(fds[1]);
    // With the write end closed, a new read completes with 0 bytes and no error.
    ASSERT_EQ(0, port.StartRead(fds[0], &ctx2, buf, sizeof buf));
    Packet p = Next();
    EXPECT_EQ(0u, p.bytes);
    EXPECT_EQ(0, p.error);
    port.Close(fds[0]);
}

TEST_F(CompletionPortTest, OneByteReadsAndAWriteOnAPty) {
    // The pty's slave plays a serial port, its master the device on the line.
    int master = -1, slave = -1;
    ASSERT_EQ(0, ::openpty(&master, &slave, nullptr, nullptr, nullptr));
    // Raw mode on the slave, so the line discipline neither translates nor echoes bytes.
    termios raw{};
    ::tcgetattr(slave, &raw);
    ::cfmakeraw(&raw);
    ::tcsetattr(slave, TCSANOW, &raw);
    ASSERT_EQ(0, port.Associate(slave));

    ASSERT_EQ(0, port.StartWrite(slave, &ctx2, "A0;", 3));
    Packet p = Next();
    EXPECT_EQ(&ctx2, p.context);
    EXPECT_EQ(3u, p.bytes);
    char line[8] = {};
    size_t got = 0;
    // The master may deliver the three bytes over several reads.
    for (int i = 0; i < 100 && got < 3; ++i) {
        pollfd pfd{master, POLLIN, 0};
        ASSERT_EQ(1, ::poll(&pfd, 1, kGuardMs));
        const ssize_t n = ::read(master, line + got, sizeof line - got);
        ASSERT_GT(n, 0);
        got += static_cast<size_t>(n);
    }
    EXPECT_EQ("A0;", std::string(line, got));

    ASSERT_EQ(4, ::write(master, "?F;\r", 4));
    std::string bytes;
    // Each one-byte read is its own operation and packet, started after the previous one
    // completed.
    for (int i = 0; i < 4; ++i) {
        char c = 0;
        ASSERT_EQ(0, port.StartRead(slave, &ctx1, &c, 1));
        p = Next();
        ASSERT_EQ(&ctx1, p.context);
        ASSERT_EQ(1u, p.bytes);
        bytes += c;
    }
    EXPECT_EQ("?F;\r", bytes);
    port.Close(slave);
    ::close(master);
}

TEST_F(CompletionPortTest, FailingWaitReportsTheError) {
    // A descriptor that is not an epoll instance in the port's place makes every wait fail.
    int fds[2];
    ASSERT_EQ(0, ::pipe2(fds, O_CLOEXEC));
    // saved keeps the port's epoll descriptor so it can be put back under the same number.
    const int saved = ::dup(port.NativeHandle());
    ASSERT_GE(::dup3(fds[0], port.NativeHandle(), O_CLOEXEC), 0);
    Packet p;
    EXPECT_EQ(WaitResult::Error, port.Wait(0, p));
    // epoll_wait gives EINVAL for a descriptor that is not an epoll instance, and Wait is expected
    // to pass that errno on in p.error.
    EXPECT_EQ(EINVAL, p.error);
    ASSERT_GE(::dup3(saved, port.NativeHandle(), O_CLOEXEC), 0);
    ::close(saved);
    ::close(fds[0]);
    ::close(fds[1]);
    // Once the epoll descriptor is back, waits work again.
    EXPECT_EQ(WaitResult::Timeout, port.Wait(0, p));
}

}  // namespace
