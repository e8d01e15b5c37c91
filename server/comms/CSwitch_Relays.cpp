// What the switch sends: the configuration tables on a good identity, and each port's
// station/radio state (inhibits, lists, alternate, relays, antennas) when it becomes
// operational and after every change the engine commits.
#include <cstdio>

#include "server/log/CLog.h"
#include "server/comms/CSwitch.h"
#include "server/model/CAntennaList.h"
#include "server/model/CAntenna.h"
#include "server/model/CAntennaSystem.h"
#include "server/model/CRadio.h"

namespace {

constexpr int kConflictPairsPerCommand = 17;
constexpr int kGroupPairsPerCommand = 14;
constexpr int kFirstInhibitOnlyOnTransmitFirmware = 101;
const std::vector<int32_t> kNoRelays;

char PortDigit(int port) { return static_cast<char>('1' + port); }

// The relay lists of the entry that binds an antenna's control range to a radio.
struct AntennaUse {
    const CAntenna* antenna = nullptr;
    const std::vector<int32_t>* relays = &kNoRelays;
    const std::vector<int32_t>* rxRelays = &kNoRelays;
    const std::vector<int32_t>* persistent = &kNoRelays;
    const std::vector<int32_t>* receive = &kNoRelays;   // RXRelays when given, else Relays

    AntennaUse(const CAntenna* a, const CRadio* radio, int32_t range) : antenna(a) {
        if (!a || !radio || range < 0 || range >= a->GetControlCount()) return;
        const int entry = a->FindStationEntry(*radio, range);
        if (entry < 0) return;
        relays = &a->GetRelays(range, entry);
        rxRelays = &a->GetRXRelays(range, entry);
        persistent = &a->GetPersistentRelays(range, entry);
        receive = rxRelays->empty() ? relays : rxRelays;
    }
};

// The switch-table number of a main-radio/sub-receiver pair, -1 when there is none.
int32_t PairNumber(int32_t mainEntry, int32_t subIndex) {
    return theAntennas.HasPair(mainEntry, subIndex) ? theAntennas.GetPairNumber(mainEntry, subIndex) : -1;
}

// Sends pairs of digits in commands of at most perCommand pairs.
void SendPairs(const std::string& pairs, const char* head, int perCommand, std::string& out) {
    const size_t step = static_cast<size_t>(perCommand) * 2;
    for (size_t at = 0; at < pairs.size(); at += step) {
        out += head;
        out.append(pairs, at, step);
        out += ';';
    }
}

}  // namespace

char CSwitch::SlotDigit(int32_t entry) const {
    const int32_t slot = GetSlot(entry);
    return slot < 0 ? EncodeDigit(kNoAntenna) : EncodeDigit(slot);
}

void CSwitch::AppendRelays(std::string& cmd, const std::vector<int32_t>* list, uint64_t& given) const {
    if (!list) return;
    for (int32_t number : *list) {
        // Relays of other switches are left out; a relay already named is not named again, so
        // a command never outgrows the box's buffer.
        if (number < 0 || number / 100 != m_id - 1) continue;
        const int relay = number % 100;
        if (relay >= kTableSize) continue;
        const uint64_t bit = uint64_t(1) << relay;
        if (given & bit) continue;
        given |= bit;
        cmd += EncodeDigit(relay);
    }
}

int CSwitch::PortOf(const CRadio* radio) const {
    if (!radio) return -1;
    for (int p = 0; p < kPorts; ++p)
        if (m_portRadios[p] == radio) return p;
    return -1;
}

void CSwitch::SendConfiguration() {
    std::string out;
    std::string conflicts, fast;
    for (int r = 0; r < kTableSize; ++r) {
        for (int s = 0; s <= r; ++s) {
            if (IsConflict(s, r)) {
                conflicts += EncodeDigit(s);
                conflicts += EncodeDigit(r);
            }
            if (IsFast(s, r)) {
                fast += EncodeDigit(s);
                fast += EncodeDigit(r);
            }
        }
    }
    const char* name = m_linkName.c_str();
    theLog.Print(CLog::kDebug, "Sending %d conflicts to switch %d port %s", int(conflicts.size() / 2), m_id, name);
    out += "%0;";
    SendPairs(conflicts, "%C", kConflictPairsPerCommand, out);
    theLog.Print(CLog::kDebug, "Sending %d fast transitions to switch %d port %s", int(fast.size() / 2), m_id,
                 name);
    out += "&0;";
    SendPairs(fast, "&F", kConflictPairsPerCommand, out);

    std::string onlyOnTransmit;
    for (int p = 0; p < kPorts; ++p)
        if (m_portRadios[p] && m_portRadios[p]->IsInhibitOnlyOnTransmit()) onlyOnTransmit += PortDigit(p);
    if (!onlyOnTransmit.empty()) {
        if (m_firmware < kFirstInhibitOnlyOnTransmitFirmware) {
            theLog.Print(CLog::kError,
                         "ZEVO %d on port %s has firmware older than 1.1 and cannot support inhibit only "
                         "transmitting",
                         m_id, name);
        } else {
            out += "=T" + onlyOnTransmit + ";";
        }
    }
    Write(out);
    out.clear();

    for (int p = 0; p < kPorts; ++p) {
        m_alwaysMasks[p] = 0;
        m_inhibitMasks[p] = 0;
        const CRadio* radio = m_portRadios[p];
        if (!radio) continue;
        for (int i = 0; i < radio->GetAlwaysCount(); ++i) {
            const int q = PortOf(radio->GetAlwaysAt(i));
            if (q >= 0 && q != p) m_alwaysMasks[p] |= 1u << q;
        }
    }
    UpdateInhibitGroups();

    std::string groups;
    for (int slot = 0; slot < kTableSize; ++slot) {
        const int32_t group = m_slotGroups[slot];
        if (group == 0) continue;
        groups += EncodeDigit(slot);
        groups += EncodeDigit(group);
    }
    out += "_0;";
    SendPairs(groups, "_S", kGroupPairsPerCommand, out);

    std::string interrupt, wait;
    for (int p = 0; p < kPorts; ++p) {
        if (m_portRadios[p] && m_portRadios[p]->IsInterrupt())
            interrupt += PortDigit(p);
        else
            wait += PortDigit(p);
    }
    if (!interrupt.empty()) out += "/I" + interrupt + ";";
    if (!wait.empty()) out += "/W" + wait + ";";
    char buf[48];
    for (int p = 0; p < kPorts; ++p) {
        const CRadio* radio = m_portRadios[p];
        const int delay = (radio && radio->GetReceiveDelay() >= 0) ? radio->GetReceiveDelay() : 0;
        std::snprintf(buf, sizeof buf, "\\%d%d;", p + 1, delay);
        out += buf;
    }
    std::snprintf(buf, sizeof buf, "[%d;", m_inhibitTime);
    out += buf;
    std::snprintf(buf, sizeof buf, "]%d;", m_interruptModeDelay);
    out += buf;
    Write(out);
}

bool CSwitch::SendInhibitGroup(int port) {
    if (port < 0 || port >= kPorts || !m_portRadios[port]) return false;
    const CRadio* radio = m_portRadios[port];
    unsigned mask = m_alwaysMasks[port];
    for (int i = 0; i < radio->GetSameBandCount(); ++i) {
        const CRadio* other = radio->GetSameBandAt(i);
        const int q = PortOf(other);
        if (q >= 0 && other && radio->IsOnSameBandAs(*other)) mask |= 1u << q;
    }
    for (int b = 0; b < radio->GetInhibitBussCount(); ++b) {
        const int32_t buss = radio->GetInhibitBussAt(b);
        for (int q = 0; q < kPorts; ++q)
            if (q != port && m_portRadios[q] && m_portRadios[q]->HasInhibitBuss(buss)) mask |= 1u << q;
    }
    mask &= ~(1u << port);   // a station never inhibits itself
    if (mask == m_inhibitMasks[port]) return false;
    std::string cmd = "~";
    cmd += PortDigit(port);
    for (int q = 0; q < kPorts; ++q)
        if ((mask >> q) & 1u) cmd += PortDigit(q);
    cmd += ';';
    Write(cmd);
    m_inhibitMasks[port] = mask;
    return true;
}

void CSwitch::UpdateInhibitGroups() {
    bool any = false;
    for (int p = 0; p < kPorts; ++p)
        if (m_portRadios[p] && SendInhibitGroup(p)) any = true;
    if (any) UpdateTRIndication();
}

void CSwitch::SendRelayState(bool full, bool bracket) {
    if (m_state != SS_OPERATIONAL && !full) return;
    bool refreshTR = false;

    unsigned inhibited = m_inhibitedPorts;
    for (int p = 0; p < kPorts; ++p) {
        const CRadio* radio = m_portRadios[p];
        if (!radio) continue;
        const CAntenna* tx = radio->GetTXAntenna();
        const bool off = !tx || tx->IsInhibit() || radio->IsOutOfBand() ||
                         (radio->IsOutOfBandInhibit() && radio->IsOutsideTXRange());
        if (off)
            inhibited |= 1u << p;
        else
            inhibited &= ~(1u << p);
    }
    if (full || inhibited != m_inhibitedPorts) {
        std::string cmd = "(";
        for (int p = 0; p < kPorts; ++p)
            if (((inhibited >> p) & 1u) && !((m_inhibitedPorts >> p) & 1u)) cmd += PortDigit(p);
        if (cmd.size() > 1) Write(cmd + ";");
        refreshTR = true;
    }
    for (int p = 0; p < kPorts; ++p)
        if (m_portRadios[p] && SendInhibitGroup(p)) refreshTR = true;

    for (int p = 0; p < kPorts; ++p) {
        const CRadio* radio = m_portRadios[p];
        if (!radio || !(full || radio->IsInhibitListChanged())) continue;
        std::string cmd = "@";
        cmd += PortDigit(p);
        for (const CRadio* other : radio->GetAppliedInhibits()) {
            const int q = PortOf(other);
            if (q >= 0 && q != p) cmd += PortDigit(q);
        }
        Write(cmd + ";");
    }

    for (int p = 0; p < kPorts; ++p) {
        const CRadio* radio = m_portRadios[p];
        if (!radio) continue;
        if (full || radio->IsAltChanged()) {
            std::string cmd = "!";
            cmd += PortDigit(p);
            cmd += 'A';
            const CAntenna* alt = radio->GetAltAntenna();
            uint64_t given = 0;
            if (alt) {
                cmd += radio->HidesAltAntenna() ? EncodeDigit(kNoAntenna) : SlotDigit(alt->GetIndex());
                AppendRelays(cmd, AntennaUse(alt, radio, radio->GetAltControlIndex()).receive, given);
            } else {
                cmd += EncodeDigit(kNoAntenna);
            }
            Write(cmd + ";");
        }
        if (full || radio->AreRelaysChanged()) {
            const std::string head = std::string("!") + PortDigit(p);
            std::string cmd = head + "X0";
            uint64_t given = 0;
            AppendRelays(cmd, radio->GetExtraRelays(), given);
            AppendRelays(cmd, &radio->GetFunctionExtraRelays(), given);
            cmd += ';';
            cmd += head + "S0";
            given = 0;
            AppendRelays(cmd, radio->GetSetRelays(), given);
            cmd += ';';
            cmd += head + "C0";
            given = 0;
            AppendRelays(cmd, radio->GetResetRelays(), given);
            cmd += ';';
            Write(cmd);
        }
    }

    // A box that was reset for this full state holds no antenna.
    if (full) m_grants.Reset();
    std::array<std::vector<std::string>, kPorts> antennas;
    for (int p = 0; p < kPorts; ++p)
        if (m_portRadios[p]) antennas[p] = PortAntennas(p, full);
    const bool bracketSent = WriteAntennas(antennas, bracket || full);

    if (inhibited != m_inhibitedPorts) {
        std::string cmd = ")";
        for (int p = 0; p < kPorts; ++p)
            if (((m_inhibitedPorts >> p) & 1u) && !((inhibited >> p) & 1u)) cmd += PortDigit(p);
        if (cmd.size() > 1) Write(cmd + ";");
        m_inhibitedPorts = inhibited;
        refreshTR = true;
    }
    if (bracketSent) Write("*R;");
    if (refreshTR) UpdateTRIndication();
}

std::vector<std::string> CSwitch::PortAntennas(int p, bool full) {
    std::vector<std::string> out;
    CRadio* radio = m_portRadios[p];
    const CAntenna* tx = radio->GetTXAntenna();
    const CAntenna* rx = radio->GetRXAntenna();
    const CRadio* sub = radio->GetSubReceiver();
    const CAntenna* subRX = sub ? sub->GetRXAntenna() : nullptr;
    const int32_t subIndex = subRX ? sub->GetRXIndex() : -1;

    const bool txChanged = radio->IsTXChanged() || radio->IsTXConflictMarkChanged();
    const bool rxChanged = radio->IsRXChanged() || radio->IsRXConflictMarkChanged();
    const bool subChanged = sub && sub->IsRXChanged();
    if (!txChanged && !rxChanged && !subChanged && !full) return out;

    bool usePair = false;
    // Whether the switch table has an entry for what the port receives on. Without a main
    // receive antenna the sub-receiver's antenna alone is sent, so only a main receive antenna
    // that forms no pair with the sub-receiver's leaves the receive side without one.
    bool rxCarried = true;
    if (subRX) {
        usePair = sub->PersistsSubReceiver();
        if (tx && PairNumber(tx->GetIndex(), subIndex) < 0) usePair = false;
        if (rx && PairNumber(rx->GetIndex(), subIndex) < 0) {
            theLog.Print(CLog::kError, "Main RX ant %d and sub ant %d not in switch table", rx->GetIndex(), subIndex);
            rxCarried = false;
        }
    }
    const AntennaUse t(tx, radio, radio->GetTXControlIndex());
    const AntennaUse x(rx, radio, radio->GetRXControlIndex());
    const AntennaUse y(subRX, sub, sub ? sub->GetRXControlIndex() : -1);
    const bool separate = !tx || !tx->GetSystem() || !rx || tx->GetSystem() != rx->GetSystem();
    const std::string head = std::string("!") + PortDigit(p);

    bool sentBoth = false, sentTransmit = false, sentReceive = false;
    if (txChanged || full || (rxChanged && m_resendTX[p]) || (subChanged && (usePair || m_pairInUse[p]))) {
        std::string cmd = head;
        uint64_t given = 0;
        char letter;
        if (tx) {
            letter = ((full || rxChanged) && rx == tx && rxCarried && t.rxRelays->empty() && (!subRX || usePair) &&
                      !radio->GetTXConflictMark())
                         ? 'B'
                         : 'T';
            int32_t entry = radio->GetTXConflictMark() ? tx->GetSharedTXNumber() : tx->GetIndex();
            if (usePair) entry = PairNumber(entry, subIndex);
            cmd += letter;
            cmd += SlotDigit(entry);
            AppendRelays(cmd, t.relays, given);
        } else {
            letter = ((full || rxChanged) && !rx && (!subRX || usePair)) ? 'B' : 'T';
            cmd += letter;
            cmd += usePair ? SlotDigit(subIndex) : EncodeDigit(kNoAntenna);
        }
        if (usePair) AppendRelays(cmd, y.receive, given);
        if (rxCarried && separate && letter == 'T' && !x.persistent->empty()) {
            if (rxChanged || full) {
                m_awaitRX[p] = true;
                m_resendTX[p] = false;
            } else {
                AppendRelays(cmd, x.persistent, given);
                m_awaitRX[p] = false;
                m_resendTX[p] = true;
            }
        }
        out.push_back(cmd + ";");
        sentBoth = letter == 'B';
        sentTransmit = true;
    }

    if (!sentBoth && (rxChanged || subChanged || full || (txChanged && m_resendRX[p]))) {
        std::string cmd = head + "R";
        uint64_t given = 0;
        if (!rxCarried) {
            // The box must not keep the antennas the port received on before: they may have
            // been given to another radio. The port receives on no antenna until the two
            // receivers are on antennas that form a pair, and no persistent relays wait for a
            // receive antenna it will not get.
            theLog.Print(CLog::kError, "Station %d Radio %d receive antennas released on switch %d port %d",
                         radio->GetStation(), radio->GetRadio(), m_id, p + 1);
            m_awaitRX[p] = m_awaitTX[p] = m_resendRX[p] = false;
            cmd += EncodeDigit(kNoAntenna);
        } else if (rx) {
            int32_t entry = radio->GetRXConflictMark() ? rx->GetSharedTXNumber() : rx->GetIndex();
            if (subRX) entry = PairNumber(entry, subIndex);
            cmd += SlotDigit(entry);
            AppendRelays(cmd, x.receive, given);
        } else {
            cmd += subRX ? SlotDigit(subIndex) : EncodeDigit(kNoAntenna);
        }
        if (subRX && rxCarried) AppendRelays(cmd, y.receive, given);
        if (rxCarried && separate && !radio->GetTXConflictMark() && !t.persistent->empty()) {
            if (txChanged || full) {
                m_awaitTX[p] = true;
                m_resendRX[p] = false;
            } else {
                AppendRelays(cmd, t.persistent, given);
                m_awaitTX[p] = false;
                m_resendRX[p] = true;
            }
        }
        if (rxCarried && separate && !x.persistent->empty()) {
            m_awaitRX[p] = true;
            m_resendTX[p] = false;
        }
        out.push_back(cmd + ";");
        sentReceive = true;
    }
    if (sentBoth) {
        // One command for both sides holds nothing back, so no grant is awaited.
        m_awaitRX[p] = m_awaitTX[p] = false;
    } else if (sentTransmit && !sentReceive && rxCarried && separate && !radio->GetTXConflictMark() &&
               !t.persistent->empty()) {
        // A new transmit antenna while the receive command stays as it was: once the box grants
        // the antenna, the receive command goes again with its persistent relays.
        m_awaitTX[p] = true;
        m_resendRX[p] = false;
    }
    m_pairInUse[p] = usePair;
    return out;
}

void CSwitch::WriteAntennaCommand(const std::string& command, bool own) {
    // "!" port letter antenna ...: "T" asks for the transmit side, "R" for the receive side
    // and "B" for both.
    const int p = command[1] - '1';
    if (own && command[2] != 'R') m_ownTX[p] = command;
    if (own && command[2] != 'T') m_ownRX[p] = command;
    m_grants.Request(command);
    Write(command);
}

bool CSwitch::WriteAntennas(const std::array<std::vector<std::string>, kPorts>& commands, bool bracketed) {
    bool any = false;
    for (const std::vector<std::string>& port : commands) any = any || !port.empty();
    if (!any) return false;
    if (bracketed) Write("*r;");
    // The box decides every pending request after each command, so the order decides what it
    // grants on the way: a port may be held back for a command or two, never connected to an
    // antenna that conflicts with another port's.
    for (const CSwitchGrants::Step& step : m_grants.Order(commands)) {
        if (!step.own)
            theLog.Print(CLog::kDebug,
                         "ZEVO %d port %d releases its antennas first: other ports wait for each other", m_id,
                         step.command[1] - '0');
        WriteAntennaCommand(step.command, step.own);
    }
    return bracketed;
}

void CSwitch::CheckPersistent(int p, bool transmitGrant, int value) {
    if (p < 0 || p >= kPorts || !m_portRadios[p]) return;
    if (transmitGrant ? !m_awaitTX[p] : !m_awaitRX[p]) return;
    // The box reports the slot it granted: the one the port's last request for that side
    // named (a pair's slot, the sub-receiver's antenna alone, a shared-TX entry's slot).
    const int expected = m_grants.Requested(p, transmitGrant);
    if (value != expected) {
        const char* side = transmitGrant ? "TX" : "RX";
        if (expected == kNoAntenna)
            theLog.Print(CLog::kDebug, "ZEVO %d on port %s %s persistent expected *63* got %d", m_id,
                         m_linkName.c_str(), side, value);
        else
            theLog.Print(CLog::kDebug, "ZEVO %d on port %s %s persistent expected %d got %d", m_id,
                         m_linkName.c_str(), side, expected, value);
        return;
    }
    // The other side's command goes again as the port was last sent it, antenna, relays and
    // sub-receiver's relays alike, now with the granted antenna's persistent relays: the box
    // keeps holding what it holds and adds those relays.
    std::string cmd = transmitGrant ? m_ownRX[p] : m_ownTX[p];
    if (cmd.size() < 5) return;
    cmd.pop_back();
    cmd[2] = transmitGrant ? 'R' : 'T';   // the side of a "B"
    uint64_t given = 0;
    for (size_t at = 4; at < cmd.size(); ++at) {
        const int relay = DecodeDigit(cmd[at]);
        if (relay >= 0) given |= uint64_t(1) << relay;
    }
    const CRadio* radio = m_portRadios[p];
    if (transmitGrant) {
        AppendRelays(cmd, AntennaUse(radio->GetTXAntenna(), radio, radio->GetTXControlIndex()).persistent, given);
        m_awaitTX[p] = false;
        m_resendRX[p] = true;
    } else {
        AppendRelays(cmd, AntennaUse(radio->GetRXAntenna(), radio, radio->GetRXControlIndex()).persistent, given);
        m_awaitRX[p] = false;
        m_resendTX[p] = true;
    }
    WriteAntennaCommand(cmd + ";", false);
}

void CSwitch::SetCommonRelay(int32_t relay, bool on) {
    if (relay < 0 || relay / 100 != m_id - 1 || relay % 100 >= kTableSize) return;
    const uint64_t bit = uint64_t(1) << (relay % 100);
    const uint64_t next = on ? (m_commonRelays | bit) : (m_commonRelays & ~bit);
    if (next == m_commonRelays) return;
    m_commonRelays = next;
    SendCommonRelays();
}

bool CSwitch::GetCommonRelay(int32_t relay) const {
    if (relay < 0 || relay / 100 != m_id - 1 || relay % 100 >= kTableSize) return false;
    return (m_commonRelays >> (relay % 100)) & 1u;
}

void CSwitch::SendCommonRelays() {
    std::string cmd = "!0X0";
    for (int r = 0; r < kTableSize; ++r)
        if ((m_commonRelays >> r) & 1u) cmd += EncodeDigit(r);
    Write(cmd + ";");
}

void CSwitch::SendExtraRelays(const CRadio& radio) {
    const int p = PortOf(&radio);
    if (p < 0) return;
    std::string cmd = std::string("!") + PortDigit(p) + "X0";
    uint64_t given = 0;
    AppendRelays(cmd, radio.GetExtraRelays(), given);
    AppendRelays(cmd, &radio.GetFunctionExtraRelays(), given);
    Write(cmd + ";");
}

std::optional<bool> CSwitch::PortInhibits(const CRadio& radio, const CRadio& other) const {
    const int p = PortOf(&radio);
    const int q = PortOf(&other);
    if (p < 0 || q < 0) return std::nullopt;
    return ((m_inhibitMasks[p] >> q) & 1u) != 0;
}
