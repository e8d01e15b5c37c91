/*
 * Turns an Intel HEX text into a 32 KB byte image and hands it to the controller's bootloader over
 * a serial port. LoadAndUpload opens the file and calls ReadHex, which checks every record and
 * fills m_image, with m_lowest and m_highest marking the bytes used. Upload runs only if the whole
 * file was accepted: it opens the port, checks the version byte, then WritePages and VerifyPages
 * walk the same page-aligned range. Those two are built from WritePage and ReadPage, which rest on
 * WriteByte, ReadByte and WriteByteAck. Each ReadByte first samples the port's error counters
 * through CheckLineStatus, whose baseline OpenPort resets.
 */
#include "benchkit/CFirmwareLoader.h"

#include <linux/serial.h>
#include <poll.h>
#include <sys/ioctl.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>

namespace benchkit {

namespace {

// OpenPort parses this text into the port settings; a parse failure stops the upload before the
// port is touched.
const char kBootSettings[] = "baud=76800 parity=N data=8 stop=1";
const char kUploadFailed[] = "Upload failed -- Restart Tarnel";
const int kWriteTimeoutMs = 1000;
// Each condition is logged once per look, so a look ends after at most this many repeats.
const int kLineStatusRepeats = 5;

int Hex(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return 0;   // a bad character has been logged already
}

// Reads the two hex characters at at and at+1 as one byte, high digit first, so "1F" gives 1*16+15
// = 31; ReadHex's length checks keep at+1 inside the line.
int HexByte(const std::string& line, size_t at) { return Hex(line[at]) * 16 + Hex(line[at + 1]); }

bool IsHex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

struct Condition { const char* text; };
// In the order of the error bits they stand for: break, framing, overrun, buffer overrun, parity.
const Condition kConditions[5] = {
    {"The hardware detected a break condition."},
    {"The hardware detected a framing error."},
    {"A character-buffer overrun has occurred. The next character is lost."},
    {"An input buffer overflow has occurred."},
    {"The hardware detected a parity error."},
};

}  // namespace

// Finds the lowest index whose counter differs, sets which to it and returns its text; with no
// difference, which is -1 and the text is empty. For before {0,0,0,0,0} and now {0,2,0,1,0} it
// returns the framing text with which = 1; the buffer overrun text comes only on a later call,
// once index 1 has been brought level.
std::string LineStatusText(const int (&before)[5], const int (&now)[5], int& which) {
    for (int i = 0; i < 5; ++i) {
        if (now[i] != before[i]) {
            which = i;
            return kConditions[i].text;
        }
    }
    which = -1;
    return "";
}

// ---- the HEX file ----

void CFirmwareLoader::LoadAndUpload(const std::string& path, const std::string& portName) {
    // Only a file that cannot be opened goes to the message box, and only when one was given;
    // every later problem goes to the log.
    std::ifstream in(path);
    if (!in) {
        char text[1100];
        std::snprintf(text, sizeof text, "Cannot open file %s", path.c_str());
        if (m_messageBox) m_messageBox(text);
        return;
    }
    const bool ok = ReadHex(in);
    in.close();
    if (ok) Upload(portName);
}

bool CFirmwareLoader::ReadHex(std::istream& in) {
    // Bytes that no data record names stay zero and are written as zero wherever they share a page
    // with real data. The limits start inverted, so the first data byte sets both of them.
    std::memset(m_image, 0, sizeof m_image);
    m_lowest = kImageSize;
    m_highest = 0;
    bool error = false, endOfFile = false;
    int lineNumber = 0;
    char buf[256];
    // As fgets with a 256-byte buffer: a longer line comes in pieces of 255 characters.
    while (in.getline(buf, sizeof buf) || in.gcount() > 0) {
        // getline sets failbit when a line fills the buffer; clearing it lets the rest come in as
        // the next piece, which counts as a line of its own.
        if (in.fail() && !in.eof()) in.clear();   // a piece of a long line
        ++lineNumber;
        std::string line = buf;
        if (line.empty() || line[0] != ':') continue;
        while (!line.empty() && (line.back() == '\r' || line.back() == '\n' || line.back() == ' ' ||
                                 line.back() == '\t'))
            line.pop_back();
        // The shortest record is ':' plus count, address, type and checksum: 1+2+4+2+2 = 11
        // characters.
        if (line.size() < 11) {
            m_log.AddFormat("Line %d is too short", lineNumber);
            error = true;
            continue;
        }
        // Each bad character is logged, but the record is still decoded, with Hex reading it as 0;
        // error already makes the file refused at the end.
        for (size_t i = 1; i < line.size(); ++i) {
            if (!IsHex(line[i])) {
                m_log.AddFormat("Bad character in line %d", lineNumber);
                error = true;
            }
        }
        const int count = HexByte(line, 1);
        // The count must match the text: count 0x10 needs 11 + 32 = 43 characters.
        if (int(line.size()) != 2 * count + 11) {
            m_log.AddLine("Incorrect line length");
            error = true;
            continue;
        }
        const int address = HexByte(line, 3) * 256 + HexByte(line, 5);
        const int type = HexByte(line, 7);
        int sum = 0;
        // Sums the count, both address bytes, the type, the data and the checksum, count+5 bytes
        // in all. A good record sums to 0 modulo 256: for :00000001FF, 1 + 0xFF = 0x100.
        for (int i = 0; i < count + 5; ++i) sum += HexByte(line, 1 + 2 * size_t(i));
        if ((sum & 0xFF) != 0) {
            m_log.AddFormat("Incorrect checksum on line %d", lineNumber);
            error = true;
            continue;
        }
        // Every accepted record clears the flag, so only an end record that is the last accepted
        // record passes the check after the loop.
        endOfFile = false;
        switch (type) {
        case 0:
            // The whole record must fit: address 0x7FF8 with 16 bytes would reach 0x8008, so none
            // of it is stored.
            if (address + count > kImageSize) {
                m_log.AddFormat("Data beyond address 0x7FFF on line %d", lineNumber);
                error = true;
                break;
            }
            for (int i = 0; i < count; ++i) {
                const int a = address + i;
                m_image[a] = uint8_t(HexByte(line, 9 + 2 * size_t(i)));
                if (a < m_lowest) m_lowest = a;
                if (a > m_highest) m_highest = a;
            }
            break;
        case 1:
            // The only end record accepted has no data and address 0, that is :00000001FF.
            if (count != 0 || address != 0) {
                m_log.AddFormat("Bad end of file record at line %d", lineNumber);
                error = true;
            } else {
                endOfFile = true;
            }
            break;
        case 2:
        case 4: {
            // A segment or upper linear base moves the data that follows; only 0 keeps it in
            // the controller's 32 KB.
            bool zero = true;
            for (int i = 0; i < count; ++i) zero = zero && HexByte(line, 9 + 2 * size_t(i)) == 0;
            if (!zero) {
                m_log.AddFormat("Unsupported base address on line %d", lineNumber);
                error = true;
            }
            break;
        }
        // A start segment address record carries nothing the image needs.
        case 3:
            break;
        // An unknown type is logged but does not set error, so on its own it does not refuse the
        // file.
        default:
            m_log.AddFormat("Unknown record type at line %d", lineNumber);
            break;
        }
    }
    if (!endOfFile) {
        m_log.AddFormat("File does not end with end of file record at line %d", lineNumber);
        return false;
    }
    if (error) return false;
    m_log.AddFormat2("Min %x, Max %x", m_lowest, m_highest);
    m_log.AddLine("Initializing communication with Tarnel");
    return true;
}

// ---- the bootloader ----

bool CFirmwareLoader::OpenPort(const std::string& portName) {
    platform::SerialSettings settings;
    if (!platform::ParseSerialSettings(kBootSettings, settings)) {
        m_log.AddLine("Could not build Comm DCB");
        return false;
    }
    int err = 0;
    if (!m_port.Open(portName, settings, &err)) {
        m_log.AddSystemError("Could not open COM port: ", err);
        return false;
    }
    // Clears the line-status baseline, so the first CheckLineStatus after this open only records
    // the counters and does not report what was counted before.
    m_haveCounts = false;
    return true;
}

void CFirmwareLoader::Upload(const std::string& portName) {
    // The order is fixed: '$' must be answered with the version byte before any page goes out.
    // Every path closes the port before returning.
    if (!OpenPort(portName)) return;
    uint8_t version = 0;
    if (!WriteByte('$') || !ReadByte(version)) {
        ClosePort();
        return;
    }
    if (version != uint8_t(kBootloaderVersion)) {
        m_log.AddLine("Incorrect bootloader version in Tarnel");
        ClosePort();
        return;
    }
    // Verification starts only after every page was written and acknowledged.
    if (!WritePages() || !VerifyPages()) {
        ClosePort();
        m_log.AddLine(kUploadFailed);
        return;
    }
    m_log.AddLine("Tarnel upload complete");
    // '0' ends the session and is acknowledged like any other command; the completion line is
    // logged before it is sent.
    const bool ended = WriteByteAck('0');
    ClosePort();
    if (!ended) m_log.AddLine(kUploadFailed);
}

bool CFirmwareLoader::WritePages() {
    // The range is widened to whole 128-byte pages. Lowest 0x0105 and highest 0x02A0 give first
    // 0x0100 and last 0x02FF, so pages 0x0100, 0x0180, 0x0200 and 0x0280 go out. With no data
    // records, first is 0x8000 and last 0x7F, so no page is sent.
    const int first = m_lowest & ~(kPageSize - 1);
    const int last = m_highest | (kPageSize - 1);
    for (int a = first; a < last; a += kPageSize)
        if (!WritePage(a, m_image + a)) return false;
    return true;
}

bool CFirmwareLoader::VerifyPages() {
    const int first = m_lowest & ~(kPageSize - 1);
    const int last = m_highest | (kPageSize - 1);
    uint8_t page[kPageSize];
    for (int a = first; a < last; a += kPageSize) {
        if (!ReadPage(a, page)) return false;
        for (int i = 0; i < kPageSize; ++i) {
            if (page[i] != m_image[a + i]) {
                // Only the first differing byte is reported; the remaining pages are not read.
                m_log.AddFormat("Memory compare failure at address 0x%x", a + i);
                m_log.AddFormat2("Expected 0x%x, found 0x%x", m_image[a + i], page[i]);
                return false;
            }
        }
    }
    return true;
}

bool CFirmwareLoader::WritePage(int address, const uint8_t* data) {
    // The address goes low byte first. The checksum is the low 8 bits of both address bytes plus
    // all 128 data bytes; only that last byte is acknowledged, once per page.
    const uint8_t lo = uint8_t(address & 0xFF), hi = uint8_t(address >> 8);
    unsigned sum = lo + hi;
    if (!WriteByte('W') || !WriteByte(lo) || !WriteByte(hi)) return false;
    for (int i = 0; i < kPageSize; ++i) {
        if (!WriteByte(data[i])) return false;
        sum += data[i];
    }
    return WriteByteAck(uint8_t(sum));
}

bool CFirmwareLoader::ReadPage(int address, uint8_t* data) {
    // Only the address high byte is acknowledged; then 128 data bytes and a checksum byte follow.
    if (!WriteByte('R') || !WriteByte(uint8_t(address & 0xFF)) || !WriteByteAck(uint8_t(address >> 8)))
        return false;
    unsigned sum = 0;
    for (int i = 0; i < kPageSize; ++i) {
        if (!ReadByte(data[i])) return false;
        sum += data[i];
    }
    uint8_t received = 0;
    if (!ReadByte(received)) return false;
    // This checksum covers the 128 data bytes only, not the address, cut to 8 bits.
    if (uint8_t(sum) != received) {
        m_log.AddLine("Received incorrect checksum from Tarnel.");
        m_log.AddFormat2("Expected %02x received %02x", int(uint8_t(sum)), received);
        return false;
    }
    return true;
}

bool CFirmwareLoader::WriteByte(uint8_t b) {
    if (!m_port.WriteAll(&b, 1, kWriteTimeoutMs)) {
        m_log.AddLine("Error in WriteFile");
        return false;
    }
    return true;
}

bool CFirmwareLoader::ReadByte(uint8_t& b) {
    // Line conditions are sampled before every read, so line errors are logged next to the step
    // that met them.
    CheckLineStatus();
    m_timedOut = false;
    pollfd pfd {m_port.Fd(), POLLIN, 0};
    int ready;
    // A signal restarts the wait with the full kReadTimeoutMs.
    do {
        ready = ::poll(&pfd, 1, kReadTimeoutMs);
    } while (ready < 0 && errno == EINTR);
    ssize_t n = 0;
    if (ready < 0) {
        n = -1;
    } else if (ready > 0) {
        n = m_port.Read(&b, 1);
        // A ready descriptor with nothing to read counts as a time-out.
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) n = 0;
    }
    if (n < 0) {
        m_log.AddLine("Error in ReadFile");
        return false;
    }
    // A time-out is logged and fails the read just as an error does; callers see only false.
    if (n == 0) m_timedOut = true;
    if (m_timedOut) {
        ReportTimeout();
        return false;
    }
    return true;
}

bool CFirmwareLoader::WriteByteAck(uint8_t b) {
    uint8_t ack = 0;
    // Short-circuit order: no acknowledgement is read if the write failed.
    return WriteByte(b) && ReadByte(ack) && CheckAck(ack);
}

bool CFirmwareLoader::CheckAck(uint8_t ack) {
    switch (ack) {
    case 'Y': return true;
    case '?': m_log.AddLine("Tarnel received unknown command"); return false;
    case 'B': m_log.AddLine("Bad page write in Tarnel"); return false;
    case 'C': m_log.AddLine("Tarnel received bad data (incorrect checksum)"); return false;
    case 'X': m_log.AddLine("Tarnel detected a communications error"); return false;
    default: m_log.AddFormat("Unknown response from controller - %02x", ack); return false;
    }
}

void CFirmwareLoader::CheckLineStatus() {
    // The port's error counters stand in for the comm error flags; a device without them (a
    // pseudo-terminal) has no line conditions to report.
    serial_icounter_struct ic {};
    if (::ioctl(m_port.Fd(), TIOCGICOUNT, &ic) != 0) return;
    const int now[5] = {ic.brk, ic.frame, ic.overrun, ic.buf_overrun, ic.parity};
    // The first reading after OpenPort becomes the baseline and reports nothing.
    if (!m_haveCounts) {
        std::memcpy(m_counts, now, sizeof m_counts);
        m_haveCounts = true;
        return;
    }
    // Each pass logs the lowest counter that moved and levels just that one, so the next pass
    // finds the next; five passes cover all five counters. A counter that rose by several is still
    // logged once.
    for (int i = 0; i < kLineStatusRepeats; ++i) {
        int which = -1;
        const std::string text = LineStatusText(m_counts, now, which);
        if (which < 0) break;
        m_log.AddLine(text);
        m_counts[which] = now[which];
    }
    std::memcpy(m_counts, now, sizeof m_counts);
}

}  // namespace benchkit
