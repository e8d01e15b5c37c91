/*
 * Reads one switch's configuration, checks it and builds the tables it is sent with. Validate
 * checks type, transport, port and ID, and CheckPorts lets each switch port belong to at most one
 * radio. CheckConflictCapacity and CheckPairCapacity give each antenna or pair entry a slot, and
 * an entry shares the slot of its equivalent. AddAntennaTables and AddPairTables then fill the
 * conflict, fast-transition and shared-TX conflict bit tables by slot. Every slot must be assigned
 * before the tables are added, because an entry with no slot is skipped.
 */
#include "server/comms/CSwitch.h"

#include <cstring>
#include <string_view>

#include "json/JsonValue.h"
#include "server/log/CLog.h"
#include "server/model/CAntennaList.h"
#include "server/model/CAntennaSystem.h"
#include "server/model/CRadioList.h"

namespace {

// One character per number 0 to 63.
constexpr char kDigits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz{}";
constexpr int32_t kMinID = 1;
constexpr int32_t kMaxID = 99;

// The group a slot is sent with: the shared number of the antenna's shared system, else 0.
int32_t GroupOf(const CAntenna& antenna) {
    const CAntennaSystem* system = antenna.GetSystem();
    // A shared system gives its shared number as the group; any other antenna gets 0, which
    // AssignSlot treats as no group.
    return (antenna.IsInSharedSystem() && system) ? system->GetSharedNumber() : 0;
}

}  // namespace

CSwitch::CSwitch(const JsonValue* object) {
    if (!object || object->GetType() != JSON_OBJECT) return;
    for (const JsonValue* label = object->GetChild(); label; label = label->GetNext()) {
        const std::string_view key = label->GetTextView();
        if (key == "ID") {
            m_id = label->GetNumber();
        } else if (key == "TCPPort") {
            m_tcpPort = label->GetNumber();
        } else if (key == "Echo") {
            m_echo = label->GetNumber();
        } else if (key == "InhibitTime") {
            m_inhibitTime = label->GetNumber();
        } else if (key == "InterruptModeDelay") {
            m_interruptModeDelay = label->GetNumber();
        } else if (key == "Type") {
            m_type = label->GetString();
        } else if (key == "Transport") {
            m_transport = label->GetString();
        } else if (key == "Address") {
            m_address = label->GetString();
        } else if (key == "Port") {
            m_port = label->GetString();
        } else if (key == "IndicateTR") {
            m_indicateTR = label->GetBool();
        } else if (key != "_comment") {
            theLog.Print(CLog::kInfo, "Switch contains unknown item %s", label->GetText());
        }
    }
}

bool CSwitch::Validate() {
    // An absent Type or Transport is accepted; only a present value that differs fails.
    if (m_type && *m_type != "ZEVO") {
        theLog.Print(CLog::kError, "Switch type %s is unsupported", m_type->c_str());
        return false;
    }
    if (m_transport && *m_transport != "Serial" && *m_transport != "TCP") {
        theLog.Print(CLog::kError, "Communications method %s is unsupported",
                     m_transport->c_str());
        return false;
    }
    // No transport means serial, which needs "Port"; TCP needs a TCPPort other than 0.
    m_isTCP = m_transport && *m_transport == "TCP";
    if (m_isTCP) {
        if (m_tcpPort == 0) {
            theLog.Print(CLog::kError, "ZEVO switch must have a TCP port");
            return false;
        }
    } else if (!m_port) {
        theLog.Print(CLog::kError, "ZEVO switch must have a COM port");
        return false;
    }
    // -1 is read as "no ID given"; any other value outside 1 to 99 fails the range check.
    if (m_id == -1) {
        theLog.Print(CLog::kError, "Switches must have an ID");
        return false;
    }
    if (m_id < kMinID || m_id > kMaxID) {
        theLog.Print(CLog::kError, "ZEVO Switch IDs must be in the range %d-%d", kMinID, kMaxID);
        return false;
    }
    return true;
}

bool CSwitch::CheckPorts() {
    for (int i = 0; i < theRadios.GetCount(); ++i) {
        CRadio* radio = theRadios.GetAt(i);
        for (int p = 0; p < radio->GetSwitchPortCount(); ++p) {
            const int32_t sw = radio->GetSwitchAt(p);
            // A radio port whose switch is -1 is claimed on every switch, so a radio that names no
            // switch uses that port number on each of them.
            if (sw != m_id && sw != -1) continue;
            const int32_t port = radio->GetSwitchPortAt(p);
            if (port == -1) {
                theLog.Print(CLog::kError, "Station %d Radio %d specifies switch %d which has no port",
                             radio->GetStation(), radio->GetRadio(), m_id);
                return false;
            }
            // Switch ports are 1-based; port p is kept at m_portRadios[p - 1].
            if (port < 1 || port > kPorts) {
                theLog.Print(CLog::kError,
                             "Station %d Radio %d specifies switch %d port %d which is out of range",
                             radio->GetStation(), radio->GetRadio(), m_id, port);
                return false;
            }
            CRadio*& slot = m_portRadios[port - 1];
            // A port already taken by another radio fails the whole check and names both radios.
            if (slot) {
                theLog.Print(CLog::kError,
                             "Switch %d port %d is used by station %d radio %d and station %d radio %d",
                             m_id, port, radio->GetStation(), radio->GetRadio(), slot->GetStation(),
                             slot->GetRadio());
                return false;
            }
            slot = radio;
        }
    }
    return true;
}

int CSwitch::DecodeDigit(char c) {
    // strchr would match the terminator for '\0', so that case is ruled out first.
    if (c == '\0') return -1;
    const char* found = std::strchr(kDigits, c);
    // The value is the character's index in kDigits: 'A' gives 10, 'a' gives 36 and '{' gives 62.
    return found ? int(found - kDigits) : -1;
}

char CSwitch::EncodeDigit(int value) {
    // An out-of-range value is encoded as the kNoAntenna character.
    return (value >= 0 && value < kTableSize) ? kDigits[value] : kDigits[kNoAntenna];
}

CRadio* CSwitch::GetPortRadio(int port) const {
    return (port >= 1 && port <= kPorts) ? m_portRadios[port - 1] : nullptr;
}

int32_t CSwitch::GetSlot(int32_t entry) const {
    return (entry >= 0 && size_t(entry) < m_slotMap.size()) ? m_slotMap[entry] : -1;
}

bool CSwitch::AssignSlot(int32_t entry, int32_t equivalent, int32_t group) {
    // A negative entry has no number to place; returning true lets the capacity check go on.
    if (entry < 0) return true;   // nothing to place (the antenna list has logged why)
    int32_t slot = GetSlot(equivalent);
    // An entry with no equivalent, or whose equivalent has no slot yet, takes a new slot;
    // otherwise it shares the equivalent's. Example: entry 0 gets slot 0, entry 4 with equivalent
    // 0 also gets slot 0, and entry 5 with no equivalent gets slot 1.
    if (equivalent == -1 || slot == -1) {
        if (m_slotCount >= kMaxSlots) {
            theLog.Print(CLog::kError, "Too many unique antennas assigned to ZEVO switch %d", m_id);
            // Sticky: later capacity checks return false at once without logging again.
            m_slotsExhausted = true;
            return false;
        }
        slot = m_slotCount++;
    }
    // The map grows as needed, and new gaps are filled with -1 (no slot).
    if (size_t(entry) >= m_slotMap.size()) m_slotMap.resize(size_t(entry) + 1, -1);
    m_slotMap[entry] = slot;
    // Group 0 never overwrites a group set by an earlier entry on the same slot.
    if (group != 0) m_slotGroups[slot] = group;
    return true;
}

bool CSwitch::CheckConflictCapacity(const CAntenna& antenna) {
    if (m_slotsExhausted) return false;
    const int32_t group = GroupOf(antenna);
    if (!AssignSlot(antenna.GetIndex(), antenna.GetUniqueIndex(), group)) return false;
    // A shared-TX antenna also places its shared-TX entry, in the same group.
    if (antenna.IsSharedTX()) {
        return AssignSlot(antenna.GetSharedTXNumber(), antenna.GetSharedTXIndex(), group);
    }
    return true;
}

bool CSwitch::CheckPairCapacity(const CAntennaPair& pair) {
    if (m_slotsExhausted) return false;
    const int32_t group = GroupOf(*pair.GetMain());
    const int32_t number = theAntennas.GetPairNumber(pair.GetMainIndex(), pair.GetSubIndex());
    if (!AssignSlot(number, pair.GetUniqueIndex(), group)) return false;
    if (pair.IsSharedTX()) {
        return AssignSlot(pair.GetSharedTXNumber(), pair.GetSharedTXIndex(), group);
    }
    return true;
}

void CSwitch::SetBits(std::array<uint64_t, kTableSize>& table, int32_t a, int32_t b) {
    // Entries outside the table are ignored, and the table stays symmetric. Example: SetBits(t, 2,
    // 5) sets bit 5 of t[2] and bit 2 of t[5].
    if (a < 0 || a >= kTableSize || b < 0 || b >= kTableSize) return;
    table[a] |= uint64_t(1) << b;
    table[b] |= uint64_t(1) << a;
}

void CSwitch::AddBits(std::array<uint64_t, kTableSize>& table, int32_t slot,
                      const std::vector<int32_t>& entries) {
    for (int32_t entry : entries) {
        const int32_t other = GetSlot(entry);
        // A listed entry with no slot on this switch adds nothing.
        if (other != -1) SetBits(table, other, slot);
    }
}

void CSwitch::AddTables(int32_t entry, int32_t sharedEntry, const std::vector<int32_t>& conflicts,
                        const std::vector<int32_t>& fast) {
    const int32_t slot = GetSlot(entry);
    // An entry without a slot is not on this switch, so nothing is added.
    if (slot == -1) return;
    AddBits(m_conflicts, slot, conflicts);
    AddBits(m_fast, slot, fast);
    const int32_t sharedSlot = GetSlot(sharedEntry);
    // From here on, the shared-TX slot gets the same conflicts and fast transitions as the entry's
    // own slot.
    if (sharedEntry == -1 || sharedSlot == -1) return;
    AddBits(m_conflicts, sharedSlot, conflicts);
    AddBits(m_fast, sharedSlot, fast);
    // The shared-TX slot of each listed entry that has one.
    const int32_t count = theAntennas.GetCount();
    const int32_t pairsEnd = theAntennas.GetNextNumber() + theAntennas.GetPairCount();
    auto sharedSlotOf = [&](int32_t e) {
        // Only single-antenna numbers and pair numbers are looked up for a shared number; any
        // other value gives -1.
        const bool known = (e >= 0 && e < count) || (e >= theAntennas.GetNextNumber() && e < pairsEnd);
        return known ? GetSlot(theAntennas.GetSharedNumber(e)) : -1;
    };
    for (int32_t f : fast) {
        // A fast transition to another shared transmit entry joins the two shared-TX slots too.
        const int32_t otherSlot = sharedSlotOf(f);
        if (otherSlot != -1) SetBits(m_fast, otherSlot, sharedSlot);
    }
    for (int32_t c : conflicts) {
        // Two shared-TX slots whose antennas conflict are free to each other in the box's
        // table: only the inhibits between the two ports keep them from transmitting at once.
        const int32_t otherSlot = sharedSlotOf(c);
        if (otherSlot != -1) SetBits(m_sharedConflicts, otherSlot, sharedSlot);
    }
}

void CSwitch::AddAntennaTables(const CAntenna& antenna) {
    AddTables(antenna.GetIndex(), antenna.IsSharedTX() ? antenna.GetSharedTXNumber() : -1,
              antenna.GetConflicts(), antenna.GetFast());
}

void CSwitch::AddPairTables(const CAntennaPair& pair) {
    const int32_t number = theAntennas.GetPairNumber(pair.GetMainIndex(), pair.GetSubIndex());
    AddTables(number, pair.IsSharedTX() ? pair.GetSharedTXNumber() : -1, pair.GetConflicts(),
              pair.GetFast());
}

bool CSwitch::IsConflict(int a, int b) const {
    if (a < 0 || a >= kTableSize || b < 0 || b >= kTableSize) return false;
    // Out-of-range slots read as "no conflict"; IsFast and GetSlotGroup treat them the same way,
    // returning false and 0.
    return (m_conflicts[a] >> b) & 1;
}

bool CSwitch::IsFast(int a, int b) const {
    if (a < 0 || a >= kTableSize || b < 0 || b >= kTableSize) return false;
    return (m_fast[a] >> b) & 1;
}

int32_t CSwitch::GetSlotGroup(int slot) const {
    return (slot >= 0 && slot < kTableSize) ? m_slotGroups[slot] : 0;
}
