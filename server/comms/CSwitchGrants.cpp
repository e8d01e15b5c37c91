/*
 * Foresees the box's grants by replaying antenna commands on a copy of the port state, and uses
 * that replay to choose the order of a pass's commands. Request parses a command, marks it
 * pending, lets Decide grant transmit requests and then receive requests, applies the grants and
 * compares the connections before and after. Order tries port order, then an order where ports
 * that give up what others ask for go first, then a budgeted depth-first Search over whole ports
 * and then over single commands, and finally adds releases. Safe and Search work on copies, so
 * only Request changes the held state.
 */
#include "server/comms/CSwitchGrants.h"

#include <numeric>

#include "server/comms/CSwitch.h"

namespace {

// Commands tried by one search for an order before it settles for releases: far more than a
// pass of six ports needs, little enough that a pass never stalls the worker.
constexpr int kSearchBudget = 20000;

unsigned Bit(int port) { return 1u << port; }

// The port (0 to 5), letter and slot of an antenna command; false for anything else.
bool Parse(const std::string& command, int& port, char& letter, int& slot) {
    // An antenna command needs at least "!", a port digit 1 to 6, a letter and an antenna digit;
    // the port digit becomes 0 to 5.
    if (command.size() < 4 || command[0] != '!' || command[1] < '1' || command[1] > '6') return false;
    letter = command[2];
    if (letter != 'T' && letter != 'R' && letter != 'B') return false;
    port = command[1] - '1';
    slot = CSwitch::DecodeDigit(command[3]);
    // A character outside the switch alphabet counts as no antenna, so the command is taken as a
    // release rather than refused.
    if (slot < 0) slot = CSwitchGrants::kNoAntenna;
    return true;
}

}  // namespace

CSwitchGrants::CSwitchGrants(const Table& conflicts, const Table& fast, const Table& sharedConflicts,
                             const std::array<unsigned, kPorts>& inhibits)
    : m_conflicts(&conflicts), m_fast(&fast), m_sharedConflicts(&sharedConflicts), m_inhibits(&inhibits) {}

// When either port's inhibit list holds the other, the fast partners of a are dropped from the
// shared-TX part; the box's own conflicts always count.
uint64_t CSwitchGrants::ClashRow(int a, int p, int q) const {
    uint64_t shared = (*m_sharedConflicts)[a];
    if ((((*m_inhibits)[p] >> q) | ((*m_inhibits)[q] >> p)) & 1u) shared &= ~(*m_fast)[a];
    return (*m_conflicts)[a] | shared;
}

// Every port's requested and current slots go back to kNoAntenna and nothing is pending.
void CSwitchGrants::Reset() {
    m_ports.fill(Port{});
    m_pendingTX = m_pendingRX = 0;
}

// A port in txSet or rxSet is judged by its requested slot, so a request still pending counts as
// if it were granted.
bool CSwitchGrants::Conflicts(int self, int slot, unsigned txSet, unsigned rxSet) const {
    for (int c = 0; c < kPorts; ++c) {
        if (c == self) continue;
        const Port& other = m_ports[c];
        const int tx = (txSet & Bit(c)) ? other.requestedTX : other.currentTX;
        const int rx = (rxSet & Bit(c)) ? other.requestedRX : other.currentRX;
        if (Conflict(slot, tx) || Conflict(slot, rx)) return true;
    }
    return false;
}

// (sub - 1) & requests walks the subsets in decreasing numeric order; for requests 0b101 it tries
// 101, then 100, then 001. The first subset where no member conflicts wins, and 0 means nothing is
// granted.
unsigned CSwitchGrants::Decide(unsigned requests, unsigned others, bool transmit) const {
    for (unsigned sub = requests; sub != 0; sub = (sub - 1) & requests) {
        bool any = false;
        for (int b = 0; b < kPorts && !any; ++b) {
            if (!(sub & Bit(b))) continue;
            const Port& port = m_ports[b];
            any = transmit ? Conflicts(b, port.requestedTX, sub, others) : Conflicts(b, port.requestedRX, others, sub);
        }
        if (!any) return sub;
    }
    return 0;
}

// For currentTX 5 and currentRX 7 with bit 5 set in fast row 7, the port is connected to slots 5
// and 7; without that bit, only to 5, because it listens on its transmit antenna.
std::array<uint64_t, CSwitchGrants::kPorts> CSwitchGrants::Connected() const {
    std::array<uint64_t, kPorts> connected{};
    for (int p = 0; p < kPorts; ++p) {
        const Port& port = m_ports[p];
        const bool fast = port.currentRX < kSlots && port.currentTX < kSlots &&
                          (((*m_fast)[port.currentRX] >> port.currentTX) & 1u);
        for (int slot : {port.currentTX, fast ? port.currentRX : port.currentTX})
            if (slot != kNoAntenna) connected[p] |= uint64_t(1) << slot;
    }
    return connected;
}

bool CSwitchGrants::Request(const std::string& command) {
    int p = 0, slot = kNoAntenna;
    char letter = 0;
    if (!Parse(command, p, letter, slot)) return false;
    // "B" sets both sides, "T" only transmit and "R" only receive.
    if (letter != 'R') {
        m_ports[p].requestedTX = slot;
        m_pendingTX |= Bit(p);
    }
    if (letter != 'T') {
        m_ports[p].requestedRX = slot;
        m_pendingRX |= Bit(p);
    }
    const unsigned granted = Decide(m_pendingTX, m_pendingRX, true);
    // Receive requests are decided against the transmit ports just granted, which count as
    // requested; with nothing pending on receive, none is decided.
    const unsigned received = m_pendingRX ? Decide(m_pendingRX, granted, false) : 0;
    // With no grant, no connection changes, so nothing new can clash.
    if (granted == 0 && received == 0) return false;

    const std::array<uint64_t, kPorts> before = Connected();
    for (int q = 0; q < kPorts; ++q) {
        if (granted & Bit(q)) m_ports[q].currentTX = m_ports[q].requestedTX;
        if (received & Bit(q)) m_ports[q].currentRX = m_ports[q].requestedRX;
    }
    m_pendingTX &= ~granted;
    m_pendingRX &= ~received;
    const std::array<uint64_t, kPorts> after = Connected();
    for (int q = 0; q < kPorts; ++q) {
        for (int a = 0; a < kSlots; ++a) {
            if (!((after[q] >> a) & 1u)) continue;
            for (int r = q + 1; r < kPorts; ++r) {
                uint64_t clash = ClashRow(a, q, r) & after[r];
                // When q was already on slot a, clashes with slots r was already on are not new
                // and are dropped, so only newly made clashes report.
                if ((before[q] >> a) & 1u) clash &= ~before[r];   // connected so already
                if (clash) return true;
            }
        }
    }
    return false;
}

// The copy takes every step of the units in the given order; one clashing step makes the whole
// order unsafe.
bool CSwitchGrants::Safe(const std::vector<Unit>& units, const std::vector<int>& order) const {
    CSwitchGrants box = *this;
    for (int u : order)
        for (const Step& step : units[static_cast<size_t>(u)].steps)
            if (box.Request(step.command)) return false;
    return true;
}

bool CSwitchGrants::Search(const std::vector<Unit>& units, std::vector<int>& order, unsigned placed,
                           int& budget) const {
    if (order.size() == units.size()) return true;
    for (size_t i = 0; i < units.size(); ++i) {
        if (placed & Bit(static_cast<int>(i))) continue;
        const Unit& unit = units[i];
        // A port's own commands wait for its releases.
        bool ready = true;
        // A port's own unit is ready only when no unplaced release of that port is left; releases
        // themselves are always ready.
        for (size_t j = 0; j < units.size() && ready; ++j)
            ready = (placed & Bit(static_cast<int>(j))) || units[j].releaseOf < 0 || unit.releaseOf >= 0 ||
                    units[j].releaseOf != unit.port;
        if (!ready) continue;
        // The budget is shared by every frame, so once it runs out each caller also gives up.
        if (budget <= 0) return false;
        // Each candidate is tried on a copy, and the recursion goes on from that copy, so later
        // units are judged against what earlier ones were granted.
        CSwitchGrants box = *this;
        bool safe = true;
        for (const Step& step : unit.steps) {
            --budget;
            if (box.Request(step.command)) {
                safe = false;
                break;
            }
        }
        if (!safe) continue;
        order.push_back(static_cast<int>(i));
        if (box.Search(units, order, placed | Bit(static_cast<int>(i)), budget)) return true;
        order.pop_back();
    }
    return false;
}

std::vector<CSwitchGrants::Step> CSwitchGrants::Order(
    const std::array<std::vector<std::string>, kPorts>& commands) const {
    // Each port's commands together, and each command alone; what each port asks for, and its
    // transmit and receive slots once its commands are granted.
    std::vector<Unit> groups, singles;
    // asks holds each port's requested slots; next holds its transmit and receive slots once its
    // commands are granted; asksSide tells which of its sides it asks to change.
    std::array<std::vector<int>, kPorts> asks;
    std::array<std::array<int, 2>, kPorts> next;
    std::array<std::array<bool, 2>, kPorts> asksSide{};
    for (int p = 0; p < kPorts; ++p) {
        next[p] = {m_ports[p].currentTX, m_ports[p].currentRX};
        if (commands[p].empty()) continue;
        Unit group;
        group.port = p;
        for (const std::string& command : commands[p]) {
            int port = 0, slot = kNoAntenna;
            char letter = 0;
            if (Parse(command, port, letter, slot)) {
                for (int side : {0, 1}) {
                    // Side 0 is transmit and is skipped for "R"; side 1 is receive and is skipped
                    // for "T".
                    if (letter == (side == 0 ? 'R' : 'T')) continue;
                    next[p][side] = slot;
                    asksSide[p][side] = true;
                }
                asks[p].push_back(slot);
            }
            group.steps.push_back({command, true});
            // Each command alone, with no release, lets one port's commands interleave with
            // another's.
            singles.push_back(Unit{{{command, true}}, p, -1});
        }
        groups.push_back(group);
    }
    auto steps = [](const std::vector<Unit>& units, const std::vector<int>& order) {
        std::vector<Step> out;
        for (int u : order)
            for (const Step& step : units[static_cast<size_t>(u)].steps) out.push_back(step);
        return out;
    };
    std::vector<int> order(groups.size());
    std::iota(order.begin(), order.end(), 0);
    if (Safe(groups, order)) return steps(groups, order);

    // Whether port q's transmit (side 0) or receive (side 1) slot, held now and given up in
    // this pass, conflicts with something port p asks for.
    auto blocks = [&](int q, int side, int p) {
        const int held = side == 0 ? m_ports[q].currentTX : m_ports[q].currentRX;
        // A slot that the port keeps after its commands, or does not hold at all, never blocks.
        if (held == kNoAntenna || held == next[q][0] || held == next[q][1]) return false;
        for (int a : asks[p])
            if (Conflict(a, held)) return true;
        return false;
    };
    // The ports that give up what another asks for first; where each waits for another, port
    // order.
    order.clear();
    unsigned left = 0;
    for (size_t g = 0; g < groups.size(); ++g) left |= Bit(static_cast<int>(g));
    // Each round takes the lowest remaining group that no other remaining group blocks. For
    // example, if port 0 asks for slot 4 and port 1 gives up slot 3, which conflicts with 4, then
    // port 1 goes first. When every group waits on another, the lowest remaining one goes.
    while (left != 0) {
        int first = -1, any = -1;
        for (size_t g = 0; g < groups.size() && first < 0; ++g) {
            if (!(left & Bit(static_cast<int>(g)))) continue;
            if (any < 0) any = static_cast<int>(g);
            const int p = groups[g].port;
            bool waits = false;
            for (size_t h = 0; h < groups.size() && !waits; ++h) {
                const int q = groups[h].port;
                waits = h != g && (left & Bit(static_cast<int>(h))) && (blocks(q, 0, p) || blocks(q, 1, p));
            }
            if (!waits) first = static_cast<int>(g);
        }
        if (first < 0) first = any;
        order.push_back(first);
        left &= ~Bit(first);
    }
    if (Safe(groups, order)) return steps(groups, order);

    // One budget covers the group search, the single-command search and every search with releases
    // below.
    int budget = kSearchBudget;
    order.clear();
    if (Search(groups, order, 0, budget)) return steps(groups, order);
    order.clear();
    if (Search(singles, order, 0, budget)) return steps(singles, order);

    // No order is safe: a side that another port's request conflicts with is released first,
    // receive sides before transmit sides, one side, then two.
    std::vector<std::pair<int, int>> sides;   // port, side (0 transmit, 1 receive)
    // Only sides that a port asks to change are candidates, receive sides listed before transmit
    // sides.
    for (int side : {1, 0})
        for (const Unit& group : groups) {
            const int q = group.port;
            if (!asksSide[q][side]) continue;
            bool blocking = false;
            for (const Unit& other : groups) blocking = blocking || (other.port != q && blocks(q, side, other.port));
            if (blocking) sides.emplace_back(q, side);
        }
    // The release command is built from "!", the port digit, "T", "R" or "B", the no-antenna digit
    // and ";". It is marked as not the port's own, and releaseOf keeps it ahead of that port's
    // commands in Search.
    auto release = [](int port, bool tx, bool rx) {
        std::string command = "!";
        command += static_cast<char>('1' + port);
        command += tx && rx ? 'B' : (tx ? 'T' : 'R');
        command += CSwitch::EncodeDigit(kNoAntenna);
        Unit unit;
        unit.steps.push_back({command + ";", false});
        unit.port = unit.releaseOf = port;
        return unit;
    };
    // Gives one release unit per port, joining its two sides into "B" when both are chosen,
    // followed by all the single commands.
    auto withReleases = [&](const std::vector<std::pair<int, int>>& chosen) {
        std::vector<Unit> units;
        for (int p = 0; p < kPorts; ++p) {
            bool tx = false, rx = false;
            for (const auto& [q, side] : chosen)
                if (q == p) (side == 0 ? tx : rx) = true;
            if (tx || rx) units.push_back(release(p, tx, rx));
        }
        units.insert(units.end(), singles.begin(), singles.end());
        return units;
    };
    // Each side is released alone first, then each pair of sides.
    for (size_t i = 0; i < sides.size(); ++i) {
        const std::vector<Unit> units = withReleases({sides[i]});
        order.clear();
        if (Search(units, order, 0, budget)) return steps(units, order);
    }
    for (size_t i = 0; i < sides.size(); ++i)
        for (size_t j = i + 1; j < sides.size(); ++j) {
            const std::vector<Unit> units = withReleases({sides[i], sides[j]});
            order.clear();
            if (Search(units, order, 0, budget)) return steps(units, order);
        }
    // Every such side released first: the ports then hold nothing that conflicts with what is
    // asked for, and each request is granted as it comes.
    const std::vector<Unit> units = withReleases(sides);
    // The last resort is not checked: all releases go first in port order, then every command in
    // the order it was built.
    order.resize(units.size());
    std::iota(order.begin(), order.end(), 0);
    return steps(units, order);
}
