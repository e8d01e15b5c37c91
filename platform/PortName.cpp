/*
 * Maps an operator's port name to a device path and checks that a path is a terminal device.
 * ParseComName checks the COMn form. ResolvePortNameIn turns that form into a link in the ports
 * folder or into /dev/ttyS(n-1), and otherwise lets character devices under /dev/ through.
 * IsTerminalDevice follows every link with realpath, then checks the resulting name pattern and
 * the device type. The functions only read the environment and the file system and keep no state.
 */
#include "platform/PortName.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>

namespace platform {

namespace {

const char kComPrefix[] = "COM";
const int kMaxComNumber = 256;
const char kDevPrefix[] = "/dev/";

bool IsCharDevice(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISCHR(st.st_mode);
}

// lstat, not stat: a link in the ports folder counts as present even when its target is missing.
bool Exists(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

std::string HomeFolder() {
    const char* home = std::getenv("HOME");
    if (home && *home) return home;
    // Without HOME, the password entry of the real user id supplies the home folder; the result is
    // empty when neither source gives one.
    const struct passwd* pw = ::getpwuid(::getuid());
    return (pw && pw->pw_dir) ? pw->pw_dir : "";
}

}  // namespace

std::string PortsFolder() {
    const char* env = std::getenv("ZEVO_PORTS");
    if (env && *env) return env;
    return HomeFolder() + "/.config/zevo/ports";
}

bool ParseComName(const std::string& name, int& n) {
    const size_t prefixLen = sizeof(kComPrefix) - 1;
    // Only 4 to 6 characters pass, so one to three digits follow the prefix. "com256" passes this
    // check, while "COM1000" is refused here.
    if (name.size() <= prefixLen || name.size() > prefixLen + 3) return false;
    for (size_t i = 0; i < prefixLen; ++i) {
        const char c = name[i];
        const char upper = (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
        if (upper != kComPrefix[i]) return false;
    }
    // A leading zero is refused, so "COM07" names no port and each number has a single spelling.
    if (name[prefixLen] == '0') return false;
    int value = 0;
    for (size_t i = prefixLen; i < name.size(); ++i) {
        if (name[i] < '0' || name[i] > '9') return false;
        value = value * 10 + (name[i] - '0');   // at most three digits: no overflow
    }
    if (value < 1 || value > kMaxComNumber) return false;
    n = value;
    return true;
}

bool ResolvePortNameIn(const std::string& name, const std::string& portsFolder,
                       std::string& devicePath) {
    devicePath.clear();
    int n = 0;
    if (ParseComName(name, n)) {
        const std::string link = portsFolder + "/COM" + std::to_string(n);
        // An empty ports folder never yields a link. For example, COM3 with no link resolves to
        // /dev/ttyS2.
        if (!portsFolder.empty() && Exists(link)) {
            devicePath = link;
        } else {
            devicePath = "/dev/ttyS" + std::to_string(n - 1);
        }
        return true;
    }
    // A /dev/ path passes only when stat, following links, finds a character device; callers still
    // check its real path with IsTerminalDevice.
    if (name.compare(0, sizeof(kDevPrefix) - 1, kDevPrefix) == 0 && IsCharDevice(name)) {
        devicePath = name;
        return true;
    }
    return false;
}

bool ResolvePortName(const std::string& name, std::string& devicePath) {
    return ResolvePortNameIn(name, PortsFolder(), devicePath);
}

bool IsTerminalDevice(const std::string& path, std::string& realPath) {
    realPath.clear();
    char resolved[PATH_MAX];
    if (!::realpath(path.c_str(), resolved)) return false;
    const std::string real = resolved;
    const std::string tty = "/dev/tty";
    const std::string pts = "/dev/pts/";
    // Any real path starting with /dev/tty counts, including /dev/tty itself and /dev/ttyUSB0. A
    // /dev/pts/ path needs at least one character after the prefix, and every one of them must be
    // a digit.
    bool named = real.compare(0, tty.size(), tty) == 0;
    if (!named && real.compare(0, pts.size(), pts) == 0 && real.size() > pts.size()) {
        named = real.find_first_not_of("0123456789", pts.size()) == std::string::npos;
    }
    if (!named || !IsCharDevice(real)) return false;
    realPath = real;
    return true;
}

}  // namespace platform
