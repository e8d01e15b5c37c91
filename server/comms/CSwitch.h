// One ZEVO II switch box as the configuration describes it, and what the server works out for
// it after loading: the antenna slots of its tables, the conflict and fast-transition bits
// between slots, the group of each slot and the station/radio on each of its six ports.
// Built while the configuration is read and checked on the user-interface thread; owned by the
// switch list (theSwitches) for the whole run. At run time it owns its link and runs the link
// state machine on the I/O worker: it probes, resets, identifies and configures its box and
// sends the relay state of the station/radios on its ports.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "server/comms/CSwitchGrants.h"
#include "server/comms/CTransport.h"

class JsonValue;
class CIOManager;
class CAntenna;
class CAntennaPair;
class CRadio;

/// The link state of a switch.
enum SwitchLinkState {
    SS_PROBING = 0,         ///< waiting for a poll reply to "$';"
    SS_NOT_CONNECTED = 1,   ///< link just opened, lost, or the box stopped answering
    SS_RESETTING = 2,       ///< "$*0;" sent; waiting for the box to say it is unconfigured
    SS_WRONG_ID = 3,        ///< the box has another unit ID than the record's echo
    SS_IDENTIFYING = 4,     ///< ":;" sent; waiting for the identity
    SS_CONFIGURED = 5,      ///< tables and modes sent, then a poll; waiting for its reply
    SS_OPERATIONAL = 6,     ///< relay state sent; reports are handled
};

/// What the server tells clients about a station/radio's transmitter.
enum TRState { TR_NONE = 0, TR_INHIBITED = 1, TR_RECEIVE = 2, TR_TRANSMIT = 3 };

class CSwitch {
public:
    static constexpr int kPorts = 6;           ///< radio ports 1 to 6
    static constexpr int kMaxSlots = 62;       ///< slot digits 0 to 61 carry antennas
    static constexpr int kTableSize = 64;      ///< the switch's tables have 64 entries
    static constexpr int kNoAntenna = 63;      ///< the digit that stands for no antenna

    /// Reads the record's keys from an object node; null, a non-object or an empty object
    /// gives all defaults.
    explicit CSwitch(const JsonValue* object);

    /// True when the record is usable; otherwise logs the first fault.
    bool Validate();

    /// Gives the antenna's switch-table entry (and its shared-TX entry) a slot; false, with a
    /// line the first time, when the slots run out.
    bool CheckConflictCapacity(const CAntenna& antenna);
    /// The same for a main-radio/sub-receiver antenna pair.
    bool CheckPairCapacity(const CAntennaPair& pair);
    /// Enters the antenna's conflicts and fast transitions into the slot tables.
    void AddAntennaTables(const CAntenna& antenna);
    /// The same for a pair.
    void AddPairTables(const CAntennaPair& pair);
    /// Binds the station/radios to the ports; false (logged) on a bad or doubly used port.
    bool CheckPorts();

    /// The value of a digit of the switch alphabet, -1 for any other character.
    static int DecodeDigit(char c);
    /// The digit for a value 0 to 63; '}' (no antenna) for anything else.
    static char EncodeDigit(int value);

    int32_t GetID() const { return m_id; }
    bool IsTCP() const { return m_isTCP; }
    const std::optional<std::string>& GetAddress() const { return m_address; }
    const std::optional<std::string>& GetPort() const { return m_port; }
    int32_t GetTCPPort() const { return m_tcpPort; }
    int32_t GetEcho() const { return m_echo; }
    int32_t GetInhibitTime() const { return m_inhibitTime; }
    int32_t GetInterruptModeDelay() const { return m_interruptModeDelay; }
    bool IndicatesTR() const { return m_indicateTR; }

    /// Slots given out so far.
    int32_t GetSlotCount() const { return m_slotCount; }
    /// The slot of a switch-table entry (antenna index, shared-TX number or pair number), or
    /// -1 when the entry has none on this switch.
    int32_t GetSlot(int32_t entry) const;
    /// Whether the conflict / fast bit between two slots is set (false outside 0..63).
    bool IsConflict(int slotA, int slotB) const;
    bool IsFast(int slotA, int slotB) const;
    /// The antenna group sent for a slot (0 for none).
    int32_t GetSlotGroup(int slot) const;
    /// The station/radio on port 1..6, or null.
    CRadio* GetPortRadio(int port) const;

    // --- run time (worker thread; Open inside CIOManager::Start before the worker) ---

    ~CSwitch();
    /// Tests: destroys the link (with the worker stopped or on the worker).
    void CloseLink();
    /// Creates the link (TCP or serial) on the manager's port and starts it. Always true.
    bool Open(int position, CIOManager* manager = nullptr);
    /// The link's callback; the owner is the switch.
    static void TransportCallback(int event, const uint8_t* data, size_t count, void* owner);
    /// One event of the link: the state machine.
    void OnTransportEvent(int event, const uint8_t* data, size_t count);
    /// One complete reply line (without its ";").
    void OnReply(const std::string& line);
    /// Reads the identity reply; true when the unit ID is the expected one.
    bool CheckID(const std::string& line);
    /// TR 1 or 2 for the ports whose station/radio does not transmit.
    void UpdateTRIndication();
    /// Asks the link to deliver TE_RESET.
    void Reset();
    /// Stop (false) or Start (true): the deactivated flag, a log line, then TE_RESTART.
    void SetActive(bool active);

    /// The configuration tables, modes and delays (on a good identity reply).
    void SendConfiguration();
    /// The inhibit list of a port (0..5) when it changed; true when "~" was sent.
    bool SendInhibitGroup(int port);
    void UpdateInhibitGroups();
    /// Each port's station/radio state; nothing unless operational or full.
    void SendRelayState(bool full, bool bracket);
    /// Completes the two-step sending of persistent relays once the box granted an antenna.
    void CheckPersistent(int port, bool transmitGrant, int value);
    /// Switches a common relay (switch-wide number) when it belongs to this switch.
    void SetCommonRelay(int32_t relay, bool on);
    bool GetCommonRelay(int32_t relay) const;
    void SendCommonRelays();
    void SendExtraRelays(const CRadio& radio);
    /// radio's port inhibit mask, as last sent, holds other's port; null when not both here.
    std::optional<bool> PortInhibits(const CRadio& radio, const CRadio& other) const;
    /// The radio is on one of this switch's ports.
    bool HasPort(const CRadio& radio) const { return PortOf(&radio) >= 0; }

    /// Data save: starts reading the box's memory into the file, or finishes at once (not
    /// complete) when the switch is not operational. Worker thread.
    void BeginDataDump(std::FILE* file);
    void FinishDataSave(bool complete);
    bool IsDumping() const { return m_dumpFile != nullptr; }

    int GetState() const { return m_state; }
    bool IsDeactivated() const { return m_deactivated; }
    const std::string& GetLinkName() const { return m_linkName; }
    CTransport* GetLink() const { return m_link.get(); }
    /// Tests: commands are appended here instead of going to the link.
    void CaptureOutput(std::string* sink) { m_capture = sink; }
    /// Commands written until EndBatch are collected and then go to the link in one write, so
    /// that all of a change leaves at once (a write waits for the one before it to complete).
    void BeginBatch() { m_batching = true; }
    void EndBatch();
    /// Tests: puts the machine into a state.
    void SetStateForTest(int state) { m_state = state; }

private:
    void Write(const std::string& command);
    // Leaving operation ends a running data save of this switch and clears the TR of the
    // radios on its ports; the status is brought up to date then, or when asked.
    void SetState(int state, bool updateStatus = false);
    void SetPortTR(int port, int32_t tr);
    int32_t PortTR(int port) const;
    int PortOf(const CRadio* radio) const;
    bool AnyTransmitterInhibits(int port, int except) const;
    void OnTransmitReport(const std::string& line);
    void OnReceiveReport(const std::string& line);
    void OnDumpReply(const std::string& line);
    bool OnDebugLine(const std::string& line);
    void WriteDumpPart();
    // Transmit and receive commands of one port (step 6 of the relay state), in the order the
    // port needs them; none when nothing of its antennas changed.
    std::vector<std::string> PortAntennas(int port, bool full);
    // Writes the ports' antenna commands in an order that never has the box connect two ports
    // to conflicting antennas (CSwitchGrants); "*r;" ahead when bracketed. True when "*r;" went.
    bool WriteAntennas(const std::array<std::vector<std::string>, kPorts>& commands, bool bracketed);
    // Writes one antenna command ("!" port letter antenna relays ";") and notes what it asks
    // the port to hold and what the box then grants; own: the command is the one the port's
    // radios call for (not a release or a re-send with persistent relays).
    void WriteAntennaCommand(const std::string& command, bool own);
    // The digits of this switch's relays in the list, skipping relays already in `given`.
    void AppendRelays(std::string& cmd, const std::vector<int32_t>* list, uint64_t& given) const;
    char SlotDigit(int32_t entry) const;

    // Run-time state.
    int m_position = 0;
    std::unique_ptr<CTransport> m_link;
    std::string m_linkName;
    int m_state = SS_NOT_CONNECTED;
    int m_missedPolls = 0;
    std::string m_reply;
    bool m_overflowLogged = false;   // since the last reply that ended
    int m_firmware = 0;
    int m_unitID = 0;
    bool m_wrongIDLogged = false;
    bool m_deactivated = false;
    std::array<unsigned, kPorts> m_alwaysMasks{};
    std::array<unsigned, kPorts> m_inhibitMasks{};
    std::array<bool, kPorts> m_resendTX{}, m_resendRX{}, m_awaitRX{}, m_awaitTX{}, m_pairInUse{};
    // Each port's last transmit and receive commands of a relay state (a "B" stands for both),
    // which a re-send with persistent relays repeats.
    std::array<std::string, kPorts> m_ownTX, m_ownRX;
    uint64_t m_commonRelays = 0;
    unsigned m_inhibitedPorts = 0x3F;
    std::FILE* m_dumpFile = nullptr;
    int m_dumpAddress = 0;
    std::array<uint8_t, 2048> m_dumpData{};
    std::string* m_capture = nullptr;
    bool m_batching = false;
    std::string m_batch;                      // commands collected between BeginBatch and EndBatch

private:
    // Gives an entry the slot of its equivalent earlier entry, or a new one; false (logged
    // once) when a new one was wanted and none is left.
    bool AssignSlot(int32_t entry, int32_t equivalent, int32_t group);
    // Sets the bits between slot and the slots of the entries.
    void AddBits(std::array<uint64_t, kTableSize>& table, int32_t slot,
                 const std::vector<int32_t>& entries);
    void SetBits(std::array<uint64_t, kTableSize>& table, int32_t a, int32_t b);
    // The tables of one entry and, when sharedEntry is not -1, of its shared-TX entry.
    void AddTables(int32_t entry, int32_t sharedEntry, const std::vector<int32_t>& conflicts,
                   const std::vector<int32_t>& fast);

    int32_t m_id = -1;
    std::optional<std::string> m_type;
    std::optional<std::string> m_transport;
    std::optional<std::string> m_address;
    std::optional<std::string> m_port;
    int32_t m_tcpPort = 0;
    int32_t m_echo = -1;
    int32_t m_inhibitTime = 20;
    int32_t m_interruptModeDelay = 0;
    bool m_indicateTR = false;
    bool m_isTCP = false;

    int32_t m_slotCount = 0;
    bool m_slotsExhausted = false;
    std::vector<int32_t> m_slotMap;                  // entry -> slot, -1 when none
    std::array<uint64_t, kTableSize> m_conflicts{};  // bit b of row a: slots a and b conflict
    std::array<uint64_t, kTableSize> m_fast{};       // bit b of row a: fast transition a <-> b
    // Bit b of row a: shared-TX slots a and b, which the box lets two ports hold at once, are
    // of antennas that conflict (two ports on them must inhibit each other).
    std::array<uint64_t, kTableSize> m_sharedConflicts{};
    std::array<int32_t, kTableSize> m_slotGroups{};
    std::array<CRadio*, kPorts> m_portRadios{};
    // What the box holds and still asks for, after every antenna command written to it since
    // the full state, on its own tables; with each port's last request for each side.
    CSwitchGrants m_grants{m_conflicts, m_fast, m_sharedConflicts, m_inhibitMasks};
};
