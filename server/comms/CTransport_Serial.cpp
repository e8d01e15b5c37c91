/*
 * Runs a switch link over a serial port on the completion port, reading one byte at a time. Open
 * applies fixed line settings, hands a duplicate descriptor to the port and starts the first read.
 * Reopen either closes an open port and lets CTransport::PostReopen schedule the next open, or
 * opens now and falls back to the retry timer. Reads feed TE_DATA to the switch and rearm the
 * silence timer, and an empty read reopens. m_report links the two reporting paths: the first
 * report clears it, and only a successful open sets it again.
 */
#include "server/comms/CTransport_Serial.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/SerialPort.h"
#include "platform/SystemError.h"
#include "server/comms/CIOManager.h"
#include "server/log/CLog.h"

namespace {

constexpr const char* kLineSettings = "baud=9600 parity=N data=8 stop=1";
// StartWrite's answer when no port is open: the open failure has been reported already.
constexpr int kNotOpen = EBADF;

// The log text of the step at which opening the port failed.
const char* OpenFailureText(platform::SerialOpenStep step) {
    switch (step) {
        case platform::SerialOpenStep::ReadSettings: return "Error building DCB for";
        case platform::SerialOpenStep::ApplySettings: return "Error setting port state for";
        default: return "Error opening";
    }
}

}  // namespace

CTransport_Serial::CTransport_Serial(const std::string& portName, CIOManager* manager)
    : CTransport(manager), m_portName(portName) {
    SetName(portName);
}

CTransport_Serial::~CTransport_Serial() { ClosePort(); }

bool CTransport_Serial::Start() {
    Reopen();
    return m_fd >= 0;
}

void CTransport_Serial::PostError(const char* text, int err) {
    char line[160];
    std::snprintf(line, sizeof line, "%s switch %d on %s", text, m_switchID, m_portName.c_str());
    theLog.PostSystemError(line, err);
}

bool CTransport_Serial::Open() {
    platform::SerialSettings settings;
    if (!platform::ParseSerialSettings(kLineSettings, settings)) {
        PostError("Error building DCB for", EINVAL);
        return false;
    }
    platform::SerialPort port;
    int err = 0;
    platform::SerialOpenStep step = platform::SerialOpenStep::Open;
    // On failure, step names the stage that was reached and so picks the log text. Only the first
    // failure since the last successful open is logged; later retries stay quiet.
    if (!port.Open(m_portName, settings, &err, &step)) {
        if (m_report) {
            m_report = false;
            PostError(OpenFailureText(step), err);
        }
        return false;
    }
    // The descriptor goes to the completion port, which closes it; the same open file keeps
    // the exclusive lock.
    const int fd = ::fcntl(port.Fd(), F_DUPFD_CLOEXEC, 0);
    if (fd < 0) {
        PostError("Error opening", errno);
        return false;
    }
    port.Close();
    ::ioctl(fd, TIOCEXCL);
    if (!Manager().Associate(fd)) {
        ::close(fd);
        return false;
    }
    m_fd = fd;
    int readErr = 0;
    // A failed first read closes the port again and returns false, so Reopen falls back to the
    // retry timer.
    if (!StartFileRead(m_fd, 1, &readErr)) {
        theLog.Print(CLog::kDebug, "ZEVO switch receive error for %s %s", m_portName.c_str(),
                     platform::SystemErrorText(readErr).c_str());
        ClosePort();
        return false;
    }
    ArmSilence();
    Deliver(TE_CONNECTED);
    return true;
}

void CTransport_Serial::ClosePort() {
    if (m_fd < 0) return;
    ::ioctl(m_fd, TIOCNXCL);
    Manager().Port().Close(m_fd);
    m_fd = -1;
}

void CTransport_Serial::Reopen() {
    if (m_fd >= 0) {
        ClosePort();
        PostReopen(m_report);
        return;
    }
    // A successful open sets m_report again, so the next loss is delivered and the next open
    // failure is logged.
    if (Open()) {
        m_report = true;
    } else {
        Manager().AddTimer(kRetryMs, this, kKeyRetry);
    }
}

void CTransport_Serial::StartReadByte() {
    int err = 0;
    if (!StartFileRead(m_fd, 1, &err)) {
        theLog.Print(CLog::kDebug, "ZEVO switch receive error for %s %s", m_portName.c_str(),
                     platform::SystemErrorText(err).c_str());
        Reopen();
    }
}

bool CTransport_Serial::OnRead(size_t bytes, int error) {
    m_read.pending = false;
    if (Manager().IsShuttingDown()) return true;   // owned by the switch, never destroyed here
    // Completions of a descriptor closed by Reopen arrive before the posted reopen and are ignored
    // until it runs.
    if (m_reopenPending || m_fd < 0) return true;
    if (bytes > 0) {
        CancelSilence();
        Deliver(TE_DATA, ReadBuffer(), bytes);
        ArmSilence();
        // The switch's handling of TE_DATA may itself have reopened the link or started a read, so
        // both are checked again.
        if (m_fd >= 0 && !m_read.pending && !m_reopenPending) StartReadByte();
        return true;
    }
    if (error != 0) {
        theLog.Print(CLog::kDebug, "ZEVO switch read error for %s %s", m_portName.c_str(),
                     platform::SystemErrorText(error).c_str());
    }
    // A read of nothing is a port that hung up (or failed): opened again.
    Reopen();
    return true;
}

void CTransport_Serial::StartWrite() {
    if (m_fd < 0) {
        // Posted as a failed write so the queue still empties; OnWrite recognises kNotOpen and
        // logs nothing more.
        Manager().Post(WriteContext(), 0, kNotOpen);
        return;
    }
    StartFileWrite(m_fd);
}

bool CTransport_Serial::OnWrite(size_t bytes, int error) {
    if (error != 0 && error != kNotOpen && !Manager().IsShuttingDown())
        PostError("ZEVO serial write failed on", error);
    return CTransport::OnWrite(bytes, error);
}
