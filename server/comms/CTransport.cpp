#include "server/comms/CTransport.h"

#include "server/comms/CIOManager.h"
#include "server/log/CLog.h"

namespace {
constexpr size_t kMaxNameLength = 39;
}  // namespace

CTransport::CTransport(CIOManager* manager) : CIO(manager) {
    SetQueueLimit(kQueueLimit);
    // A box that answers every poll reply of a flood is sent many short commands; queued
    // together they cost their bytes and leave in one write.
    SetJoinQueuedWrites(true);
}

void CTransport::PostRestart() { Manager().Post(ReadContext(), kKeyRestart); }

void CTransport::PostReset() { Manager().Post(ReadContext(), kKeyReset); }

void CTransport::SetOwner(int switchID, Callback callback, void* owner) {
    m_switchID = switchID;
    m_callback = callback;
    m_owner = owner;
}

bool CTransport::OnWrite(size_t bytes, int error) {
    CIO::OnWrite(bytes, error);
    return true;   // a link belongs to its switch: the worker never destroys it
}

void CTransport::Deliver(int event, const uint8_t* data, size_t count) {
    if (event == TE_CONNECTED) {
        m_up = true;
        m_openedAt = Manager().Now();
    }
    if (m_callback) m_callback(event, data, count, m_owner);
}

bool CTransport::HasHeld() const { return m_up && Manager().Now() - m_openedAt >= kHoldMs; }

void CTransport::OnQueueFull() {
    // The rest of a flood is dropped until the link closes; a link that is down has nothing
    // to close.
    if (m_closePosted || !m_up) return;
    m_closePosted = true;
    if (m_lossesSinceHeld == 0 || HasHeld()) {
        theLog.Print(CLog::kError, "Switch %d port %s does not read its commands; link closed",
                     m_switchID, m_name.c_str());
    }
    // Closed on the worker's next turn, not inside the switch's handling of what arrived.
    Manager().Post(ReadContext(), kKeyClose);
}

void CTransport::SetName(const std::string& name) { m_name = name.substr(0, kMaxNameLength); }

void CTransport::ArmSilence() { Manager().AddTimer(kSilenceMs, this, kKeySilence); }

void CTransport::CancelSilence() { Manager().CancelTimer(this, kKeySilence); }

void CTransport::OnEvent(uint32_t key) {
    switch (key) {
        case kKeyRetry:
            if (!m_reopenPending && !IsOpen()) Reopen();
            break;
        case kKeySilence:
            Deliver(TE_POLL_TIMEOUT);
            ArmSilence();
            break;
        case kKeyReopen:
            m_reopenPending = false;
            Reopen();
            break;
        case kKeyRestart: Deliver(TE_RESTART); break;
        case kKeyReset: Deliver(TE_RESET); break;
        case kKeyClose:
            m_closePosted = false;
            if (IsOpen() && !m_reopenPending) Reopen();
            break;
        default: break;
    }
}

void CTransport::PostReopen(bool& reportLoss) {
    CancelSilence();
    m_lossesSinceHeld = HasHeld() ? 1 : m_lossesSinceHeld + 1;
    m_up = false;
    if (reportLoss) {
        reportLoss = false;
        Deliver(TE_DISCONNECTED, nullptr, m_lossesSinceHeld);
    }
    m_reopenPending = true;
    if (m_lossesSinceHeld > 1) {
        Manager().AddTimer(kRetryMs, this, kKeyReopen);
    } else {
        Manager().Post(ReadContext(), kKeyReopen);
    }
}
