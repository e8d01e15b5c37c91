// Test helper: a switch box behind the server's own switch driver, for the random runs. The
// switch list (theSwitches) is the engine's switch seam; what it writes to switch 1 is captured
// and fed, one command at a time, to the Emulator's firmware, whose replies and reports go back
// to the driver as a box's would. The link is never opened: the driver starts from the reset
// box's "." and runs its own start-up sequence (identity, tables, operate mode, full state).
//
//   testsupport::SwitchBox box(drawn.relayAntennas);   // after the station has loaded
//   std::string faults = box.Start();
//   ... engine operations ...
//   faults += box.Settle();
//
// Faults, one line each, "kind: what": "box-conflict" when after a command two ports are
// connected to antennas that conflict (the granted transmit antenna and the antenna a port
// listens on, by the station's own lists, with the engine's exemptions), on the Emulator's
// firmware or on a second one fed the same commands that decides each side once per pass (a
// transmit request judged against a receive request that is then refused stays granted); at
// rest "box-held"
// when the box holds a port's request back, "box-stale" when a port's granted antennas are not
// what the engine's State shows for its radio (and its sub-receiver), and "box-listens" when the
// box listens elsewhere than on the radio's receive antenna (and its sub-receiver's, without a
// fast pair the box listens on the transmit antenna); "box-persistent" when, at rest, a side of
// a port that transmits and receives on antennas apart does not hold exactly the persistent
// relays of the other side's antenna; "box-link" when the
// driver does not bring the box into operation. Antennas are read from the relays each grant
// closes: every antenna of the station has relays of its own, and the relays that name no
// antenna are persistent relays.
#pragma once

#include <memory>
#include <string>
#include <vector>

class CSwitch;
class CRadio;

namespace testsupport {

class SwitchBox {
public:
    /// relayAntennas: the antenna ID each relay 0 to 63 of switch 1 names, 0 for none.
    explicit SwitchBox(std::vector<int> relayAntennas);
    ~SwitchBox();
    SwitchBox(const SwitchBox&) = delete;
    SwitchBox& operator=(const SwitchBox&) = delete;

    /// Plugs the driver into the engine and brings the box into operation.
    std::string Start();
    /// Feeds the box what the driver wrote since the last call, checking after every antenna
    /// command, and then the box at rest.
    std::string Settle();
    /// Antenna commands fed so far.
    long Commands() const { return m_commands; }

private:
    struct Firmware;
    std::string Pump();
    std::string CheckConflicts(const Firmware& firmware, const std::string& command) const;
    std::string CheckAtRest() const;
    std::string CheckPersistent(const CRadio& radio, unsigned long long txRelays, unsigned long long rxRelays,
                                const std::string& port) const;
    std::vector<int> Antennas(unsigned long long relays) const;

    std::vector<int> m_relayAntennas;
    unsigned long long m_antennaRelays = 0;   // the relays that name an antenna
    std::unique_ptr<Firmware> m_firmware;
    std::unique_ptr<Firmware> m_once;   // deciding each side once; its replies go nowhere
    CSwitch* m_switch = nullptr;
    std::string m_written;   // what the driver wrote and the box has not read yet
    long m_commands = 0;
};

}  // namespace testsupport
