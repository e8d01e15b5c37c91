/*
 * Owns one serial port and an eventfd that wakes its worker thread. Open sets up the port, creates
 * the eventfd, sets m_open and only then starts Entry. The worker blocks in poll on both
 * descriptors, posts each received byte to the sink as a kSerialByte event and the first error of
 * a run as kSerialError, then rests before polling again. Write runs on the caller's thread with a
 * time limit. The destructor clears m_open, signals the eventfd and joins the worker before any
 * descriptor is closed.
 */
#include "rotator/Serial.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "platform/SystemError.h"
#include "rotator/Rotator.h"

Serial::Serial(RotatorHost& host, SerialEventSink& sink) : m_host(host), m_sink(sink) {}

Serial::~Serial() {
    if (m_open) {
        m_open = false;
        // Adding 1 to the eventfd counter makes it readable, which ends the worker's blocking poll
        // or its error rest at once.
        const uint64_t one = 1;
        if (write(m_wakeFd, &one, sizeof one) < 0) {
            // The worker also looks at the flag on its next wake-up; nothing else to do.
        }
        // Joining before CloseAll keeps the worker from polling or reading descriptors that are
        // already closed.
        if (m_worker.joinable()) m_worker.join();
    }
    CloseAll();
}

void Serial::CloseAll() {
    m_port.Close();
    if (m_wakeFd >= 0) close(m_wakeFd);
    // Resetting to -1 lets CloseAll run twice, after a failed Open and again in the destructor,
    // without closing the descriptor a second time.
    m_wakeFd = -1;
}

void Serial::LogError(const std::string& message, int code) {
    m_host.Log(LogLevel::Message,
               message + " " + m_name + ": " + platform::SystemErrorText(code));
}

bool Serial::Open(int eventId, const std::string& port, const LineSettings& line) {
    m_name = port;
    m_eventId = eventId;
    platform::SerialSettings settings;
    settings.baud = line.baud;
    // Parity is always none, whatever the line settings hold.
    settings.parity = 'N';
    settings.dataBits = line.dataBits;
    settings.stopBits = line.stopBits;
    int err = 0;
    platform::SerialOpenStep step = platform::SerialOpenStep::Open;
    if (!m_port.Open(port, settings, &err, &step)) {
        // The step reports which stage failed, so the log line tells opening apart from reading or
        // applying the settings.
        LogError(step == platform::SerialOpenStep::ReadSettings    ? "Unable to get state for"
                 : step == platform::SerialOpenStep::ApplySettings ? "Unable to set state for"
                                                                   : "Cannot open",
                 err);
        return false;
    }
    // The worker never reads the eventfd, so once signalled it stays readable and every later poll
    // returns at once; it is only signalled after m_open is already false.
    m_wakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (m_wakeFd < 0) {
        LogError("Unable to create event for", errno);
        CloseAll();
        return false;
    }
    // The flag must be true before the thread starts, or Entry's loop would end on its first
    // check.
    m_open = true;
    try {
        m_worker = std::thread(&Serial::Entry, this);
    } catch (const std::system_error&) {
        m_host.Log(LogLevel::Error, "Could not create the serial port work thread");
        // Clearing the flag keeps the destructor from signalling and joining a thread that never
        // started.
        m_open = false;
        CloseAll();
        return false;
    }
    return true;
}

bool Serial::Write(const std::string& bytes) {
    if (!m_open) return false;
    if (m_port.WriteAll(bytes.data(), bytes.size(), kWriteTimeoutMs)) {
        m_writeFailed = false;
        return true;
    }
    // errno is copied before LogError, whose formatting and logging may change it.
    const int err = errno;
    // A controller that stops taking bytes fails every poll: one line until it recovers.
    if (!m_writeFailed) {
        LogError(err == ETIMEDOUT ? "Write to serial port failed for" : "Unable to write to serial port",
                 err);
    }
    m_writeFailed = true;
    return false;
}

void Serial::Entry() {
    bool errorMark = false;   // an error was reported and nothing good has come since
    char buf[256];
    while (m_open) {
        // The array is rebuilt on each pass because poll overwrites revents.
        pollfd fds[2] = {{m_port.Fd(), POLLIN, 0}, {m_wakeFd, POLLIN, 0}};
        const int n = poll(fds, 2, -1);
        // After the destructor's wake-up the loop ends here, before the port is touched again.
        if (!m_open) break;
        int err = 0;
        if (n < 0) {
            if (errno == EINTR) continue;
            err = errno;
        } else if (fds[0].revents & POLLIN) {
            const ssize_t got = m_port.Read(buf, sizeof buf);
            if (got > 0) {
                for (ssize_t i = 0; i < got && m_open; ++i) {
                    // The byte is sign-extended: 0xFF arrives as -1, so the receiver must mask the
                    // value back to 0 to 255.
                    m_sink.PostSerialEvent(m_eventId, kSerialByte, static_cast<signed char>(buf[i]));
                }
                errorMark = false;
                continue;
            }
            // EAGAIN means no data after all, which is not an error; poll again.
            if (got < 0 && errno == EAGAIN) continue;
            // A read of 0 bytes on a readable port, such as a vanished device, is reported as EIO.
            err = got == 0 ? EIO : errno;
        } else if (fds[0].revents & (POLLERR | POLLHUP | POLLNVAL)) {
            err = EIO;
        } else {
            continue;   // the wake-up: the loop condition decides
        }
        if (!errorMark) {
            m_sink.PostSerialEvent(m_eventId, kSerialError, err);
            errorMark = true;
        }
        // Rest before looking at the port again; the wake-up ends the rest at once.
        pollfd wake = {m_wakeFd, POLLIN, 0};
        // The return value is ignored: the loop condition decides whether to go on after the rest.
        poll(&wake, 1, kErrorBackoffMs);
    }
}
