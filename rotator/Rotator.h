// Rotator: one controller on one serial port, the base of the make drivers in drivers/. It
// owns its serial port and its poll timer, turns the controller, reports every change of
// azimuth to the client and reports replies it cannot use. The make's own commands and reply
// parser are in the drivers. The base class itself stands for the makes without a driver.
// User-interface thread only.
#pragma once

#include <climits>
#include <memory>
#include <string>

#include "rotator/RotatorHost.h"

struct RotatorMake;

/// Kinds of the serial events that a rotator's port queues.
enum SerialEventKind { kSerialByte = 0, kSerialModemLines = 1, kSerialError = 2 };

class Rotator {
public:
    /// Identifiers of a rotator's events: its position in the rotator list plus these.
    static constexpr int kTimerIdBase = 121;
    static constexpr int kSerialIdBase = 500;

    Rotator(RotatorHost& host, const RotatorMake& make);
    virtual ~Rotator();
    Rotator(const Rotator&) = delete;
    Rotator& operator=(const Rotator&) = delete;

    /// Opens the port, makes the poll timer and runs the make's start-up; false (logged) when
    /// any step fails, and then the rotator holds neither port nor timer.
    bool Initialize(int position, int index, const std::string& port, int poll);
    /// Turns the controller; an azimuth outside the make's range is refused with a log line.
    void Rotate(int azimuth);
    /// The make's stop command (the caller shows the status line).
    virtual void DoStop() {}
    /// The poll timer fired.
    virtual void OnTimer() {}
    /// A queued event of this rotator's serial port.
    void OnSerialEvent(int kind, long value);

    int Index() const { return m_index; }
    const std::string& Port() const { return m_port; }
    const RotatorMake& Make() const { return m_make; }

protected:
    virtual bool DoInitialize();
    virtual void DoRotate(int azimuth) {}
    virtual void OnChar(unsigned char byte) {}

    /// Sends a parsed position to the client when it differs from the last one reported.
    void ReportPosition(int azimuth);
    /// A reply, part of one, or "" that the driver cannot use: status line every time, error
    /// log line the first time for this rotator.
    void Bad(const std::string& text);
    /// Writes bytes to the controller (the port logs a failure).
    void Send(const std::string& bytes);
    /// Starts the poll timer as a repeating timer with the make's poll period.
    void StartPolling();
    /// Starts the poll timer once.
    void StartOnce(int ms);
    RotatorHost& Host() { return m_host; }
    /// printf with one int, for the commands of the makes.
    static std::string FormatNumber(const char* fmt, int value);
    bool PortOpen() const;

private:
    RotatorHost& m_host;
    const RotatorMake& m_make;
    std::string m_port;
    int m_poll = 0;
    int m_index = 0;
    std::unique_ptr<RotatorPort> m_serial;
    std::unique_ptr<RotatorTimer> m_timer;
    int m_lastReported = INT_MIN;
    bool m_badResponse = false;
};
