#include "server/testsupport/SwitchBox.h"

#include <algorithm>
#include <utility>

#include "emulator/CSwitchFirmware.h"
#include "server/comms/CSwitch.h"
#include "server/comms/CSwitchList.h"
#include "server/engine/EngineSeams.h"
#include "server/model/CAntenna.h"
#include "server/model/CAntennaList.h"
#include "server/model/CRadio.h"
#include "server/testsupport/EngineInvariant.h"

namespace testsupport {

namespace {

// Far more rounds of replies than a change takes: the driver answers reports only once each.
constexpr int kMostRounds = 64;

std::string Name(const CRadio& r) { return std::to_string(r.GetStation()) + "/" + std::to_string(r.GetRadio()); }

std::string IDs(const std::vector<int>& ids) {
    if (ids.empty()) return "none";
    std::string s;
    for (int id : ids) s += (s.empty() ? "" : ",") + std::to_string(id);
    return s;
}

/// A station command that asks for a transmit or receive antenna.
bool IsAntennaCommand(const std::string& command) {
    return command.size() >= 4 && command[0] == '!' && command[1] >= '1' && command[1] <= '6' &&
           (command[2] == 'T' || command[2] == 'R' || command[2] == 'B');
}

std::string RelayList(unsigned long long relays) {
    std::string s;
    for (int relay = 0; relay < 64; ++relay)
        if (relays >> relay & 1u) s += (s.empty() ? "" : ",") + std::to_string(relay);
    return s.empty() ? "none" : s;
}

/// The persistent relays of switch 1 that the radio's entry of the antenna names, for the
/// control range the radio uses it through.
unsigned long long PersistentRelays(const CAntenna* antenna, const CRadio& radio, int32_t range) {
    if (!antenna || range < 0 || range >= antenna->GetControlCount()) return 0;
    const int entry = antenna->FindStationEntry(radio, range);
    if (entry < 0) return 0;
    unsigned long long relays = 0;
    for (int32_t number : antenna->GetPersistentRelays(range, entry))
        if (number >= 0 && number < 64) relays |= 1ull << number;
    return relays;
}

}  // namespace

/// The Emulator's firmware and the replies it sent since they were last handed to the driver.
struct SwitchBox::Firmware : emulator::ISwitchHost {
    void Send(const std::string& reply) override { replies += reply; }
    void ShowOutputs(const emulator::SwitchDisplay&) override {}
    std::string replies;
    emulator::CSwitchFirmware box{*this};
};

SwitchBox::SwitchBox(std::vector<int> relayAntennas)
    : m_relayAntennas(std::move(relayAntennas)),
      m_firmware(std::make_unique<Firmware>()),
      m_once(std::make_unique<Firmware>()) {
    m_once->box.DecideEachSideOnce(true);
    m_relayAntennas.resize(64, 0);
    for (int relay = 0; relay < 64; ++relay)
        if (m_relayAntennas[static_cast<size_t>(relay)] != 0) m_antennaRelays |= 1ull << relay;
}

SwitchBox::~SwitchBox() {
    if (m_switch) m_switch->CaptureOutput(nullptr);
    if (&engine::Switches() == &theSwitches) engine::SetSwitches(nullptr);
}

std::string SwitchBox::Start() {
    if (theSwitches.GetCount() == 0) return "box-link: no switch loaded\n";
    m_switch = theSwitches.GetAt(0);
    m_switch->CaptureOutput(&m_written);
    engine::SetSwitches(&theSwitches);
    m_firmware->box.Reset();   // as the Emulator does when its link opens
    m_once->box.Reset();
    // The box has just been reset: it answers the driver's probe with ".".
    m_switch->SetStateForTest(SS_RESETTING);
    m_switch->OnReply(".");
    std::string faults = Pump();
    if (m_switch->GetState() != SS_OPERATIONAL)
        faults += "box-link: the driver left the box in state " + std::to_string(m_switch->GetState()) + "\n";
    return faults + CheckAtRest();
}

std::string SwitchBox::Settle() {
    if (!m_switch) return "";
    const std::string faults = Pump();
    return faults + CheckAtRest();
}

std::string SwitchBox::Pump() {
    std::string faults;
    for (int round = 0; !m_written.empty() && round < kMostRounds; ++round) {
        std::string bytes;
        bytes.swap(m_written);
        size_t start = 0;
        for (size_t end = bytes.find(';'); end != std::string::npos; start = end + 1, end = bytes.find(';', start)) {
            std::string command = bytes.substr(start, end + 1 - start);
            m_firmware->box.Receive(command.data(), command.size());
            m_once->box.Receive(command.data(), command.size());
            m_once->replies.clear();
            command.erase(0, command.find_last_of('$') + 1);
            if (IsAntennaCommand(command)) ++m_commands;
            // Any command may let the box grant what it held back.
            for (const Firmware* firmware : {m_firmware.get(), m_once.get()}) {
                const std::string conflict = CheckConflicts(*firmware, command);
                if (faults.find(conflict) == std::string::npos) faults += conflict;
            }
            // The box's replies and reports reach the driver before its next command.
            std::string replies;
            replies.swap(m_firmware->replies);
            for (size_t from = 0, semi = replies.find(';'); semi != std::string::npos;
                 from = semi + 1, semi = replies.find(';', from))
                m_switch->OnReply(replies.substr(from, semi - from));
        }
        if (start < bytes.size()) m_written.insert(0, bytes.substr(start));   // a command not yet whole
    }
    return faults;
}

std::vector<int> SwitchBox::Antennas(unsigned long long relays) const {
    std::vector<int> ids;
    for (int relay = 0; relay < 64; ++relay)
        if ((relays >> relay & 1u) && m_relayAntennas[static_cast<size_t>(relay)] != 0)
            ids.push_back(m_relayAntennas[static_cast<size_t>(relay)]);
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    return ids;
}

std::string SwitchBox::CheckConflicts(const Firmware& firmware, const std::string& command) const {
    // What each port is connected to: its granted transmit antenna and the one it listens on.
    std::vector<int> connected[emulator::kStationCount];
    bool inhibited[emulator::kStationCount];
    for (int p = 0; p < emulator::kStationCount; ++p) {
        const emulator::CSwitchFirmware::StationView v = firmware.box.View(p);
        connected[p] = Antennas(v.txRelays | v.listenRelays);
        inhibited[p] = v.inhibited;
    }
    // Two ports on shared transmit antennas with a fast transition may stay there while the
    // box inhibits one of them (a radio out of band, say, which no longer inhibits the other),
    // until its commands move it off.
    auto sharedWhileInhibited = [&](int p, int q, const CAntenna* a, const CAntenna* b) {
        return (inhibited[p] || inhibited[q]) && a->IsSharedTX() && b->IsSharedTX() &&
               theAntennas.IsFast(a->GetIndex(), b->GetIndex());
    };
    for (int p = 0; p < emulator::kStationCount; ++p) {
        const CRadio* r = m_switch->GetPortRadio(p + 1);
        for (int q = p + 1; r && q < emulator::kStationCount; ++q) {
            const CRadio* h = m_switch->GetPortRadio(q + 1);
            if (!h) continue;
            for (int a : connected[p])
                for (int b : connected[q])
                    if (ConflictBetween(theAntennas.FindByID(a), *r, theAntennas.FindByID(b), *h) &&
                        !sharedWhileInhibited(p, q, theAntennas.FindByID(a), theAntennas.FindByID(b)))
                        return std::string("box-conflict: ") +
                               (&firmware == m_once.get() ? "deciding each side once, " : "") + "after " +
                               command + " port " + std::to_string(p + 1) + " (" + Name(*r) +
                               ") is on " + std::to_string(a) + " and port " + std::to_string(q + 1) + " (" +
                               Name(*h) + ") on " + std::to_string(b) + "\n";
        }
    }
    return "";
}

std::string SwitchBox::CheckPersistent(const CRadio& r, unsigned long long txRelays, unsigned long long rxRelays,
                                       const std::string& port) const {
    // With the transmit and receive antennas apart (not of one system), each side of the port
    // holds the persistent relays of the other side's antenna, once the box has granted that
    // antenna; the receive side not those of a transmit antenna shared under a conflict mark.
    // A radio on one antenna for both sides is left out: whether it gets them depends on how
    // its commands went.
    const CAntenna* tx = r.GetTXAntenna();
    const CAntenna* rx = r.GetRXAntenna();
    if (tx == rx) return "";
    const bool apart = !tx || !rx || !tx->GetSystem() || tx->GetSystem() != rx->GetSystem();
    const unsigned long long onTX = apart ? PersistentRelays(rx, r, r.GetRXControlIndex()) : 0;
    const unsigned long long onRX =
        apart && !r.GetTXConflictMark() ? PersistentRelays(tx, r, r.GetTXControlIndex()) : 0;
    // Persistent relays are the only relays of a grant that name no antenna.
    const unsigned long long other = ~m_antennaRelays;
    std::string faults;
    if ((txRelays & other) != onTX)
        faults += "box-persistent: " + port + " transmits with relays " + RelayList(txRelays & other) +
                  " beside its antennas', the receive antenna " + std::to_string(rx ? rx->GetID() : 0) +
                  " asks for " + RelayList(onTX) + "\n";
    if ((rxRelays & other) != onRX)
        faults += "box-persistent: " + port + " receives with relays " + RelayList(rxRelays & other) +
                  " beside its antennas', the transmit antenna " + std::to_string(tx ? tx->GetID() : 0) +
                  " asks for " + RelayList(onRX) + "\n";
    return faults;
}

std::string SwitchBox::CheckAtRest() const {
    std::string faults;
    for (int p = 0; p < emulator::kStationCount; ++p) {
        const CRadio* r = m_switch->GetPortRadio(p + 1);
        if (!r) continue;
        const std::string port = "port " + std::to_string(p + 1) + " (" + Name(*r) + ")";
        const emulator::CSwitchFirmware::StationView v = m_firmware->box.View(p);
        if (v.pendingTx || v.pendingRx)
            faults += "box-held: " + port + " has its " + (v.pendingTx ? "transmit" : "receive") +
                      " request held back\n";
        // The radio's antennas and its sub-receiver's, as the State shows them, against the
        // antennas of the transmit and receive grants.
        std::vector<int> shown;
        const CRadio* sub = r->GetSubReceiver();
        for (const CAntenna* a : {r->GetTXAntenna(), r->GetRXAntenna(), sub ? sub->GetRXAntenna() : nullptr})
            if (a) shown.push_back(a->GetID());
        std::sort(shown.begin(), shown.end());
        shown.erase(std::unique(shown.begin(), shown.end()), shown.end());
        const std::vector<int> granted = Antennas(v.txRelays | v.rxRelays);
        if (granted != shown) {
            faults += "box-stale: " + port + " shows " + IDs(shown) + ", the box grants " + IDs(granted) + "\n";
            continue;
        }
        faults += CheckPersistent(*r, v.txRelays, v.rxRelays, port);
        // Where the radio listens: on its receive antenna (and its sub-receiver's); the box
        // listens on the transmit antenna when the two form no fast pair in its table.
        if (!r->GetRXAntenna()) continue;
        std::vector<int> listening{r->GetRXAntenna()->GetID()};
        if (sub && sub->GetRXAntenna()) listening.push_back(sub->GetRXAntenna()->GetID());
        std::sort(listening.begin(), listening.end());
        listening.erase(std::unique(listening.begin(), listening.end()), listening.end());
        if (Antennas(v.listenRelays) != listening)
            faults += "box-listens: " + port + " transmits on " +
                      IDs(Antennas(v.txRelays)) + " and receives on " + IDs(listening) + ", the box listens on " +
                      IDs(Antennas(v.listenRelays)) + "\n";
    }
    return faults;
}

}  // namespace testsupport
