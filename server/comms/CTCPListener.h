// Public. The listener for operator clients: one IPv4 stream socket on every local address
// with exactly one accept outstanding. Each accepted socket becomes a CTCPConnection.
//
// Owns its socket and the connection whose accept is outstanding. Owned by the I/O manager.
// A listen or accept that fails is logged and tried again every 2000 ms.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "server/comms/CIO.h"
#include "server/comms/CTCPConnection.h"

class CTCPListener : public CIO {
public:
    static constexpr uint64_t kRetryMs = 2000;

    explicit CTCPListener(CIOManager* manager = nullptr);
    ~CTCPListener() override;

    /// Listens on the port and starts the first accept; true on success. On failure it is
    /// tried again later. User-interface thread before the worker runs, or worker thread.
    bool Listen(int port);

    bool OnRead(size_t bytes, int error) override;
    bool OnWrite(size_t bytes, int error) override;
    void OnEvent(uint32_t key) override;

    /// The port actually listened on (0 while not listening). Any thread.
    int GetPort() const { return m_boundPort.load(); }

private:
    static constexpr uint32_t kRetryListen = 1;
    static constexpr uint32_t kRetryAccept = 2;

    bool PostAccept();
    // Logs the failure unless it repeats the one logged last, then retries later.
    void Failed(const char* text, int err, uint32_t retryKey);
    void CloseSocket();

    int m_socket = -1;
    int m_port = 0;
    std::atomic<int> m_boundPort{0};
    std::unique_ptr<CTCPConnection> m_pending;
    std::string m_lastFailure;
};
