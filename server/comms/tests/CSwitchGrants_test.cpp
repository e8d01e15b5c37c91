// What the switch driver foresees of the box's grants, against the Emulator's firmware fed the
// same commands: one firmware that decides each side once per pass, as a box may do it, and the
// Emulator's own. Stations of three ports on nine antennas with drawn conflicts and fast pairs.
#include "server/comms/CSwitchGrants.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "emulator/CSwitchFirmware.h"
#include "server/comms/CSwitch.h"

namespace {

constexpr int kPorts = 3;
constexpr int kAntennas = 9;

using Table = CSwitchGrants::Table;
using Sides = std::array<std::array<int, 2>, kPorts>;   // each port's transmit and receive slot

struct Station {
    Table conflicts{}, fast{};
    Table shared{};                                   // shared-TX slots of conflicting antennas
    std::array<unsigned, CSwitchGrants::kPorts> inhibits{};

    bool Conflict(int a, int b) const { return a < 63 && b < 63 && ((conflicts[a] >> b) & 1u); }
    // Ports p and q on slots a and b: a conflict of the box's table, or two shared-TX slots of
    // conflicting antennas held by ports that may transmit at once.
    bool Clash(int a, int p, int b, int q) const {
        if (Conflict(a, b)) return true;
        if (a >= 63 || b >= 63 || !((shared[a] >> b) & 1u)) return false;
        const bool inhibited = (((inhibits[p] >> q) | (inhibits[q] >> p)) & 1u) != 0;
        return !(inhibited && ((fast[a] >> b) & 1u));
    }
    // No two ports on antennas that conflict.
    bool Clear(const Sides& sides) const {
        for (int p = 0; p < kPorts; ++p)
            for (int q = p + 1; q < kPorts; ++q)
                for (int a : sides[p])
                    for (int b : sides[q])
                        if (Conflict(a, b)) return false;
        return true;
    }
    // The tables as the driver sends them, then operate mode.
    std::string Configuration() const {
        std::string out = "%0;";
        for (int a = 0; a < kAntennas; ++a)
            for (int b = a; b < kAntennas; ++b)
                if (Conflict(a, b)) out += std::string("%C") + CSwitch::EncodeDigit(a) + CSwitch::EncodeDigit(b) + ";";
        out += "&0;";
        for (int a = 0; a < kAntennas; ++a)
            for (int b = a + 1; b < kAntennas; ++b)
                if ((fast[a] >> b) & 1u) out += std::string("&F") + CSwitch::EncodeDigit(a) + CSwitch::EncodeDigit(b) + ";";
        return out + "*1;";
    }
};

// Sets the bits of slots a and b in each other's rows.
void Join(Table& table, int a, int b) {
    table[a] |= uint64_t(1) << b;
    table[b] |= uint64_t(1) << a;
}

// A drawn station; the stream is std::mt19937's, which every library draws alike.
Station Draw(std::mt19937& random) {
    Station s;
    for (int a = 0; a < kAntennas; ++a) {
        Join(s.conflicts, a, a);
        for (int b = a + 1; b < kAntennas; ++b) {
            if (random() % 100 < 15) Join(s.conflicts, a, b);
            if (random() % 100 < 50) Join(s.fast, a, b);
        }
    }
    return s;
}

// Each port's antennas; with `from`, mostly antennas that other ports give up.
Sides DrawSides(std::mt19937& random, const Sides* from = nullptr) {
    Sides sides;
    for (int p = 0; p < kPorts; ++p) {
        auto slot = [&] {
            const int other = (p + 1 + static_cast<int>(random() % (kPorts - 1))) % kPorts;
            return from && random() % 10 < 7 ? (*from)[other][random() % 2] : static_cast<int>(random() % kAntennas);
        };
        sides[p][0] = slot();
        sides[p][1] = random() % 10 < 3 ? sides[p][0] : slot();
    }
    return sides;
}

std::string Command(int port, char letter, int slot) {
    return std::string("!") + static_cast<char>('1' + port) + letter + CSwitch::EncodeDigit(slot) + ";";
}

// Each port's commands for a change, as the driver builds them: one for both sides when both
// change to one antenna.
std::array<std::vector<std::string>, CSwitchGrants::kPorts> Commands(const Sides& from, const Sides& to) {
    std::array<std::vector<std::string>, CSwitchGrants::kPorts> commands;
    for (int p = 0; p < kPorts; ++p) {
        const bool tx = from[p][0] != to[p][0], rx = from[p][1] != to[p][1];
        if (tx && rx && to[p][0] == to[p][1]) {
            commands[p].push_back(Command(p, 'B', to[p][0]));
            continue;
        }
        if (tx) commands[p].push_back(Command(p, 'T', to[p][0]));
        if (rx) commands[p].push_back(Command(p, 'R', to[p][1]));
    }
    return commands;
}

class Box : public emulator::ISwitchHost {
public:
    Box(const Station& station, bool decideOnce) : m_station(station) {
        m_box.DecideEachSideOnce(decideOnce);
        Feed(station.Configuration());
    }
    void Send(const std::string&) override {}
    void ShowOutputs(const emulator::SwitchDisplay&) override {}
    void Feed(const std::string& bytes) { m_box.Receive(bytes.data(), bytes.size()); }

    // One command; true when two ports are then connected (transmit antenna, and the one the
    // port listens on) to antennas that conflict and were not both connected so before.
    bool Connects(const std::string& command) {
        const auto before = Connected();
        Feed(command);
        const auto after = Connected();
        for (int p = 0; p < kPorts; ++p)
            for (int q = p + 1; q < kPorts; ++q)
                for (int a : after[p])
                    for (int b : after[q]) {
                        const bool already = std::count(before[p].begin(), before[p].end(), a) &&
                                             std::count(before[q].begin(), before[q].end(), b);
                        if (m_station.Clash(a, p, b, q) && !already) return true;
                    }
        return false;
    }

private:
    std::array<std::vector<int>, kPorts> Connected() const {
        std::array<std::vector<int>, kPorts> connected;
        for (int p = 0; p < kPorts; ++p) {
            const emulator::CSwitchFirmware::StationView v = m_box.View(p);
            connected[p] = {v.tx, v.shownRx};
        }
        return connected;
    }
    const Station& m_station;
    emulator::CSwitchFirmware m_box{*this};
};

// The box and the driver's model with the ports on the given antennas, granted one by one.
void Settle(const Sides& sides, Box& box, CSwitchGrants* grants) {
    for (int p = 0; p < kPorts; ++p)
        for (const std::string& command : {Command(p, 'T', sides[p][0]), Command(p, 'R', sides[p][1])}) {
            box.Feed(command);
            if (grants) grants->Request(command);
        }
}

TEST(CSwitchGrants, ForeseesEveryConflictingGrantOfABoxThatDecidesEachSideOnce) {
    std::mt19937 random(41);
    int conflicting = 0;
    for (int run = 0; run < 300; ++run) {
        const Station station = Draw(random);
        CSwitchGrants grants(station.conflicts, station.fast, station.shared, station.inhibits);
        Box box(station, true);
        // Commands drawn at random, safe or not, with a release now and then.
        for (int step = 0; step < 40; ++step) {
            const int port = static_cast<int>(random() % kPorts);
            const char letter = "TRB"[random() % 3];
            const int slot = random() % 8 == 0 ? CSwitchGrants::kNoAntenna : static_cast<int>(random() % kAntennas);
            const std::string command = Command(port, letter, slot);
            const bool foreseen = grants.Request(command);
            ASSERT_EQ(foreseen, box.Connects(command)) << "run " << run << " step " << step << " " << command;
            conflicting += foreseen;
        }
    }
    EXPECT_GT(conflicting, 0);
}

// Every order the driver writes keeps both kinds of box from connecting two ports to antennas
// that conflict; it releases a side only where no order of the ports' own commands would.
TEST(CSwitchGrants, OrdersNeverConnectConflictingAntennasAndReleaseOnlyWhenNoOrderWould) {
    std::mt19937 random(4102);
    int changes = 0, reordered = 0, released = 0;
    while (changes < 6000) {
        const Station station = Draw(random);
        const Sides from = DrawSides(random), to = DrawSides(random, &from);
        if (!station.Clear(from) || !station.Clear(to) || from == to) continue;
        ++changes;
        CSwitchGrants grants(station.conflicts, station.fast, station.shared, station.inhibits);
        Box start(station, true);
        Settle(from, start, &grants);
        const auto commands = Commands(from, to);
        const std::vector<CSwitchGrants::Step> steps = grants.Order(commands);
        bool release = false;
        for (bool once : {true, false}) {
            Box box(station, once);
            Settle(from, box, nullptr);
            for (const CSwitchGrants::Step& step : steps) {
                release = release || !step.own;
                EXPECT_FALSE(box.Connects(step.command)) << (once ? "deciding once, " : "Emulator, ") << step.command;
            }
        }
        std::vector<std::string> own, written;
        for (const auto& port : commands) own.insert(own.end(), port.begin(), port.end());
        for (const CSwitchGrants::Step& step : steps) written.push_back(step.command);
        reordered += !release && written != own;
        if (!release) continue;
        ++released;
        std::sort(own.begin(), own.end());
        do {
            Box box(station, true);
            Settle(from, box, nullptr);
            bool safe = true;
            for (const std::string& command : own) safe = safe && !box.Connects(command);
            EXPECT_FALSE(safe) << "a release where an order of the commands is safe";
        } while (std::next_permutation(own.begin(), own.end()));
    }
    EXPECT_GT(reordered, 0);
    EXPECT_GT(released, 0);
}

// Slot 0 is antenna A, slot 1 its shared-TX slot (fast to itself), slot 2 antenna B. Port 1
// inhibits ports 2 and 3 and shares A with port 2; port 2 moves its transmitter from A to B,
// port 3 both sides from B to nothing on receive and A on transmit. The box's table lets two
// ports hold slot 1 at once; in port order it grants port 3 slot 1 while port 2, whose request
// for B waits for port 3's receive side, still holds it, and ports 2 and 3 do not inhibit each
// other. The driver gives up port 3's receive side before either transmit request; where ports
// 2 and 3 inhibit each other, port order stands.
TEST(CSwitchGrants, PortsThatMayTransmitAtOnceNeverHoldConflictingSharedAntennas) {
    struct Case {
        const char* name;
        bool inhibited;
        std::vector<std::string> written;
    };
    const Case cases[] = {
        {"no inhibit between ports 2 and 3", false, {"!2T2;", "!3R};", "!3T1;"}},
        {"ports 2 and 3 inhibit each other", true, {"!2T2;", "!3T1;", "!3R};"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Station station;
        Join(station.conflicts, 0, 0);
        Join(station.conflicts, 0, 1);
        Join(station.conflicts, 2, 2);
        Join(station.shared, 1, 1);
        Join(station.fast, 1, 1);
        station.inhibits = {0b110, c.inhibited ? 0b100u : 0u, 0};
        const Sides from = {{{1, 1}, {1, 63}, {2, 2}}}, to = {{{1, 1}, {2, 63}, {1, 63}}};
        CSwitchGrants grants(station.conflicts, station.fast, station.shared, station.inhibits);
        Box start(station, true);
        Settle(from, start, &grants);
        std::vector<std::string> written;
        for (const CSwitchGrants::Step& step : grants.Order(Commands(from, to))) written.push_back(step.command);
        EXPECT_EQ(written, c.written);
        for (bool once : {true, false}) {
            Box box(station, once);
            Settle(from, box, nullptr);
            for (const std::string& command : written)
                EXPECT_FALSE(box.Connects(command)) << (once ? "deciding once, " : "Emulator, ") << command;
        }
        // Port order connects ports 2 and 3 to A at once on both boxes, unless they inhibit
        // each other.
        Box box(station, true);
        Settle(from, box, nullptr);
        bool connects = false;
        for (const char* command : {"!2T2;", "!3T1;", "!3R};"}) connects = box.Connects(command) || connects;
        EXPECT_EQ(connects, !c.inhibited);
    }
}

}  // namespace
