#include "server/comms/CTransport.h"

#include "server/comms/CIOManager.h"

namespace {
constexpr size_t kMaxNameLength = 39;
}  // namespace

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
    if (m_callback) m_callback(event, data, count, m_owner);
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
        default: break;
    }
}

void CTransport::PostReopen(bool& reportLoss) {
    CancelSilence();
    if (reportLoss) {
        reportLoss = false;
        Deliver(TE_DISCONNECTED);
    }
    m_reopenPending = true;
    Manager().Post(ReadContext(), kKeyReopen);
}
