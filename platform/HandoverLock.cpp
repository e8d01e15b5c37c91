/*
 * Lets a restarting process hand its ports to a successor through an exclusive flock on a per-name
 * file in the runtime directory. Acquire checks the name, builds the path with PathFor and keeps
 * the locked descriptor in m_fd. Release closes that descriptor, and KeepUntilExit forgets it so
 * that the lock lasts until the process exits. WaitForRelease opens the same path, retries a
 * non-blocking flock until it succeeds or the deadline passes, and then removes the file.
 */
#include "platform/HandoverLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "platform/Time.h"

namespace platform {
namespace {

constexpr size_t kMaxNameLength = 200;
// Poll interval of WaitForRelease; the last sleep is cut short so that it ends at the deadline.
constexpr int kPollMs = 20;

std::string RuntimeDir() {
    const char* dir = std::getenv("XDG_RUNTIME_DIR");
    if (dir && *dir) return dir;
    return "/tmp";
}

bool PlainChar(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
           c == '_' || c == '-' || c == '.';
}

}  // namespace

HandoverLock::~HandoverLock() { Release(); }

bool HandoverLock::ValidName(const std::string& name) {
    // A leading '.' is refused, so "." and ".." cannot be names; with PlainChar's set, which has
    // no '/', a name stays a single file in the runtime directory.
    if (name.empty() || name.size() > kMaxNameLength || name[0] == '.') return false;
    for (char c : name)
        if (!PlainChar(c)) return false;
    return true;
}

std::string HandoverLock::PathFor(const std::string& name) {
    return RuntimeDir() + "/" + name + ".lock";
}

bool HandoverLock::Acquire(const std::string& name) {
    // Any lock this object already holds is dropped first, even when the new name then turns out
    // to be invalid.
    Release();
    if (!ValidName(name)) return false;
    const std::string path = PathFor(name);
    // O_NOFOLLOW makes open fail when the path is a symbolic link; mode 0600 applies only when the
    // file is created.
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return false;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    m_fd = fd;
    return true;
}

void HandoverLock::Release() {
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
}

void HandoverLock::KeepUntilExit() {
    // The descriptor is close-on-exec, so no child inherits the lock; dropping our reference
    // leaves it open until the process ends.
    m_fd = -1;
}

HandoverLock::WaitResult HandoverLock::WaitForRelease(const std::string& name, int timeoutMs) {
    if (!ValidName(name)) return WaitResult::BadName;
    const std::string path = PathFor(name);
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    // A missing file counts as released; any other open error is Failed.
    if (fd < 0) return errno == ENOENT ? WaitResult::Released : WaitResult::Failed;

    // A negative timeout becomes 0, which still allows one lock attempt. For example, 50 ms gives
    // sleeps of 20, 20 and 10 ms between attempts.
    const uint64_t deadline = TickMs() + static_cast<uint64_t>(timeoutMs < 0 ? 0 : timeoutMs);
    WaitResult result = WaitResult::TimedOut;
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            ::unlink(path.c_str());   // nobody holds it any more: tidy up
            result = WaitResult::Released;
            break;
        }
        if (errno != EWOULDBLOCK && errno != EINTR) {
            result = WaitResult::Failed;
            break;
        }
        const uint64_t now = TickMs();
        if (now >= deadline) break;
        const uint64_t left = deadline - now;
        std::this_thread::sleep_for(std::chrono::milliseconds(left < kPollMs ? left : kPollMs));
    }
    // close may change errno, so the value from the loop is put back afterwards.
    const int saved = errno;   // the caller may report why waiting failed
    ::close(fd);
    errno = saved;
    return result;
}

}  // namespace platform
