// The hand-over between a restarting program and its successor. The old process holds an
// exclusive flock on "<runtime dir>/<name>.lock" until it ends; the new one, told the name on
// its command line, waits for the lock to come free (for at most a time limit) before it opens
// ports that the old one may still hold. The runtime dir is $XDG_RUNTIME_DIR, else /tmp.
#pragma once

#include <string>

namespace platform {

/// One hand-over lock held by this process. Not copyable; not thread-safe (user-interface
/// thread only).
class HandoverLock {
public:
    enum class WaitResult {
        Released,   ///< the lock was free or came free
        TimedOut,   ///< still held when the time limit passed
        BadName,    ///< the name cannot name a lock file (empty, too long, or not plain)
        Failed,     ///< the lock file exists but could not be opened or locked
    };

    HandoverLock() = default;
    ~HandoverLock();   ///< releases the lock unless it was kept until exit
    HandoverLock(const HandoverLock&) = delete;
    HandoverLock& operator=(const HandoverLock&) = delete;

    /// Creates the lock file of that name and takes the lock; false when the name is bad or the
    /// lock cannot be taken (another holder, no runtime dir).
    bool Acquire(const std::string& name);
    /// Lets the lock go now.
    void Release();
    /// Keeps the lock until the process ends, whatever happens to this object: the system drops
    /// it only when the process is gone, after every port it held is closed.
    void KeepUntilExit();
    bool Held() const { return m_fd >= 0; }

    /// Waits until no process holds the lock of that name, polling for at most timeoutMs.
    /// A lock file that does not exist counts as released. Removes the lock file once free.
    static WaitResult WaitForRelease(const std::string& name, int timeoutMs);
    /// Whether a name may name a lock: 1 to 200 of A-Z a-z 0-9 _ - . and not starting with '.'.
    static bool ValidName(const std::string& name);
    /// The lock file's path for a valid name.
    static std::string PathFor(const std::string& name);

private:
    int m_fd = -1;
};

}  // namespace platform
