/*
 * Implements a command interpreter and antenna-switching engine for a host connection: bytes are
 * framed into commands between '$' and ';', dispatched on their first character, and answered
 * through m_host.Send, while relay and display state goes out through m_host.ShowOutputs. Commands
 * store per-station requests as pending bit masks, with one bit per station. ProcessRequests
 * decides which requests can be granted against the conflict table, wait mode and groups, copies
 * the granted ones into each Station, and UpdateOutputs turns the result into the relay word
 * m_outputs. Until operate mode is entered with "*1", no request is granted and every station is
 * shown inhibited; Reset returns everything to that state, and SetTransmit feeds transmit inputs
 * into the same path.
 */
#include "emulator/CSwitchFirmware.h"

#include <cstring>

namespace emulator {

namespace {

const char kInvalidArgument[] = "?A;";
const char kUnknownSubcommand[] = "?a;";
const char kUnknownCommand[] = "?U;";
const char kBufferOverflow[] = "?F;";

// Mask with one bit for each of the six stations; Reset also puts every station into wait mode
// with it.
const unsigned kAllStations = 0x3F;

inline unsigned Bit(int station) { return 1u << station; }
// Stations are numbered from 0 inside the engine and from '1' on the wire, so StationChar(0) is
// '1'.
inline char StationChar(int station) { return char('1' + station); }

}  // namespace

CSwitchFirmware::CSwitchFirmware(ISwitchHost& host) : m_host(host) {
    std::memset(m_buffer, 0, sizeof m_buffer);
    std::memset(m_conflict, 0, sizeof m_conflict);
    std::memset(m_fast, 0, sizeof m_fast);
    std::memset(m_group, 0, sizeof m_group);
}

// ---------------------------------------------------------------------------------------------
// Framing

void CSwitchFirmware::ReceiveChar(char ch) {
    const unsigned char c = static_cast<unsigned char>(ch);
    if (c < 0x20 || c >= 0x80) return;   // control bytes and bytes from 0x80 are ignored
    // '$' starts a command and throws away any partial one, along with its overflow flag.
    if (c == '$') {
        m_count = 0;
        m_overflow = false;
        return;
    }
    if (c != ';') {
        // Room is kept for the ";": a command holds at most 128 characters with it. What
        // does not fit is never stored; the command is refused at its ";".
        if (m_count < kCommandBufferSize - 1) m_buffer[m_count++] = char(c);
        else m_overflow = true;
        return;
    }
    // A command that overflowed is refused only once its ';' arrives, with a single error, and
    // nothing of it is executed.
    if (m_overflow) {
        m_count = 0;
        m_overflow = false;
        Error(kBufferOverflow);
        return;
    }
    // The spare slot kept by the length check above makes room for the terminator after the stored
    // characters.
    m_buffer[m_count] = ';';
    const int n = m_count;
    m_count = 0;   // the buffer is free again; Execute reads the characters left in it
    Execute(m_buffer, n);
}

// Pending and inhibited flags are read from the masks. inhibited reflects m_inhibit alone, not the
// stations added through the inhibit lists of transmitting stations.
CSwitchFirmware::StationView CSwitchFirmware::View(int station) const {
    const Station& st = m_stations[station];
    StationView v;
    v.tx = st.currentTx;
    v.rx = st.currentRx;
    v.shownRx = st.shownRx;
    v.txRelays = st.grantedTx;
    v.rxRelays = st.grantedRx;
    v.listenRelays = st.rxInUse;
    v.pendingTx = (m_pendingTx & Bit(station)) != 0;
    v.pendingRx = (m_pendingRx & Bit(station)) != 0;
    v.inhibited = (m_inhibit & Bit(station)) != 0;
    return v;
}

void CSwitchFirmware::Receive(const char* data, size_t n) {
    for (size_t i = 0; i < n; ++i) ReceiveChar(data[i]);
}

// n counts the characters before the ';', so an empty "$;" is an unknown command. The first
// character chooses the handler and the rest is passed as its arguments: "!1T3;" calls
// StationCommand with "1T3" and 3.
void CSwitchFirmware::Execute(const char* cmd, int n) {
    if (n == 0) {
        Error(kUnknownCommand);
        return;
    }
    const char* args = cmd + 1;
    const int argc = n - 1;
    switch (cmd[0]) {
    case '!': StationCommand(args, argc); break;
    case '"': StatusCommand(args, argc); break;
    case '#': break;   // memory reads and firmware loading: not emulated
    case '%': ConflictCommand(args, argc); break;
    case '&': FastCommand(args, argc); break;
    // Operate-mode query: replies "';" in operate mode and ".;" otherwise.
    case '\'': m_host.Send(m_operate ? "';" : ".;"); break;
    case '(': InhibitCommand(args, argc, true); break;
    case ')': InhibitCommand(args, argc, false); break;
    case '*': ModeCommand(args, argc); break;
    case '/': WaitCommand(args, argc); break;
    case ':': IdentityCommand(args, argc); break;
    case '=': FlagCommand(args, argc, 'T', 'A', &Station::inhibitOnlyOnTransmit); break;
    case '@': StationListCommand(args, argc, &Station::alternateList); break;
    case '~': StationListCommand(args, argc, &Station::inhibitList); break;
    case '[': case ']': case '\\': break;   // delays: accepted, no effect in the emulation
    case '^': FlagCommand(args, argc, 'E', 'I', &Station::polarity); break;
    case '_': GroupCommand(args, argc); break;
    case '|': RelayReport(); break;
    default: Error(kUnknownCommand); break;
    }
}

// ---------------------------------------------------------------------------------------------
// Commands

void CSwitchFirmware::StationCommand(const char* args, int n) {
    // Layout is station, letter, antenna, then from index 3 the relay characters; each is decoded
    // by DecodeDigit to a relay number r and sets bit r. At least three characters are needed even
    // for letters that take no antenna.
    if (n < 3) {
        Error(kInvalidArgument);
        return;
    }
    const char s = args[0];
    if (s < '0' || s > '6') {
        Error(kInvalidArgument);
        return;
    }
    Relays relays = 0;
    for (int i = 3; i < n; ++i) {
        int r = 0;
        if (!DecodeDigit(args[i], r)) {
            Error(kInvalidArgument);
            return;
        }
        relays |= Relays(1) << r;
    }
    // Station '0' sets the common relays, which UpdateOutputs always includes whatever the
    // stations do; the letter and antenna are ignored.
    if (s == '0') {
        m_common = relays;
        UpdateOutputs();
        return;
    }
    const int st = s - '1';
    Station& station = m_stations[st];
    const char letter = args[1];
    int antenna = kNoAntenna;
    // Letters X, S and C leave args[2] unread.
    const bool needsAntenna = letter == 'T' || letter == 'R' || letter == 'B' || letter == 'A';
    if (needsAntenna && !DecodeDigit(args[2], antenna)) {
        Error(kInvalidArgument);
        return;
    }
    switch (letter) {
    case 'T':
    case 'R':
    case 'B':
        // 'T' fills only the transmit request, 'R' only the receive request, and 'B' both.
        if (letter != 'R') {
            station.requestedTx = antenna;
            station.requestedTxRelays = relays;
            m_pendingTx |= Bit(st);
        }
        if (letter != 'T') {
            station.requestedRx = antenna;
            station.requestedRxRelays = relays;
            m_pendingRx |= Bit(st);
        }
        break;
    case 'A':
        station.alternate = antenna;
        station.alternateRelays = relays;
        m_pendingAlternate |= Bit(st);
        break;
    case 'X':
        station.requestedExtra = relays;
        m_pendingExtra |= Bit(st);
        break;
    case 'S': station.setOnTransmit = relays; break;
    case 'C': station.clearOnTransmit = relays; break;
    default: Error(kInvalidArgument); break;
    }
    // After an unknown letter the error is sent and this still runs, with no new request stored.
    // Outside operate mode it only refreshes the outputs, and the requests stay pending.
    ProcessRequests();
}

void CSwitchFirmware::StatusCommand(const char* args, int n) {
    const char what = n > 0 ? args[0] : '\0';
    std::string reply = "\"";
    if (what == 'B') {
        reply += 'B';
        for (int s = 0; s < kStationCount; ++s) {
            reply += (m_inhibit & Bit(s)) ? 'I' : (m_transmit & Bit(s)) ? 'T' : 'R';
        }
        for (const auto& st : m_stations) reply += DigitChar(st.shownTx);
        for (const auto& st : m_stations) reply += DigitChar(st.shownRx);
        for (const auto& st : m_stations) reply += DigitChar(st.alternate);
    } else if (what == 'I') {
        reply += 'I';
        for (int s = 0; s < kStationCount; ++s) {
            if (m_stations[s].polarity) reply += StationChar(s);
        }
    } else {
        Error(kInvalidArgument);
        return;
    }
    reply += ';';
    m_host.Send(reply);
}

// Each pair is written in both orders, so the table stays symmetric. Pairs are stored as they are
// read: a list of three digits stores the first pair and then errors on the lone third.
void CSwitchFirmware::PairTable(bool (*table)[kAntennaCount], const char* pairs, int n,
                                bool value) {
    for (int i = 0; i < n; i += 2) {
        int a = 0, b = 0;
        if (i + 1 >= n || !DecodeDigit(pairs[i], a) || !DecodeDigit(pairs[i + 1], b)) {
            Error(kInvalidArgument);
            return;
        }
        table[a][b] = value;
        table[b][a] = value;
    }
}

void CSwitchFirmware::ConflictCommand(const char* args, int n) {
    const char what = n > 0 ? args[0] : '\0';
    switch (what) {
    // '1' sets every entry, including each antenna paired with itself.
    case '0': std::memset(m_conflict, 0, sizeof m_conflict); break;
    case '1': std::memset(m_conflict, 1, sizeof m_conflict); break;
    case 'C': PairTable(m_conflict, args + 1, n - 1, true); break;
    case 'c': PairTable(m_conflict, args + 1, n - 1, false); break;
    default: Error(kUnknownSubcommand); break;
    }
}

void CSwitchFirmware::FastCommand(const char* args, int n) {
    const char what = n > 0 ? args[0] : '\0';
    switch (what) {
    case '0': std::memset(m_fast, 0, sizeof m_fast); break;
    case '1': std::memset(m_fast, 1, sizeof m_fast); break;
    case 'F': PairTable(m_fast, args + 1, n - 1, true); break;
    case 'f': PairTable(m_fast, args + 1, n - 1, false); break;
    default: Error(kUnknownSubcommand); break;
    }
}

// Letters are taken in order; an unknown one sends an error and processing goes on with the next
// letter, so "*AT" turns on both antenna and transmit reports.
void CSwitchFirmware::ModeCommand(const char* args, int n) {
    for (int i = 0; i < n; ++i) {
        switch (args[i]) {
        case '0':
            Reset();
            return;   // the letters after a reset are ignored
        case '1':
            m_operate = true;
            // Outputs are refreshed, but pending requests are granted only at the next
            // ProcessRequests, which follows a station command or a transmit change.
            UpdateOutputs();
            return;   // and so are those after entering operate mode
        case 'A': m_antennaReports = true; break;
        case 'a': m_antennaReports = false; break;
        case 'T': m_transmitReports = true; break;
        case 't': m_transmitReports = false; break;
        case 'X': m_extraReports = true; break;
        case 'x': m_extraReports = false; break;
        case 'I': case 'i': case 'R': case 'r': break;   // accepted, no effect here
        default: Error(kInvalidArgument); break;
        }
    }
}

// With no argument it only replies; "42" sets the ID to 42 and the reply ends in "42;".
void CSwitchFirmware::IdentityCommand(const char* args, int n) {
    if (n > 0) {
        // One or two decimal digits. Anything else is refused and the ID stays as it was.
        const bool ok = n <= 2 && args[0] >= '0' && args[0] <= '9' &&
                        (n == 1 || (args[1] >= '0' && args[1] <= '9'));
        if (!ok) {
            Error(kInvalidArgument);
            return;
        }
        m_unitId = n == 1 ? args[0] - '0' : (args[0] - '0') * 10 + (args[1] - '0');
    }
    m_host.Send(":" + std::string(kFirmwareVersion) + std::to_string(m_unitId) + ";");
}

// Stations before a bad character are already changed, but the outputs are refreshed only when
// every character was valid.
void CSwitchFirmware::InhibitCommand(const char* args, int n, bool set) {
    for (int i = 0; i < n; ++i) {
        int s = 0;
        if (!DecodeStation(args[i], s)) {
            Error(kInvalidArgument);
            return;
        }
        if (set) m_inhibit |= Bit(s);
        else m_inhibit &= ~Bit(s);
    }
    UpdateOutputs();
}

// The member pointer selects alternateList or inhibitList. The list is replaced, not extended: it
// is cleared first, so a bad entry or the station itself leaves only the entries read before it.
void CSwitchFirmware::StationListCommand(const char* args, int n, unsigned Station::*list) {
    int s = 0;
    if (n < 1 || !DecodeStation(args[0], s)) {
        Error(kInvalidArgument);
        return;
    }
    unsigned& mask = m_stations[s].*list;
    mask = 0;
    for (int i = 1; i < n; ++i) {
        int other = 0;
        if (!DecodeStation(args[i], other) || other == s) {
            Error(kInvalidArgument);
            return;
        }
        mask |= Bit(other);
    }
}

// '0' or '1' sets the flag on every station; otherwise setLetter or clearLetter is followed by the
// stations to change, and each valid station before a bad character is already changed.
void CSwitchFirmware::FlagCommand(const char* args, int n, char setLetter, char clearLetter,
                                  bool Station::*flag) {
    const char what = n > 0 ? args[0] : '\0';
    if (what == '0' || what == '1') {
        for (auto& st : m_stations) st.*flag = what == '1';
        return;
    }
    if (what != setLetter && what != clearLetter) {
        Error(kInvalidArgument);
        return;
    }
    for (int i = 1; i < n; ++i) {
        int s = 0;
        if (!DecodeStation(args[i], s)) {
            Error(kInvalidArgument);
            return;
        }
        m_stations[s].*flag = what == setLetter;
    }
}

// 'W' puts the listed stations into wait mode and 'I' takes them out; after Reset every station
// waits.
void CSwitchFirmware::WaitCommand(const char* args, int n) {
    const char what = n > 0 ? args[0] : '\0';
    if (what != 'W' && what != 'I') {
        Error(kInvalidArgument);
        return;
    }
    for (int i = 1; i < n; ++i) {
        int s = 0;
        if (!DecodeStation(args[i], s)) {
            Error(kInvalidArgument);
            return;
        }
        if (what == 'W') m_wait |= Bit(s);
        else m_wait &= ~Bit(s);
    }
}

// Pairs are read as an antenna digit and a group digit. Group 0 means no group: ProcessRequests
// then holds a transmit request only for its own station and never holds a receive request.
void CSwitchFirmware::GroupCommand(const char* args, int n) {
    const char what = n > 0 ? args[0] : '\0';
    if (what == '0') {
        std::memset(m_group, 0, sizeof m_group);
        return;
    }
    if (what != 'S') {
        Error(kInvalidArgument);
        return;
    }
    for (int i = 1; i < n; i += 2) {
        int antenna = 0, group = 0;
        if (i + 1 >= n || !DecodeDigit(args[i], antenna) || !DecodeDigit(args[i + 1], group)) {
            Error(kInvalidArgument);
            return;
        }
        m_group[antenna] = group;
    }
}

void CSwitchFirmware::RelayReport() {
    // Relays 63 down to 0 into an accumulator; a digit is written after relays 60, 54, ... 0.
    std::string reply = "|";
    int acc = 0;
    // Only the first digit holds four relays (63 down to 60); the others hold six each. When only
    // relay 0 is on, the last digit is DigitChar(1) and all the others are DigitChar(0).
    for (int r = kRelayCount - 1; r >= 0; --r) {
        acc = (acc << 1) | int((m_outputs >> r) & 1);
        if (r % 6 == 0) {
            reply += DigitChar(acc);
            acc = 0;
        }
    }
    reply += ';';
    m_host.Send(reply);
}

// ---------------------------------------------------------------------------------------------
// Transmit inputs, reset

void CSwitchFirmware::SetTransmit(int station, bool on) {
    // Station numbers here start at 1; any other number is ignored.
    if (station < 1 || station > kStationCount) return;
    const int s = station - 1;
    // Taken before m_transmit changes: if station 1 is already transmitting and station 2 is on
    // its inhibit list, station 2 starting to transmit sends no report.
    const unsigned effective = EffectiveInhibit();
    if (on) m_transmit |= Bit(s);
    else m_transmit &= ~Bit(s);
    if (m_transmitReports && !(effective & Bit(s))) {
        std::string report;
        // '<' for start and '>' for end, then the station and its shown receive antenna.
        report += on ? '<' : '>';
        report += StationChar(s);
        report += DigitChar(m_stations[s].shownRx);
        report += ';';
        m_host.Send(report);
    }
    ProcessRequests();
}

void CSwitchFirmware::Reset() {
    m_count = 0;
    m_overflow = false;
    m_operate = false;
    m_unitId = 0;
    m_antennaReports = m_transmitReports = m_extraReports = false;
    m_inhibit = 0;
    m_wait = kAllStations;
    m_transmit = m_previousTransmit = 0;
    m_pendingTx = m_pendingRx = m_pendingAlternate = m_pendingExtra = 0;
    std::memset(m_conflict, 0, sizeof m_conflict);
    std::memset(m_fast, 0, sizeof m_fast);
    std::memset(m_group, 0, sizeof m_group);
    m_common = m_latched = m_outputs = 0;
    // With m_operate cleared, the UpdateOutputs that follows only calls Show(false).
    for (auto& st : m_stations) st = Station{};
    UpdateOutputs();
}

// ---------------------------------------------------------------------------------------------
// The antenna engine

unsigned CSwitchFirmware::EffectiveInhibit() const {
    unsigned effective = m_inhibit;
    for (int s = 0; s < kStationCount; ++s) {
        if ((m_transmit & Bit(s)) && !(effective & Bit(s))) effective |= m_stations[s].inhibitList;
    }
    return effective;
}

unsigned CSwitchFirmware::ActiveTransmitters(unsigned effectiveInhibit) const {
    return m_transmit & ~effectiveInhibit & kAllStations;
}

// Stations named in the alternate list of any active transmitter.
unsigned CSwitchFirmware::ForcedAlternates(unsigned active) const {
    unsigned forced = 0;
    for (int s = 0; s < kStationCount; ++s) {
        if (active & Bit(s)) forced |= m_stations[s].alternateList;
    }
    return forced;
}

// Each other station counts with its requested antenna if it is in the candidate set, otherwise
// with its current one, and both its transmit and receive antennas are checked against antenna a.
bool CSwitchFirmware::Conflicts(int self, int a, unsigned txSet, unsigned rxSet) const {
    for (int c = 0; c < kStationCount; ++c) {
        if (c == self) continue;
        const Station& other = m_stations[c];
        const int tx = (txSet & Bit(c)) ? other.requestedTx : other.currentTx;
        const int rx = (rxSet & Bit(c)) ? other.requestedRx : other.currentRx;
        if (m_conflict[a][tx] || m_conflict[a][rx]) return true;
    }
    return false;
}

// Tries ever smaller subsets until one has no conflict, and returns it, or 0. For requests of
// stations 0 and 2 (bits 101) it tries 101, then 100, then 001, then 0, so station 0 is dropped
// before station 2. Each conflicting station is reported only once, until a grant clears its flag.
unsigned CSwitchFirmware::Decide(unsigned requests, unsigned others, bool transmit) {
    // Subsets of the requests in decreasing numeric order: higher stations' requests survive
    // longest.
    unsigned sub = requests;
    while (sub != 0) {
        bool any = false;
        for (int b = 0; b < kStationCount; ++b) {
            if (!(sub & Bit(b))) continue;
            Station& st = m_stations[b];
            const int antenna = transmit ? st.requestedTx : st.requestedRx;
            if (!(transmit ? Conflicts(b, antenna, sub, others) : Conflicts(b, antenna, others, sub))) continue;
            any = true;
            bool& reported = transmit ? st.txConflictReported : st.rxConflictReported;
            if (m_antennaReports && !reported) {
                m_host.Send(std::string("!") + StationChar(b) + (transmit ? "C" : "c") + DigitChar(antenna) + ";");
                reported = true;
            }
        }
        if (!any) break;
        sub = (sub - 1) & requests;
    }
    return sub;
}

void CSwitchFirmware::ProcessRequests() {
    if (!m_operate) {
        UpdateOutputs();
        return;
    }
    unsigned T = m_pendingTx;
    unsigned R = m_pendingRx;
    const unsigned active = ActiveTransmitters(EffectiveInhibit());

    // Extras wait until the station no longer transmits.
    for (int s = 0; s < kStationCount; ++s) {
        // An extra request stays pending while its station transmits.
        if (!(m_pendingExtra & Bit(s)) || (active & Bit(s))) continue;
        Station& st = m_stations[s];
        st.extraInUse = st.requestedExtra;
        st.txInUse = st.grantedTx | st.extraInUse;
        if (m_extraReports) m_host.Send(std::string("!") + StationChar(s) + "X;");
        m_pendingExtra &= ~Bit(s);
    }

    const unsigned forced = ForcedAlternates(active);

    // Stations pending for transmit whose requested or current transmit antenna is in group g.
    auto groupMembers = [this](int g) {
        unsigned members = 0;
        for (int d = 0; d < kStationCount; ++d) {
            if (!(m_pendingTx & Bit(d))) continue;
            const Station& st = m_stations[d];
            if (m_group[st.requestedTx] == g || m_group[st.currentTx] == g) members |= Bit(d);
        }
        return members;
    };
    // A request is held if any member of its set is in wait mode and any member is transmitting,
    // not necessarily the same one: with stations 1 and 2 in a group, station 1 waiting and
    // station 2 transmitting, both are held.
    auto heldByWait = [&](unsigned members) { return (members & m_wait) && (members & active); };

    // Wait mode, transmit side.
    for (int c = 0; c < kStationCount; ++c) {
        if (!(m_pendingTx & Bit(c))) continue;
        const int g = m_group[m_stations[c].requestedTx];
        // With group 0 the set is the station alone, so a waiting station cannot change its
        // transmit antenna while it transmits.
        const unsigned members = g == 0 ? Bit(c) : groupMembers(g);
        if (heldByWait(members)) T &= ~Bit(c);
    }
    // Wait mode, receive side: only requests for an antenna of a group.
    for (int c = 0; c < kStationCount; ++c) {
        if (!(m_pendingRx & Bit(c))) continue;
        const int g = m_group[m_stations[c].requestedRx];
        if (g != 0 && heldByWait(groupMembers(g))) R &= ~Bit(c);
    }

    // Transmit requests are decided with the receive requests of R counted as granted, then the
    // receive requests against that transmit side. A receive request refused there leaves its
    // station on the antenna it has, which the transmit side was not checked against: the
    // transmit side is decided again with R as it stands, until neither changes. R only shrinks,
    // so this ends; requests granted together still switch together in one pass.
    unsigned S = Decide(T, R, true);
    while (R != 0) {
        const unsigned granted = Decide(R, S, false);
        if (granted == R) break;
        R = granted;
        // With m_decideOnce the transmit side is not decided again after the first refusal of
        // receive requests.
        if (m_decideOnce) break;
        S = Decide(T, R, true);
    }

    // Alternates of the stations that active transmitters force to them.
    for (int a = 0; a < kStationCount; ++a) {
        if (!(forced & Bit(a))) continue;
        Station& st = m_stations[a];
        // A conflicting alternate antenna uses no relays at all rather than relays that conflict.
        st.alternateInUse = Conflicts(a, st.alternate, S, R) ? 0 : st.alternateRelays;
    }

    // Nothing was granted: every pending mask, including alternates, is kept for the next call.
    if (S == 0 && R == 0) {
        UpdateOutputs();
        return;
    }

    for (int s = 0; s < kStationCount; ++s) {
        if (!(S & Bit(s))) continue;
        Station& st = m_stations[s];
        st.currentTx = st.shownTx = st.requestedTx;
        st.grantedTx = st.requestedTxRelays;
        st.txInUse = st.grantedTx | st.extraInUse;
        st.txConflictReported = false;
    }
    for (int s = 0; s < kStationCount; ++s) {
        Station& st = m_stations[s];
        if (R & Bit(s)) {
            st.currentRx = st.requestedRx;
            st.grantedRx = st.requestedRxRelays;
            st.rxConflictReported = false;
        }
    }
    // Every station is worked out again, not only those just granted, because a grant changes
    // nothing about the fast table but a station's own transmit or receive antenna may have moved.
    for (auto& st : m_stations) {
        if (m_fast[st.currentRx][st.currentTx]) {
            st.shownRx = st.currentRx;
            st.rxInUse = st.grantedRx;
        } else {
            // Not a fast pair: the station listens on its transmit antenna.
            st.shownRx = st.currentTx;
            st.rxInUse = st.grantedTx;
        }
    }

    if (m_antennaReports) {
        for (int s = 0; s < kStationCount; ++s) {
            const Station& st = m_stations[s];
            // The same pair of entries as above in the other order, which PairTable always writes
            // together.
            const bool fast = m_fast[st.currentTx][st.currentRx];
            const std::string head = std::string("!") + StationChar(s);
            if (S & Bit(s)) m_host.Send(head + (fast ? "F" : "S") + DigitChar(st.currentTx) + ";");
            if (R & Bit(s)) m_host.Send(head + (fast ? "f" : "s") + DigitChar(st.currentRx) + ";");
            if (m_pendingAlternate & Bit(s)) m_host.Send(head + "A" + DigitChar(st.alternate) + ";");
        }
    }

    // Only granted bits are cleared; refused or held requests are tried again at the next command
    // or transmit change.
    m_pendingTx &= ~S;
    m_pendingRx &= ~R;
    m_pendingAlternate = 0;
    UpdateOutputs();
}

void CSwitchFirmware::UpdateOutputs() {
    if (!m_operate) {
        Show(false);
        return;
    }
    const unsigned effective = EffectiveInhibit();
    // A station starting to transmit sets its setOnTransmit relays and then clears its
    // clearOnTransmit relays, so a relay in both ends up cleared, and a later station's clear wins
    // over an earlier station's set. m_previousTransmit is updated only in operate mode, so
    // stations already transmitting when operate mode starts count as starting.
    const unsigned started = m_transmit & ~m_previousTransmit;
    for (int s = 0; s < kStationCount; ++s) {
        if (!(started & Bit(s))) continue;
        m_latched |= m_stations[s].setOnTransmit;
        m_latched &= ~m_stations[s].clearOnTransmit;
    }
    const unsigned active = ActiveTransmitters(effective);
    const unsigned forced = ForcedAlternates(active);
    Relays out = m_common | m_latched;
    for (int s = 0; s < kStationCount; ++s) {
        const Station& st = m_stations[s];
        // An inhibited station that transmits is not active and keeps its receive relays.
        if (active & Bit(s)) out |= st.txInUse;
        else if (forced & Bit(s)) out |= st.alternateInUse;
        else out |= st.rxInUse;
    }
    m_outputs = out;
    Show(true);
    m_previousTransmit = m_transmit;
}

void CSwitchFirmware::Show(bool operate) {
    SwitchDisplay d;
    d.relays = m_outputs;
    if (operate) {
        unsigned shownInhibit = EffectiveInhibit();
        for (int s = 0; s < kStationCount; ++s) {
            // A station flagged to be inhibited only on transmit loses its inhibit mark while it
            // is transmitting.
            if (m_stations[s].inhibitOnlyOnTransmit && (m_transmit & Bit(s))) shownInhibit &= ~Bit(s);
        }
        d.inhibitMarks = shownInhibit;
        d.transmitEnabled = kAllStations & ~shownInhibit;
    } else {
        // Outside operate mode every station is marked inhibited and none may transmit.
        d.inhibitMarks = kAllStations;
        d.transmitEnabled = 0;
    }
    d.transmitOn = m_transmit;
    for (int s = 0; s < kStationCount; ++s) {
        d.txAntenna[s] = m_stations[s].shownTx;
        d.rxAntenna[s] = m_stations[s].shownRx;
    }
    m_host.ShowOutputs(d);
}

}  // namespace emulator
