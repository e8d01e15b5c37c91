// The switch list at run time: opening the links, the operator's commands handed to the
// worker, the status icon, the data save and the engine's switch seam.
#include <algorithm>

#include "server/comms/CIO.h"
#include "server/comms/CIOManager.h"
#include "server/log/CLog.h"
#include "server/comms/CSwitchList.h"
#include "server/model/CAntennaList.h"
#include "server/model/CAntennaSystem.h"
#include "server/model/CRadioList.h"

namespace {

// Receives the operator's commands on the worker: the user-interface thread queues them in
// the list and posts this object's event.
class CSwitchRequests : public CIO {
public:
    // Only this key runs the queued commands; an event with any other key is ignored.
    static constexpr uint32_t kKeyRequests = 1;
    CSwitchRequests(CSwitchList& list, CIOManager* manager) : CIO(manager), m_list(list) {}
    void OnEvent(uint32_t key) override {
        if (key == kKeyRequests) m_list.RunRequests();
    }

private:
    // The list owns this object through m_requests, so the reference stays valid while events can
    // arrive, except when the destructor releases the object.
    CSwitchList& m_list;
};

// False for a missing antenna or one without a system, so a radio with no TX or RX antenna never
// makes a change count as shared.
bool SharedSystem(const CAntenna* antenna) {
    return antenna && antenna->GetSystem() && antenna->GetSystem()->IsShared();
}

// No antenna is logged as -1.
int32_t IdOf(const CAntenna* antenna) { return antenna ? antenna->GetID() : -1; }

}  // namespace

CSwitchList::CSwitchList() = default;

CSwitchList::~CSwitchList() {
    // The links live until the process ends (see ~CSwitch). The request object goes with the
    // list unless a worker that would not stop may still deliver its event.
    if (m_requests && m_requests->Manager().IsWorkerRunning()) (void)m_requests.release();
}

bool CSwitchList::OpenAll(CIOManager* manager) {
    // The request object must exist before any command is posted: PostRequest dereferences
    // m_requests, which is why every operator command returns early while m_opened is false.
    m_requests = std::make_unique<CSwitchRequests>(*this, manager);
    m_opened = true;
    engine::SetSwitches(this);
    // Each switch learns its position in the section order, the same index GetAt uses.
    for (size_t i = 0; i < m_switches.size(); ++i) m_switches[i]->Open(static_cast<int>(i), manager);
    return true;
}

// Undoes what OpenAll and a running data save set up: a save's file still open is closed here, and
// the engine seam is cleared only if it still points at this list.
void CSwitchList::ForgetRunTime() {
    m_requests.reset();
    m_opened = false;
    m_pending.clear();
    m_dumpPending = 0;
    if (m_dumpFile) std::fclose(m_dumpFile);
    m_dumpFile = nullptr;
    m_status = -1;
    if (&engine::Switches() == this) engine::SetSwitches(nullptr);
}

// Several posts before the worker wakes all land in m_pending; the first event drains them all and
// later events find the queue empty.
void CSwitchList::PostRequest(const Request& request) {
    {
        std::lock_guard<std::mutex> lock(m_requestMutex);
        m_pending.push_back(request);
    }
    m_requests->Manager().Post(m_requests->ReadContext(), CSwitchRequests::kKeyRequests);
}

void CSwitchList::ResetAll() {
    if (!m_opened) return;
    PostRequest({Request::Reset});
}

void CSwitchList::SetActive(bool active) {
    if (!m_opened) return;
    PostRequest({Request::Active, active});
}

// From this call the file belongs to the list: it is closed here if no link was opened, otherwise
// by BeginDataSave on refusal or by DataSaveDone at the end. A null file is refused without any
// close.
bool CSwitchList::StartDataSave(std::FILE* file) {
    if (!file) return false;
    if (!m_opened) {
        std::fclose(file);
        return false;
    }
    PostRequest({Request::Save, false, file});
    return true;
}

// The queue is swapped out under the lock so the switches are driven without holding it; commands
// posted meanwhile wait for their own event, and posting order is kept.
void CSwitchList::RunRequests() {
    std::vector<Request> requests;
    {
        std::lock_guard<std::mutex> lock(m_requestMutex);
        requests.swap(m_pending);
    }
    for (const Request& r : requests) {
        switch (r.kind) {
            case Request::Reset:
                for (const auto& record : m_switches) record->Reset();
                break;
            case Request::Active:
                for (const auto& record : m_switches) record->SetActive(r.active);
                break;
            case Request::Save:
                BeginDataSave(r.file);
                break;
        }
    }
}

void CSwitchList::BeginDataSave(std::FILE* file) {
    // A second save while one runs is refused and its file closed, so only one file is ever shared
    // by the switches.
    if (m_dumpPending > 0) {
        theLog.Print(CLog::kError, "Switch data save already in progress");
        std::fclose(file);
        return;
    }
    if (m_switches.empty()) {
        theLog.Print(CLog::kError, "No switches available for data save");
        std::fclose(file);
        return;
    }
    m_dumpFile = file;
    // One count more than there are switches, so that switches that finish at once (not
    // operational) cannot close the file while others have not started.
    m_dumpPending = static_cast<int>(m_switches.size()) + 1;
    for (const auto& record : m_switches) record->BeginDataDump(file);
    // This call removes the extra count. For example, with 3 switches the count is 4; two that are
    // not operational finish inside BeginDataDump (4 to 2), this call makes it 1, and the last
    // reply makes it 0 and closes the file.
    DataSaveDone();
}

void CSwitchList::DataSaveDone() {
    // Calls with no save running are ignored, so the count never goes below zero.
    if (m_dumpPending <= 0) return;
    if (--m_dumpPending > 0) return;
    theLog.Print(CLog::kInfo, "Switch dump completed");
    if (m_dumpFile) std::fclose(m_dumpFile);
    m_dumpFile = nullptr;
}

// The first switch in list order that is not operational decides: 2 if it is deactivated but still
// connected, 1 otherwise; later switches are not looked at. An empty list gives 0.
void CSwitchList::UpdateStatus() {
    int index = 0;
    for (const auto& record : m_switches) {
        if (record->GetState() == SS_OPERATIONAL) continue;
        index = (record->IsDeactivated() && record->GetState() != SS_NOT_CONNECTED) ? 2 : 1;
        break;
    }
    m_status = index;
    if (index == 0)
        engine::Clients().UpdateAll();
    else if (m_clients)
        m_clients->ClearTRAll();
    theLog.SetStatus(index);
}

// Shared conflicts are computed and the radios' changes committed before the change flags are read
// below.
void CSwitchList::ApplyChanges() {
    theAntennas.ComputeSharedConflicts();
    theRadios.CommitChanges();
    bool change = false;
    bool shared = false;
    for (int i = 0; i < theRadios.GetCount(); ++i) {
        const CRadio* r = theRadios.GetAt(i);
        if (r->IsTXChanged()) {
            change = true;
            shared = shared || SharedSystem(r->GetTXAntenna());
        }
        if (r->IsRXChanged()) {
            change = true;
            shared = shared || SharedSystem(r->GetRXAntenna());
        }
        if (r->IsAltChanged() || r->IsInhibitListChanged() || r->AreRelaysChanged() || r->IsOutOfBandChanged() ||
            r->IsTXConflictMarkChanged() || r->IsRXConflictMarkChanged())
            change = true;
    }
    // With no flag set, nothing is sent or logged.
    if (!change) return;
    // Each box gets the whole change in one write, before anything else (the clients) is done.
    for (const auto& record : m_switches) {
        record->BeginBatch();
        // shared is true if any radio's changed TX or RX antenna belongs to a shared system.
        record->SendRelayState(false, shared);
        record->EndBatch();
    }

    // The shared tag is printed on every line of this pass, not only on the radio whose antenna is
    // shared.
    const char* sharedText = shared ? " [shared]" : "";
    for (int i = 0; i < theRadios.GetCount(); ++i) {
        CRadio* r = theRadios.GetAt(i);
        CRadio* sub = r->GetSubReceiver();
        // An Alt antenna takes precedence over a sub receiver in the logged line.
        if (r->IsTXChanged() || r->IsRXChanged() || r->IsAltChanged()) {
            const int32_t tx = IdOf(r->GetTXAntenna());
            const int32_t rx = IdOf(r->GetRXAntenna());
            if (r->GetAltAntenna()) {
                theLog.Print(CLog::kInfo, "Station %d Radio %d - TX %d RX %d%s Alt %d", r->GetStation(),
                             r->GetRadio(), tx, rx, sharedText, IdOf(r->GetAltAntenna()));
            } else if (sub) {
                theLog.Print(CLog::kInfo, "Station %d Radio %d - TX %d RX %d%s Sub %d", r->GetStation(),
                             r->GetRadio(), tx, rx, sharedText, IdOf(sub->GetRXAntenna()));
            } else {
                theLog.Print(CLog::kInfo, "Station %d Radio %d - TX %d RX %d%s", r->GetStation(), r->GetRadio(),
                             tx, rx, sharedText);
            }
            // Called only for radios whose TX, RX or Alt changed; the loop below clears the other
            // flags of every radio and its sub receiver.
            r->ClearSelectionChanged();
        }
    }
    for (int i = 0; i < theRadios.GetCount(); ++i) {
        CRadio* r = theRadios.GetAt(i);
        r->ClearAltChanged();
        r->ClearRelaysChanged();
        r->ClearOutOfBandChanged();
        if (CRadio* sub = r->GetSubReceiver()) {
            sub->ClearRelaysChanged();
            sub->ClearOutOfBandChanged();
        }
    }
}

void CSwitchList::SetCommonRelay(int32_t relay, bool on) {
    // Every switch is given every relay number; CSwitch::SetCommonRelay decides what a number
    // means to it.
    for (const auto& record : m_switches) record->SetCommonRelay(relay, on);
}

bool CSwitchList::GetCommonRelay(int32_t relay) {
    // False when there are no switches.
    return std::any_of(m_switches.begin(), m_switches.end(),
                       [&](const auto& record) { return record->GetCommonRelay(relay); });
}

void CSwitchList::SendExtraRelays(CRadio& radio) {
    for (const auto& record : m_switches) record->SendExtraRelays(radio);
}

void CSwitchList::UpdateInhibitGroups() {
    for (const auto& record : m_switches) record->UpdateInhibitGroups();
}

bool CSwitchList::CarriesPair(const CRadio& radio, const CAntenna* rx, const CAntenna* subRX) {
    // Every switch's table holds every pair, so only whether the radio is on a port matters.
    if (!rx || !subRX) return true;
    // The first switch with the radio on a port decides, by whether the antenna list holds the
    // pair by index; a radio on no switch is always allowed.
    for (const auto& record : m_switches)
        if (record->HasPort(radio)) return theAntennas.HasPair(rx->GetIndex(), subRX->GetIndex());
    return true;
}

bool CSwitchList::PortInhibits(const CRadio& radio, const CRadio& other) {
    // The first switch with an answer decides; if none has one, the radio does not inhibit the
    // other.
    for (const auto& record : m_switches) {
        const std::optional<bool> answer = record->PortInhibits(radio, other);
        if (answer) return *answer;
    }
    return false;
}
