/*
 * Opens a serial device raw and exclusive through termios2 and wraps its non-blocking descriptor
 * in read and write calls that retry EINTR. ParseSerialSettings turns a key=value text into
 * SerialSettings. Open checks the settings, resolves the name through PortName and accepts only a
 * terminal device. It then takes a flock and TIOCEXCL, applies the settings with SetRaw, and only
 * then stores the descriptor and real path. Close clears TIOCEXCL before closing; Read, Write and
 * WriteAll need an open descriptor.
 */
#include "platform/SerialPort.h"

#include "platform/PortName.h"

// termios2 (for rates without a B-constant) comes from the kernel's headers, which do not mix
// with <termios.h>; everything here uses termios2 alone.
#include <asm/termbits.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <vector>

namespace platform {

namespace {

struct RateConstant { int rate; unsigned int constant; };
// Rates that have a B-constant. Any other rate is set with BOTHER and the exact number in the
// speed fields.
const RateConstant kRates[] = {
    {50, B50},         {75, B75},         {110, B110},       {134, B134},
    {150, B150},       {200, B200},       {300, B300},       {600, B600},
    {1200, B1200},     {1800, B1800},     {2400, B2400},     {4800, B4800},
    {9600, B9600},     {19200, B19200},   {38400, B38400},   {57600, B57600},
    {115200, B115200}, {230400, B230400}, {460800, B460800}, {500000, B500000},
    {576000, B576000}, {921600, B921600}, {1000000, B1000000},
};

const int kMinBaud = 50;
// Upper bound shared by ValidSettings and ParseSerialSettings; kMinBaud is the lower one.
const int kMaxBaud = 4000000;

unsigned int RateFlag(int rate) {
    for (const auto& r : kRates) {
        if (r.rate == rate) return r.constant;
    }
    return BOTHER;
}

std::string Lower(const std::string& s) {
    std::string out = s;
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    }
    return out;
}

// A decimal number without sign; false when empty, not all digits or above maxValue.
bool ParseBounded(const std::string& s, int maxValue, int& out) {
    if (s.empty()) return false;
    long long v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
        // The check runs after each digit, so v never exceeds maxValue*10+9. For example, maxValue
        // 8 and "10" gives v = 1, then 10 > 8, and the text is refused.
        if (v > maxValue) return false;   // saturate before anything can overflow
    }
    out = int(v);
    return true;
}

bool SetRaw(int fd, const SerialSettings& s, SerialOpenStep& step) {
    struct termios2 tio {};
    // step is written through Open's variable before each ioctl, so a failure leaves it naming the
    // stage that was reached.
    step = SerialOpenStep::ReadSettings;
    if (::ioctl(fd, TCGETS2, &tio) != 0) return false;
    step = SerialOpenStep::ApplySettings;
    // Raw: no input or output processing, no echo, no signals, no software flow control.
    tio.c_iflag &= ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF |
                     IXANY | INPCK);
    tio.c_oflag &= ~OPOST;
    tio.c_lflag &= ~(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    // CBAUD is cleared both in place and shifted by IBSHIFT (the input-speed copy), so the rate
    // flag set below is the only one for either direction.
    tio.c_cflag &= ~(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS | CBAUD | (CBAUD << IBSHIFT));
    tio.c_cflag |= CREAD | CLOCAL;
    switch (s.dataBits) {
    case 5: tio.c_cflag |= CS5; break;
    case 6: tio.c_cflag |= CS6; break;
    case 7: tio.c_cflag |= CS7; break;
    // Any other count becomes 8; ValidSettings has already limited dataBits to 5 to 8.
    default: tio.c_cflag |= CS8; break;
    }
    switch (s.parity) {
    case 'E': tio.c_cflag |= PARENB; break;
    case 'O': tio.c_cflag |= PARENB | PARODD; break;
    // CMSPAR fixes the parity bit: with PARODD it is always 1 (mark), without it always 0 (space).
    case 'M': tio.c_cflag |= PARENB | PARODD | CMSPAR; break;
    case 'S': tio.c_cflag |= PARENB | CMSPAR; break;
    default: break;
    }
    if (s.stopBits == 2) tio.c_cflag |= CSTOPB;
    const unsigned int flag = RateFlag(s.baud);
    // For example, 76800 has no entry, so BOTHER goes into both halves and the kernel takes 76800
    // from c_ispeed and c_ospeed. A rate of 9600 sets B9600 and the same numbers.
    tio.c_cflag |= flag | (flag << IBSHIFT);
    tio.c_ispeed = unsigned(s.baud);
    tio.c_ospeed = unsigned(s.baud);
    // VMIN 1 and VTIME 0 would make a blocking read wait for one byte; on this O_NONBLOCK
    // descriptor a read with no data returns EAGAIN instead.
    tio.c_cc[VMIN] = 1;
    tio.c_cc[VTIME] = 0;
    return ::ioctl(fd, TCSETS2, &tio) == 0;
}

bool ValidSettings(const SerialSettings& s) {
    return s.baud >= kMinBaud && s.baud <= kMaxBaud && s.dataBits >= 5 && s.dataBits <= 8 &&
           (s.stopBits == 1 || s.stopBits == 2) &&
           (s.parity == 'N' || s.parity == 'E' || s.parity == 'O' || s.parity == 'M' ||
            s.parity == 'S');
}

}  // namespace

bool ParseSerialSettings(const std::string& text, SerialSettings& out) {
    // The parser works on a copy, so out stays unchanged when any item fails.
    SerialSettings s = out;
    bool seenBaud = false, seenParity = false, seenData = false, seenStop = false;
    bool any = false;
    size_t pos = 0;
    while (pos < text.size()) {
        while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t')) ++pos;
        if (pos >= text.size()) break;
        size_t end = pos;
        while (end < text.size() && text[end] != ' ' && text[end] != '\t') ++end;
        const std::string item = text.substr(pos, end - pos);
        pos = end;
        const size_t eq = item.find('=');
        // An item without '=' makes the whole text invalid; an empty key or value fails in the
        // checks below.
        if (eq == std::string::npos) return false;
        const std::string key = Lower(item.substr(0, eq));
        const std::string value = item.substr(eq + 1);
        int number = 0;
        if (key == "baud") {
            // ParseBounded refuses anything above kMaxBaud, and values below kMinBaud are refused
            // here. A second baud item fails too.
            if (seenBaud || !ParseBounded(value, kMaxBaud, number) || number < kMinBaud) return false;
            s.baud = number;
            seenBaud = true;
        } else if (key == "parity") {
            if (seenParity || value.size() != 1) return false;
            const char p = (value[0] >= 'a' && value[0] <= 'z') ? char(value[0] - 'a' + 'A') : value[0];
            if (p != 'N' && p != 'E' && p != 'O' && p != 'M' && p != 'S') return false;
            s.parity = p;
            seenParity = true;
        } else if (key == "data") {
            if (seenData || !ParseBounded(value, 8, number) || number < 5) return false;
            s.dataBits = number;
            seenData = true;
        } else if (key == "stop") {
            if (seenStop || !ParseBounded(value, 2, number) || number < 1) return false;
            s.stopBits = number;
            seenStop = true;
        } else {
            return false;
        }
        any = true;
    }
    // An empty text, or one of only blanks and tabs, has no items and fails.
    if (!any) return false;
    out = s;
    return true;
}

SerialPort::~SerialPort() { Close(); }

bool SerialPort::Open(const std::string& name, const SerialSettings& s, int* err, SerialOpenStep* step) {
    Close();
    // failed is the step that fail reports; it starts at Open, and SetRaw moves it on as it
    // proceeds.
    SerialOpenStep failed = SerialOpenStep::Open;
    // fail clears TIOCEXCL and closes any descriptor it is given, then stores the error in *err,
    // *step and errno and returns false.
    auto fail = [&](int code, int fd) {
        if (fd >= 0) {
            ::ioctl(fd, TIOCNXCL);
            ::close(fd);
        }
        if (err) *err = code;
        if (step) *step = failed;
        errno = code;
        return false;
    };
    if (!ValidSettings(s)) {
        // Bad settings are refused with EINVAL, as an ApplySettings failure, before anything is
        // opened.
        failed = SerialOpenStep::ApplySettings;
        return fail(EINVAL, -1);
    }
    std::string named, path;
    // A name that resolves to nothing, or to something other than a terminal device, gives ENOENT.
    // path is the link-free real path that is opened.
    if (!ResolvePortName(name, named) || !IsTerminalDevice(named, path)) return fail(ENOENT, -1);
    // O_NOCTTY keeps the device from becoming this process's controlling terminal. O_NONBLOCK
    // keeps open from waiting and leaves later reads and writes non-blocking.
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return fail(errno, -1);
    if (!::isatty(fd)) return fail(ENOTTY, fd);
    // The advisory lock keeps out every other SerialPort (root included); TIOCEXCL keeps out
    // other programs that open the device without looking at locks.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // A lock held by another open description fails with EWOULDBLOCK and is reported as EBUSY.
        const int e = (errno == EWOULDBLOCK) ? EBUSY : errno;
        ::close(fd);
        if (err) *err = e;
        errno = e;
        return false;
    }
    if (::ioctl(fd, TIOCEXCL) != 0) return fail(errno, fd);
    // SetRaw updates failed itself, so *step tells a failed read of the settings from a failed
    // apply.
    if (!SetRaw(fd, s, failed)) return fail(errno, fd);
    m_fd = fd;
    m_path = path;
    if (err) *err = 0;
    return true;
}

void SerialPort::Close() {
    if (m_fd < 0) return;
    // The exclusive mark stays on the terminal while anyone has it open: take it off first.
    ::ioctl(m_fd, TIOCNXCL);
    ::close(m_fd);   // also drops the flock
    m_fd = -1;
}

ssize_t SerialPort::Read(void* buf, size_t n) {
    if (m_fd < 0) {
        errno = EBADF;
        return -1;
    }
    for (;;) {
        const ssize_t r = ::read(m_fd, buf, n);
        // Only EINTR is retried; EAGAIN, other errors and 0 go straight back to the caller.
        if (r < 0 && errno == EINTR) continue;
        // A pty whose other end is gone reports EIO: that is a hang-up.
        return r;
    }
}

ssize_t SerialPort::Write(const void* buf, size_t n) {
    if (m_fd < 0) {
        errno = EBADF;
        return -1;
    }
    for (;;) {
        const ssize_t r = ::write(m_fd, buf, n);
        if (r < 0 && errno == EINTR) continue;
        return r;
    }
}

bool SerialPort::WriteAll(const void* buf, size_t n, int timeoutMs) {
    // One deadline covers the whole call, not each wait.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    const char* p = static_cast<const char*>(buf);
    while (n > 0) {
        const ssize_t r = Write(p, n);
        if (r > 0) {
            p += r;
            n -= size_t(r);
            continue;
        }
        // Only a full buffer (EAGAIN) or a zero-byte write leads to waiting; any other error ends
        // the call with write's errno.
        if (r < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return false;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now()).count();
        if (left <= 0) {
            errno = ETIMEDOUT;
            return false;
        }
        struct pollfd pfd { m_fd, POLLOUT, 0 };
        // The wait is capped at the time left. poll's result only matters for hard errors, since
        // the next Write shows whether room came, and EINTR simply loops.
        const int pr = ::poll(&pfd, 1, int(left > INT_MAX ? INT_MAX : left));
        if (pr < 0 && errno != EINTR) return false;
    }
    return true;
}

bool SerialPort::GetModemLines(bool& cts, bool& dsr) const {
    if (m_fd < 0) {
        errno = EBADF;
        return false;
    }
    int bits = 0;
    // On a device without modem lines this ioctl fails and errno stays as ioctl set it.
    if (::ioctl(m_fd, TIOCMGET, &bits) != 0) return false;
    cts = (bits & TIOCM_CTS) != 0;
    dsr = (bits & TIOCM_DSR) != 0;
    return true;
}

}  // namespace platform
