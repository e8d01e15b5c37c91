#include "tests/e2e/harness/SessionBus.h"

#include "tests/e2e/harness/Keyboard.h"
#include "tests/e2e/harness/Testkit.h"

namespace testkit {

namespace {

constexpr int kWaitMs = 15000;

}  // namespace

SessionBus::SessionBus() {
    m_daemon = Process::Start("/usr/bin/dbus-daemon", {"--session", "--nofork", "--print-address"});
    if (!m_daemon || !m_daemon->WaitForOutput("unix:", kWaitMs)) return;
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
    return Shell("env DBUS_SESSION_BUS_ADDRESS='" + m_address +
                 "' gdbus call --session --dest org.zevo.Client --object-path " + path +
                 " --method " + method + " -- " + arguments + " 2>&1");
}

}  // namespace testkit
