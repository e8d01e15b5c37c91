/*
 * Starts a dbus-daemon with --print-address and reads the bus address from its output. The
 * constructor waits for "unix:" to appear, then for the end of that line, and keeps the text in
 * between. Call runs gdbus through Shell with that address set as DBUS_SESSION_BUS_ADDRESS, so the
 * call goes to this daemon rather than to the user's session bus.
 */
#include "tests/e2e/harness/SessionBus.h"

#include <gtest/gtest.h>

#include "tests/e2e/harness/Keyboard.h"
#include "tests/e2e/harness/Testkit.h"

namespace testkit {

namespace {

constexpr int kWaitMs = 15000;

}  // namespace

SessionBus::SessionBus(const std::string& daemon) {
    m_daemon = Process::Start(daemon, {"--session", "--nofork", "--print-address"});
    const auto started = [&] { return m_daemon->Output().find("unix:") != std::string::npos; };
    // The wait also ends when the daemon exits, so started() is checked once more to tell a daemon
    // that printed its address from one that quit without it.
    if (!m_daemon || !WaitUntil([&] { return started() || !m_daemon->Running(); }, kWaitMs) ||
        !started()) {
        ADD_FAILURE() << "the test's session bus did not start (" << daemon
                      << "): " << (m_daemon ? m_daemon->Output() : "");
        return;
    }
    // The address can arrive before its newline, and waiting for the newline keeps the address
    // from being cut short. If the newline never comes, find returns npos and substr takes the
    // rest of the output.
    WaitUntil([&] {
        const std::string out = m_daemon->Output();
        return out.find('\n', out.find("unix:")) != std::string::npos;
    }, kWaitMs);
    const std::string out = m_daemon->Output();
    const size_t at = out.find("unix:");
    m_address = out.substr(at, out.find('\n', at) - at);
}

SessionBus::~SessionBus() = default;

std::string SessionBus::Call(const std::string& path, const std::string& method,
                             const std::string& arguments) const {
    // The address is single-quoted for the shell. The arguments are passed as written after --, so
    // the caller quotes them.
    return Shell("env DBUS_SESSION_BUS_ADDRESS='" + m_address +
                 "' gdbus call --session --dest org.zevo.Client --object-path " + path +
                 " --method " + method + " -- " + arguments + " 2>&1");
}

}  // namespace testkit
