// The Emulator's link to its host: a TCP port on which it accepts one host at a time, or a COM
// port at 9600 8N1. A reader thread of its own receives and hands every byte, in order, to the
// sink; replies are written from the caller's thread. No wx here.
//
// Threads: Start*, Send and Stop on the owner's (user-interface) thread; the sink is called on
// the reader thread. The client socket is shared by both threads under m_mutex: the reader
// publishes and withdraws it, Send writes to it while holding the lock, so it is never closed
// (and its number never reused) under a write.
#pragma once

#include "platform/SerialPort.h"

#include <atomic>
#include <cstdint>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace emulator {

enum class LinkError {
    Serial,   // code: an errno of the serial line
    Socket,   // code: an errno of a socket call
};

class ILinkSink {
public:
    virtual ~ILinkSink() = default;
    /// Reader thread: bytes received, in order (never empty), from the given connection (each
    /// accepted TCP host gets a new number; a serial line is always 1).
    virtual void OnLinkBytes(const std::string& bytes, uint64_t connection) = 0;
    /// Reader thread: a failure of the link.
    virtual void OnLinkError(LinkError kind, int code) = 0;
};

class CEmulatorLink {
public:
    /// Does not own the sink, which must outlive Stop().
    explicit CEmulatorLink(ILinkSink& sink);
    ~CEmulatorLink();   // Stop()
    CEmulatorLink(const CEmulatorLink&) = delete;
    CEmulatorLink& operator=(const CEmulatorLink&) = delete;

    /// Starts the reader, which listens on every local address at the port, accepts one host,
    /// reads until it goes and listens again. A port that cannot be bound is retried every
    /// second (the first failure goes to the sink). False with an errno when the reader could
    /// not be started.
    bool StartTcp(int port, int& err);
    /// Opens the COM port (9600 8N1, exclusive) and starts the reader. False with an errno
    /// when the port cannot be opened or the reader not started.
    bool StartSerial(const std::string& portName, int& err);

    enum class SendResult { Sent, NoClient, FailedAtOnce, FailedCompleting };
    /// Writes the whole text to the link. With a connection number, only to that connection:
    /// a reply to a host that has gone is dropped (NoClient) rather than handed to the next
    /// host. With 0, to whoever is connected. A host that has gone costs no signal, only a
    /// failure result.
    SendResult Send(const std::string& text, int& err, uint64_t connection = 0);
    /// The owner has worked through this many of the bytes handed to the sink. The reader
    /// hands on at most kMaxBacklog bytes that are not worked through yet and then reads no
    /// more until there is room, so a host that sends faster than the firmware answers is held
    /// back by the link itself instead of filling the memory.
    void Consumed(size_t count);
    static constexpr size_t kMaxBacklog = 64 * 1024;

    /// Wakes the reader, waits for it to end and closes everything. Safe to call twice.
    void Stop();

    /// How long the reader waits before it tries a failed listen, or a failed serial line, again.
    static constexpr int kRetryMs = 1000;
    /// Longest wait for room to write a reply before the write counts as failed.
    static constexpr int kSendTimeoutMs = 2000;

private:
    /// Reader thread: waits while the owner has kMaxBacklog bytes or more to work through;
    /// false when stopping.
    bool WaitForRoom();
    /// Reader thread: counts the bytes into the backlog and hands them to the sink.
    void Hand(const char* data, size_t count, uint64_t connection);
    void TcpReader();
    void SerialReader();
    /// Waits until fd is readable (true) or the link is stopping (false); fd -1 only waits
    /// timeoutMs (or for the stop) and returns false.
    bool WaitReadable(int fd, int timeoutMs, short* revents = nullptr);
    bool StartThread(void (CEmulatorLink::*body)(), int& err);
    void CloseClient();

    ILinkSink& m_sink;
    int m_wakeFd = -1;                 // eventfd, written by Stop()
    std::atomic<bool> m_stopping{false};
    std::thread m_reader;
    int m_port = 0;
    bool m_tcp = false;
    platform::SerialPort m_serial;

    std::mutex m_mutex;
    std::mutex m_backlogMutex;
    std::condition_variable m_room;
    size_t m_backlog = 0;   // bytes handed to the sink and not yet worked through
    int m_client = -1;                 // guarded by m_mutex
    uint64_t m_connection = 0;         // guarded by m_mutex: number of the current host
};

}  // namespace emulator
