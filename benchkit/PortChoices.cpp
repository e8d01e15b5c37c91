/*
 * Lists the serial port names for the port dialog and filters the test command text. The fixed COM
 * names come first in numeric order; the device paths found are sorted as strings and appended
 * after them.
 */
#include "benchkit/PortChoices.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>

namespace benchkit {

namespace {

bool IsCharDevice(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISCHR(st.st_mode);
}

void AddDevices(const std::string& folder, bool (*wanted)(const std::string&),
                std::vector<std::string>& out) {
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return;
    while (const dirent* e = ::readdir(dir)) {
        const std::string name = e->d_name;
        // Dot entries are skipped; stat follows links, so by-id entries count when they lead to a
        // character device.
        if (name[0] == '.' || !wanted(name)) continue;
        const std::string path = folder + "/" + name;
        if (IsCharDevice(path)) out.push_back(path);
    }
    ::closedir(dir);
}

}  // namespace

std::vector<std::string> PortChoices() {
    std::vector<std::string> out;
    for (int n = 1; n <= kComPorts; ++n) out.push_back("COM" + std::to_string(n));
    std::vector<std::string> devices;
    AddDevices("/dev", [](const std::string& n) {
        return n.rfind("ttyUSB", 0) == 0 || n.rfind("ttyACM", 0) == 0;
    }, devices);
    AddDevices("/dev/serial/by-id", [](const std::string&) { return true; }, devices);
    std::sort(devices.begin(), devices.end());
    out.insert(out.end(), devices.begin(), devices.end());
    return out;
}

std::string TestCommandFromText(const std::string& text) {
    std::string out;
    for (const char c : text) {
        const unsigned char u = static_cast<unsigned char>(c);
        // Keeps codes 33 to 127, so spaces, tabs and newlines go: "!1T5;\n  '; \t" becomes
        // "!1T5;';".
        if (u >= 33 && u <= 127) out += c;
    }
    return out;
}

}  // namespace benchkit
