// Public. The rig links of the program: one TCP connection per rig to a hamlib rigctld, which
// answers the command "f" with the rig's frequency in Hz on a line of its own.
//
// A daemon may answer slowly (a rig on a serial line, a daemon across the LAN) or not at all, so
// no call here waits on it: each rig has a reader thread of its own that connects, asks for the
// frequency every kReadMs and keeps the latest answer, and the calls of the user-interface
// thread only look at what it has found. A whole reply has one deadline (kReplyMs) however its
// bytes trickle in; a rig whose daemon does not answer in time is connected to again, at most
// once every kRetryMs. Log lines of the reader threads are written by the user-interface thread
// at its next call. User-interface thread only (the reader threads are internal).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "client/loggers/RigSource.h"

/// The reader of one reply of rigctld to "f", fed with the bytes as they arrive.
class RigctldReply {
public:
    /// A frequency line is far shorter; a reply this long without a line end is unreadable.
    static constexpr std::size_t kMaxReply = 128;

    enum class State { More, Frequency, Unreadable };

    /// Takes bytes that arrived; More until the reply line is complete (or too long).
    State Take(const char* data, std::size_t length);
    State Current() const { return m_state; }
    /// The frequency in Hz once the state is Frequency.
    int64_t Hz() const { return m_hz; }
    /// The reply line as far as it was read (without its line end).
    const std::string& Line() const { return m_line; }

private:
    std::string m_line;
    int64_t m_hz = 0;
    State m_state = State::More;
};

class RigctldSource : public RigSource {
public:
    static constexpr int kReplyMs = 1500;    // a whole reply, from the command on
    static constexpr int kConnectMs = 1000;  // a connection to the daemon
    static constexpr int kReadMs = 250;      // from one read of a linked rig to the next
    static constexpr int kRetryMs = 1000;    // from one connection attempt to the next

    /// Each address is "host:port".
    RigctldSource(const std::string& rig1, const std::string& rig2);
    ~RigctldSource() override;
    RigctldSource(const RigctldSource&) = delete;
    RigctldSource& operator=(const RigctldSource&) = delete;

    /// Starts the rig's reader when it is not running; true when the rig is linked and has
    /// answered.
    bool Connect(int index) override;
    /// The rig's latest frequency; false when the rig is not linked (its reader is then trying
    /// again).
    bool ReadFrequency(int index, int64_t& hz) override;
    /// Stops every reader and closes its link, without waiting for it.
    void DisconnectAll() override;

    /// Reads a reply line of rigctld to "f": digits (Hz), optionally a fraction; false for
    /// anything else (an error report such as "RPRT -1").
    static bool ParseFrequency(const std::string& line, int64_t& hz);

    /// The outcome of waiting for a reply.
    enum class ReplyEnd { Done, TimedOut, Closed, Stopped };
    /// Reads a reply from fd into reply until it is complete, the deadline (a NowMs time) has
    /// passed, the daemon closed the link or wakeFd (when not -1) became readable.
    static ReplyEnd ReadReply(int fd, int64_t deadlineMs, int wakeFd, RigctldReply& reply);
    /// The program's monotonic clock (platform::TickMs), signed so that deadlines subtract.
    static int64_t NowMs();

    /// What a rig's reader thread shares with the user-interface thread (internal).
    struct Link;

private:
    struct Rig {
        std::string address;
        std::shared_ptr<Link> link;    // while the reader runs
        bool addressLogged = false;    // an unusable address is logged once
    };
    /// Writes the log lines the rig's reader left.
    static void WriteLog(Link& link);
    static void Run(std::shared_ptr<Link> link);
    void Stop(Rig& rig);

    Rig m_rigs[2];
};
