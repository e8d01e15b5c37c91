// What a switch box grants of the antenna requests the driver writes to it, foreseen from the
// box's own conflict and fast tables, and the order of a pass's antenna commands that keeps the
// box from ever connecting two ports to antennas that conflict. Owned by its CSwitch; reads
// the switch's tables, which outlive it. Worker thread, like the rest of the switch at run time.
//
// The box keeps a request pending until it can grant it. After every station command it
// decides the pending transmit requests first: the first subset, in decreasing order of the
// ports' bit masks, whose antennas conflict with no other port's transmit antenna nor its
// receive antenna, where a request still pending counts as if it were granted; then the
// pending receive requests the same way against those transmit antennas. So both halves of a
// swap are granted together once the second is asked for. The gap: a transmit request is
// judged against a receive request that the receive step then refuses, and that port goes on
// listening on its old receive antenna beside the new transmit antenna. (The Emulator's box
// decides the transmit side again after such a refusal; the random runs check the orders
// found here on both kinds of box.)
//
// A port is connected to its transmit antenna and listens on its receive antenna when the
// two form a fast pair in the box's table, else on its transmit antenna. Transmit inputs are
// not followed: a request the box holds back while its station transmits in wait mode is
// taken as decided like any other.
//
// The switch feeds it every antenna command it writes from the box's reset on, so a pass
// starts from what the box holds and still asks for, not from what it was last asked: the
// same as long as the engine's selections are free of conflicts (each pass then ends with all
// its requests granted), and a request the box still holds back is counted where it is not.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class CSwitchGrants {
public:
    static constexpr int kPorts = 6;
    static constexpr int kSlots = 64;
    static constexpr int kNoAntenna = 63;
    using Table = std::array<uint64_t, kSlots>;   // bit b of row a: slots a and b

    /// The box's conflict and fast tables; the shared-TX slots whose antennas conflict (free to
    /// each other in the box's table); each port's inhibit list as the box has it.
    CSwitchGrants(const Table& conflicts, const Table& fast, const Table& sharedConflicts,
                  const std::array<unsigned, kPorts>& inhibits);

    /// A box just reset: no port holds or asks for an antenna.
    void Reset();
    /// One antenna command ("!" port letter antenna relays ";", letter "T", "R" or "B") and the
    /// box's decision after it. True when two ports are then connected to antennas that
    /// conflict and were not both connected so before.
    bool Request(const std::string& command);
    /// The slot the port last asked for on its transmit or its receive side (kNoAntenna: none),
    /// which the box holds for it once it has granted it.
    int Requested(int port, bool transmit) const {
        return transmit ? m_ports[port].requestedTX : m_ports[port].requestedRX;
    }

    /// One command of a pass and whether it is the port's own (not a release).
    struct Step {
        std::string command;
        bool own = true;
    };
    /// The pass's antenna commands (each port's as built, in the order the port needs them) in
    /// an order that connects no two ports to conflicting antennas, from what the box holds and
    /// asks for now: port order when that is safe; else the ports that give up what others ask
    /// for first; else any other order of the ports' commands. Only when no order is safe, a
    /// release ("}") of a side another port's request conflicts with, receive sides first,
    /// placed where it makes an order safe.
    std::vector<Step> Order(const std::array<std::vector<std::string>, kPorts>& commands) const;

private:
    struct Port {
        int requestedTX = kNoAntenna, requestedRX = kNoAntenna;
        int currentTX = kNoAntenna, currentRX = kNoAntenna;
    };
    // Commands that go together, and the port whose release they are (-1: not a release).
    struct Unit {
        std::vector<Step> steps;
        int port = -1;
        int releaseOf = -1;
    };

    bool Conflict(int a, int b) const { return a < kSlots && b < kSlots && ((*m_conflicts)[a] >> b) & 1u; }
    // The slots that conflict with slot a when ports p and q hold them: the box's conflicts,
    // and shared-TX slots of conflicting antennas unless the two are a fast pair and one port
    // inhibits the other (the box then never lets both transmit).
    uint64_t ClashRow(int a, int p, int q) const;
    // The antenna conflicts with another port's transmit or receive antenna: requested when
    // the port is in txSet / rxSet, else current.
    bool Conflicts(int self, int slot, unsigned txSet, unsigned rxSet) const;
    // The first subset of the requests, in decreasing order of the masks, that conflicts with
    // nothing; `others` are the other side's requests counted as granted.
    unsigned Decide(unsigned requests, unsigned others, bool transmit) const;
    // The slots each port is connected to, one bit each.
    std::array<uint64_t, kPorts> Connected() const;
    // Applies the units in order to a copy; true when no step connects conflicting antennas.
    bool Safe(const std::vector<Unit>& units, const std::vector<int>& order) const;
    // From this state, depth first through the orders of the units not yet placed that keep
    // every release ahead of its port's own commands; the first safe one found, within what is
    // left of the budget (commands tried).
    bool Search(const std::vector<Unit>& units, std::vector<int>& order, unsigned placed, int& budget) const;

    const Table* m_conflicts;
    const Table* m_fast;
    const Table* m_sharedConflicts;
    const std::array<unsigned, kPorts>* m_inhibits;
    std::array<Port, kPorts> m_ports{};
    unsigned m_pendingTX = 0, m_pendingRX = 0;
};
