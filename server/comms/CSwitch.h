// One ZEVO II switch box as the configuration describes it, and what the server works out for
// it after loading: the antenna slots of its tables, the conflict and fast-transition bits
// between slots, the group of each slot and the station/radio on each of its six ports.
// Built while the configuration is read and checked on the user-interface thread; owned by the
// switch list (theSwitches) for the whole run.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class JsonValue;
class CAntenna;
class CAntennaPair;
class CRadio;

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
    std::array<int32_t, kTableSize> m_slotGroups{};
    std::array<CRadio*, kPorts> m_portRadios{};
};
