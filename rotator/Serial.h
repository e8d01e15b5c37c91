// Serial: one rotator's serial port with a worker thread. The worker waits with poll(2) on
// the port and on a wake-up descriptor, reads what arrives and hands every byte and every
// error to the user-interface thread as a queued serial event. After an error it waits a
// while before it looks again, so a port that keeps failing does not keep a core busy; one
// error is reported until a byte arrives again. Writes are made on the user-interface thread
// and give up after a time limit; one failure is logged until a write succeeds again.
#pragma once

#include <atomic>
#include <string>
#include <thread>

#include "platform/SerialPort.h"
#include "rotator/RotatorHost.h"

/// Receives the serial events of every port. Called on the ports' worker threads: the
/// implementation queues the event to the user-interface thread.
class SerialEventSink {
public:
    virtual ~SerialEventSink() = default;
    virtual void PostSerialEvent(int eventId, int kind, long value) = 0;
};

class Serial : public RotatorPort {
public:
    /// How long a write may wait for the port to take its bytes, and how long the worker
    /// rests after an error.
    static constexpr int kWriteTimeoutMs = 2000;
    static constexpr int kErrorBackoffMs = 1000;

    Serial(RotatorHost& host, SerialEventSink& sink);
    ~Serial() override;   // wakes and joins the worker, then closes the port

    /// Opens and sets up the port and starts the worker; false after a log line.
    bool Open(int eventId, const std::string& port, const LineSettings& line);
    bool Write(const std::string& bytes) override;
    bool IsOpen() const override { return m_open; }

    /// "%s %s: %s": the message, the port name and the system's text for code.
    void LogError(const std::string& message, int code);

private:
    void Entry();
    void CloseAll();

    RotatorHost& m_host;
    SerialEventSink& m_sink;
    std::string m_name;
    int m_eventId = 0;
    platform::SerialPort m_port;
    int m_wakeFd = -1;
    std::atomic<bool> m_open{false};
    bool m_writeFailed = false;   // the last write failed and was logged
    std::thread m_worker;
};
