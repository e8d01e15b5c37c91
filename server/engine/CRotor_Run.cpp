// The rotators at run time: turning and stopping, position reports, the test rotator's steps,
// the electrical rotator's antenna switching, user counts and the clients' Direction requests.
// Worker thread, except Start and StartAll (inside the I/O manager's start).
#include <cstdlib>

#include "server/engine/EngineSeams.h"
#include "server/log/CLog.h"
#include "server/model/CAntennaList.h"
#include "server/model/CAntenna.h"
#include "server/model/CAntennaSystem.h"
#include "server/model/CRadio.h"
#include "server/model/CRadioList.h"
#include "server/model/CRotorList.h"

namespace {

constexpr int64_t kFullCircle = 360;

// x mod 360 in 0 to 359, for any 64-bit x.
int32_t Mod360(int64_t x) {
    // % keeps the sign of x, so a negative remainder is lifted by 360: -10 gives 350 and 725 gives
    // 5.
    int64_t r = x % kFullCircle;
    if (r < 0) r += kFullCircle;
    return static_cast<int32_t>(r);
}

// The circular distance of two angles in 0 to 359.
int32_t Distance(int32_t a, int32_t b) {
    // Inputs in 0 to 359 give 0 to 180: 350 and 10 are 20 apart, not 340.
    const int32_t d = std::abs(a - b);
    return d > 180 ? 360 - d : d;
}

}  // namespace

// --- CRotor ---

bool CRotor::Start() {
    // Only serial rotators join the rotator link; other control types have nothing to start and
    // succeed.
    if (m_controlType != kSerial) return true;
    return engine::RotatorLink().AddRotator(m_id, m_address.value_or("127.0.0.1"), m_commPort.value_or(""),
                                     m_modelIndex, m_poll);
}

void CRotor::Aim(int32_t direction, int32_t offset, int32_t& azimuth, int32_t& target) const {
    // azimuth is the compass bearing, direction minus offset, and target is that bearing measured
    // clockwise from the counter-clockwise stop; a target within m_rotation can be reached as it
    // is.
    azimuth = Mod360(int64_t(direction) - offset);
    target = Mod360(int64_t(azimuth) - m_ccwLimit);
    if (target <= m_rotation) return;
    // Beyond the stops: to the nearer end, the counter-clockwise one on a tie.
    const int32_t cwEnd = Mod360(int64_t(m_ccwLimit) + m_rotation);
    const int32_t ccwEnd = Mod360(m_ccwLimit);
    // With ccwLimit 180 and rotation 340, azimuth 165 gives target 345; the clockwise end 160 is 5
    // away and the counter-clockwise end 180 is 15 away, so the result is target 340 and azimuth
    // 160.
    if (Distance(azimuth, cwEnd) < Distance(azimuth, ccwEnd)) {
        target = m_rotation;
        azimuth = cwEnd;
    } else {
        target = 0;
        azimuth = ccwEnd;
    }
}

void CRotor::Rotate(int32_t direction, int32_t offset, bool stop) {
    // An unknown direction is ignored unless it comes with a stop, which needs no direction.
    if (direction == kUnknownPosition && !stop) return;
    int32_t azimuth = 0;
    switch (m_controlType) {
        case kSerial:
            if (stop) {
                engine::RotatorLink().Rotate(m_id, 0, true);
                return;
            }
            // The link is sent the aimed azimuth, while m_target keeps the stop-relative target.
            Aim(direction, offset, azimuth, m_target);
            engine::RotatorLink().Rotate(m_id, azimuth, false);
            return;
        case kTest: {
            if (stop) {
                // The test rotator stops by taking its present position as its target, which ends
                // the PollStep steps.
                m_target = m_position;
                return;
            }
            int32_t target = 0;
            Aim(direction, offset, azimuth, target);
            m_target = target;
            // The step direction is fixed here and the poll is started, and each PollStep then
            // moves the position by one degree.
            if (m_target == m_position) return;
            m_movingUp = m_position < m_target;
            theLog.Print(CLog::kInfo, "Rotor %d direction %d", m_id, azimuth);
            theRotors.StartPoll();
            return;
        }
        case kElectrical:
            if (!stop) RotateElectrical(direction);
            return;
        default:
            return;
    }
}

void CRotor::RotateElectrical(int32_t direction) {
    const int32_t wanted = Mod360(direction);
    // The member whose offset lies closest to the direction, shared members first.
    CAntenna* chosen = nullptr;
    int32_t best = INT32_MAX;
    if (m_system) {
        auto consider = [&](CAntenna* a) {
            if (!a) return;
            // The distance is circular: a member with offset 350 is 20 from a wanted 10. On equal
            // distances the earlier member stays, so shared members win ties.
            const int32_t d = Distance(Mod360(std::abs(int64_t(a->GetOffset()) - wanted)), 0);
            if (d < best) {
                best = d;
                chosen = a;
            }
        };
        for (int i = 0; i < m_system->GetSharedAntennaCount(); ++i) consider(m_system->GetSharedAntennaAt(i));
        for (int i = 0; i < m_system->GetPlainAntennaCount(); ++i) consider(m_system->GetPlainAntennaAt(i));
    }
    if (!chosen) {
        theLog.Print(CLog::kError, "Electrical rotator %d has no antennas to switch", m_id);
        return;
    }

    int changed = 0;
    for (int i = 0; i < theRadios.GetCount(); ++i) {
        CRadio* radio = theRadios.GetAt(i);
        CAntenna* const tx = radio->GetTXAntenna();
        CAntenna* const rx = radio->GetRXAntenna();
        CAntenna* const newTX = tx ? tx->ReplaceInSystem(chosen, *radio) : nullptr;
        CAntenna* newRX = nullptr;
        if (rx == tx)
            newRX = newTX;
        else if (rx)
            newRX = rx->ReplaceInSystem(chosen, *radio);
        // A radio whose antennas ReplaceInSystem leaves unchanged is skipped; the position is set
        // only once some radio actually moves.
        if (newTX == tx && newRX == rx) continue;
        m_position = m_target = Mod360(chosen->GetOffset());
        // Frequency 0: the radio keeps its current antennas while it selects, so that the
        // other users of the system are handed over with it.
        if (!theAntennas.Select(radio, newTX, newRX, true, true, true, true, 0)) {
            theLog.Print(CLog::kError,
                         "Electrical rotator %d could not change station %d radio %d to tx antenna %d rx "
                         "antenna %d",
                         m_id, radio->GetStation(), radio->GetRadio(), newTX ? newTX->GetID() : -1,
                         newRX ? newRX->GetID() : -1);
            // The first refusal ends the loop, so the radios after it keep their antennas.
            break;
        }
        ++changed;
    }
    // The radios changed before one refused still get their switches and clients brought up
    // to date.
    if (changed == 0) return;
    theLog.Print(CLog::kInfo, "Rotor %d direction %d", m_id, m_position);
    theAntennas.Refresh();
    theAntennas.ApplyChanges();
    theRotors.BroadcastRotation(*this);
    engine::Clients().UpdateAll();
}

void CRotor::MoveTo(int32_t position) {
    if (position == m_position) return;
    m_position = position;
    theRotors.BroadcastRotation(*this);
}

// Reverses the stop-relative subtraction in Aim by adding the counter-clockwise limit and
// wrapping, so 350 with a limit of 180 becomes 170.
void CRotor::SetPosition(int32_t azimuth) { MoveTo(Mod360(int64_t(azimuth) + m_ccwLimit)); }

int32_t CRotor::ReportedPosition() const {
    if (m_controlType != kTest || m_position == kUnknownPosition) return m_position;
    // A test rotator's position is reported wrapped into 0 to 359 (370 as 10, -5 as 355); an
    // unknown position and other types are reported as stored.
    return (m_position % 360 + 360) % 360;
}

bool CRotor::PollStep() {
    // Moves a test rotator one degree towards its target and tells whether it still has further to
    // go; an unknown position or target never steps.
    if (m_controlType != kTest || m_target == m_position) return false;
    if (m_position == kUnknownPosition || m_target == kUnknownPosition) return false;
    m_position += m_movingUp ? 1 : -1;
    theRotors.BroadcastRotation(*this);
    return m_target != m_position;
}

void CRotor::SetUsers(int32_t users, const CAntenna* antenna) {
    // A negative count is logged and taken as 0; an electrical rotator then shows no direction
    // while unused, and otherwise points along the antenna's offset.
    if (users < 0) {
        theLog.Print(CLog::kError, "Reference count for rotator %d is negative", m_id);
        users = 0;
    }
    m_users = users;
    if (m_controlType != kElectrical) return;
    if (users == 0)
        MoveTo(kNoDirection);
    else if (antenna)
        MoveTo(Mod360(antenna->GetOffset()));
}

// --- CRotorList ---

bool CRotorList::StartAll() {
    // Registered before any rotator starts; each failure is logged and the rest carry on, so the
    // result is always true.
    engine::SetRotators(this);
    // A rotator that cannot be added to the link (its address does not resolve) is left out;
    // the switches, the clients and the other rotators are served all the same.
    for (const auto& rotor : m_rotors) {
        if (!rotor->Start())
            theLog.Print(CLog::kError, "Rotator %d is left out: its address %s cannot be resolved", rotor->GetID(),
                         rotor->GetAddress().value_or("127.0.0.1").c_str());
    }
    engine::RotatorLink().Start();
    return true;
}

void CRotorList::BroadcastRotation(const CRotor& rotor) {
    engine::Rotations().BroadcastRotation(rotor);
}

void CRotorList::StartPoll() { engine::RotorPoll().StartPoll(); }

bool CRotorList::Poll() {
    bool moving = false;
    for (const auto& rotor : m_rotors) {
        // Every rotator is stepped even after one reports movement; the result is true while any
        // still has steps left.
        if (rotor->PollStep()) moving = true;
    }
    return moving;
}

void CRotorList::OnUsersChanged(int32_t rotatorIndex, int32_t users, CAntenna* antenna) {
    if (rotatorIndex < 0 || rotatorIndex >= GetCount()) return;
    m_rotors[rotatorIndex]->SetUsers(users, antenna);
}

void CRotorList::RotateAntenna(const CAntenna& antenna, int32_t direction, bool stop) {
    std::vector<CAntenna*> parts;
    antenna.GetSelfAndComponents(parts);
    // A combined antenna turns the rotators of its components, with its own offset.
    const size_t first = parts.size() > 1 ? 1 : 0;
    for (size_t i = first; i < parts.size(); ++i) {
        const int32_t index = parts[i]->GetRotatorIndex();
        // Parts without a rotator (index below 0) or with an index outside the list are skipped.
        if (index < 0 || index >= GetCount()) continue;
        m_rotors[index]->Rotate(direction, antenna.GetOffset(), stop);
    }
}

void CRotorList::HandleDirection(int32_t station, int32_t radio, int32_t antenna, int32_t rotator,
                                 int32_t direction, bool stop) {
    // -1 marks a field left out. A rotator ID excludes every other field, an antenna ID excludes
    // station and radio, and otherwise a station is required, with radio -1 turning every radio of
    // that station.
    if (direction == -1 && !stop) {
        theLog.Print(CLog::kError, "Direction command had no direction or stop");
        return;
    }
    if (rotator != -1) {
        if (antenna != -1 || station != -1 || radio != -1) {
            theLog.Print(CLog::kError, "Direction command specified more than one method");
            return;
        }
        CRotor* r = Find(rotator);
        if (!r) {
            theLog.Print(CLog::kError, "Direction command specified nonexistent rotator %d", rotator);
            return;
        }
        r->Rotate(direction, 0, stop);
        return;
    }
    if (antenna != -1) {
        if (station != -1 || radio != -1) {
            theLog.Print(CLog::kError, "Direction command specified more than one method");
            return;
        }
        const CAntenna* a = theAntennas.FindByID(antenna);
        if (!a) {
            theLog.Print(CLog::kError, "Direction command specified nonexistent antenna %d", antenna);
            return;
        }
        RotateAntenna(*a, direction, stop);
        return;
    }
    if (station == -1) {
        theLog.Print(CLog::kError, "Direction command did not specify rotator");
        return;
    }
    // Each matching radio turns the rotators of its TX antenna and, when it differs, of its RX
    // antenna.
    for (int i = 0; i < theRadios.GetCount(); ++i) {
        const CRadio* r = theRadios.GetAt(i);
        if (r->GetStation() != station || (radio != -1 && r->GetRadio() != radio)) continue;
        CAntenna* const tx = r->GetTXAntenna();
        CAntenna* const rx = r->GetRXAntenna();
        if (tx) RotateAntenna(*tx, direction, stop);
        if (rx && rx != tx) RotateAntenna(*rx, direction, stop);
    }
}
