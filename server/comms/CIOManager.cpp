#include "server/comms/CIOManager.h"

#include <algorithm>
#include <cassert>
#include <chrono>
#include <climits>
#include <concepts>
#include <cstdio>
#include <cstdlib>
#include <system_error>

#include "platform/Time.h"
#include "server/comms/CIO.h"
#include "server/log/CLog.h"
#include "server/comms/CN1MMLoggerListener.h"
#include "server/comms/CRotatorLink.h"
#include "server/comms/CSwitchList.h"
#include "server/comms/CTCPConnection.h"
#include "server/comms/CTCPListener.h"
#include "server/engine/EngineSeams.h"
#include "server/model/CRotorList.h"

// Never destroyed: the objects it drives (switch links, the rotator link) close their handles
// through its port while the other globals are destroyed at exit.
CIOManager& theIOManager = *new CIOManager;

namespace {

// The results of the shutdown wait, numbered as the log has always shown them.
constexpr int kWaitSucceeded = 0;
constexpr int kWaitTimedOut = 258;
constexpr int kWaitFailed = -1;

// A worker that would not stop must not see the globals destroyed under it: when one was
// left running, the process ends at exit before any global is destroyed.
std::atomic<const CIOManager*> s_abandoned{nullptr};

void EndIfWorkerAbandoned() {
    const CIOManager* m = s_abandoned.load();
    if (m && m->IsWorkerRunning()) {
        std::fflush(stderr);
        std::_Exit(EXIT_SUCCESS);
    }
}

}  // namespace

CIOManager::CIOManager() : m_clock(&platform::TickMs) {}

CIOManager::~CIOManager() {
    StopWorkerForGood();
    // Nothing completes any more: the connections still open go now, their outstanding
    // operations abandoned with the port.
    std::vector<CTCPConnection*> open;
    open.swap(m_connections);
    for (CTCPConnection* connection : open) {
        connection->AbandonOperations();
        delete connection;
    }
    // The listeners close their sockets; their pending operations end with the port.
    m_n1mmListener.reset();
    m_clientListener.reset();
}

void CIOManager::StopWorkerForGood() {
    if (!m_worker.joinable()) return;
    if (IsWorkerRunning()) {
        m_shuttingDown = true;
        m_port.Post(nullptr, 0, 0, 0);
        std::unique_lock<std::mutex> lock(m_stopMutex);
        m_stopCondition.wait_for(lock, std::chrono::milliseconds(kShutdownWaitMs),
                                 [this] { return m_stopped; });
    }
    if (IsWorkerRunning()) {
        // Destroying the port and the objects under a running worker would crash it.
        std::fflush(stderr);
        std::_Exit(EXIT_SUCCESS);
    }
    m_worker.join();
}

bool CIOManager::Start() {
    if (m_startCalled) return m_started;
    m_startCalled = true;

    if (!OpenPort()) return false;
    StartClientListener();
    if (m_useN1MMLogger) StartN1MMListener();
    if (!OpenSwitchLinks()) return false;
    if (!StartRotators()) return false;
    return StartWorker();
}

bool CIOManager::StartWorker() {
    if (m_started) return IsWorkerRunning();
    if (!OpenPort()) return false;
    {
        std::lock_guard<std::mutex> lock(m_stopMutex);
        m_stopped = false;
    }
    try {
        m_worker = std::thread([this] { WorkerLoop(); });
    } catch (const std::system_error& e) {
        theLog.PostSystemError("Create Worker Thread", e.code().value());
        return false;
    }
    m_workerId = m_worker.get_id();
    m_started = true;
    // The server's manager is never destroyed, so nothing else would stop a worker that is
    // still running when the process exits without Shutdown.
    if (this == &theIOManager) std::atexit(&CIOManager::StopAtExit);
    return true;
}

void CIOManager::StopAtExit() { theIOManager.StopWorkerForGood(); }

void CIOManager::Shutdown() {
    theLog.Print(CLog::kDebug, "Shutting down IO Manager");
    m_shuttingDown = true;
    if (m_port.IsOpen()) m_port.Post(nullptr, 0, 0, 0);

    int status = kWaitFailed;
    if (m_started) {
        std::unique_lock<std::mutex> lock(m_stopMutex);
        status = m_stopCondition.wait_for(lock, std::chrono::milliseconds(kShutdownWaitMs),
                                          [this] { return m_stopped; })
                     ? kWaitSucceeded
                     : kWaitTimedOut;
    }
    if (status != kWaitSucceeded) {
        theLog.Print(CLog::kDebug, "Worker did not stop, status is %d", status);
        if (m_started && s_abandoned.exchange(this) == nullptr) std::atexit(&EndIfWorkerAbandoned);
        return;
    }
    if (m_worker.joinable()) m_worker.join();
    theLog.Print(CLog::kDebug, "Worker thread is stopped");
}

bool CIOManager::IsWorkerRunning() const {
    std::lock_guard<std::mutex> lock(m_stopMutex);
    return m_started && !m_stopped;
}

bool CIOManager::OpenPort() {
    std::lock_guard<std::mutex> lock(m_openMutex);
    if (m_port.IsOpen()) return true;
    const int err = m_port.Open();
    if (err == 0) return true;
    theLog.PostSystemError("Create Completion Port", err);
    return false;
}

bool CIOManager::Associate(int fd) {
    // An object may be opened before the manager has started; the port is made on demand.
    if (!OpenPort()) return false;
    const int err = m_port.Associate(fd);
    if (err == 0) return true;
    theLog.PostSystemError("Create Completion Port for handle", err);
    return false;
}

void CIOManager::Post(CIOContext* context, uint32_t key, int error) {
    m_port.Post(context, key, 0, error);
}

void CIOManager::AddTimer(uint64_t milliseconds, CIO* object, uint32_t key) {
    AssertOnWorker();
    m_timers.push_back(Timer{m_clock() + milliseconds, object, key, m_nextTimerOrder++});
    if (m_port.IsOpen()) m_port.Post(nullptr, 0, 0, 0);
}

void CIOManager::CancelTimer(CIO* object, uint32_t key) {
    AssertOnWorker();
    auto it = std::find_if(m_timers.begin(), m_timers.end(), [&](const Timer& t) {
        return t.object == object && t.key == key;
    });
    if (it != m_timers.end()) m_timers.erase(it);
}

void CIOManager::CancelTimers(CIO* object) {
    AssertOnWorker();
    m_timers.erase(std::remove_if(m_timers.begin(), m_timers.end(),
                                  [&](const Timer& t) { return t.object == object; }),
                   m_timers.end());
}

void CIOManager::StartRotatorPoll() {
    AssertOnWorker();
    if (m_rotatorPollArmed) return;
    m_rotatorPollArmed = true;
    m_nextRotatorPoll = m_clock() + kRotatorPollMs;
}

int CIOManager::RunTimers() {
    AssertOnWorker();
    const uint64_t now = m_clock();
    // Only the timers that were there when the walk began fire in it. One that a handler adds,
    // even for 0 ms, waits for the next pass: otherwise a timer that re-arms itself at 0 ms
    // would keep the walk going for ever and starve the port.
    const uint64_t limit = m_nextTimerOrder;
    for (;;) {
        auto it = std::find_if(m_timers.begin(), m_timers.end(), [&](const Timer& t) {
            return t.order < limit && t.due <= now;
        });
        if (it == m_timers.end()) break;
        const Timer due = *it;
        m_timers.erase(it);
        due.object->OnEvent(due.key);
    }

    const uint64_t after = m_clock();
    uint64_t wait = UINT64_MAX;   // infinite
    for (const Timer& t : m_timers) wait = std::min(wait, t.due > after ? t.due - after : 0);

    const bool pollArmed = m_rotatorPollArmed;
    if (pollArmed && after >= m_nextRotatorPoll) {
        m_rotatorPollArmed = PollRotators();
        m_nextRotatorPoll = after + kRotatorPollMs;
    }
    if (pollArmed) {
        const uint64_t untilPoll = m_nextRotatorPoll > after ? m_nextRotatorPoll - after : 0;
        wait = std::min(wait, untilPoll);
    }
    if (wait == UINT64_MAX) return platform::CompletionPort::kInfinite;
    return static_cast<int>(std::min<uint64_t>(wait, INT_MAX));
}

void CIOManager::WorkerLoop() {
    int errors = 0;
    for (;;) {
        int waitMs = RunTimers();
        // With client writes to start, only a look at what has arrived comes first.
        if (!m_deferredWrites.empty()) waitMs = 0;
        platform::Packet packet;
        const platform::WaitResult r = m_port.Wait(waitMs, packet);
        if (r == platform::WaitResult::Timeout) {
            StartDeferredWrites();
            continue;
        }
        if (r == platform::WaitResult::Error) {
            theLog.PostSystemError("Worker thread get completion", packet.error);
            if (++errors >= kMaxConsecutiveErrors) {
                theLog.Post("Too many errors, unable to continue.");
                theLog.Post("Restart the ZEVO server");
                break;
            }
            continue;
        }
        if (m_shuttingDown.load()) break;
        errors = 0;
        if (packet.context != nullptr) Dispatch(packet);   // else a wake-up or the shutdown post
        // Reading comes first, but a port that never runs dry must not hold the writes back.
        if (!m_deferredWrites.empty() && ++m_packetsSinceWrites >= kPacketsPerTurn) StartDeferredWrites();
    }
    SignalStopped();
}

void CIOManager::DeferWrite(CIO* object) {
    AssertOnWorker();
    m_deferredWrites.push_back(object);
}

void CIOManager::CancelDeferredWrite(CIO* object) {
    AssertOnWorker();
    m_deferredWrites.erase(std::remove(m_deferredWrites.begin(), m_deferredWrites.end(), object),
                           m_deferredWrites.end());
}

void CIOManager::StartDeferredWrites() {
    m_packetsSinceWrites = 0;
    for (size_t n = 0; n < kWritesPerTurn && !m_deferredWrites.empty(); ++n) {
        CIO* object = m_deferredWrites.front();
        m_deferredWrites.pop_front();
        object->OnWriteTurn();
    }
}

void CIOManager::Dispatch(const platform::Packet& packet) {
    auto* context = static_cast<CIOContext*>(packet.context);
    CIO* object = context->owner;
    if (packet.key != 0) {
        object->OnEvent(packet.key);
        return;
    }
    // The operation of this direction is over, whatever the handler makes of it.
    context->pending = false;
    const bool keep = context->direction == CIOContext::kWrite
                          ? object->OnWrite(packet.bytes, packet.error)
                          : object->OnRead(packet.bytes, packet.error);
    if (!keep && !object->IsBusy()) {
        CancelTimers(object);
        delete object;
    }
}

void CIOManager::SignalStopped() {
    {
        std::lock_guard<std::mutex> lock(m_stopMutex);
        m_stopped = true;
    }
    m_stopCondition.notify_all();
}

void CIOManager::AssertOnWorker() const {
#ifndef NDEBUG
    if (m_workerId != std::thread::id() && IsWorkerRunning())
        assert(std::this_thread::get_id() == m_workerId);
#endif
}

void CIOManager::StartClientListener() {
    m_clientListener = std::make_unique<CTCPListener>(this);
    m_clientListener->Listen(m_tcpPort);
}

void CIOManager::StartN1MMListener() {
    auto listener = std::make_unique<CN1MMLoggerListener>(this);
    listener->Bind(m_udpPort);
    m_n1mmListener = std::move(listener);
}

void CIOManager::AddConnection(CTCPConnection* connection) {
    AssertOnWorker();
    m_connections.insert(m_connections.begin(), connection);
}

void CIOManager::RemoveConnection(CTCPConnection* connection) {
    AssertOnWorker();
    auto it = std::find(m_connections.begin(), m_connections.end(), connection);
    if (it != m_connections.end()) m_connections.erase(it);
}

// The switch list and the rotator list gain their link operations as the links are written;
// until a list has the operation there is nothing to open, start or poll.
namespace {

template <typename List>
bool OpenAllOf(List& list) {
    if constexpr (requires { { list.OpenAll() } -> std::convertible_to<bool>; })
        return list.OpenAll();
    return true;
}

template <typename List>
bool StartAllOf(List& list) {
    if constexpr (requires { { list.StartAll() } -> std::convertible_to<bool>; })
        return list.StartAll();
    return true;
}

template <typename List>
bool PollOf(List& list) {
    if constexpr (requires { { list.Poll() } -> std::convertible_to<bool>; })
        return list.Poll();
    return false;
}

}  // namespace

bool CIOManager::OpenSwitchLinks() { return OpenAllOf(theSwitches); }

bool CIOManager::StartRotators() { return StartAllOf(theRotors); }

bool CIOManager::PollRotators() { return PollOf(theRotors); }

namespace {

// The rotators at run time arm their poll through the manager and turn the serial rotators
// through the rotator link. Plugged in as the program starts: wherever the manager is linked.
class ManagerPoll : public IRotorPoll {
public:
    void StartPoll() override { theIOManager.StartRotatorPoll(); }
};

ManagerPoll s_managerPoll;
[[maybe_unused]] const bool kRotatorsPlugged =
    (engine::SetRotorPoll(&s_managerPoll), engine::SetRotatorLink(&theRotatorLink), true);

}  // namespace
