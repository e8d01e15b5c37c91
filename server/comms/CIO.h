// Public. CIO is the base of every object that the I/O manager's completion port drives: a
// client connection, a switch link, the rotator link, the listeners. It carries one read
// context and one write context, the 1024-byte read buffer and the queue of outgoing buffers.
// The worker thread calls its handlers when an operation it started completes, when an event
// is posted to it and when one of its timers falls due.
//
// A CIO does not own its descriptor's place on the port; a derived class closes its
// descriptor through the manager's port so that pending operations come back as aborted.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <initializer_list>
#include <string_view>
#include <vector>

class CIO;
class CIOManager;

/// One direction of a CIO; the port hands its address back as a packet's context.
struct CIOContext {
    static constexpr int kRead = 0;
    static constexpr int kWrite = 1;

    CIO* owner = nullptr;
    int direction = kRead;
    size_t length = 0;            ///< buffer descriptor: length
    uint8_t* buffer = nullptr;    ///< buffer descriptor: pointer
    bool pending = false;         ///< an operation of this direction is outstanding
    uint64_t total = 0;           ///< read context: running total of bytes received
};

class CIO {
public:
    static constexpr size_t kReadBufferSize = 1024;

    /// The object belongs to the given manager (the server's one by default).
    explicit CIO(CIOManager* manager = nullptr);
    virtual ~CIO();
    CIO(const CIO&) = delete;
    CIO& operator=(const CIO&) = delete;

    /// A read completed (bytes, errno or 0). Returns whether to keep the object.
    /// Worker thread only.
    virtual bool OnRead(size_t bytes, int error);
    /// A write completed (bytes, errno or 0). The base runs the write protocol: 0 bytes or an
    /// error is a failure that drops every queued buffer and returns false; otherwise the next
    /// queued buffer is started. During shutdown it returns false at once.
    /// Worker thread only.
    virtual bool OnWrite(size_t bytes, int error);
    /// A posted event or a timer with its key. Worker thread only.
    virtual void OnEvent(uint32_t key);
    /// Issues one send of the current write buffer. Worker thread only.
    virtual void StartWrite();
    /// The turn that CIOManager::DeferWrite asked for. Worker thread only.
    virtual void OnWriteTurn();

    /// Called instead of queueing when the bytes would take the queue beyond its limit; the
    /// bytes are dropped. Worker thread only.
    virtual void OnQueueFull();

    /// Copies the bytes and sends them after anything already queued. An empty send is
    /// ignored. Worker thread only (or during CIOManager::Start, before the worker runs).
    void Send(const void* bytes, size_t length);
    /// Sends the characters of a NUL-terminated text without the terminator.
    void Send(const char* text);
    /// Sends the pieces one after the other as one buffer, as Send of their concatenation
    /// would, without making the concatenation first.
    void Send(std::initializer_list<std::string_view> parts);
    /// Sends text[0, headLength), then own, then the rest of text, without copying text: the
    /// write holds a reference to it. Many connections can so send one message that differs
    /// only in a few bytes of each. Sockets only.
    void SendShared(std::shared_ptr<const std::string> text, size_t headLength, std::string_view own);

    /// A read or a write is outstanding. Worker thread only.
    bool IsBusy() const { return m_read.pending || m_write.pending; }
    /// Forgets the outstanding operations and the queued bytes: their completions will never
    /// be delivered. Only once the worker has stopped for good.
    void AbandonOperations() {
        m_read.pending = false;
        DropWrites();
    }

    CIOContext* ReadContext() { return &m_read; }
    CIOContext* WriteContext() { return &m_write; }
    CIOManager& Manager() const { return *m_manager; }

protected:
    /// Starts a receive of up to 1024 bytes into the read buffer; false (with the errno in
    /// *error when given) when the port refused to start it.
    bool StartSocketRecv(int fd, int* error = nullptr);
    /// Starts a read of up to length bytes (at most 1024) into the read buffer.
    bool StartFileRead(int fd, size_t length, int* error = nullptr);
    /// Sends the current write buffer on a socket; a refusal comes back as a write completion
    /// of 0 bytes carrying the errno.
    void StartSocketSend(int fd);
    /// Writes the current write buffer to a file (serial port); as StartSocketSend.
    void StartFileWrite(int fd);

    /// Turns off the coalescing of small writes on a TCP socket: each message goes out when
    /// written, not when the peer has acknowledged the one before. A peer that answers nothing
    /// (a switch box taking relay commands, a client reading its States) acknowledges late,
    /// and a second message would wait for that.
    static void SendWritesAtOnce(int socket);

    const uint8_t* ReadBuffer() const { return m_readBuffer; }
    /// The most bytes the queue behind the current write may hold (0: no limit).
    void SetQueueLimit(size_t bytes) { m_queueLimit = bytes; }
    /// Bytes sent while a write is going on join the last queued buffer instead of waiting in
    /// one of their own: a stream of short commands then costs its bytes and no more, and goes
    /// out in one write once the one before has gone.
    void SetJoinQueuedWrites(bool join) { m_joinQueued = join; }

    CIOContext m_read;
    CIOContext m_write;

private:
    // One write: its own bytes, or with a shared text, the shared head, its own bytes and the
    // shared tail.
    struct Write {
        std::vector<uint8_t> bytes;
        std::shared_ptr<const std::string> shared;
        size_t headLength = 0;
        size_t Size() const { return bytes.size() + (shared ? shared->size() : 0); }
    };

    // The write that takes length more bytes now: the current one, a new one at the end of the
    // queue or, when joining, the last queued one; null (after OnQueueFull) when the queue has
    // no room for them.
    Write* NextWrite(size_t length, bool mayJoin);
    void Started(Write* write);
    void BeginWrite(int fd, bool socket);
    void DropWrites();

    CIOManager* m_manager;
    Write m_current;                             // the write going on
    std::deque<Write> m_queue;                   // pending writes, oldest first
    std::vector<uint8_t> m_spare;                // a written buffer's storage, for the next queued write
    size_t m_queuedBytes = 0;                    // bytes in m_queue
    size_t m_queueLimit = 0;
    bool m_joinQueued = false;
    uint8_t m_readBuffer[kReadBufferSize] = {};
};
