// The Emulator's software switch box: takes the bytes of the switch command protocol one at a
// time, keeps the box's tables and antenna requests, decides which station gets which antenna,
// computes the 64 relay outputs and answers through ISwitchHost. It does not own the host.
// Single-threaded: every call on the one thread that owns it (the dialog's). No wx here.
#pragma once

#include "emulator/ISwitchHost.h"
#include "emulator/SwitchProtocol.h"

#include <cstdint>
#include <string>

namespace emulator {

class CSwitchFirmware {
public:
    explicit CSwitchFirmware(ISwitchHost& host);

    /// One received byte: framing ("$", ";", dropped bytes) and the command it completes.
    void ReceiveChar(char c);
    /// Convenience for callers holding a run of bytes: ReceiveChar for each, in order.
    void Receive(const char* data, size_t n);
    /// Station 1 to 6's transmit input went on or off (other station numbers are ignored).
    void SetTransmit(int station, bool on);
    /// The reset of "*0;": every table, list, flag and mask to its power-up value.
    void Reset();
    /// Tests: each pass decides the transmit requests once and then the receive requests, and
    /// does not decide the transmit side again when a receive request is refused there, as a
    /// box may do it. The Emulator always decides again.
    void DecideEachSideOnce(bool once) { m_decideOnce = once; }

    // Read-only views for the dialog and for tests.
    bool InOperateMode() const { return m_operate; }
    int UnitId() const { return m_unitId; }
    uint64_t Outputs() const { return m_outputs; }
    unsigned TransmitMask() const { return m_transmit; }

    /// What one station (0 to 5) has been granted and still asks for.
    struct StationView {
        int tx = kNoAntenna, rx = kNoAntenna;   // current antennas
        int shownRx = kNoAntenna;               // the antenna it listens on
        uint64_t txRelays = 0;                  // granted transmit relays, without extras
        uint64_t rxRelays = 0;                  // granted receive relays
        uint64_t listenRelays = 0;              // the relays it listens through
        bool pendingTx = false, pendingRx = false;
        bool inhibited = false;                 // in the inhibit mask: its transmitter is off
    };
    StationView View(int station) const;

private:
    using Relays = uint64_t;

    struct Station {
        unsigned inhibitList = 0;
        unsigned alternateList = 0;
        bool inhibitOnlyOnTransmit = false;
        bool polarity = false;
        int requestedTx = kNoAntenna, requestedRx = kNoAntenna, alternate = kNoAntenna;
        int currentTx = kNoAntenna, currentRx = kNoAntenna;
        int shownTx = kNoAntenna, shownRx = kNoAntenna;
        bool txConflictReported = false, rxConflictReported = false;
        Relays requestedTxRelays = 0, requestedRxRelays = 0, alternateRelays = 0;
        Relays requestedExtra = 0;
        Relays setOnTransmit = 0, clearOnTransmit = 0;
        Relays grantedTx = 0, grantedRx = 0;
        Relays extraInUse = 0, txInUse = 0, rxInUse = 0, alternateInUse = 0;
    };

    void Execute(const char* cmd, int n);   // n counts the characters before the ";"
    void StationCommand(const char* args, int n);
    void StatusCommand(const char* args, int n);
    void ConflictCommand(const char* args, int n);
    void FastCommand(const char* args, int n);
    void ModeCommand(const char* args, int n);
    void IdentityCommand(const char* args, int n);
    void InhibitCommand(const char* args, int n, bool set);
    void StationListCommand(const char* args, int n, unsigned Station::*list);
    void FlagCommand(const char* args, int n, char setLetter, char clearLetter,
                     bool Station::*flag);
    void WaitCommand(const char* args, int n);
    void GroupCommand(const char* args, int n);
    void RelayReport();
    /// Sets or clears both directions of each pair in table; "?A;" on a bad pair.
    void PairTable(bool (*table)[kAntennaCount], const char* pairs, int n, bool value);

    void ProcessRequests();
    /// The first subset of the transmit (or receive) requests, in decreasing numeric order,
    /// whose antennas conflict with no other station's; the requests of the other side in
    /// `others` count as granted. Reports each station's conflict once.
    unsigned Decide(unsigned requests, unsigned others, bool transmit);
    void UpdateOutputs();
    unsigned EffectiveInhibit() const;
    unsigned ActiveTransmitters(unsigned effectiveInhibit) const;
    unsigned ForcedAlternates(unsigned active) const;
    /// True when antenna a conflicts with any other station's transmit or receive antenna:
    /// requested when the station is in txSet / rxSet, else current.
    bool Conflicts(int self, int a, unsigned txSet, unsigned rxSet) const;
    void Show(bool operate);
    void Error(const char* reply) { m_host.Send(reply); }

    ISwitchHost& m_host;

    char m_buffer[kCommandBufferSize];
    int m_count = 0;
    bool m_overflow = false;

    bool m_operate = false;
    bool m_decideOnce = false;
    int m_unitId = 0;
    bool m_antennaReports = false, m_transmitReports = false, m_extraReports = false;
    unsigned m_inhibit = 0;
    unsigned m_wait = 0x3F;
    unsigned m_transmit = 0;
    unsigned m_previousTransmit = 0;
    unsigned m_pendingTx = 0, m_pendingRx = 0, m_pendingAlternate = 0, m_pendingExtra = 0;
    bool m_conflict[kAntennaCount][kAntennaCount];
    bool m_fast[kAntennaCount][kAntennaCount];
    int m_group[kAntennaCount];   // 0: no group
    Relays m_common = 0, m_latched = 0, m_outputs = 0;
    Station m_stations[kStationCount];
};

}  // namespace emulator
