// The whole-program test harness: child processes with their standard error captured, TCP and
// UDP peers on 127.0.0.1, pty pairs standing in for serial cables, and temporary folders.
// Every wait is bounded by a time-out; nothing here talks to any address but loopback.
#pragma once

#include <atomic>
#include <sys/types.h>

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testkit {

/// Path of a built program: $ZEVO_BIN_DIR/name (CTest sets ZEVO_BIN_DIR).
std::string BinPath(const std::string& name);
/// Path below the source tree: $ZEVO_SOURCE_DIR/rel.
std::string SourcePath(const std::string& rel);

/// Polls cond every 10 ms until it holds or timeoutMs passes; returns whether it held.
bool WaitUntil(const std::function<bool()>& cond, int timeoutMs);

/// A fresh folder under /tmp, removed with everything in it when the object goes.
class TempDir {
public:
    TempDir();
    ~TempDir();
    const std::string& Path() const { return m_path; }
    std::string File(const std::string& name) const { return m_path + "/" + name; }
    /// Writes text into a file of this folder and returns its path.
    std::string Write(const std::string& name, const std::string& text) const;
private:
    std::string m_path;
};

/// A started program. Its standard output and error are collected by a thread; the destructor
/// ends it (SIGTERM, then SIGKILL after 3 s) and reaps it.
class Process {
public:
    /// program: a path, or a bare name looked up with BinPath. env: "NAME=value" entries added
    /// to (or replacing in) the test's own environment. Returns null when it cannot start.
    static std::unique_ptr<Process> Start(const std::string& program,
                                          const std::vector<std::string>& args,
                                          const std::vector<std::string>& env = {},
                                          const std::string& cwd = "");
    ~Process();

    pid_t Pid() const { return m_pid; }
    /// Everything written to stdout and stderr so far.
    std::string Output() const;
    /// Waits until the output contains text (counting from the start); true when it does.
    bool WaitForOutput(const std::string& text, int timeoutMs) const;
    /// How often text occurs in the output so far.
    int CountOutput(const std::string& text) const;
    /// Waits until text occurs at least count times; true when it does.
    bool WaitForOutputCount(const std::string& text, int count, int timeoutMs) const;
    /// True while the process has not exited.
    bool Running();
    /// Waits for the exit; returns the exit status, 128+signal when killed, -1 on time-out.
    int WaitExit(int timeoutMs);
    /// SIGTERM, then SIGKILL when it has not ended after timeoutMs; returns as WaitExit.
    int Stop(int timeoutMs = 3000);
    void Kill();   // SIGKILL and reap
    /// As Stop, but what the program started (its process group) is left running, as it would
    /// be outside the test; the destructor ends it.
    int StopAlone(int timeoutMs = 3000);
    /// Waits until nothing holds the program's output any more: the program and everything
    /// that it started have closed it (or ended). True when that came within timeoutMs.
    bool WaitOutputEnd(int timeoutMs) const;

private:
    Process() = default;
    void Reap(int status);
    // Kills the program's process group and waits (a little) until it is gone.
    void EndGroup();
    pid_t m_pid = -1;
    int m_outFd = -1;
    bool m_exited = false;
    int m_status = -1;
    mutable std::mutex m_mutex;
    std::string m_output;
    std::thread m_reader;
    std::atomic<bool> m_outputEnded{false};   // the reader has seen the pipe's end
    bool m_groupLeft = false;                 // StopAlone left the process group running
};

/// What /proc tells of a process: a field of its status in kB ("VmRSS", "VmHWM"), and the
/// processor time it has used (user and system) in clock ticks (sysconf(_SC_CLK_TCK) a
/// second). -1 when the process is gone.
long StatusKb(pid_t pid, const std::string& field);
long CpuTicks(pid_t pid);
/// The live processes (zombies not counted) of a process group; with a name, only those whose
/// command name is that ("zevo-rotator").
int CountInGroup(pid_t group, const std::string& name = "");

/// A free TCP (or UDP) port on 127.0.0.1 at the time of the call.
int FreeTcpPort();
int FreeUdpPort();

/// A blocking TCP socket with time-outs, as a test peer.
class TcpConn {
public:
    TcpConn() = default;
    explicit TcpConn(int fd) : m_fd(fd) {}
    ~TcpConn();
    TcpConn(const TcpConn&) = delete;
    TcpConn& operator=(const TcpConn&) = delete;

    /// Connects to 127.0.0.1:port, retrying until timeoutMs passes.
    bool Connect(int port, int timeoutMs = 5000);
    bool Send(const std::string& bytes);
    /// Reads what arrives within timeoutMs (at least one byte unless it times out or closes),
    /// appends it to the buffer kept by this object and returns it.
    std::string ReadSome(int timeoutMs);
    /// Reads until the buffer holds text; true when it does. The buffer is kept.
    bool ReadUntil(const std::string& text, int timeoutMs);
    /// Everything received so far; Take() returns it and empties it.
    const std::string& Received() const { return m_in; }
    std::string Take();
    /// True once the peer has closed (a read returned 0 or an error).
    bool PeerClosed() const { return m_closed; }
    void Close();
    int Fd() const { return m_fd; }

private:
    int m_fd = -1;
    bool m_closed = false;
    std::string m_in;
};

/// A listening TCP socket on 127.0.0.1, for fake peers of a program under test.
class TcpListener {
public:
    ~TcpListener();
    /// Listens on port (0: any free port); true on success.
    bool Listen(int port = 0);
    int Port() const { return m_port; }
    /// Waits up to timeoutMs for a connection; null on time-out.
    std::unique_ptr<TcpConn> Accept(int timeoutMs);
    void Close();
private:
    int m_fd = -1;
    int m_port = 0;
};

/// A UDP socket bound to 127.0.0.1.
class UdpSocket {
public:
    ~UdpSocket();
    bool Bind(int port = 0);
    int Port() const { return m_port; }
    bool SendTo(int port, const std::string& bytes);
    /// One datagram within timeoutMs, or "" on time-out.
    std::string Receive(int timeoutMs);
private:
    int m_fd = -1;
    int m_port = 0;
};

/// A pseudo-terminal pair in raw mode: the program under test opens the slave as its serial
/// port, the test plays the device on the master.
class PtyPair {
public:
    PtyPair();
    ~PtyPair();
    bool Ok() const { return m_master >= 0; }
    const std::string& SlavePath() const { return m_slave; }
    int Master() const { return m_master; }
    /// Makes the slave reachable as a COM port name: a link dir/name -> slave (for ZEVO_PORTS).
    bool LinkAs(const std::string& dir, const std::string& name) const;
    bool Write(const std::string& bytes);
    std::string ReadSome(int timeoutMs);
    bool ReadUntil(const std::string& text, int timeoutMs);
    const std::string& Received() const { return m_in; }
    std::string Take();
private:
    int m_master = -1;
    int m_slaveKeep = -1;   // kept open so that the master never sees a hang-up
    std::string m_slave;
    std::string m_in;
};

}  // namespace testkit
