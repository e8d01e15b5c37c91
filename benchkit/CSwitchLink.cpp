/*
 * Talks to the switch over a serial link in short ASCII commands, each ending with ';'. Open
 * starts a reader thread that posts received bytes, modem-line changes, read errors and idle
 * keepalive ticks to the window. ParseReply takes bytes one at a time and builds each
 * ';'-terminated reply, which HandleReply turns into log lines, the unit ID or polarity flags.
 * Commands go out through Write, which blocks until all bytes are sent or five seconds pass. A
 * memory dump chains one-byte requests: each dump reply asks for the next address until ShowDump
 * prints the range.
 */
#include "benchkit/CSwitchLink.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>

namespace benchkit {

namespace {

// 64 characters, one for each value 0 to 63. Digit indexes it and DecodeDigit reverses it, so 10
// is 'A', 36 is 'a' and 63 is '}'.
const char kAlphabet[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz{}";
const char kLinkSettings[] = "baud=9600 parity=N data=8 stop=1";
const int kWriteTimeoutMs = 5000;
// The most pairs in one conflict or fast-pair command before TrianglePairs starts another.
const int kPairsPerCommand = 20;
const int kRelaysPerLine = 11;
// The listing leaves out the registers' neighbours: after address 31 it goes on at 256.
const int kLastRegister = 31;
const int kFirstListedMemory = 256;

std::string Format(const char* format, int n) {
    char buf[256];
    std::snprintf(buf, sizeof buf, format, n);
    return buf;
}

std::string Format2(const char* format, int a, int b) {
    char buf[256];
    std::snprintf(buf, sizeof buf, format, a, b);
    return buf;
}

// The character at i of a reply, 0 past its end.
char At(const std::string& r, size_t i) { return i < r.size() ? r[i] : '\0'; }

// Returns -1 for a non-hex character; HandleReply uses this to tell dump replies from other debug
// text.
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// The relays of one row as digits, in ascending order.
std::string RelayDigits(const uint8_t (&row)[kRelays]) {
    // A row with relays 3 and 10 set gives "3A".
    std::string out;
    for (int r = 0; r < kRelays; ++r)
        if (row[r] == 1) out += CSwitchLink::Digit(r);
    return out;
}

// Out-of-range stations and antennas are pulled to the nearest valid value, not refused, so the
// index into the relay tables stays in bounds.
int ClampStation(int station) { return station < 1 ? 1 : station > kStations ? kStations : station; }
int ClampAntenna(int a) { return a < 0 ? 0 : a >= kAntennas ? kAntennas - 1 : a; }

// The pairs of a triangle whose byte equals want, in groups of at most 20, each group after
// the given command head.
void TrianglePairs(const uint8_t (&t)[kAntennas][kAntennas], uint8_t want, const char* head,
                   std::vector<std::string>& out) {
    // Walks the lower triangle, diagonal included, so each unordered pair is seen once. A head
    // goes in before pairs 0, 20, 40 and so on: 45 matching pairs give head, 20 pairs, head, 20
    // pairs, head, 5 pairs.
    int count = 0;
    for (int i = 0; i < kAntennas; ++i) {
        for (int j = 0; j <= i; ++j) {
            // Keeps entries equal to 1 when want is 1, and every other entry otherwise.
            if ((t[i][j] == 1) != (want == 1)) continue;
            if (count % kPairsPerCommand == 0) out.push_back(head);
            out.push_back({CSwitchLink::Digit(i), CSwitchLink::Digit(j)});
            ++count;
        }
    }
}

}  // namespace

CSwitchLink::CSwitchLink() = default;

CSwitchLink::~CSwitchLink() {
    // Close joins the reader thread before the dump file is closed.
    Close();
    if (m_dump.file) std::fclose(m_dump.file);
}

void CSwitchLink::Log(const std::string& text) {
    if (m_log) m_log->AddLine(text);
}

// ---- transport ----

bool CSwitchLink::Open(const std::string& portName) {
    // Opening a link that is already open does nothing and reports success.
    if (m_connected) return true;
    platform::SerialSettings settings;
    if (!platform::ParseSerialSettings(kLinkSettings, settings)) {
        Log("Could not build ZEVO DCB");
        return false;
    }
    int err = 0;
    if (!m_port.Open(portName, settings, &err)) {
        Log("Could not open COM port");
        // Which port, and why: a port that does not exist and one another program holds
        // look alike in the line above.
        if (m_log) m_log->AddSystemError("Port " + portName + ": ", err);
        return false;
    }
    // The eventfd lets Close wake the reader out of its poll without waiting for the keepalive
    // time-out.
    m_wakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (m_wakeFd < 0) {
        Log("Could not create ZEVO wakeup event");
        m_port.Close();
        return false;
    }
    // Must be true before the thread starts, because its loop runs only while this is set.
    m_connected = true;
    m_keepalive = true;
    m_silent = false;
    m_reader = std::thread(&CSwitchLink::ReaderThread, this, m_window);
    // Sent only after the reader thread has started, so no answer to it is missed.
    Write(":;\"I;");
    return true;
}

void CSwitchLink::Close() {
    if (!m_connected) return;
    // Cleared before the wake-up, so the reader leaves at its check right after poll returns.
    m_connected = false;
    const uint64_t one = 1;
    (void)!::write(m_wakeFd, &one, sizeof one);
    // The thread is joined before the eventfd and the port are closed, so it never polls a closed
    // descriptor.
    if (m_reader.joinable()) m_reader.join();
    ::close(m_wakeFd);
    m_wakeFd = -1;
    m_port.Close();
}

void CSwitchLink::Write(const std::string& text) {
    const char* p = text.data();
    size_t left = text.size();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWriteTimeoutMs);
    // Partial writes advance through the text; the deadline covers the whole text, not each write.
    while (left > 0) {
        const ssize_t n = m_port.Write(p, left);
        if (n > 0) {
            p += n;
            left -= size_t(n);
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
            if (m_log) m_log->AddSystemError("Could write to switch: ", errno);
            return;
        }
        // The output buffer is full: the write is pending until the line takes more bytes.
        const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now()).count();
        if (wait <= 0) {
            if (m_log) m_log->AddSystemError("Switch write failure: ", ETIMEDOUT);
            return;
        }
        pollfd pfd {m_port.Fd(), POLLOUT, 0};
        // An interrupted or timed-out poll loops back to the write; after a time-out, the deadline
        // check ends the loop.
        if (::poll(&pfd, 1, int(wait)) < 0 && errno != EINTR) {
            if (m_log) m_log->AddSystemError("Switch write failure: ", errno);
            return;
        }
    }
}

void CSwitchLink::SetSilent(bool on) {
    // While silent, the reader thread reads and drops incoming bytes, so none reach the window.
    m_silent = on;
    Write(on ? "*ati;" : "*ATI;");
}

void CSwitchLink::ReaderThread(ILinkWindow* window) {
    bool reported = false;   // only the first error of a run is reported
    bool failing = false;    // after an error, the port is looked at again at the next tick
    bool haveLines = false, cts = false, dsr = false;
    const int fd = m_port.Fd();
    // Posts only the first error of a run, and only while connected with a window, but always
    // stops port reads until the next idle tick.
    auto report = [&](int err) {
        if (!reported && m_connected && window) window->PostByte(err, kReadError);
        reported = true;
        failing = true;
    };
    while (m_connected) {
        // While failing, the port is left out of the poll (events 0), so a port that keeps
        // erroring is not read in a tight loop; the eventfd is always watched.
        pollfd pfd[2] = {{m_wakeFd, POLLIN, 0}, {fd, short(failing ? 0 : POLLIN), 0}};
        const int n = ::poll(pfd, 2, kKeepaliveMs);
        if (!m_connected) break;
        if (n < 0) {
            if (errno != EINTR) report(errno);
            continue;
        }
        if (n == 0) {
            failing = false;
            if (m_keepalive && window) window->PostKeepaliveTick();
            continue;
        }
        bool nowCts = false, nowDsr = false;
        // Read on every wake-up: the first reading only sets the baseline, and later changes post
        // a mask of the lines that changed.
        if (m_port.GetModemLines(nowCts, nowDsr)) {
            if (haveLines && (nowCts != cts || nowDsr != dsr) && window)
                window->PostModemStatus((nowCts != cts ? kModemCts : 0) | (nowDsr != dsr ? kModemDsr : 0));
            haveLines = true;
            cts = nowCts;
            dsr = nowDsr;
        }
        if (pfd[1].revents == 0) continue;
        char buf[256];
        const ssize_t got = m_port.Read(buf, sizeof buf);
        if (got > 0) {
            if (m_silent) continue;
            // Each byte is posted alone with error 0; bytes 0x80 and above arrive as negative
            // values.
            for (ssize_t i = 0; i < got; ++i)
                if (window) window->PostByte(0, int(static_cast<signed char>(buf[i])));
        } else if (got == 0) {
            report(EIO);   // the device hung up
        } else if (errno != EAGAIN && errno != EWOULDBLOCK) {
            report(errno);
        }
    }
}

// ---- replies ----

int CSwitchLink::DecodeDigit(int ch) {
    // '0'-'9' give 0-9, 'A'-'Z' give 10-35, 'a'-'z' give 36-61, '{' gives 62, and any other
    // character 63.
    if (ch >= '0' && ch <= '9') return ch - '0';
    if (ch >= 'A' && ch <= 'Z') return ch - 55;
    if (ch >= 'a' && ch <= 'z') return ch - 61;
    if (ch == '{') return 62;
    return 63;
}

char CSwitchLink::Digit(int n) { return kAlphabet[n < 0 ? 0 : n > 63 ? 63 : n]; }

void CSwitchLink::ParseReply(int error, int ch) {
    if (ch == kReadError) {
        if (m_log) m_log->AddSystemError("Read Error: ", error);
        return;
    }
    // When the buffer is already full, its first kReplyBufferSize-1 characters are logged, it is
    // emptied, and the new character is dropped too.
    if (int(m_reply.size()) >= kReplyBufferSize) {
        if (m_log) m_log->AddTwo("Buffer Overflow", m_reply.substr(0, kReplyBufferSize - 1));
        m_reply.clear();
        return;
    }
    m_reply.push_back(char(ch));
    if (ch != ';') return;
    // The buffer is moved out and cleared before handling, so whatever HandleReply triggers starts
    // a fresh reply. Every complete reply, even an unknown one, updates m_lastReplyTime.
    const std::string reply = std::move(m_reply);
    m_reply.clear();
    m_lastReplyTime = Now();
    HandleReply(reply);
}

void CSwitchLink::HandleReply(const std::string& r) {
    char line[256];
    // The station digit at 1 and the antenna digit at 3 are worked out for every reply and used
    // only where a format needs them: "!1Fa;" logs station 1 TX antenna 37 (fast).
    const int s = At(r, 1) - '0';
    const int antenna = DecodeDigit(At(r, 3)) + 1;
    switch (r[0]) {
    case '!': {
        const char* format = nullptr;
        switch (At(r, 2)) {
        case 'C': format = "Station %d TX conflict for antenna %d"; break;
        case 'c': format = "Station %d RX conflict for antenna %d"; break;
        case 'F': format = "Station %d TX antenna now %d (fast)"; break;
        case 'f': format = "Station %d RX antenna now %d (fast)"; break;
        case 'S': format = "Station %d TX antenna now %d (slow)"; break;
        case 's': format = "Station %d RX antenna now %d (slow)"; break;
        case 'A': format = "Station %d alternate antenna now %d (no conflict)"; break;
        case 'a': format = "Station %d alternate antenna now %d (conflict)"; break;
        case 'X':
            if (At(r, 1) == '0') Log("Station 0 relays have changed");
            else Log(Format("Station %d extra relays have changed", s));
            return;
        default:
            Log("Unknown antenna status" + r);
            return;
        }
        std::snprintf(line, sizeof line, format, s, antenna);
        Log(line);
        return;
    }
    case '"':
        if (At(r, 1) == 'B') {
            // '"B', then four runs of six characters (state, TX, RX, alternate), then ';' make 27
            // characters, with station n's entries at 1+n, 7+n, 13+n and 19+n.
            if (r.size() != 27) {
                Log("Bad status reply " + r);
                return;
            }
            for (int n = 1; n <= kStations; ++n) {
                std::snprintf(line, sizeof line, "Station %d (%c): TX Ant %02d   RX Ant %02d   Alt Ant %02d",
                              n, r[1 + n], DecodeDigit(r[7 + n]) + 1, DecodeDigit(r[13 + n]) + 1,
                              DecodeDigit(r[19 + n]) + 1);
                Log(line);
            }
        } else if (At(r, 1) == 'I') {
            int mask = 0;
            // Digits '1' to '6' set bits 0 to 5, so "\"I13;" gives mask 0b101 = 5.
            for (size_t i = 2; i < r.size() && r[i] != ';'; ++i)
                if (r[i] >= '1' && r[i] <= '6') mask |= 1 << (r[i] - '1');
            if (m_window) m_window->PostPolarityFlags(mask);
        }
        return;
    case '(':
    case ')': {
        std::string text = "Inhibited: ";
        // Lists each character after the first, comma separated: "(13;" gives "Inhibited: 1, 3".
        for (size_t i = 1; i < r.size() && r[i] != ';'; ++i) {
            if (i > 1) text += ", ";
            text += r[i];
        }
        Log(text);
        return;
    }
    case '#':
        // Only a 6-character reply shaped like "#0-xx;" with two hex digits counts as dump data,
        // and only while a dump runs.
        if (m_dump.active && r.size() == 6 && r[1] == '0' && r[2] == '-' && HexValue(r[3]) >= 0 &&
            HexValue(r[4]) >= 0) {
            HandleDumpByte(r);
        } else {
            Log("Debug: " + r);
        }
        return;
    case ':': {
        // The version's three digits, at least one digit of the ID, then ';'. Anything shorter
        // or otherwise would read a version from the terminator and replace a good unit ID.
        bool wellFormed = r.size() >= 6;
        // Every character between the leading ':' and the last one must be a digit.
        for (size_t i = 1; wellFormed && i + 1 < r.size(); ++i)
            wellFormed = r[i] >= '0' && r[i] <= '9';
        if (!wellFormed) {
            Log("Bad identity reply " + r);
            return;
        }
        long long id = 0;
        // The ID is the digits from index 4 on, capped at INT_MAX: ":123045;" gives version 1.23
        // and unit ID 45.
        for (size_t i = 4; i < r.size() && r[i] >= '0' && r[i] <= '9'; ++i) {
            id = id * 10 + (r[i] - '0');
            if (id > INT_MAX) id = INT_MAX;
        }
        m_unitId = int(id);
        Log(Format2("Switch version %d.%d", At(r, 1) - '0', (At(r, 2) - '0') * 10 + (At(r, 3) - '0')));
        return;
    }
    case '<':
        Log(Format2("Station %d is transmitting on antenna %d", s, DecodeDigit(At(r, 2)) + 1));
        return;
    case '>':
        Log(Format2("Station %d is receiving on antenna %d", s, DecodeDigit(At(r, 2)) + 1));
        return;
    case '?':
        Log("Switch reports error: " + r);
        return;
    case '|':
        HandleRelayReport(r);
        return;
    default:
        return;   // the poll answers "';" and ".;" among them: only the reply time counts
    }
}

void CSwitchLink::HandleRelayReport(const std::string& r) {
    if (r.size() != 13) {
        Log("Bad relay report " + r);
        return;
    }
    std::string line = "Relays: ";
    int onLine = 0, total = 0;
    for (int relay = 1; relay <= kRelays; ++relay) {
        // Six relays per character, counted from the end: relays 1-6 are bits of r[11], 7-12 of
        // r[10], and so on. A '5' at r[11] (bits 0 and 2) means relays 01 and 03.
        const int digit = DecodeDigit(r[11 - (relay - 1) / 6]);
        if (!(digit & (1 << ((relay - 1) % 6)))) continue;
        line += Format("%.2d ", relay);
        ++total;
        // Continuation lines are indented by eight spaces, the width of "Relays: ".
        if (++onLine == kRelaysPerLine) {
            Log(line);
            line = "        ";
            onLine = 0;
        }
    }
    if (onLine > 0) Log(line);
    if (total == 0) Log("No relays set");
}

// ---- commands ----

void CSwitchLink::Reset() {
    Write("*0;");
    m_operating = false;
}
void CSwitchLink::SetWaitMode(int station, bool wait) {
    Write(std::string("/") + (wait ? 'W' : 'I') + std::to_string(station) + ";");
}
void CSwitchLink::SetPolarity(int station, bool flag) {
    Write(std::string("^") + (flag ? 'E' : 'I') + std::to_string(station) + ";");
}
void CSwitchLink::SetInhibit(int station) { Write("(" + std::to_string(station) + ";"); }
void CSwitchLink::ClearInhibit(int station) { Write(")" + std::to_string(station) + ";"); }
void CSwitchLink::SetRxDelay(int station, int delay) {
    // Station and delay are joined with no separator: station 2 with delay 15 gives \215;.
    Write("\\" + std::to_string(station) + std::to_string(delay) + ";");
}
void CSwitchLink::SetWaitDelay(int delay) { Write("[" + std::to_string(delay) + ";"); }
void CSwitchLink::SetInterruptDelay(int delay) { Write("]" + std::to_string(delay) + ";"); }
void CSwitchLink::SetUnitId(int id) { Write(":" + std::to_string(id) + ";"); }
void CSwitchLink::Poll() { Write("';"); }
void CSwitchLink::EnterBootloader() { Write("#X;"); }
void CSwitchLink::QueryRelays() { Write("|;"); }
void CSwitchLink::QueryStatus() { Write("\"B;"); }
void CSwitchLink::SetConflictResolver(bool on) { Write(on ? "*R;" : "*r;"); }

std::string CSwitchLink::AntennaCommand(int station, int tx, int rx,
                                        const uint8_t (&relays)[kStations][kAntennas][kRelays]) {
    station = ClampStation(station);
    char letter;
    int antenna;
    // A negative tx gives an 'R' command for rx, a negative rx gives 'T' for tx, and both valid
    // gives 'B' using tx's antenna and relays only. Station 2, tx 5, rx -1 with relays 3 and 10
    // gives "!2T53A;".
    if (tx < 0) {
        letter = 'R';
        antenna = rx;
    } else if (rx < 0) {
        letter = 'T';
        antenna = tx;
    } else {
        letter = 'B';
        antenna = tx;
    }
    antenna = ClampAntenna(antenna);
    return "!" + std::to_string(station) + letter + Digit(antenna) +
           RelayDigits(relays[station - 1][antenna]) + ";";
}

std::string CSwitchLink::AlternateCommand(int station, int alternate,
                                          const uint8_t (&relays)[kStations][kAntennas][kRelays]) {
    station = ClampStation(station);
    alternate = ClampAntenna(alternate);
    return "!" + std::to_string(station) + "A" + Digit(alternate) +
           RelayDigits(relays[station - 1][alternate]) + ";";
}

std::vector<std::string> CSwitchLink::AlternateListCommands(const uint8_t (&alternates)[kStations][kStations]) {
    std::vector<std::string> out;
    for (int s = 0; s < kStations; ++s) {
        std::string cmd = "@";
        // Station index 0 with alternates at 1 and 3 gives "@124;"; a station with no alternates
        // still gets its command.
        cmd += char('1' + s);
        for (int t = 0; t < kStations; ++t)
            if (alternates[s][t] == 1) cmd += char('1' + t);
        out.push_back(cmd + ";");
    }
    return out;
}

void CSwitchLink::SendAntenna(int station, int tx, int rx,
                              const uint8_t (&relays)[kStations][kAntennas][kRelays]) {
    Write(AntennaCommand(station, tx, rx, relays));
}

void CSwitchLink::SendAlternate(int station, int alternate,
                                const uint8_t (&relays)[kStations][kAntennas][kRelays]) {
    Write(AlternateCommand(station, alternate, relays));
}

void CSwitchLink::SendAlternateLists(const uint8_t (&alternates)[kStations][kStations]) {
    for (const auto& cmd : AlternateListCommands(alternates)) Write(cmd);
}

std::vector<std::string> CSwitchLink::UploadPieces(const SwitchTables& t) {
    std::vector<std::string> out;
    // Pieces are written back to back, so each head ";';%C" ends the command before it and starts
    // the next; the lone ";" closes the last group.
    out.push_back("%0");
    TrianglePairs(t.m_conflicts, 1, ";';%C", out);
    out.push_back(";");
    for (int s = 0; s < kStations; ++s) {
        std::string cmd = "~";
        cmd += Digit(s + 1);
        for (int u = 0; u < kStations; ++u)
            if (t.m_inhibits[s][u] == 1) cmd += Digit(u + 1);
        out.push_back(cmd + ";");
    }
    int fast = 0;
    for (int i = 0; i < kAntennas; ++i)
        for (int j = 0; j <= i; ++j) fast += t.m_fast[i][j] == 1;
    // At 2048 or more fast pairs, the command switches to &1 and lists the pairs not marked fast,
    // under &f heads.
    if (fast >= 2048) {
        out.push_back("&1");
        TrianglePairs(t.m_fast, 0, ";';&f", out);
    } else {
        out.push_back("&0");
        TrianglePairs(t.m_fast, 1, ";';&F", out);
    }
    out.push_back(";");
    for (int s = 0; s < kStations; ++s)
        out.push_back(std::string("!") + Digit(s + 1) + "S0" + RelayDigits(t.m_setOnTransmit[s]) + ";");
    for (int s = 0; s < kStations; ++s)
        out.push_back(std::string("!") + Digit(s + 1) + "C0" + RelayDigits(t.m_resetOnTransmit[s]) + ";");
    for (auto& cmd : AlternateListCommands(t.m_alternates)) out.push_back(std::move(cmd));
    out.push_back("*ATI;*1;");
    return out;
}

void CSwitchLink::UploadTables(const SwitchTables& t) {
    for (const auto& piece : UploadPieces(t)) Write(piece);
    // Write only logs its failures, so this is set once every piece was handed over.
    m_operating = true;
}

// ---- memory dump ----

void CSwitchLink::StartDump(int first, int last, const std::string& path) {
    if (m_dump.file) {
        std::fclose(m_dump.file);
        m_dump.file = nullptr;
    }
    // Both ends are clamped into 0..kDumpBytes-1 with last never below first: first -5 and last 3
    // give 0..3.
    first = first < 0 ? 0 : first >= kDumpBytes ? kDumpBytes - 1 : first;
    last = last < first ? first : last >= kDumpBytes ? kDumpBytes - 1 : last;
    m_dump.active = true;
    m_dump.first = first;
    m_dump.last = last;
    // An empty path sends the listing to the log. A file that will not open cancels the dump
    // before any request.
    if (!path.empty()) {
        m_dump.file = std::fopen(path.c_str(), "w");
        if (!m_dump.file) {
            char line[1100];
            std::snprintf(line, sizeof line, "Cannot open file %s", path.c_str());
            Log(line);
            m_dump.active = false;
            return;
        }
    }
    m_dump.current = first;
    RequestDumpByte();
}

void CSwitchLink::RequestDumpByte() {
    // The time-out clock restarts at each request, so CheckDumpTimeout times one byte, not the
    // whole dump. Address 255 goes out as "#FF;".
    m_dump.lastAnswer = Now();
    char cmd[16];
    std::snprintf(cmd, sizeof cmd, "#%X;", m_dump.current);
    Write(cmd);
}

void CSwitchLink::HandleDumpByte(const std::string& r) {
    m_dump.data[m_dump.current] = uint8_t(HexValue(r[3]) * 16 + HexValue(r[4]));
    if (m_dump.current < m_dump.last) {
        ++m_dump.current;
        RequestDumpByte();
    } else {
        ShowDump();
    }
}

void CSwitchLink::CheckDumpTimeout(int timeoutSeconds) {
    // Nothing happens while the last request is no older than timeoutSeconds, as measured by Now.
    if (!m_dump.active || Now() - m_dump.lastAnswer <= timeoutSeconds) return;
    m_dump.active = false;
    if (m_dump.file) {
        std::fclose(m_dump.file);
        m_dump.file = nullptr;
    }
    char line[128];
    std::snprintf(line, sizeof line, "Memory dump timed out at address 0x%x", m_dump.current);
    Log(line);
}

void CSwitchLink::ShowDump() {
    const int perLine = m_dump.file ? 16 : 8;
    std::string hex, chars;
    int lineStart = -1, inLine = 0;
    auto flush = [&] {
        if (inLine == 0) return;
        char head[16];
        std::snprintf(head, sizeof head, "%04x: ", lineStart);
        const std::string text = head + hex + "   " + chars;
        if (m_dump.file) std::fprintf(m_dump.file, "%s\n", text.c_str());
        else Log(text);
        hex.clear();
        chars.clear();
        inLine = 0;
    };
    for (int a = m_dump.first; a <= m_dump.last; ++a) {
        // Skips the addresses between the registers and kFirstListedMemory by jumping to 255,
        // which ++a turns into 256. A line still open at 31 goes on with 256 under its first
        // address.
        if (a > kLastRegister && a < kFirstListedMemory) {
            a = kFirstListedMemory - 1;
            continue;
        }
        if (inLine == 0) lineStart = a;
        const uint8_t b = m_dump.data[a];
        char cell[8];
        std::snprintf(cell, sizeof cell, "%02x ", b);
        hex += cell;
        // Bytes 0x20 to 0x7F show as themselves, others as '.'; each is followed by a space.
        chars += (b >= 0x20 && b <= 0x7F) ? char(b) : '.';
        chars += ' ';
        if (++inLine == perLine) flush();
    }
    flush();
    if (m_dump.file) {
        Log("Memory dump complete");
        std::fclose(m_dump.file);
        m_dump.file = nullptr;
    }
    // The dump ends here either way; only a file dump logs completion.
    m_dump.active = false;
}

}  // namespace benchkit
