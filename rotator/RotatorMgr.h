// RotatorMgr: the rotator list and the command parser of the control protocol. It owns the
// rotators in order of creation; a rotator's position in the list never changes while it
// lives, and its event identifiers are made from it. Positions are not used again after the
// list is emptied: an event that the serial worker of a deleted rotator queued can never
// reach a rotator of the next client. User-interface thread only.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "rotator/Rotator.h"
#include "rotator/RotatorHost.h"

class RotatorMgr {
public:
    explicit RotatorMgr(RotatorHost& host);
    ~RotatorMgr();

    /// Handles one command line: VERSION, CONFIGURE, ROTATE or STOP.
    void Parse(const std::string& line);
    /// Deletes every rotator in list order (their ports close).
    void Clear();
    /// The rotator at a position, or null (an event queued before the list was emptied).
    Rotator* At(int position) const;
    size_t Count() const { return m_rotators.size(); }

    /// Routes a timer or serial event by its identifier; unknown identifiers are ignored.
    void OnTimer(int timerId);
    void OnSerial(int eventId, int kind, long value);

private:
    void Configure(const std::string& line, const std::vector<std::string>& tokens);
    Rotator* Find(int index) const;

    RotatorHost& m_host;
    std::vector<std::unique_ptr<Rotator>> m_rotators;
    int m_firstPosition = 0;   // the position of m_rotators[0]
};
