// Public. A UDP listener: one IPv4 datagram socket on every local address with one receive
// always outstanding. Each datagram of 1 to 1023 bytes is handed, as NUL-terminated text with
// the sender's dotted address, to OnMessage, which derived classes implement; longer ones are
// logged and dropped.
//
// Owns its socket. A bind or a receive that fails is logged and tried again every 2000 ms.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/CompletionPort.h"
#include "server/comms/CIO.h"

class CUDPListener : public CIO {
public:
    static constexpr uint64_t kRetryMs = 2000;
    static constexpr size_t kMaxDatagram = 1023;

    explicit CUDPListener(CIOManager* manager = nullptr);
    ~CUDPListener() override;

    /// Binds to the port (address reuse allowed) and starts the first receive; true on
    /// success. On failure it is tried again later. User-interface thread before the worker
    /// runs, or worker thread.
    bool Bind(int port);
    /// Starts one receive; on failure logs it, tries again later and returns false.
    bool StartReceive();

    bool OnRead(size_t bytes, int error) override;
    bool OnWrite(size_t bytes, int error) override;
    void OnEvent(uint32_t key) override;

    /// One datagram: text[length] is 0. Worker thread only.
    virtual void OnMessage(const char* text, size_t length, const char* address);

    /// The port actually bound (0 while not bound). Any thread.
    int GetPort() const { return m_boundPort.load(); }

private:
    static constexpr uint32_t kRetryBind = 1;
    static constexpr uint32_t kRetryReceive = 2;

    void Failed(const std::string& failure, uint32_t retryKey, bool systemText, const char* text,
                int err);
    void CloseSocket();

    int m_socket = -1;
    int m_port = 0;
    std::atomic<int> m_boundPort{0};
    platform::DatagramSource m_source;    // the sender of the datagram being received
    std::string m_lastFailure;
};
