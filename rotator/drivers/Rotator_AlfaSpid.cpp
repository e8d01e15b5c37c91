#include "rotator/drivers/Rotator_AlfaSpid.h"

namespace {

constexpr char kStart = 'W';
constexpr char kEnd = 0x20;
constexpr char kSet = 0x2F;
constexpr char kStop = 0x0F;
constexpr char kStatus = 0x1F;
constexpr size_t kFrameLength = 13;
constexpr size_t kReplyLength = 5;
constexpr int kOffset = 360;     // the controller counts azimuth + 360

std::string Frame(char command) {
    std::string f(kFrameLength, '\0');
    f[0] = kStart;
    f[11] = command;
    f[12] = kEnd;
    return f;
}

bool IsDigitValue(unsigned char b) { return b <= 9; }

}  // namespace

std::string Rotator_AlfaSpid::SetFrame(int azimuth) {
    const int a = azimuth + kOffset;          // the caller keeps azimuth within -360 to 639
    std::string f = Frame(kSet);
    f[1] = static_cast<char>('0' + a / 100);        // H1
    f[2] = static_cast<char>('0' + (a % 100) / 10); // H2
    f[3] = static_cast<char>('0' + a % 10);         // H3
    // Bytes 4 to 10 (the fourth azimuth digit, the resolution and the elevation) stay 0x00:
    // a Rot1Prog turns to whole degrees of azimuth only.
    return f;
}

std::string Rotator_AlfaSpid::StopFrame() { return Frame(kStop); }

std::string Rotator_AlfaSpid::StatusFrame() { return Frame(kStatus); }

bool Rotator_AlfaSpid::DoInitialize() {
    StartPolling();
    return true;
}

void Rotator_AlfaSpid::DoRotate(int azimuth) { Send(SetFrame(azimuth)); }

void Rotator_AlfaSpid::DoStop() { Send(StopFrame()); }

void Rotator_AlfaSpid::OnTimer() { Send(StatusFrame()); }

void Rotator_AlfaSpid::OnChar(unsigned char byte) {
    if (m_frame.empty() && byte != static_cast<unsigned char>(kStart)) {
        // Not the start of a reply: skip it, reporting once per run of lost bytes.
        if (!m_lostSync) Bad(std::string(1, static_cast<char>(byte)));
        m_lostSync = true;
        return;
    }
    m_frame += static_cast<char>(byte);
    if (m_frame.size() < kReplyLength) return;

    const auto b = [this](size_t i) { return static_cast<unsigned char>(m_frame[i]); };
    if (b(4) == static_cast<unsigned char>(kEnd) && IsDigitValue(b(1)) && IsDigitValue(b(2)) &&
        IsDigitValue(b(3))) {
        ReportPosition((b(1) * 100 + b(2) * 10 + b(3)) % 360);
        m_frame.clear();
        m_lostSync = false;
        return;
    }
    Bad(m_frame.substr(0, 4));
    m_lostSync = true;
    Resync();
}

// After a bad frame, the next reply may already have begun inside it: keep the bytes from
// the next 'W' on and drop the rest.
void Rotator_AlfaSpid::Resync() {
    const size_t next = m_frame.find(kStart, 1);
    if (next == std::string::npos) {
        m_frame.clear();
    } else {
        m_frame.erase(0, next);
    }
}
