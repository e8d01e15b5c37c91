// Public. A completion port over epoll and an eventfd: descriptors are associated with it,
// overlapped-style operations are started on them, and every started operation later yields
// exactly one packet from Wait(). Any thread may post its own packets; they come out in the
// order they were queued, mixed in first-come order with the completions of operations.
// However full the queue, the port looks at its descriptors after every kPacketsPerLook
// packets, so an operation that always finishes at once never keeps the others waiting.
//
// The port knows nothing of its users: a packet's context is an opaque pointer handed in when
// the operation was started, its error an errno value (0 for success). The port does not own
// the buffers of operations; they must stay valid until the operation's packet has come out.
//
// Rules of the operations:
// - A Start... call returns 0 ("pending") or an errno at once. With an errno nothing was
//   started and no packet follows. Only a refusal to start gives an errno at once (descriptor
//   not associated, another operation of the same direction still pending); what happens to a
//   started operation (refused connect, reset, closed peer) always comes as its packet.
// - A packet is never delivered inside the call that started the operation, even when the
//   system call succeeds at once.
// - Each descriptor has at most one pending operation per direction: reading (recv, recvfrom,
//   read, accept) and writing (send, write, connect).
// - A send or write completes only when every byte has gone (bytes = length), or with the
//   error that stopped it (bytes = what had gone before).
// - A recv or read of 0 bytes with no error means the peer closed its end.
// - A recvfrom reports the datagram's real length, which may exceed the buffer; only the
//   buffer's length of it was stored.
// - Close(fd) takes the descriptor out, closes it and queues one ECANCELED packet for each
//   operation still pending on it, ahead of anything posted later.
#pragma once

#include <sys/epoll.h>
#include <sys/socket.h>
#include <sys/uio.h>

#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <unordered_map>

namespace platform {

/// One completion: the context of the operation or post (null for a bare wake-up), the key
/// (0 for every operation), the bytes transferred and the errno of a failure (0 on success).
struct Packet {
    void* context = nullptr;
    uint32_t key = 0;
    size_t bytes = 0;
    int error = 0;
};

enum class WaitResult {
    Packet,    ///< a packet was taken out
    Timeout,   ///< the time ran out with no packet
    Error      ///< the wait itself failed; the errno is in the packet's error
};

/// Where an accept leaves the accepted socket (non-blocking, close-on-exec) and the peer.
struct AcceptTarget {
    int fd = -1;
    sockaddr_storage peer{};
    socklen_t peerLength = 0;
};

/// Where a recvfrom leaves the sender's address.
struct DatagramSource {
    sockaddr_storage address{};
    socklen_t length = 0;
};

class CompletionPort {
public:
    static constexpr int kInfinite = -1;
    /// Packets handed out at most between two looks at the descriptors.
    static constexpr size_t kPacketsPerLook = 64;

    CompletionPort() = default;
    ~CompletionPort();
    CompletionPort(const CompletionPort&) = delete;
    CompletionPort& operator=(const CompletionPort&) = delete;

    /// Creates the epoll and eventfd descriptors. Returns 0 or the errno of the failure.
    /// Not thread-safe; call once before anything else.
    int Open();
    bool IsOpen() const { return m_epoll >= 0; }

    /// Makes the descriptor non-blocking and adds it to the port. Returns 0 or an errno.
    /// The port does not own the descriptor until Close() is called on it. Any thread.
    int Associate(int fd);

    /// Queues a packet. Any thread.
    void Post(void* context, uint32_t key, size_t bytes, int error);

    /// Takes out one packet, waiting at most timeoutMs (kInfinite: no limit). Call it from one
    /// thread at a time.
    WaitResult Wait(int timeoutMs, Packet& packet);

    /// Operations; see the rules above. Any thread.
    int StartRecv(int fd, void* context, void* buffer, size_t length);
    int StartSend(int fd, void* context, const void* data, size_t length);
    /// A send of the parts one after the other, as one stream of bytes (a gathering send).
    /// At most kMaxSendParts parts; the parts' bytes, not the array, must stay valid.
    int StartSendParts(int fd, void* context, const iovec* parts, size_t count);
    static constexpr size_t kMaxSendParts = 3;
    int StartAccept(int fd, void* context, AcceptTarget* target);
    int StartConnect(int fd, void* context, const sockaddr* address, socklen_t length);
    int StartRecvFrom(int fd, void* context, void* buffer, size_t length,
                      DatagramSource* source);
    int StartRead(int fd, void* context, void* buffer, size_t length);
    int StartWrite(int fd, void* context, const void* data, size_t length);

    /// Removes the descriptor from the port, closes it and queues an ECANCELED packet for
    /// each operation still pending on it. A descriptor that was never associated is only
    /// closed. Any thread.
    void Close(int fd);

    /// The epoll descriptor (tests use it to provoke a failing wait).
    int NativeHandle() const { return m_epoll; }

private:
    enum class Kind { None, Recv, Send, SendParts, Accept, Connect, RecvFrom, Read, Write };

    struct Operation {
        Kind kind = Kind::None;
        void* context = nullptr;
        char* buffer = nullptr;          // recv, read, recvfrom: destination; send, write: source
        size_t length = 0;
        size_t done = 0;                 // bytes of a send or write that have gone
        AcceptTarget* accept = nullptr;
        DatagramSource* source = nullptr;
        iovec parts[kMaxSendParts] = {};  // send parts: the parts, length their sum
        size_t partCount = 0;
    };

    struct Entry {
        int fd = -1;
        uint64_t id = 0;
        Operation read;
        Operation write;
    };

    int Start(int fd, bool writing, const Operation& op);
    // Tries to finish the operation; true when it finished (its packet is queued).
    bool Progress(Entry& entry, Operation& op);
    // One system call of a send or write, from where the operation stands.
    static ssize_t WriteSome(int fd, const Operation& op);
    void Queue(const Packet& packet);     // m_mutex held
    // Finishes the operations whose descriptors the events name; m_mutex held.
    void HandleEvents(const epoll_event* events, int n);
    // One look at the descriptors without waiting; what finishes is queued. m_mutex held.
    void LookAtDescriptors();
    // Makes a waiter blocked in epoll_wait look at the queue. Only a packet that finds the
    // queue empty needs it: a waiter checks the queue under the mutex before every wait, so a
    // packet behind others is found together with the first one, which woke it.
    void Wake();

    int m_epoll = -1;
    int m_wake = -1;                      // eventfd
    std::mutex m_mutex;                   // guards everything below
    std::unordered_map<int, Entry> m_entries;            // by descriptor
    std::unordered_map<uint64_t, int> m_ids;             // epoll id -> descriptor
    uint64_t m_nextId = 1;
    std::deque<Packet> m_ready;
    size_t m_sinceLook = 0;               // packets handed out since the last look
};

}  // namespace platform
