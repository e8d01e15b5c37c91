/*
 * Turns a typed link text into a LinkChoice. The text is either "tcp:" followed by a port, or a
 * COM name that the platform parser accepts within the dialog's range. A port is trimmed of blanks
 * and tabs and read digit by digit, with the 65535 cap checked after each digit; zero is refused.
 * `out` and `port` are written only when the whole text is accepted.
 */
#include "emulator/LinkChoice.h"

#include "platform/PortName.h"

namespace emulator {

namespace {

const char kTcpPrefix[] = "tcp:";
const int kMaxTcpPort = 65535;

}  // namespace

bool ParseTcpPort(const std::string& text, int& port) {
    size_t begin = 0, end = text.size();
    while (begin < end && (text[begin] == ' ' || text[begin] == '\t')) ++begin;
    while (end > begin && (text[end - 1] == ' ' || text[end - 1] == '\t')) --end;
    if (begin == end) return false;
    long value = 0;
    for (size_t i = begin; i < end; ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        value = value * 10 + (text[i] - '0');
        if (value > kMaxTcpPort) return false;   // stops before any overflow
    }
    if (value < 1) return false;
    port = int(value);
    return true;
}

bool ParseLinkChoice(const std::string& text, LinkChoice& out) {
    const size_t prefixLen = sizeof(kTcpPrefix) - 1;
    if (text.compare(0, prefixLen, kTcpPrefix) == 0) {
        int port = 0;
        if (text.size() == prefixLen || !ParseTcpPort(text.substr(prefixLen), port)) return false;
        // Blanks may surround a bare port but not one after "tcp:": "tcp: 80" gets through
        // ParseTcpPort once trimmed and is refused here.
        if (text.find_first_of(" \t") != std::string::npos) return false;
        out.tcp = true;
        out.tcpPort = port;
        return true;
    }
    int n = 0;
    if (!platform::ParseComName(text, n) || n < kFirstComNumber || n > kLastComNumber) return false;
    out.tcp = false;
    out.comNumber = n;
    return true;
}

}  // namespace emulator
