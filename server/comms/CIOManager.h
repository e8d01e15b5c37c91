// Public. The server's I/O manager: one completion port, one worker thread that serves it, the
// timers of the objects it drives and the listeners. Every handler of a CIO, every timer and
// everything other threads hand over by posting runs on the worker, so the station model and
// the engine need no locks.
//
// The worker stays fair to every object: the port looks at every descriptor at least once per
// 64 packets however full its queue, the queue is first come, first served, and each object
// keeps at most one read outstanding, so a link that always has data (a box that never stops
// talking, a socket connected to itself) gets one read of at most 1024 bytes per pass and never
// keeps the listener or the other links waiting; client writes go out in turns of their own
// (DeferWrite).
//
// Owns the port, the worker and the listeners; does not own the objects it drives, except that
// it deletes an object whose handler asked to finish once nothing of it is outstanding.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/CompletionPort.h"

class CIO;
class CTCPConnection;
class CTCPListener;
class CUDPListener;
struct CIOContext;

class CIOManager {
public:
    static constexpr int kDefaultTCPPort = 12059;
    static constexpr int kDefaultUDPPort = 12060;
    static constexpr uint64_t kRotatorPollMs = 100;
    static constexpr int kShutdownWaitMs = 2000;
    static constexpr int kMaxConsecutiveErrors = 11;
    /// Client writes started in one turn, between two looks at what has arrived.
    static constexpr size_t kWritesPerTurn = 16;
    /// Packets handled at most before the next turn of client writes, however busy the port.
    static constexpr int kPacketsPerTurn = 64;

    using Clock = uint64_t (*)();

    CIOManager();
    /// Stops a worker that still runs (see Shutdown) and joins it.
    ~CIOManager();
    CIOManager(const CIOManager&) = delete;
    CIOManager& operator=(const CIOManager&) = delete;

    /// Brings the server up: the port, the client listener, the N1MM Logger listener when
    /// enabled, the switch links, the rotators and then the worker. True when the worker runs.
    /// User-interface thread, once.
    bool Start();
    /// Creates the port when there is none and starts the worker; true when it runs. Start
    /// ends with it; tests use it alone. User-interface thread.
    bool StartWorker();
    /// Stops the worker: posts a shutdown completion and waits at most 2000 ms for it, then
    /// joins it. A worker that does not stop in time is left running, and the process then
    /// ends at exit before any global is destroyed under it. User-interface thread.
    void Shutdown();

    /// Adds a descriptor to the port; logs and returns false on failure. Any thread.
    bool Associate(int fd);
    /// Queues a completion of no bytes for a context: with a non-zero key and a read context
    /// the worker calls OnEvent(key); with key 0 and a write context it arrives as a failed
    /// write carrying the errno. Any thread.
    void Post(CIOContext* context, uint32_t key, int error = 0);
    /// Fires the object's OnEvent(key) after the given time. Worker thread only (or before
    /// the worker starts).
    void AddTimer(uint64_t milliseconds, CIO* object, uint32_t key);
    /// Removes the first timer of that object with that key. Worker thread only.
    void CancelTimer(CIO* object, uint32_t key);
    /// Removes every timer of that object. Worker thread only.
    void CancelTimers(CIO* object);
    /// Arms the rotator poll (100 ms from now) unless it is armed. Worker thread only.
    void StartRotatorPoll();

    /// Links an accepted connection at the head of the list. Worker thread only.
    void AddConnection(CTCPConnection* connection);
    /// Unlinks a connection; nothing happens when it is not in the list. Worker thread only.
    void RemoveConnection(CTCPConnection* connection);
    /// Calls the object's OnWriteTurn later (a client connection then starts its write), in
    /// turns of kWritesPerTurn when nothing is waiting to be read. An update of every client queues a write for each of them at once; in turns,
    /// a client's command that arrives meanwhile is read, and its switch bytes leave, after at
    /// most one turn instead of after every client's write. Each connection's bytes keep their
    /// order. Worker thread only.
    void DeferWrite(CIO* object);
    /// Forgets the deferred write of an object that is being destroyed. Worker thread only.
    void CancelDeferredWrite(CIO* object);
    /// The accepted connections, newest first. Worker thread only.
    const std::vector<CTCPConnection*>& GetConnections() const { return m_connections; }

    /// The client listener and the N1MM Logger listener, once Start has made them.
    CTCPListener* GetClientListener() const { return m_clientListener.get(); }
    CUDPListener* GetN1MMListener() const { return m_n1mmListener.get(); }

    /// Any thread.
    bool IsShuttingDown() const { return m_shuttingDown.load(); }
    /// True while the worker thread runs. Any thread.
    bool IsWorkerRunning() const;

    /// Configuration, set while the configuration loads. User-interface thread.
    void SetTCPPort(int32_t port) { m_tcpPort = port; }
    void SetUDPPort(int32_t port) { m_udpPort = port; }
    void SetUseN1MMLogger(bool use) { m_useN1MMLogger = use; }
    int32_t GetTCPPort() const { return m_tcpPort; }
    int32_t GetUDPPort() const { return m_udpPort; }
    bool GetUseN1MMLogger() const { return m_useN1MMLogger; }

    /// The port that objects start their operations on. Any thread.
    platform::CompletionPort& Port() { return m_port; }

    /// Fires every due timer and returns the time to wait in milliseconds, or
    /// CompletionPort::kInfinite. Worker thread only (tests call it without a worker).
    int RunTimers();
    /// The clock the timers count with (tests set a fake one). Before the worker starts.
    void SetClock(Clock clock) { m_clock = clock; }
    /// The time on that clock, in milliseconds. Any thread.
    uint64_t Now() const { return m_clock(); }

private:
    struct Timer {
        uint64_t due;
        CIO* object;
        uint32_t key;
        uint64_t order;     // order of addition
    };

    void WorkerLoop();
    // Creates the port unless it exists; logs a failure.
    bool OpenPort();
    // Stops and joins a worker that still runs; ends the process when it will not stop.
    void StopWorkerForGood();
    static void StopAtExit();
    void Dispatch(const platform::Packet& packet);
    // Starts the next turn of deferred client writes.
    void StartDeferredWrites();
    void SignalStopped();
    void AssertOnWorker() const;

    // The pieces the start brings up, in order; each logs its own failures.
    void StartClientListener();
    void StartN1MMListener();
    bool OpenSwitchLinks();
    bool StartRotators();
    // The rotator list's poll; true keeps the poll armed.
    bool PollRotators();

    platform::CompletionPort m_port;
    std::mutex m_openMutex;
    std::thread m_worker;
    std::thread::id m_workerId;
    mutable std::mutex m_stopMutex;
    std::condition_variable m_stopCondition;
    bool m_stopped = false;                 // guarded by m_stopMutex: the worker has ended
    std::unique_ptr<CTCPListener> m_clientListener;
    std::unique_ptr<CUDPListener> m_n1mmListener;
    std::vector<CTCPConnection*> m_connections;   // newest first
    std::deque<CIO*> m_deferredWrites;    // oldest first; worker thread only
    int m_packetsSinceWrites = 0;
    bool m_started = false;
    bool m_startCalled = false;
    std::atomic<bool> m_shuttingDown{false};

    int32_t m_tcpPort = kDefaultTCPPort;
    bool m_useN1MMLogger = false;
    int32_t m_udpPort = kDefaultUDPPort;

    bool m_rotatorPollArmed = false;
    uint64_t m_nextRotatorPoll = 0;

    std::vector<Timer> m_timers;            // worker thread only; unordered, appended
    uint64_t m_nextTimerOrder = 0;
    Clock m_clock;
};

/// The server's I/O manager. It lives until the process ends.
extern CIOManager& theIOManager;
