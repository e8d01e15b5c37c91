/*
 * Exercises CIOManager in three areas. Timers run on a fake clock: each RunTimers call fires what
 * is due and returns how long to wait for the next timer, or kInfinite. The worker thread is
 * driven over a Unix socket pair through FakeConnection, whose callbacks write into a Record that
 * outlives the connection so the test thread can wait on it. Shutdown is checked with a stopped
 * worker, a broken wait and a hung worker. Deferred write turns use TurnTaker objects that log
 * their turns and events into one shared TurnLog, in the order the worker runs them.
 */
#include "server/comms/CIOManager.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "server/comms/CIO.h"
#include "server/log/CLog.h"
#include "server/comms/tests/WorkerLog.h"

namespace {

// Bounds every condition wait, so a broken manager fails the test instead of hanging it.
constexpr auto kGuard = std::chrono::seconds(10);   // only guards against a hang

using SafeLog = WorkerLog;

// ---------------------------------------------------------------- timers, with a fake clock

uint64_t g_now = 0;
// After SetClock, the manager reads the time only through this function, so tests move time by
// assigning g_now.
uint64_t FakeClock() { return g_now; }

// Records the keys of its events; may re-arm or cancel from inside the handler.
class TimerTarget : public CIO {
public:
    explicit TimerTarget(CIOManager* m, std::vector<std::string>* fired, const char* name)
        : CIO(m), m_fired(fired), m_name(name) {}
    // The event is recorded before the hook runs, so a hook that re-arms or cancels sees its own
    // firing already in the list.
    void OnEvent(uint32_t key) override {
        m_fired->push_back(m_name + std::to_string(key));
        if (onEvent) onEvent(key);
    }
    std::function<void(uint32_t)> onEvent;

private:
    std::vector<std::string>* m_fired;
    std::string m_name;
};

class TimerTest : public ::testing::Test {
protected:
    // The clock is fixed at 1000 before any test adds a timer, so every deadline below is 1000
    // plus its delay.
    void SetUp() override {
        g_now = 1000;
        manager.SetClock(&FakeClock);
    }
    CIOManager manager;
    std::vector<std::string> fired;
    TimerTarget a{&manager, &fired, "a"};
    TimerTarget b{&manager, &fired, "b"};
};

// The timers are due at 1030, 1010, 1020 and 1010. At 1000 the next is 10 away. At 1009 it is 1
// away. At 1010 b2 and a4 fire and 1020 is 10 away. At 1025 a3 fires and 1030 is 5 away. At 1200
// the late a1 fires and nothing remains, so the wait is infinite.
TEST_F(TimerTest, DueTimersFireAndTheWaitRunsToTheNextOne) {
    constexpr int kInf = platform::CompletionPort::kInfinite;
    manager.AddTimer(30, &a, 1);
    manager.AddTimer(10, &b, 2);
    manager.AddTimer(20, &a, 3);
    manager.AddTimer(10, &a, 4);
    struct Step {
        uint64_t now;
        std::vector<std::string> fires;
        int wait;
    };
    const Step steps[] = {
        {1000, {}, 10},
        {1009, {}, 1},
        {1010, {"b2", "a4"}, 10},             // due in the same pass: in the order added
        {1025, {"a3"}, 5},
        {1200, {"a1"}, kInf},
        {1300, {}, kInf},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.now);
        g_now = s.now;
        fired.clear();
        EXPECT_EQ(s.wait, manager.RunTimers());
        EXPECT_EQ(s.fires, fired);
    }
}

// All three are overdue at 1060. They fire in the order added (a1, b2, a3), not by deadline, even
// though a3 was due first.
TEST_F(TimerTest, TimersDueTogetherFireInTheOrderTheyWereAdded) {
    manager.AddTimer(50, &a, 1);
    manager.AddTimer(5, &b, 2);
    manager.AddTimer(0, &a, 3);
    g_now += 60;
    EXPECT_EQ(platform::CompletionPort::kInfinite, manager.RunTimers());
    EXPECT_EQ((std::vector<std::string>{"a1", "b2", "a3"}), fired);
}

// A zero delay is already due at the current clock, so the first pass fires it. With no timers
// left, the wait is infinite.
TEST_F(TimerTest, ZeroTimerFiresInTheNextPassWithoutWaiting) {
    manager.AddTimer(0, &a, 7);
    EXPECT_EQ(platform::CompletionPort::kInfinite, manager.RunTimers());
    EXPECT_EQ(std::vector<std::string>{"a7"}, fired);
}

// The handler re-adds the same timer at zero each time. Each pass fires it once and returns 0, so
// a self-rearming zero timer cannot keep one pass running. The cap of 1000 only stops the chain.
TEST_F(TimerTest, TimerReArmedAtZeroFromItsHandlerFiresOncePerPass) {
    int rearms = 0;
    a.onEvent = [&](uint32_t key) {
        if (++rearms < 1000) manager.AddTimer(0, &a, key);
    };
    manager.AddTimer(0, &a, 1);
    for (int pass = 1; pass <= 3; ++pass) {
        SCOPED_TRACE(pass);
        EXPECT_EQ(0, manager.RunTimers()) << "the re-armed timer is due: no waiting";
        EXPECT_EQ(static_cast<size_t>(pass), fired.size());
    }
}

// The timer added from the handler, due in 40, is nearer than the remaining one at 100, so it sets
// the returned wait.
TEST_F(TimerTest, TimerAddedByAHandlerForLaterIsCountedInTheWait) {
    a.onEvent = [&](uint32_t) { manager.AddTimer(40, &b, 9); };
    manager.AddTimer(100, &b, 1);
    manager.AddTimer(0, &a, 1);
    EXPECT_EQ(40, manager.RunTimers());
    EXPECT_EQ(std::vector<std::string>{"a1"}, fired);
}

// b2 is cancelled while the pass is already running but before b2's turn, so it never fires. b3,
// with a different key, is untouched.
TEST_F(TimerTest, HandlerMayCancelATimerFurtherOnInTheList) {
    a.onEvent = [&](uint32_t) { manager.CancelTimer(&b, 2); };
    manager.AddTimer(0, &a, 1);
    manager.AddTimer(0, &b, 2);
    manager.AddTimer(0, &b, 3);
    EXPECT_EQ(platform::CompletionPort::kInfinite, manager.RunTimers());
    EXPECT_EQ((std::vector<std::string>{"a1", "b3"}), fired);
}

// Cancelling removes a single matching (object, key) entry, so one of the two a5 timers still
// fires. A key with no timer changes nothing.
TEST_F(TimerTest, CancelRemovesOnlyOneOfTwoEqualTimers) {
    manager.AddTimer(10, &a, 5);
    manager.AddTimer(10, &a, 5);
    manager.AddTimer(10, &b, 5);
    manager.CancelTimer(&a, 5);
    manager.CancelTimer(&a, 6);   // no such timer: nothing happens
    g_now += 10;
    manager.RunTimers();
    EXPECT_EQ((std::vector<std::string>{"a5", "b5"}), fired);
}

TEST_F(TimerTest, CancelTimersRemovesEveryTimerOfTheObject) {
    manager.AddTimer(10, &a, 1);
    manager.AddTimer(20, &b, 2);
    manager.AddTimer(30, &a, 3);
    manager.CancelTimers(&a);
    g_now += 100;
    manager.RunTimers();
    EXPECT_EQ(std::vector<std::string>{"b2"}, fired);
}

// The numbers show a poll period of 100. Armed at 1000, the poll is due at 1100, and re-arming at
// 1030 leaves that unchanged, hence 70. At 1100 the poll runs and asks for one more wake-up at
// 1200. At 1200 it disarms, leaving 300 until the timer at 1500.
TEST_F(TimerTest, RotatorPollShortensTheWaitWhileArmed) {
    manager.AddTimer(500, &a, 1);
    manager.StartRotatorPoll();
    g_now += 30;
    manager.StartRotatorPoll();   // already armed: the first time stands
    EXPECT_EQ(70, manager.RunTimers());
    g_now += 70;
    // The poll runs; with no rotator wanting more it disarms, after one last wake-up.
    EXPECT_EQ(100, manager.RunTimers());
    g_now += 100;
    EXPECT_EQ(300, manager.RunTimers());
}

// ---------------------------------------------------------------- the worker

// What a test connection saw; outlives the connection, which the worker deletes.
struct Record {
    // Guards every field below. The worker writes under it and the test thread reads under it.
    std::mutex mutex;
    std::condition_variable changed;
    std::string received;
    std::vector<uint32_t> events;
    std::vector<std::thread::id> threads;
    int writeStarts = 0;
    int maxOutstanding = 0;
    bool closed = false;
    bool destroyed = false;

    // Returns false if the predicate is still false after kGuard, so callers assert on the result.
    template <typename Pred>
    bool WaitFor(Pred pred) {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, kGuard, pred);
    }
    // Called by the writers while they hold the mutex, after each change a waiter may be watching
    // for.
    void Touch() { changed.notify_all(); }
};

// Keys posted to FakeConnection::OnEvent. They only need to be distinct.
constexpr uint32_t kSendOne = 1;
constexpr uint32_t kSendThreeLarge = 2;
constexpr uint32_t kSendEmpty = 3;
constexpr uint32_t kSendTwoFailing = 4;
constexpr uint32_t kSleep = 5;
constexpr uint32_t kSendPieces = 6;
constexpr uint32_t kSendSharedTexts = 8;
constexpr uint32_t kSendMixed = 7;
constexpr uint32_t kSendJoined = 9;

// Far larger than the 8 KiB socket buffers set in SetUp, so a write cannot finish at once and the
// sends after it must queue.
constexpr size_t kLarge = 300 * 1024;

// What kSendMixed sends: long and short messages in turn, so that a short one is queued in the
// storage a long one was written from.
std::string MixedPart(int batch, int i) {
    // Even parts are kLarge copies of 'A' + i; odd parts are short and unique per batch. For
    // example, batch 1, part 3 gives "short-13".
    return i % 2 ? "short-" + std::to_string(batch) + std::to_string(i) : std::string(kLarge, char('A' + i));
}
std::string Mixed(int batch) {
    std::string all;
    for (int i = 0; i < 6; ++i) all += MixedPart(batch, i);
    return all;
}

// A connection over one end of a socket pair, as a client connection would be.
class FakeConnection : public CIO {
public:
    FakeConnection(CIOManager* m, int fd, Record* r) : CIO(m), m_fd(fd), m_record(r) {}
    ~FakeConnection() override {
        std::lock_guard<std::mutex> lock(m_record->mutex);
        m_record->destroyed = true;
        m_record->Touch();
    }
    // The descriptor must be associated with the port before the first receive is started on it.
    bool Begin() { return Manager().Associate(m_fd) && StartSocketRecv(m_fd); }

    // Zero bytes or an error means the peer closed or failed. The descriptor is then closed and
    // false is returned, ending this object's receive. Otherwise the bytes are kept and the next
    // receive is started.
    bool OnRead(size_t bytes, int error) override {
        std::lock_guard<std::mutex> lock(m_record->mutex);
        m_record->threads.push_back(std::this_thread::get_id());
        if (bytes == 0 || error != 0) {
            m_record->closed = true;
            m_record->Touch();
            Manager().Port().Close(m_fd);
            return false;
        }
        m_record->received.append(reinterpret_cast<const char*>(ReadBuffer()), bytes);
        m_record->Touch();
        return StartSocketRecv(m_fd);
    }
    // Only drops the outstanding count. Completion is otherwise left to CIO::OnWrite.
    bool OnWrite(size_t bytes, int error) override {
        {
            std::lock_guard<std::mutex> lock(m_record->mutex);
            --m_outstanding;
        }
        return CIO::OnWrite(bytes, error);
    }
    // The key and thread are recorded before acting, so a test can wait for the event even when
    // the action blocks, as kSleep does.
    void OnEvent(uint32_t key) override {
        {
            std::lock_guard<std::mutex> lock(m_record->mutex);
            m_record->events.push_back(key);
            m_record->threads.push_back(std::this_thread::get_id());
            m_record->Touch();
        }
        switch (key) {
        case kSendOne:
            Send("reply");
            break;
        case kSendThreeLarge:
            for (char c : {'1', '2', '3'}) Send(std::string(kLarge, c).c_str());
            break;
        case kSendEmpty:
            // Both a zero-length send and a null text are expected to start no write
            // (EmptySendIsIgnored counts one start).
            Send("", 0);
            Send(static_cast<const char*>(nullptr));
            break;
        case kSendTwoFailing:
            m_failWrites = true;
            Send("lost");
            Send("also lost");
            break;
        case kSleep:
            std::this_thread::sleep_for(std::chrono::seconds(5));
            break;
        case kSendSharedTexts: {
            // Behind a long write, so that they queue; the texts are only held by the writes.
            Send(std::string(kLarge, 'L').c_str());
            auto text = std::make_shared<const std::string>("{ \"Sequence\" : , \"Message\" : \"State\" }\n");
            // Points at the comma. The bytes given to SendShared are inserted there, so the text
            // reads `: 41,`. An offset of 0 puts "43" before the whole text. An offset of 99, past
            // the end of "all head", sends the whole text first.
            const size_t at = text->find(" ,") + 1;
            SendShared(text, at, "41");
            Send("own");
            SendShared(std::move(text), at, "42");
            SendShared(std::make_shared<const std::string>(std::string(kLarge, 'S')), 0, "43");
            SendShared(std::make_shared<const std::string>("all head"), 99, "");
            break;
        }
        case kSendMixed:
            for (int i = 0; i < 6; ++i) {
                const std::string text = MixedPart(m_batches, i);
                Send(text.data(), text.size());
            }
            // Moves on to the next batch, so each batch's short parts differ and stale bytes would
            // show.
            ++m_batches;
            break;
        case kSendJoined: {
            // Behind a long write: short commands join one queued buffer; a shared text keeps
            // a write of its own, and what follows it joins anew.
            SetJoinQueuedWrites(true);
            Send(std::string(kLarge, 'L').c_str());
            for (int i = 0; i < 1000; ++i) Send("$';");
            SendShared(std::make_shared<const std::string>("<shared>"), 1, "");
            Send({"a", "b"});
            Send("c");
            break;
        }
        case kSendPieces:
            // The first becomes the current write, the others wait in the queue.
            Send({"head-", "17", "-tail"});
            Send({std::string_view(), std::string_view()});
            Send({"", std::string(kLarge, 'x'), "", "!"});
            Send("end");
            break;
        }
    }
    // Counts each start and the writes in flight. A maximum of 1 shows that writes never overlap.
    void StartWrite() override {
        {
            std::lock_guard<std::mutex> lock(m_record->mutex);
            ++m_record->writeStarts;
            m_record->maxOutstanding = std::max(m_record->maxOutstanding, ++m_outstanding);
        }
        // A descriptor the port does not know refuses the send at once.
        if (m_failWrites) StartSocketSend(-1);
        else StartSocketSend(m_fd);
    }

private:
    int m_fd;
    Record* m_record;
    int m_outstanding = 0;
    int m_batches = 0;
    bool m_failWrites = false;
};

class WorkerTest : public ::testing::Test {
protected:
    // The small buffers make a kLarge send stall until ReadPeer drains the peer. The worker starts
    // before the connection begins receiving.
    void SetUp() override {
        int sv[2];
        ASSERT_EQ(0, ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv));
        peer = sv[1];
        const int small = 8 * 1024;
        ::setsockopt(sv[0], SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
        ::setsockopt(peer, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
        ASSERT_TRUE(manager.StartWorker());
        conn = new FakeConnection(&manager, sv[0], &record);
        ASSERT_TRUE(conn->Begin());
    }
    // After Shutdown the worker has stopped. The connection is deleted here only if the worker did
    // not already destroy it.
    void TearDown() override {
        manager.Shutdown();
        if (peer >= 0) ::close(peer);
        if (!record.destroyed) delete conn;   // the worker has stopped: nothing else runs
    }
    // Each poll waits up to 10 s. On timeout, close or error it returns what it has, so a
    // comparison fails on content instead of hanging.
    std::string ReadPeer(size_t count) {
        std::string got;
        char buf[4096];
        while (got.size() < count) {
            pollfd pfd{peer, POLLIN, 0};
            if (::poll(&pfd, 1, 10000) != 1) break;
            const ssize_t n = ::recv(peer, buf, sizeof buf, 0);
            if (n <= 0) break;
            got.append(buf, static_cast<size_t>(n));
        }
        return got;
    }

    SafeLog log;
    CIOManager manager;
    Record record;
    FakeConnection* conn = nullptr;
    int peer = -1;
};

TEST_F(WorkerTest, ReceivedBytesAndPostedEventsReachTheObjectOnTheWorker) {
    ASSERT_EQ(3, ::send(peer, "abc", 3, 0));
    ASSERT_TRUE(record.WaitFor([&] { return record.received == "abc"; }));
    manager.Post(conn->ReadContext(), 77);
    manager.Post(conn->ReadContext(), 78);
    ASSERT_TRUE(record.WaitFor([&] { return record.events.size() == 2; }));
    std::lock_guard<std::mutex> lock(record.mutex);
    EXPECT_EQ((std::vector<uint32_t>{77, 78}), record.events);
    // Every callback ran on a thread other than the test's, i.e. on the worker.
    for (std::thread::id id : record.threads) EXPECT_NE(std::this_thread::get_id(), id);
}

TEST_F(WorkerTest, SendReachesThePeer) {
    manager.Post(conn->ReadContext(), kSendOne);
    EXPECT_EQ("reply", ReadPeer(5));
}

TEST_F(WorkerTest, QueuedSendsGoOutInOrderOneAtATime) {
    manager.Post(conn->ReadContext(), kSendThreeLarge);
    const std::string got = ReadPeer(3 * kLarge);
    ASSERT_EQ(3 * kLarge, got.size());
    EXPECT_EQ(std::string(kLarge, '1'), got.substr(0, kLarge));
    EXPECT_EQ(std::string(kLarge, '2'), got.substr(kLarge, kLarge));
    EXPECT_EQ(std::string(kLarge, '3'), got.substr(2 * kLarge));
    // Events and write completions are handled in turn, so once this event is seen the start count
    // is final.
    manager.Post(conn->ReadContext(), 99);   // the worker is past the last write now
    ASSERT_TRUE(record.WaitFor([&] { return record.events.size() == 2; }));
    std::lock_guard<std::mutex> lock(record.mutex);
    EXPECT_EQ(3, record.writeStarts);
    EXPECT_EQ(1, record.maxOutstanding);
}

TEST_F(WorkerTest, ShortMessagesQueuedInTheStorageOfLongOnesGoOutExactly) {
    for (int batch = 0; batch < 3; ++batch) {
        SCOPED_TRACE(batch);
        manager.Post(conn->ReadContext(), kSendMixed);
        const std::string expected = Mixed(batch);
        EXPECT_EQ(expected, ReadPeer(expected.size()));
    }
}

TEST_F(WorkerTest, JoinedSendsGoOutInOrderInOneWriteEach) {
    manager.Post(conn->ReadContext(), kSendJoined);
    std::string expected = std::string(kLarge, 'L');
    for (int i = 0; i < 1000; ++i) expected += "$';";
    expected += "<shared>abc";
    EXPECT_EQ(expected, ReadPeer(expected.size()));
    manager.Post(conn->ReadContext(), 99);   // the worker is past the last write now
    ASSERT_TRUE(record.WaitFor([&] { return record.events.size() == 2; }));
    std::lock_guard<std::mutex> lock(record.mutex);
    EXPECT_EQ(4, record.writeStarts);   // the long one, the commands, the shared text, "abc"
}

TEST_F(WorkerTest, SharedTextsGoOutAroundEachWritesOwnBytesInOrder) {
    manager.Post(conn->ReadContext(), kSendSharedTexts);
    const std::string expected = std::string(kLarge, 'L') + "{ \"Sequence\" : 41, \"Message\" : \"State\" }\n" + "own" +
                                 "{ \"Sequence\" : 42, \"Message\" : \"State\" }\n" + "43" + std::string(kLarge, 'S') +
                                 "all head";
    EXPECT_EQ(expected, ReadPeer(expected.size()));
}

TEST_F(WorkerTest, PiecesGoOutAsTheirConcatenation) {
    manager.Post(conn->ReadContext(), kSendPieces);
    const std::string expected = "head-17-tail" + std::string(kLarge, 'x') + "!end";
    EXPECT_EQ(expected, ReadPeer(expected.size()));
    manager.Post(conn->ReadContext(), 99);
    ASSERT_TRUE(record.WaitFor([&] { return record.events.size() == 2; }));
    std::lock_guard<std::mutex> lock(record.mutex);
    EXPECT_EQ(3, record.writeStarts);   // the empty one started nothing
}

TEST_F(WorkerTest, EmptySendIsIgnored) {
    manager.Post(conn->ReadContext(), kSendEmpty);
    manager.Post(conn->ReadContext(), kSendOne);
    EXPECT_EQ("reply", ReadPeer(5));
    ASSERT_TRUE(record.WaitFor([&] { return record.events.size() == 2; }));
    std::lock_guard<std::mutex> lock(record.mutex);
    EXPECT_EQ(1, record.writeStarts);
    EXPECT_FALSE(record.destroyed);
}

TEST_F(WorkerTest, SendFailingAtOnceDropsTheQueueAndFinishesTheObject) {
    // The receive is still outstanding: the object must live until it ends.
    manager.Post(conn->ReadContext(), kSendTwoFailing);
    // The first send fails at once. The second, already queued, is dropped without a start.
    ASSERT_TRUE(record.WaitFor([&] { return record.writeStarts == 1; }));
    ::close(peer);   // ends the receive
    peer = -1;
    ASSERT_TRUE(record.WaitFor([&] { return record.destroyed; }));
    std::lock_guard<std::mutex> lock(record.mutex);
    EXPECT_EQ(1, record.writeStarts) << "the queued buffer was dropped, not sent";
    EXPECT_TRUE(record.closed);
}

TEST_F(WorkerTest, PeerCloseFinishesTheObject) {
    ::close(peer);
    peer = -1;
    ASSERT_TRUE(record.WaitFor([&] { return record.destroyed; }));
    std::lock_guard<std::mutex> lock(record.mutex);
    EXPECT_TRUE(record.closed);
}

TEST_F(WorkerTest, ShutdownStopsAndJoinsTheWorker) {
    EXPECT_TRUE(manager.IsWorkerRunning());
    manager.Shutdown();
    EXPECT_FALSE(manager.IsWorkerRunning());
    EXPECT_EQ(1, log.Count("Shutting down IO Manager"));
    EXPECT_EQ(1, log.Count("Worker thread is stopped"));
    EXPECT_TRUE(manager.IsShuttingDown());
}

// dup3 puts a pipe's read end on the epoll descriptor's number, so every later wait fails with
// EINVAL. The real descriptor is put back before the asserts so that TearDown's Shutdown works on
// a real port.
TEST_F(WorkerTest, ElevenFailedWaitsInARowStopTheWorker) {
    // Put a pipe in the place of the port's epoll descriptor: every later wait fails.
    int fds[2];
    ASSERT_EQ(0, ::pipe2(fds, O_CLOEXEC));
    const int epoll = manager.Port().NativeHandle();
    const int saved = ::dup(epoll);
    ASSERT_GE(::dup3(fds[0], epoll, O_CLOEXEC), 0);
    manager.Post(nullptr, 0);   // wakes the wait that is already running
    bool stopped = false;
    for (int i = 0; i < 1000 && !stopped; ++i) {
        stopped = !manager.IsWorkerRunning();
        if (!stopped) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_GE(::dup3(saved, epoll, O_CLOEXEC), 0);
    ::close(saved);
    ::close(fds[0]);
    ::close(fds[1]);
    ASSERT_TRUE(stopped);
    // Eleven in a row; the packet posted to wake the worker may be taken after the first
    // failure, which starts the row again once.
    const int failures = log.Count("Worker thread get completion " + std::string(std::strerror(EINVAL)));
    EXPECT_GE(failures, 11);
    EXPECT_LE(failures, 12);
    const std::vector<std::string> lines = log.Lines();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ("Too many errors, unable to continue.", lines[lines.size() - 2]);
    EXPECT_EQ("Restart the ZEVO server", lines.back());
}

// Without StartWorker there is nothing to join, and the status is logged as -1.
TEST(IOManagerShutdown, WithoutStartTheWaitFailsAtOnce) {
    SafeLog log;
    CIOManager manager;
    manager.Shutdown();
    EXPECT_EQ(1, log.Count("Shutting down IO Manager"));
    EXPECT_EQ(1, log.Count("Worker did not stop, status is -1"));
}

// The worker is held in a 5 s sleep. Shutdown logs the status shown and ends the child with code 0
// itself, so the exit(3) after it is never reached.
TEST(IOManagerShutdown, HungWorkerEndsTheProcessBeforeGlobalsGo) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            theLog.SetLevel(CLog::kDebug);
            static CIOManager manager;   // destroyed only at exit, like the server's
            Record record;
            int sv[2];
            ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv);
            manager.StartWorker();
            auto* conn = new FakeConnection(&manager, sv[0], &record);
            conn->Begin();
            manager.Post(conn->ReadContext(), kSleep);
            record.WaitFor([&] { return !record.events.empty(); });
            manager.Shutdown();
            std::exit(3);   // without care the globals would be destroyed under the worker
        },
        ::testing::ExitedWithCode(0), "Worker did not stop, status is 258");
}

// ---------------------------------------------------------------- deferred client writes

// Objects whose write turns and events go into one log, in the worker's order.
struct TurnLog {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::string> entries;
    bool stop = false;

    // Entries starting with 't' are write turns, and "command" is an event. They share one order
    // because both are added under the mutex.
    void Add(std::string entry) {
        std::lock_guard<std::mutex> lock(mutex);
        entries.push_back(std::move(entry));
        changed.notify_all();
    }
    bool WaitForTurns(size_t turns) {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, kGuard, [&] {
            return size_t(std::count_if(entries.begin(), entries.end(),
                                        [](const std::string& e) { return e[0] == 't'; })) == turns;
        });
    }
};

constexpr uint32_t kDeferAll = 1;
constexpr uint32_t kCommand = 2;
constexpr uint32_t kBusy = 3;

class TurnTaker : public CIO {
public:
    TurnTaker(CIOManager* m, TurnLog* log, int index) : CIO(m), m_log(log), m_index(index) {}
    std::vector<TurnTaker*>* all = nullptr;   // the first one defers them all
    TurnTaker* command = nullptr;             // posted to from the first turn
    bool postFromTurn = false;

    void OnWriteTurn() override {
        m_log->Add("t" + std::to_string(m_index));
        if (postFromTurn) Manager().Post(command->ReadContext(), kCommand);
    }
    void OnEvent(uint32_t key) override {
        // kDeferAll defers every object in the list in index order. kBusy reposts itself until
        // stop is set, checking the flag under the log mutex so TearDown's change is seen.
        if (key == kDeferAll) {
            for (TurnTaker* t : *all) Manager().DeferWrite(t);
        } else if (key == kCommand) {
            m_log->Add("command");
        } else if (key == kBusy) {
            // Always something to handle: a peer that never pauses.
            std::lock_guard<std::mutex> lock(m_log->mutex);
            if (!m_log->stop) Manager().Post(ReadContext(), kBusy);
        }
    }

private:
    TurnLog* m_log;
    int m_index;
};

class WriteTurnTest : public ::testing::Test {
protected:
    // Three full turns of kWritesPerTurn plus one, so the deferred writes need four turns and the
    // last one is partial.
    static constexpr int kObjects = int(CIOManager::kWritesPerTurn) * 3 + 1;
    void SetUp() override {
        ASSERT_TRUE(manager.StartWorker());
        // One more taker than is deferred. The extra one, Extra(), only receives events.
        for (int i = 0; i < kObjects + 1; ++i) takers.push_back(std::make_unique<TurnTaker>(&manager, &log, i));
        for (int i = 0; i < kObjects; ++i) deferred.push_back(takers[size_t(i)].get());
        takers[0]->all = &deferred;
    }
    // The stop flag is set before Shutdown so the kBusy chain ends.
    void TearDown() override {
        {
            std::lock_guard<std::mutex> lock(log.mutex);
            log.stop = true;
        }
        manager.Shutdown();
    }
    TurnTaker& Extra() { return *takers.back(); }

    SafeLog quiet;
    CIOManager manager;
    TurnLog log;
    std::vector<std::unique_ptr<TurnTaker>> takers;
    std::vector<TurnTaker*> deferred;
};

// A client's command that arrives while every client's write waits is handled after the
// turn that was running, not after all of them; the turns keep the order they were asked in.
TEST_F(WriteTurnTest, AnEventArrivingDuringTheTurnsIsHandledBetweenThem) {
    // Taker 0 posts the command during its own turn. The command is expected right after the first
    // kWritesPerTurn turns, before the next turn starts.
    takers[0]->postFromTurn = true;
    takers[0]->command = &Extra();
    manager.Post(takers[0]->ReadContext(), kDeferAll);
    ASSERT_TRUE(log.WaitForTurns(size_t(kObjects)));
    std::lock_guard<std::mutex> lock(log.mutex);
    std::vector<std::string> expected;
    for (int i = 0; i < kObjects; ++i) {
        if (i == int(CIOManager::kWritesPerTurn)) expected.push_back("command");
        expected.push_back("t" + std::to_string(i));
    }
    EXPECT_EQ(expected, log.entries);
}

// A port that never runs dry still lets every deferred write start.
TEST_F(WriteTurnTest, TurnsComeWhileThePortNeverRunsDry) {
    // The kBusy chain keeps the port busy throughout, yet every deferred object must still get its
    // turn before the guard runs out.
    manager.Post(Extra().ReadContext(), kBusy);
    manager.Post(takers[0]->ReadContext(), kDeferAll);
    EXPECT_TRUE(log.WaitForTurns(size_t(kObjects)));
}

}  // namespace
