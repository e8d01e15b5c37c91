// One serial port, opened raw and exclusive, as a non-blocking file descriptor that a caller
// watches with poll/epoll (the completion port) or reads from a worker thread of its own.
// The port is named as the operators name it ("COM7", see PortName.h). Rates without a
// B-constant (76800) are set through termios2. No wx here.
//
// Threads: Open and Close on the owner's thread, with no other thread inside Read or Write;
// Read and Write may be called from one reader and one writer thread at the same time.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>

namespace platform {

struct SerialSettings {
    int baud = 9600;
    char parity = 'N';    // N, E, O, M or S
    int dataBits = 8;     // 5 to 8
    int stopBits = 1;     // 1 or 2
};

/// Reads a settings text such as "baud=9600 parity=N data=8 stop=1" into out. Keys in any order
/// and case, separated by blanks; a key left out keeps its value in out. Returns false (out
/// unchanged) on an unknown or repeated key, a value out of range, or an empty text. Pure.
bool ParseSerialSettings(const std::string& text, SerialSettings& out);

/// The step of SerialPort::Open that failed: the device itself, reading its settings, or
/// applying the new ones.
enum class SerialOpenStep { Open, ReadSettings, ApplySettings };

class SerialPort {
public:
    SerialPort() = default;
    ~SerialPort();
    SerialPort(const SerialPort&) = delete;
    SerialPort& operator=(const SerialPort&) = delete;

    /// Resolves the name, opens the device non-blocking and exclusive (a port that another
    /// SerialPort, in this or another process, holds is refused with EBUSY), and sets it raw
    /// with the given settings. Only a terminal device is opened (see IsTerminalDevice):
    /// anything else is refused before it is opened. On failure returns false, leaves the
    /// port closed, stores an errno in *err (ENOENT for a name that names no port) and the
    /// step that failed in *step.
    bool Open(const std::string& name, const SerialSettings& s, int* err = nullptr,
              SerialOpenStep* step = nullptr);
    /// Releases the exclusive hold and closes the descriptor; harmless when not open.
    void Close();
    bool IsOpen() const { return m_fd >= 0; }
    /// The descriptor (non-blocking), or -1 when not open.
    int Fd() const { return m_fd; }
    /// The device path that the name resolved to (valid after a successful Open).
    const std::string& DevicePath() const { return m_path; }

    /// As read(2) on the non-blocking descriptor: bytes read, 0 when the device has hung up,
    /// -1 with errno (EAGAIN when nothing is waiting). EINTR is retried.
    ssize_t Read(void* buf, size_t n);
    /// As write(2): may write fewer bytes than asked, -1 with errno (EAGAIN when the output
    /// buffer is full). EINTR is retried.
    ssize_t Write(const void* buf, size_t n);
    /// Writes every byte, waiting for room up to timeoutMs in all; false (errno set, ETIMEDOUT
    /// when the time ran out) when not all could be written.
    bool WriteAll(const void* buf, size_t n, int timeoutMs = 2000);
    /// The CTS and DSR modem lines; false (errno set) where the device has none (a pty).
    bool GetModemLines(bool& cts, bool& dsr) const;

private:
    int m_fd = -1;
    std::string m_path;
};

}  // namespace platform
