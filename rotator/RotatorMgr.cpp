/*
 * Parse splits a client line into tokens and dispatches on the first. CONFIGURE creates a rotator
 * from its make row and keeps it only if Initialize succeeds, while ROTATE and STOP find a rotator
 * by the client's index. Timer and serial events come back by identifier and are mapped to a list
 * position through At. At is offset by m_firstPosition, so positions keep growing across Clear.
 */
#include "rotator/RotatorMgr.h"

#include <algorithm>
#include <cstdio>

#include "rotator/RotatorMakes.h"
#include "rotator/TextFields.h"

namespace {

const char kVersionReply[] = "VERSION 1.02\r";

}  // namespace

RotatorMgr::RotatorMgr(RotatorHost& host) : m_host(host) {}

RotatorMgr::~RotatorMgr() { Clear(); }

void RotatorMgr::Clear() {
    // Each rotator is destroyed before m_firstPosition moves on. Three rotators at positions 0-2
    // leave it at 3, so a late serial event 501 finds At(1) empty.
    for (auto& r : m_rotators) r.reset();   // list order
    m_firstPosition += static_cast<int>(m_rotators.size());
    m_rotators.clear();
}

Rotator* RotatorMgr::At(int position) const {
    // Computed in long long so that a large position minus m_firstPosition cannot overflow int.
    const long long i = static_cast<long long>(position) - m_firstPosition;
    if (i < 0 || i >= static_cast<long long>(m_rotators.size())) return nullptr;
    return m_rotators[static_cast<size_t>(i)].get();
}

Rotator* RotatorMgr::Find(int index) const {
    // Configure does not check the index for duplicates, so the earliest rotator with that index
    // wins.
    for (const auto& r : m_rotators) {
        if (r->Index() == index) return r.get();
    }
    return nullptr;
}

void RotatorMgr::OnTimer(int timerId) {
    if (Rotator* r = At(timerId - Rotator::kTimerIdBase)) r->OnTimer();
}

void RotatorMgr::OnSerial(int eventId, int kind, long value) {
    if (Rotator* r = At(eventId - Rotator::kSerialIdBase)) r->OnSerialEvent(kind, value);
}

void RotatorMgr::Parse(const std::string& line) {
    const auto tokens = rotator::SplitTokens(line);
    const std::string& cmd = tokens[0];
    const std::string bad = "Bad arguments in command: " + rotator::Printable(line);
    if (cmd == "VERSION") {
        m_host.SendToClient(kVersionReply);
    } else if (cmd == "CONFIGURE") {
        Configure(line, tokens);
    } else if (cmd == "ROTATE") {
        int index = 0;
        int azimuth = 0;
        // ROTATE needs exactly an index and an azimuth, for example "ROTATE 1 270"; the range
        // check is left to the rotator.
        if (tokens.size() != 3 || !rotator::ParseNumber(tokens[1], index) ||
            !rotator::ParseNumber(tokens[2], azimuth)) {
            m_host.Log(LogLevel::Message, bad);
            return;
        }
        Rotator* r = Find(index);
        if (!r) {
            m_host.Log(LogLevel::Message, "Unknown rotator in command: " + rotator::Printable(line));
            return;
        }
        r->Rotate(azimuth);
    } else if (cmd == "STOP") {
        int index = 0;
        if (tokens.size() != 2 || !rotator::ParseNumber(tokens[1], index)) {
            m_host.Log(LogLevel::Message, bad);
            return;
        }
        Rotator* r = Find(index);
        if (!r) {
            m_host.Log(LogLevel::Message, "Unknown rotator in command: " + rotator::Printable(line));
            return;
        }
        m_host.SetStatus(r->Port() + " stop");
        r->DoStop();
    } else {
        m_host.Log(LogLevel::Message, "Unknown command: " + rotator::Printable(line));
    }
}

void RotatorMgr::Configure(const std::string& line, const std::vector<std::string>& tokens) {
    int index = 0;
    int type = 0;
    int poll = 0;
    // A port name is printable text; one with control bytes names no port and would only
    // garble the log lines that name it.
    const bool printablePort = tokens.size() == 5 && !tokens[2].empty() &&
        std::none_of(tokens[2].begin(), tokens[2].end(),
                     [](unsigned char c) { return c < 0x20 || c == 0x7F; });
    // The expected layout is CONFIGURE index port type poll, for example "CONFIGURE 1 COM3 4 1000"
    // for a Yaesu polled every 1000 ms.
    if (tokens.size() != 5 || !printablePort || !rotator::ParseNumber(tokens[1], index) ||
        !rotator::ParseNumber(tokens[3], type) || !rotator::ParseNumber(tokens[4], poll)) {
        m_host.Log(LogLevel::Message, "Bad arguments in command: " + rotator::Printable(line));
        return;
    }
    const RotatorMake* make = FindMake(type);
    if (!make) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "Unknown rotator type %d", type);
        m_host.Log(LogLevel::Message, buf);
        return;
    }
    auto rotator = make->create(m_host, *make);
    // A rotator that fails Initialize is destroyed here without taking its position, so the next
    // CONFIGURE gets the same one.
    const int position = m_firstPosition + static_cast<int>(m_rotators.size());
    if (rotator->Initialize(position, index, tokens[2], poll)) {
        m_rotators.push_back(std::move(rotator));
    }
}
