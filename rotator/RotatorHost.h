// What the rotator core needs from the program around it: the log, the status line, the
// client connection, serial ports and timers. The window implements it with wx and the serial
// worker; tests implement it with recording fakes. Everything here is called on the
// user-interface thread only.
#pragma once

#include <memory>
#include <string>

enum class LogLevel { Message, Error };

/// Line settings of a controller: 8 data bits and no parity for every make.
struct LineSettings {
    int baud = 9600;
    int dataBits = 8;
    int stopBits = 1;
};

/// One open serial port of a rotator. Destroying it stops its worker and closes the port.
class RotatorPort {
public:
    virtual ~RotatorPort() = default;
    /// Writes all bytes; false (after a log line) when the port did not take them in time.
    virtual bool Write(const std::string& bytes) = 0;
    virtual bool IsOpen() const = 0;
};

/// One timer of a rotator. Its expiries reach Rotator::OnTimer through the host.
class RotatorTimer {
public:
    virtual ~RotatorTimer() = default;
    virtual void Start(int ms, bool oneShot) = 0;
    virtual void Stop() = 0;
};

class RotatorHost {
public:
    virtual ~RotatorHost() = default;
    /// One line of the log pane (and of standard error).
    virtual void Log(LogLevel level, const std::string& text) = 0;
    /// Shows text on the status line; it clears itself 2000 ms after the last change.
    virtual void SetStatus(const std::string& text) = 0;
    /// Sends text to the connected client; dropped while no client is connected.
    virtual void SendToClient(const std::string& text) = 0;
    /// Opens a serial port whose bytes and errors come back as serial events with eventId.
    /// Null when it cannot be opened; the reason has been logged.
    virtual std::unique_ptr<RotatorPort> OpenPort(int eventId, const std::string& port,
                                                  const LineSettings& line) = 0;
    /// Makes a stopped timer whose expiries carry timerId.
    virtual std::unique_ptr<RotatorTimer> MakeTimer(int timerId) = 0;
};
