// The switch's link state machine: probing, reset, identity, configuration, operation, the
// replies and reports of the box, the TR indication and the operator's Reset, Stop and Start.
#include <cstring>

#include "server/comms/CIOManager.h"
#include "server/log/CLog.h"
#include "server/comms/CSwitch.h"
#include "server/comms/CSwitchList.h"
#include "server/comms/CTransport_Serial.h"
#include "server/comms/CTransport_TCP.h"
#include "server/model/CRadio.h"

namespace {

constexpr size_t kMaxReply = 511;
constexpr int kMissedPollsLost = 5;

const char* ErrorWord(char c) {
    switch (c) {
        case 'A': return "Invalid argument";
        case 'C': return "Communications failure";
        case 'F': return "Input buffer overflow";
        case 'T': return "Station inbibits itself";
        case 'U': return "Unknown command";
        default: return "Unknown error";
    }
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool IsDecimal(char c) { return c >= '0' && c <= '9'; }

// The reply of a memory read: "#0-" and two hexadecimal digits.
bool IsDumpReply(const std::string& line) {
    return line.size() >= 3 && line[0] == '#' && line[1] == '0' && line[2] == '-';
}

}  // namespace

CSwitch::~CSwitch() {
    // A link lives until the process ends. At exit the completion port it is on may already
    // be gone, so it is not closed here (tests close links with CloseLink first).
    (void)m_link.release();
}

void CSwitch::CloseLink() { m_link.reset(); }

bool CSwitch::Open(int position, CIOManager* manager) {
    m_position = position;
    m_missedPolls = 0;
    m_wrongIDLogged = false;
    m_state = SS_NOT_CONNECTED;
    if (m_isTCP) {
        m_link = std::make_unique<CTransport_TCP>(m_address.value_or(""), m_tcpPort, manager);
    } else {
        m_link = std::make_unique<CTransport_Serial>(m_port.value_or(""), manager);
    }
    m_link->SetOwner(m_id, &CSwitch::TransportCallback, this);
    m_linkName = m_link->GetName();
    m_link->Start();
    return true;
}

void CSwitch::SetState(int state, bool updateStatus) {
    const bool leaving = m_state == SS_OPERATIONAL && state != SS_OPERATIONAL;
    m_state = state;
    if (state != SS_OPERATIONAL) FinishDataSave(false);
    if (leaving) {
        // What the box reported of its ports no longer holds: nobody is shown transmitting
        // through a box that is gone, reset or stopped, also not after the next update.
        for (int p = 0; p < kPorts; ++p) SetPortTR(p, TR_NONE);
    }
    if (leaving || updateStatus) theSwitches.UpdateStatus();
}

void CSwitch::TransportCallback(int event, const uint8_t* data, size_t count, void* owner) {
    if (owner) static_cast<CSwitch*>(owner)->OnTransportEvent(event, data, count);
}

void CSwitch::Write(const std::string& command) {
    if (command.empty()) return;
    if (m_batching) {
        m_batch += command;
        return;
    }
    if (m_capture) {
        m_capture->append(command);
        return;
    }
    if (m_link) m_link->Send(command.data(), command.size());
}

void CSwitch::EndBatch() {
    m_batching = false;
    std::string batch;
    batch.swap(m_batch);
    Write(batch);
}

void CSwitch::OnTransportEvent(int event, const uint8_t* data, size_t count) {
    const char* name = m_linkName.c_str();
    if (event == TE_DISCONNECTED) {
        // The count is the losses since the link last held: a box that accepts and closes at
        // once is named once, not at every attempt.
        if (count <= 1) theLog.Print(CLog::kError, "Switch %d port %s is not connected", m_id, name);
        m_missedPolls = 0;
        SetState(SS_NOT_CONNECTED, true);
        return;
    }
    switch (event) {
        case TE_CONNECTED:
        case TE_RESTART:
            Write("$';");
            break;
        case TE_POLL_TIMEOUT:
        {
            // A box answers a memory read at once; silence means this one does not (the
            // Emulator ignores them), and its answers to polls would keep the save waiting.
            FinishDataSave(false);
            bool justLost = false;
            if (m_missedPolls < kMissedPollsLost) justLost = ++m_missedPolls == kMissedPollsLost;
            if (justLost) {
                theLog.Print(CLog::kError, "Switch %d port %s is not connected", m_id, name);
                SetState(SS_NOT_CONNECTED, true);
            }
            if (m_missedPolls >= kMissedPollsLost) {
                FinishDataSave(false);
                Write("$';");
            } else {
                Write(m_state == SS_WRONG_ID ? ":;" : "';");
            }
            break;
        }
        case TE_RESET:
            if (m_state != SS_NOT_CONNECTED) {
                theLog.Print(CLog::kInfo, "Resetting switch %d port %s", m_id, name);
                Write("$*0;");
                SetState(SS_RESETTING);
            }
            break;
        case TE_DATA:
            if (!data) {
                theLog.Print(CLog::kDebug, "Switch %d port %s read received no buffer", m_id, name);
                break;
            }
            for (size_t i = 0; i < count; ++i) {
                const char c = static_cast<char>(data[i]);
                if (c == ';') {
                    const std::string line = std::move(m_reply);
                    m_reply.clear();
                    m_overflowLogged = false;
                    OnReply(line);
                } else if (m_reply.size() >= kMaxReply) {
                    // A box that talks without end would log a line for every 511 bytes, a
                    // flood that buries the log: one line until a reply ends again.
                    if (!m_overflowLogged)
                        theLog.Print(CLog::kError, "Switch %d port %s buffer overflow", m_id, name);
                    m_overflowLogged = true;
                    m_reply.clear();
                    break;
                } else {
                    m_reply.push_back(c);
                }
            }
            break;
        default:
            break;
    }
}

bool CSwitch::OnDebugLine(const std::string& line) {
    // Lines beginning with "#" are the box's debug output, unless they answer a memory read
    // of a running data save.
    if (line.empty() || line[0] != '#') return false;
    if (m_dumpFile && IsDumpReply(line)) return false;
    if (line.size() < 5) return true;   // too short to say anything
    if (line[1] != '0') {
        if (line[2] == '#' || line[3] == '#' || line[4] == '#') return true;
        const int hi = HexValue(line[3]);
        const int lo = HexValue(line[4]);
        const int code = (hi < 0 || lo < 0) ? '?' : hi * 16 + lo;
        theLog.Print(CLog::kError, "Debug: %s : %c", line.c_str(), code >= 0x20 && code < 0x7F ? code : '.');
    } else if (line[3] != '0') {
        theLog.Print(CLog::kError, "Found an unexpected debug count %s", line.c_str());
    }
    return true;
}

void CSwitch::OnReply(const std::string& line) {
    if (OnDebugLine(line)) return;
    const char* name = m_linkName.c_str();
    theLog.Print(CLog::kDebug, "Switch %d port %s received \"%s\"", m_id, name, line.c_str());
    m_missedPolls = 0;
    const char c0 = line.empty() ? '\0' : line[0];

    if (c0 == '?') {
        theLog.Print(CLog::kError, "Error From switch %d: %s", m_id,
                     ErrorWord(line.size() > 1 ? line[1] : '\0'));
        FinishDataSave(false);
        return;
    }

    if (m_deactivated) {
        // A deactivated box is kept reset and unconfigured.
        if (m_state == SS_NOT_CONNECTED && c0 == '.')
            theLog.Print(CLog::kInfo, "Switch %d port %s is connected", m_id, name);
        if (!(c0 == '.' && m_state == SS_RESETTING)) {
            Write("$*0;");
            SetState(SS_RESETTING, true);
        }
        return;
    }

    const bool poll = c0 == '.' || c0 == '\'';
    int state = m_state;
    if (state == SS_NOT_CONNECTED) {
        if (poll) {
            theLog.Print(CLog::kInfo, "Switch %d port %s is connected", m_id, name);
            for (int p = 1; p <= kPorts; ++p) SetPortTR(p - 1, TR_INHIBITED);
        }
        state = SS_PROBING;
        SetState(SS_PROBING);
    }

    switch (state) {
        case SS_PROBING:
            if (poll) {
                Write("$*0;");
                SetState(SS_RESETTING);
            } else {
                Write("$';");
            }
            break;
        case SS_RESETTING:
            if (c0 == '.') {
                Write(":;");
                SetState(SS_IDENTIFYING);
            } else {
                Write("$';");
                SetState(SS_PROBING);
            }
            break;
        case SS_WRONG_ID:
            if (c0 == ':' && CheckID(line)) SetState(SS_PROBING);
            break;
        case SS_IDENTIFYING:
            if (c0 == ':' && line.size() >= 5) {
                if (CheckID(line)) {
                    // Until "*1;" the box holds every station inhibited, whatever it had
                    // released before it was lost or reset.
                    m_inhibitedPorts = 0x3F;
                    SendConfiguration();
                    Write("(123456;");
                    Write(m_indicateTR ? "*ATix;" : "*Atix;");
                    Write("*1;");
                    Write("';");
                    SetState(SS_CONFIGURED);
                    UpdateTRIndication();
                } else {
                    SetState(SS_WRONG_ID);
                }
            } else {
                if (c0 == ':')
                    theLog.Print(CLog::kError, "Switch %d port %s sent an invalid identity \"%s\"", m_id,
                                 name, line.c_str());
                Write("$';");
                SetState(SS_PROBING);
            }
            break;
        case SS_CONFIGURED:
            if (c0 == '\'') {
                SetState(SS_OPERATIONAL);
                SendRelayState(true, false);
                // A box that was reset or reconnected has lost its common relays too.
                if (m_commonRelays != 0) SendCommonRelays();
                theLog.Print(CLog::kInfo, "Switch %d port %s is operational", m_id, name);
                theSwitches.UpdateStatus();
            } else if (c0 == '.') {
                Write("$*0;");
                SetState(SS_RESETTING);
            } else {
                Write("$';");
                SetState(SS_PROBING);
            }
            break;
        case SS_OPERATIONAL:
            if (c0 == '\'') break;
            if (c0 == '.') {
                Write("$*0;");   // the box has lost its configuration
                SetState(SS_RESETTING);
            } else if (c0 == '!') {
                theLog.Print(CLog::kDebug, "Status message from switch %d: %s", m_id, line.c_str());
                if (line.size() >= 4 && line[1] >= '1' && line[1] <= '6' &&
                    std::strchr("FSfs", line[2]) && line[2] != '\0') {
                    const int value = DecodeDigit(line[3]);
                    if (value >= 0) CheckPersistent(line[1] - '1', line[2] == 'F' || line[2] == 'S', value);
                }
            } else if (c0 == '<') {
                OnTransmitReport(line);
            } else if (c0 == '>') {
                OnReceiveReport(line);
            } else if (m_dumpFile && IsDumpReply(line)) {
                OnDumpReply(line);
            } else {
                theLog.Print(CLog::kDebug, "Unexpected message from switch %d: %s", m_id, line.c_str());
            }
            break;
        default:
            theLog.Print(CLog::kError, "Switch %d on port %s invalid internal state %d", m_id, name, state);
            SetState(SS_PROBING);
            break;
    }
}

bool CSwitch::CheckID(const std::string& line) {
    // ":" + three version digits + the unit ID in one or two decimal digits.
    bool wellFormed = line.size() >= 5 && line.size() <= 6;
    for (size_t i = 1; wellFormed && i < line.size(); ++i) wellFormed = IsDecimal(line[i]);
    if (!wellFormed) {
        // Asked again at every poll like a wrong ID, and like it logged once.
        if (!m_wrongIDLogged)
            theLog.Print(CLog::kError, "Switch %d port %s sent an invalid identity \"%s\"", m_id,
                         m_linkName.c_str(), line.c_str());
        m_wrongIDLogged = true;
        return false;
    }
    m_firmware = (line[1] - '0') * 100 + (line[2] - '0') * 10 + (line[3] - '0');
    m_unitID = line[4] - '0';
    if (line.size() == 6) m_unitID = m_unitID * 10 + (line[5] - '0');
    if (m_echo == -1 || m_echo == m_unitID) {
        m_wrongIDLogged = false;
        return true;
    }
    if (!m_wrongIDLogged) {
        theLog.Print(CLog::kError, "ZEVO %d on port %s should have ID %d but has ID %d", m_id,
                     m_linkName.c_str(), m_echo, m_unitID);
        m_wrongIDLogged = true;
    }
    return false;
}

int32_t CSwitch::PortTR(int port) const {
    const CRadio* r = (port >= 0 && port < kPorts) ? m_portRadios[port] : nullptr;
    return r ? r->GetTRState() : TR_NONE;
}

void CSwitch::SetPortTR(int port, int32_t tr) {
    CRadio* r = (port >= 0 && port < kPorts) ? m_portRadios[port] : nullptr;
    if (r) r->SetTRState(tr);
}

bool CSwitch::AnyTransmitterInhibits(int port, int except) const {
    for (int k = 0; k < kPorts; ++k) {
        if (k == except) continue;
        if ((m_inhibitMasks[k] >> port) & 1u) {
            if (m_portRadios[k] && m_portRadios[k]->GetTRState() == TR_TRANSMIT) return true;
        }
    }
    return false;
}

void CSwitch::OnTransmitReport(const std::string& line) {
    theLog.Print(CLog::kDebug, "Transmitting message from switch %d: %s", m_id, line.c_str());
    const int p = line.size() >= 2 ? line[1] - '1' : -1;
    if (p < 0 || p >= kPorts) {
        theLog.Print(CLog::kError, "Invalid Transmitting message from switch %d: %s", m_id, line.c_str());
        return;
    }
    if (!m_portRadios[p]) {
        theLog.Print(CLog::kDebug, "Invalid Transmitting message from unknown port on switch %d: %s", m_id,
                     line.c_str());
        return;
    }
    if (PortTR(p) == TR_TRANSMIT) return;
    for (int j = 0; j < kPorts; ++j)
        if (j != p && ((m_inhibitMasks[p] >> j) & 1u)) SetPortTR(j, TR_INHIBITED);
    SetPortTR(p, TR_TRANSMIT);
}

void CSwitch::OnReceiveReport(const std::string& line) {
    theLog.Print(CLog::kDebug, "Receiving message from switch %d: %s", m_id, line.c_str());
    const int p = line.size() >= 2 ? line[1] - '1' : -1;
    if (p < 0 || p >= kPorts) {
        theLog.Print(CLog::kError, "Invalid Receiving message from switch %d: %s", m_id, line.c_str());
        return;
    }
    if (!m_portRadios[p]) {
        theLog.Print(CLog::kDebug, "Invalid Receiving message from unknown port on switch %d: %s", m_id,
                     line.c_str());
        return;
    }
    if (PortTR(p) == TR_RECEIVE) return;
    for (int j = 0; j < kPorts; ++j) {
        if (j == p || !((m_inhibitMasks[p] >> j) & 1u) || ((m_inhibitedPorts >> j) & 1u)) continue;
        if (!AnyTransmitterInhibits(j, p)) SetPortTR(j, TR_RECEIVE);
    }
    SetPortTR(p, AnyTransmitterInhibits(p, p) ? TR_INHIBITED : TR_RECEIVE);
}

void CSwitch::UpdateTRIndication() {
    // Only a box that has its configuration says anything of its stations; through one that
    // is gone, being probed or reset, nobody is shown receiving either (an inhibit change
    // meanwhile only changes what the box is told next time).
    if (!m_indicateTR || (m_state != SS_CONFIGURED && m_state != SS_OPERATIONAL)) return;
    for (int i = 0; i < kPorts; ++i) {
        if (!m_portRadios[i] || PortTR(i) == TR_TRANSMIT) continue;
        const bool inhibited = ((m_inhibitedPorts >> i) & 1u) || AnyTransmitterInhibits(i, -1);
        SetPortTR(i, inhibited ? TR_INHIBITED : TR_RECEIVE);
    }
}

void CSwitch::Reset() {
    if (m_link) m_link->PostReset();
}

void CSwitch::SetActive(bool active) {
    m_deactivated = !active;
    if (!active)
        theLog.Print(CLog::kInfo, "Switch %d port %s is deactivated", m_id, m_linkName.c_str());
    if (m_link) m_link->PostRestart();
}
