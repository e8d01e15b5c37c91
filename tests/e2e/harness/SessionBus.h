// A D-Bus session bus of a test's own: a dbus-daemon started for the test and ended with it, so
// that programs under test export their objects where no other test sees them.
#pragma once

#include <memory>
#include <string>

namespace testkit {

class Process;

class SessionBus {
public:
    /// Starts the daemon; a daemon that does not start fails the running test, naming it.
    explicit SessionBus(const std::string& daemon = "/usr/bin/dbus-daemon");
    ~SessionBus();
    SessionBus(const SessionBus&) = delete;
    SessionBus& operator=(const SessionBus&) = delete;

    /// The bus address (DBUS_SESSION_BUS_ADDRESS); "" when the daemon did not start.
    const std::string& Address() const { return m_address; }
    /// Calls a method of an object of the bus name org.zevo.Client with gdbus and returns what
    /// gdbus printed: the answer ("(0,)") or its error text.
    std::string Call(const std::string& path, const std::string& method,
                     const std::string& arguments) const;

private:
    std::unique_ptr<Process> m_daemon;
    std::string m_address;
};

}  // namespace testkit
