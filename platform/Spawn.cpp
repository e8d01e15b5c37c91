/*
 * Starts programs with posix_spawn and reaps them in the background, and locates executables next
 * to the running one. Spawn builds a null-terminated argv whose first entry is the path, and sets
 * descriptor actions and signal attributes. It spawns with the current environment and gives the
 * pid to a detached thread that waits for it. SelfExe reads /proc/self/exe, and SiblingExe
 * replaces its last path component.
 */
#include "platform/Spawn.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

extern char** environ;

namespace platform {

pid_t Spawn(const std::string& path, const std::vector<std::string>& args, SpawnStreams streams) {
    std::vector<char*> argv;
    // One slot for the path and one for the terminating null.
    argv.reserve(args.size() + 2);
    argv.push_back(const_cast<char*>(path.c_str()));
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attr;
    if (posix_spawn_file_actions_init(&actions) != 0) return -1;
    if (posix_spawnattr_init(&attr) != 0) {
        posix_spawn_file_actions_destroy(&actions);
        return -1;
    }
    // Only standard input, output and error go to the child, ours or /dev/null's.
    if (streams == SpawnStreams::Null) {
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        // Standard error becomes a copy of the /dev/null opened on descriptor 1.
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
    }
    // Every descriptor from 3 upward is closed in the child, whatever its close-on-exec flag.
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attr, &none);
    // Every signal gets its default action and the mask is empty, so signals this process ignores
    // or blocks do not carry over.
    posix_spawnattr_setsigdefault(&attr, &all);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    pid_t pid = -1;
    const int rc = posix_spawn(&pid, path.c_str(), &actions, &attr, argv.data(), environ);
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        // posix_spawn returns its error code instead of setting errno.
        errno = rc;
        return -1;
    }
    // A small thread per child reaps it when it ends; if this process ends first, the child
    // passes to init, which reaps it.
    std::thread([pid] {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return pid;
}

std::string SelfExe() {
    char buf[4096];
    // readlink adds no terminator; one byte is kept back and exactly n bytes are copied. An error
    // or 0 gives "".
    const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return std::string();
    return std::string(buf, static_cast<size_t>(n));
}

std::string SiblingExe(const std::string& name) {
    const std::string self = SelfExe();
    const auto slash = self.rfind('/');
    // Without a slash, as when SelfExe is empty, the bare name is returned.
    if (slash == std::string::npos) return name;
    return self.substr(0, slash + 1) + name;
}

}  // namespace platform
