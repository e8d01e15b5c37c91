/*
 * Builds the harness's parts on POSIX calls. Process forks a program into its own process group,
 * with stdout and stderr sent to one pipe that a reader thread drains. TcpConn, TcpListener and
 * UdpSocket work on 127.0.0.1. PtyPair gives a raw pty whose slave a symlink can name as a serial
 * port. Small helpers find paths, free ports and /proc figures. TcpConn and PtyPair keep what they
 * read in m_in: ReadSome and ReadUntil append to it, and Take empties it. A Process counts as
 * exited only through Reap (called from Running or Kill) or after a failed wait in Kill.
 */
#include "tests/e2e/harness/Testkit.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>

// The current environment, which Process::Start copies into the child's environment.
extern char** environ;

namespace testkit {
namespace {

using Clock = std::chrono::steady_clock;

// The result is clamped at 0, so a deadline that has passed makes poll return at once instead of
// waiting for ever on a negative value.
int MsLeft(Clock::time_point deadline) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left < 0 ? 0 : static_cast<int>(left);
}

std::string EnvOr(const char* name, const std::string& fallback) {
    const char* v = std::getenv(name);
    // An empty variable counts as unset, so ZEVO_BIN_DIR= still gives the fallback.
    return v && *v ? v : fallback;
}

// Reads what is available within timeoutMs and appends it; false on time-out, EOF or error.
// closed is set on EOF or error.
bool ReadInto(int fd, std::string& buffer, int timeoutMs, bool* closed) {
    // One read of at most 64 KiB is made after poll reports data. EAGAIN and EINTR count as a
    // miss, not a close, and a read of 0 bytes (EOF) sets closed.
    pollfd p{fd, POLLIN, 0};
    int r = ::poll(&p, 1, timeoutMs);
    if (r <= 0) return false;
    char chunk[65536];
    ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n <= 0) {
        if (n < 0 && (errno == EAGAIN || errno == EINTR)) return false;
        if (closed) *closed = true;
        return false;
    }
    buffer.append(chunk, static_cast<size_t>(n));
    return true;
}

bool WriteAll(int fd, const std::string& bytes) {
    size_t done = 0;
    auto deadline = Clock::now() + std::chrono::seconds(10);
    while (done < bytes.size()) {
        // MSG_NOSIGNAL turns a closed peer into an EPIPE error instead of SIGPIPE. On a pty, send
        // fails with ENOTSOCK, and write then sends the same bytes.
        ssize_t n = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n < 0 && errno == ENOTSOCK) n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n > 0) { done += static_cast<size_t>(n); continue; }
        if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
            if (Clock::now() > deadline) return false;
            // A full buffer waits up to 100 ms at a time for room, and gives up once ten seconds
            // have passed since the start. Any other error, or a write of zero bytes, fails at
            // once.
            pollfd p{fd, POLLOUT, 0};
            ::poll(&p, 1, 100);
            continue;
        }
        return false;
    }
    return true;
}

int BoundPort(int fd) {
    sockaddr_in a{};
    socklen_t len = sizeof a;
    // The port comes back in host byte order, with 0 when getsockname fails.
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) != 0) return 0;
    return ntohs(a.sin_port);
}

int BindLoopback(int type, int port) {
    int fd = ::socket(AF_INET, type | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    // SO_REUSEADDR lets a port still in TIME_WAIT from a closed connection be bound again.
    int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

int FreePort(int type) {
    // Binding port 0 lets the kernel choose the port. The socket is closed again before returning,
    // so the port is only likely to be free when the caller binds it. A result of 0 means no port
    // was found.
    int fd = BindLoopback(type, 0);
    if (fd < 0) return 0;
    int port = BoundPort(fd);
    ::close(fd);
    return port;
}

}  // namespace

std::string BinPath(const std::string& name) {
    // A relative default, so with ZEVO_BIN_DIR unset the path depends on the working directory.
    return EnvOr("ZEVO_BIN_DIR", "build/bin") + "/" + name;
}

std::string SourcePath(const std::string& rel) {
    return EnvOr("ZEVO_SOURCE_DIR", ".") + "/" + rel;
}

// The condition is checked before the deadline, so a timeout of 0 still tries once. Between checks
// the loop sleeps 10 ms.
bool WaitUntil(const std::function<bool()>& cond, int timeoutMs) {
    auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        if (cond()) return true;
        if (Clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

// ---- TempDir ----

TempDir::TempDir() {
    // mkdtemp replaces the XXXXXX in place. When it fails, the path falls back to /tmp itself.
    char tmpl[] = "/tmp/zevo-test-XXXXXX";
    const char* p = ::mkdtemp(tmpl);
    m_path = p ? p : "/tmp";
}

TempDir::~TempDir() {
    // Only a path with the zevo-test- prefix is removed, so the /tmp fallback is never deleted.
    // Errors are ignored.
    if (m_path.rfind("/tmp/zevo-test-", 0) == 0) {
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }
}

std::string TempDir::Write(const std::string& name, const std::string& text) const {
    std::string path = File(name);
    // Parent directories are created first, so a name such as "cfg/a.zevo" works. A failed open
    // still returns the path, with no file written.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f) {
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
    }
    return path;
}

// ---- Process ----

std::unique_ptr<Process> Process::Start(const std::string& program,
                                        const std::vector<std::string>& args,
                                        const std::vector<std::string>& env,
                                        const std::string& cwd) {
    // A bare name is looked up in the build's bin directory, not in PATH.
    std::string path = program.find('/') == std::string::npos ? BinPath(program) : program;

    // The environment: ours, with the given entries added or replaced. A program under test
    // starts no accessibility bus of its own (GTK would, in each test's home, and leave it
    // running after the program).
    std::map<std::string, std::string> vars{{"NO_AT_BRIDGE", "1"}};
    // The map keeps one entry per name, and later assignments replace earlier ones. The parent's
    // variables override the default NO_AT_BRIDGE=1, and env overrides both. For example, env
    // {"HOME=/x"} replaces the parent's HOME. Entries without '=' are skipped.
    for (char** e = environ; *e; ++e) {
        std::string s = *e;
        auto eq = s.find('=');
        if (eq != std::string::npos) vars[s.substr(0, eq)] = s.substr(eq + 1);
    }
    for (const auto& s : env) {
        auto eq = s.find('=');
        if (eq != std::string::npos) vars[s.substr(0, eq)] = s.substr(eq + 1);
    }
    std::vector<std::string> envStrings;
    for (const auto& [k, v] : vars) envStrings.push_back(k + "=" + v);

    std::vector<std::string> argStrings{path};
    argStrings.insert(argStrings.end(), args.begin(), args.end());

    // What the child writes when the program cannot run (built here: the child only writes).
    const std::string cannotRun = "testkit: cannot run " + path + ": not an executable program\n";

    // O_CLOEXEC keeps both pipe ends out of the executed program except as its dup2'd descriptors
    // 1 and 2. So once the program and every child holding them have ended, the reader sees EOF.
    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) return nullptr;

    pid_t pid = ::fork();
    if (pid < 0) {
        ::close(pipeFds[0]);
        ::close(pipeFds[1]);
        return nullptr;
    }
    // The child leads a new process group whose id is its pid, which is the group that EndGroup
    // and Kill signal through -pid. Its stdout and stderr then share the pipe, so the two streams
    // interleave in one text.
    if (pid == 0) {
        ::setpgid(0, 0);
        ::dup2(pipeFds[1], 1);
        ::dup2(pipeFds[1], 2);
        // stdin comes from /dev/null, so a program that reads input gets EOF instead of waiting.
        int devnull = ::open("/dev/null", O_RDONLY);
        if (devnull >= 0) ::dup2(devnull, 0);
        // Exit code 126 marks a working directory that could not be entered.
        if (!cwd.empty() && ::chdir(cwd.c_str()) != 0) _exit(126);
        // argv and envp point into argStrings and envStrings, which were built before the fork.
        std::vector<char*> argv, envp;
        for (auto& s : argStrings) argv.push_back(s.data());
        argv.push_back(nullptr);
        for (auto& s : envStrings) envp.push_back(s.data());
        envp.push_back(nullptr);
        ::signal(SIGPIPE, SIG_DFL);
        ::execve(path.c_str(), argv.data(), envp.data());
        // Reached only when execve failed: the message goes to the pipe, and 127 becomes the exit
        // status.
        [[maybe_unused]] const ssize_t written = ::write(1, cannotRun.data(), cannotRun.size());
        _exit(127);
    }
    ::close(pipeFds[1]);

    std::unique_ptr<Process> proc(new Process);
    proc->m_pid = pid;
    proc->m_outFd = pipeFds[0];
    // The thread holds a raw pointer, and the destructor joins the thread before the object goes
    // away.
    Process* raw = proc.get();
    proc->m_reader = std::thread([raw] {
        char chunk[4096];
        for (;;) {
            ssize_t n = ::read(raw->m_outFd, chunk, sizeof chunk);
            // An interrupted read is retried. EOF, or any other error, ends the thread.
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            std::lock_guard<std::mutex> lock(raw->m_mutex);
            raw->m_output.append(chunk, static_cast<size_t>(n));
        }
        // WaitExit and WaitOutputEnd read this flag without the mutex, and it is set only after
        // the last append.
        raw->m_outputEnded = true;
    });
    return proc;
}

Process::~Process() {
    // The program is stopped first, then the group is ended if StopAlone left it running, so no
    // process still holds the pipe when the reader is joined. Joining first could block while a
    // child keeps the pipe open.
    if (!m_exited && m_pid > 0) Stop(3000);
    if (m_groupLeft) EndGroup();
    if (m_reader.joinable()) m_reader.join();
    if (m_outFd >= 0) ::close(m_outFd);
}

std::string Process::Output() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_output;
}

bool Process::WaitForOutput(const std::string& text, int timeoutMs) const {
    return WaitUntil([&] { return Output().find(text) != std::string::npos; }, timeoutMs);
}

int Process::CountOutput(const std::string& text) const {
    std::string out = Output();
    int count = 0;
    // Matches do not overlap, because the search resumes past each match. For example, "aa" counts
    // once in "aaa".
    for (size_t pos = out.find(text); pos != std::string::npos; pos = out.find(text, pos + text.size()))
        ++count;
    return count;
}

bool Process::WaitForOutputCount(const std::string& text, int count, int timeoutMs) const {
    return WaitUntil([&] { return CountOutput(text) >= count; }, timeoutMs);
}

void Process::Reap(int status) {
    m_exited = true;
    // A death by signal is stored as 128 plus the signal number, as shells report it. For example,
    // SIGKILL (9) gives 137.
    if (WIFEXITED(status)) m_status = WEXITSTATUS(status);
    else if (WIFSIGNALED(status)) m_status = 128 + WTERMSIG(status);
    // Let the reader see the end of the output; children of the program may still hold the
    // pipe, so kill the whole process group (unless the test leaves it running on purpose).
    if (!m_groupLeft) EndGroup();
}

void Process::EndGroup() {
    ::kill(-m_pid, SIGKILL);
    // Gone, not only told to go: a child that holds none of the program's output (a daemon it
    // started) may still hold a port that the next test wants.
    WaitUntil([&] { return CountInGroup(m_pid) == 0; }, 3000);
}

bool Process::Running() {
    if (m_exited) return false;
    int status = 0;
    // WNOHANG polls without blocking. Only a result equal to the pid counts as an exit, so 0 or an
    // error from waitpid reads as still running.
    pid_t r = ::waitpid(m_pid, &status, WNOHANG);
    if (r == m_pid) {
        Reap(status);
        return false;
    }
    return true;
}

int Process::WaitExit(int timeoutMs) {
    // Returns -1 on time-out, and the process is then not reaped.
    if (!WaitUntil([&] { return !Running(); }, timeoutMs)) return -1;
    // What the program wrote last may still be in the pipe: read it before anyone asks for the
    // output (bounded, as a daemon started in another process group may hold the pipe).
    WaitUntil([&] { return m_outputEnded.load(); }, 2000);
    return m_status;
}

int Process::Stop(int timeoutMs) {
    // A process that has already exited returns its stored status and is not signalled again.
    if (m_exited) return m_status;
    ::kill(m_pid, SIGTERM);
    // SIGTERM goes to the program alone. If it has not exited within timeoutMs, Kill signals the
    // whole group and blocks until the program is reaped.
    int r = WaitExit(timeoutMs);
    if (r == -1) {
        Kill();
        return m_status;
    }
    return r;
}

int Process::StopAlone(int timeoutMs) {
    // With m_groupLeft set, Reap skips EndGroup, so the program's group keeps running after it
    // stops. The destructor ends the group later.
    m_groupLeft = true;
    return Stop(timeoutMs);
}

bool Process::WaitOutputEnd(int timeoutMs) const {
    return WaitUntil([&] { return m_outputEnded.load(); }, timeoutMs);
}

// Both the group and the pid itself are signalled, so the program dies even if it has left its
// group. waitpid then blocks until it is gone. If that wait fails, the process is marked exited
// with no new status.
void Process::Kill() {
    if (m_exited) return;
    ::kill(-m_pid, SIGKILL);
    ::kill(m_pid, SIGKILL);
    int status = 0;
    if (::waitpid(m_pid, &status, 0) == m_pid) Reap(status);
    else m_exited = true;
}

// ---- /proc ----

long StatusKb(pid_t pid, const std::string& field) {
    // Reads lines such as "VmRSS:   1234 kB". The prefix must be the field name followed by a
    // colon, and strtol skips the blanks after it, giving 1234. The result is -1 when the field,
    // or the process, is missing.
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line)) {
        if (line.compare(0, field.size() + 1, field + ":") == 0)
            return std::strtol(line.c_str() + field.size() + 1, nullptr, 10);
    }
    return -1;
}

long CpuTicks(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The fields after the name in parentheses (which may hold blanks): state is field 3,
    // utime and stime are fields 14 and 15.
    const size_t close = stat.rfind(')');
    // A process that is gone gives an empty text here, and -1.
    if (close == std::string::npos) return -1;
    // Skipping ')' and the blank after it starts the stream at field 3.
    std::istringstream fields(stat.substr(close + 2));
    std::string value;
    long ticks = 0;
    // Fields 3 to 13 are read and dropped. If the line ends early, the sum holds whatever was
    // read.
    for (int field = 3; field <= 15 && fields >> value; ++field) {
        if (field >= 14) ticks += std::strtol(value.c_str(), nullptr, 10);
    }
    return ticks;
}

// Counts the processes in group group. Zombies (state Z) are skipped, so children that have died
// but were not reaped do not keep EndGroup waiting. With a name, only processes whose name in the
// parentheses equals it count.
int CountInGroup(pid_t group, const std::string& name) {
    int count = 0;
    // Processes come and go while the folder is read: an error ends the count, a process that
    // went reads as nothing.
    std::error_code error;
    for (std::filesystem::directory_iterator it("/proc", error), end; !error && it != end; it.increment(error)) {
        const std::string pid = it->path().filename();
        // Entries of /proc that start with a digit from 1 to 9 are process ids; other entries are
        // skipped.
        if (pid.empty() || pid[0] < '1' || pid[0] > '9') continue;   // not a process
        std::ifstream in(it->path() / "stat");
        std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // "pid (name) state ppid pgrp ..."; the name may hold blanks and parentheses.
        const size_t open = stat.find('('), close = stat.rfind(')');
        if (open == std::string::npos || close == std::string::npos || close < open) continue;
        std::istringstream fields(stat.substr(close + 2));
        std::string state;
        long ppid = 0, pgrp = 0;
        // After the name come state, parent pid and process group, in that order.
        if (!(fields >> state >> ppid >> pgrp) || state == "Z" || pgrp != group) continue;
        if (name.empty() || stat.substr(open + 1, close - open - 1) == name) ++count;
    }
    return count;
}

// ---- ports ----

int FreeTcpPort() { return FreePort(SOCK_STREAM); }
int FreeUdpPort() { return FreePort(SOCK_DGRAM); }

// ---- TcpConn ----

TcpConn::~TcpConn() { Close(); }

// Any earlier connection and its buffered input are dropped first. A refused connect is retried on
// a new socket every 50 ms until the deadline, which is how a test waits for a program to start
// listening.
bool TcpConn::Connect(int port, int timeoutMs) {
    Close();
    m_closed = false;
    m_in.clear();
    auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0) return false;
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<uint16_t>(port));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) {
            // TCP_NODELAY sends short commands at once rather than holding them back to be
            // coalesced.
            int one = 1;
            ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
            m_fd = fd;
            return true;
        }
        ::close(fd);
        // The deadline is checked after at least one attempt, so a timeout of 0 still tries once.
        if (Clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

bool TcpConn::Send(const std::string& bytes) { return m_fd >= 0 && WriteAll(m_fd, bytes); }

std::string TcpConn::ReadSome(int timeoutMs) {
    std::string got;
    // Once the peer has closed, this returns "" without reading. New bytes also stay in m_in for
    // ReadUntil and Take.
    if (m_fd >= 0 && !m_closed) {
        size_t before = m_in.size();
        ReadInto(m_fd, m_in, timeoutMs, &m_closed);
        got = m_in.substr(before);
    }
    return got;
}

bool TcpConn::ReadUntil(const std::string& text, int timeoutMs) {
    auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    // The search covers everything read since the last Take. So text that an earlier call already
    // read counts, and a second ReadUntil for the same text returns at once unless Take came in
    // between.
    while (m_in.find(text) == std::string::npos) {
        if (m_fd < 0 || m_closed || Clock::now() >= deadline) return false;
        ReadInto(m_fd, m_in, MsLeft(deadline), &m_closed);
    }
    return true;
}

std::string TcpConn::Take() {
    std::string out;
    out.swap(m_in);
    return out;
}

// Close leaves m_in as it is, so Take still returns what was read. Connect clears it.
void TcpConn::Close() {
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
}

// ---- TcpListener ----

TcpListener::~TcpListener() { Close(); }

bool TcpListener::Listen(int port) {
    Close();
    // Port 0 lets the kernel pick the port, and m_port records the one chosen, which is what
    // SwitchTap::Port hands to the server.
    m_fd = BindLoopback(SOCK_STREAM, port);
    if (m_fd < 0) return false;
    // Up to 16 connections can wait to be accepted.
    if (::listen(m_fd, 16) != 0) {
        Close();
        return false;
    }
    m_port = BoundPort(m_fd);
    return true;
}

std::unique_ptr<TcpConn> TcpListener::Accept(int timeoutMs) {
    if (m_fd < 0) return nullptr;
    pollfd p{m_fd, POLLIN, 0};
    // Waits up to timeoutMs for a pending connection, and returns nullptr on time-out or error.
    if (::poll(&p, 1, timeoutMs) <= 0) return nullptr;
    int fd = ::accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) return nullptr;
    // The accepted socket also gets TCP_NODELAY, as in Connect, so both ends of a tap send small
    // writes at once.
    int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    return std::make_unique<TcpConn>(fd);
}

void TcpListener::Close() {
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
}

// ---- UdpSocket ----

UdpSocket::~UdpSocket() {
    if (m_fd >= 0) ::close(m_fd);
}

bool UdpSocket::Bind(int port) {
    // Binding again closes the old socket first, so its port is given up.
    if (m_fd >= 0) ::close(m_fd);
    m_fd = BindLoopback(SOCK_DGRAM, port);
    if (m_fd < 0) return false;
    m_port = BoundPort(m_fd);
    return true;
}

bool UdpSocket::SendTo(int port, const std::string& bytes) {
    // An unbound socket first binds an ephemeral loopback port, so the receiver has a port to
    // answer to. A partial send counts as failure.
    if (m_fd < 0 && !Bind(0)) return false;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return ::sendto(m_fd, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&a), sizeof a) ==
           static_cast<ssize_t>(bytes.size());
}

std::string UdpSocket::Receive(int timeoutMs) {
    if (m_fd < 0) return "";
    pollfd p{m_fd, POLLIN, 0};
    if (::poll(&p, 1, timeoutMs) <= 0) return "";
    char buf[65536];
    // Each call takes one datagram. A datagram over 64 KiB is cut to the buffer's size, and
    // time-out or error gives "".
    ssize_t n = ::recv(m_fd, buf, sizeof buf, 0);
    return n > 0 ? std::string(buf, static_cast<size_t>(n)) : "";
}

// ---- PtyPair ----

PtyPair::PtyPair() {
    int master = -1, slave = -1;
    char name[256] = {0};
    termios raw{};
    ::cfmakeraw(&raw);
    // The slave gets the cfmakeraw settings, so bytes pass unchanged, with no echo and no line
    // editing. When openpty fails, the descriptors stay -1.
    if (::openpty(&master, &slave, name, &raw, nullptr) != 0) return;
    ::fcntl(master, F_SETFD, FD_CLOEXEC);
    ::fcntl(slave, F_SETFD, FD_CLOEXEC);
    ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
    // The master is non-blocking, so the single read that ReadInto makes after poll never blocks.
    m_master = master;
    // The test keeps its own slave descriptor open, so the pty stays alive between the program's
    // opens and closes of its end.
    m_slaveKeep = slave;
    // m_slave holds the slave's device path, which LinkAs points the symlink at.
    m_slave = name;
}

PtyPair::~PtyPair() {
    if (m_master >= 0) ::close(m_master);
    if (m_slaveKeep >= 0) ::close(m_slaveKeep);
}

bool PtyPair::LinkAs(const std::string& dir, const std::string& name) const {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    std::string link = dir + "/" + name;
    // An existing link of that name is replaced. An error from remove is ignored, and symlink then
    // decides the result.
    std::filesystem::remove(link, ec);
    return ::symlink(m_slave.c_str(), link.c_str()) == 0;
}

bool PtyPair::Write(const std::string& bytes) { return m_master >= 0 && WriteAll(m_master, bytes); }

std::string PtyPair::ReadSome(int timeoutMs) {
    size_t before = m_in.size();
    // No closed flag is passed, so a read error or hang-up on the master is only a read with no
    // data.
    if (m_master >= 0) ReadInto(m_master, m_in, timeoutMs, nullptr);
    return m_in.substr(before);
}

bool PtyPair::ReadUntil(const std::string& text, int timeoutMs) {
    auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (m_in.find(text) == std::string::npos) {
        if (m_master < 0 || Clock::now() >= deadline) return false;
        // The wait goes in slices of at most 50 ms, so the deadline is checked again often.
        ReadInto(m_master, m_in, std::min(MsLeft(deadline), 50), nullptr);
    }
    return true;
}

std::string PtyPair::Take() {
    std::string out;
    out.swap(m_in);
    return out;
}

}  // namespace testkit
