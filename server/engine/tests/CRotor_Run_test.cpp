// Rotators at run time: aiming within the stops, the test rotator's steps with their Rotation
// broadcasts, position reports, user counts from the engine, the electrical rotator switching
// antennas and the routing of Direction requests.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>
#include <utility>
#include <vector>

#include "platform/Time.h"
#include "server/comms/CIOManager.h"
#include "server/engine/tests/EngineHarness.h"
#include "server/model/CRotorList.h"

namespace {

using enginetest::Ant;
using enginetest::EngineHarness;
using enginetest::Radio;
using enginetest::Radios;
using enginetest::Station;

// The client side and the I/O manager's poll, recorded.
struct RecordingClients : IRotationSink, IRotorPoll {
    std::vector<std::pair<int, int>> rotations;   // (rotator ID, position)
    // Counts each StartPoll call, that is, each time a rotator move asks for polling.
    int pollStarts = 0;
    // Records the rotator's ID and the value GetPosition returns at the moment of each broadcast.
    void BroadcastRotation(const CRotor& rotor) override { rotations.push_back({rotor.GetID(), rotor.GetPosition()}); }
    void StartPoll() override { ++pollStarts; }
};

// A loaded station with theRotors plugged into the engine and the fakes in place of the
// clients' broadcast and the I/O manager's poll (put back afterwards).
class RotorFixture {
public:
    // The harness is built first and loads the station. The body then plugs theRotors and the
    // recording fakes into the engine.
    explicit RotorFixture(const std::string& config) : h(config) {
        engine::SetRotators(&theRotors);
        engine::SetRotations(&clients);
        engine::SetRotorPoll(&clients);
    }
    // Puts back the rotation sink and the poll saved at construction, so later tests see the
    // engine's own ones.
    ~RotorFixture() {
        engine::SetRotations(&rotationsBefore);
        engine::SetRotorPoll(&pollBefore);
    }
    // True when at least one line of the harness log matches the whole line given.
    bool Logged(const std::string& line) const { return enginetest::CountLines(h, line) > 0; }
    // Polls until the list says nothing moves; the positions broadcast meanwhile.
    std::vector<int> PollAll(int limit = 400) {
        // Collects the positions broadcast while polling, in order.
        std::vector<int> seen;
        for (int i = 0; i < limit; ++i) {
            // Only broadcasts added by this poll are copied, so records from before the call are
            // skipped.
            const size_t before = clients.rotations.size();
            const bool moving = theRotors.Poll();
            for (size_t j = before; j < clients.rotations.size(); ++j) seen.push_back(clients.rotations[j].second);
            // The loop stops after the first poll that reports no movement. The limit ends it if a
            // rotator keeps moving.
            if (!moving) break;
        }
        return seen;
    }

    EngineHarness h;
    RecordingClients clients;
    IRotationSink& rotationsBefore = engine::Rotations();
    IRotorPoll& pollBefore = engine::RotorPoll();
};

// Builds rotator 1 with the Test control, the given CCWLimit and Rotation.
std::string TestRotor(int ccw, int rotation) {
    return ", \"Rotators\": [{\"ID\": 1, \"Control\": \"Test\", \"CCWLimit\": " + std::to_string(ccw) +
           ", \"Rotation\": " + std::to_string(rotation) + "}]";
}

struct AimCase {
    const char* name;
    int ccw, rotation, offset, direction;
    // Azimuth is the direction expected in the log. Target is the rotator position it asks for.
    int azimuth, target;   // -1: nothing requested
};
// With the CCW stop at 180, a direction of 90 gives target 90 - 180 + 360 = 270. With Rotation
// 270, 300 is 30 past the clockwise end and 330 is 30 short of 360, so they clamp to 270 and 0;
// 315 is 45 from both ends and goes to 0. An offset of 45 turns 90 into 45. INT_MIN + 1 is -127
// plus a multiple of 360, so it wraps to 233. A direction of 10 with offset 300 gives -290, which
// wraps to 70.
const AimCase kAims[] = {
    {"CCW stop at 180", 180, 360, 0, 90, 90, 270},
    {"beyond the stops, nearer the clockwise end", 0, 270, 0, 300, 270, 270},
    {"beyond the stops, nearer the counter-clockwise end", 0, 270, 0, 330, 0, 0},
    {"beyond the stops, as near to both: counter-clockwise", 0, 270, 0, 315, 0, 0},
    {"antenna offset taken off", 0, 360, 45, 90, 45, 45},
    {"negative direction wraps", 0, 360, 0, -90, 270, 270},
    {"direction far out of range wraps", 0, 360, 0, INT_MIN + 1, 233, 233},
    {"offset larger than the direction", 0, 360, 300, 10, 70, 70},
};

TEST(CRotor_Run, AimsWithinTheStops) {
    for (const AimCase& c : kAims) {
        SCOPED_TRACE(c.name);
        const std::string config =
            Station({Ant(1, ", \"Rotator\": 1, \"Offset\": " + std::to_string(c.offset), {{14000, 14350, {{1, 1}}}})},
                    Radios(1), TestRotor(c.ccw, c.rotation));
        RotorFixture f(config);
        CRotor* rotor = theRotors.Find(1);
        ASSERT_NE(rotor, nullptr);
        // Each request names antenna 1, which sits on rotator 1. Each fixture is new, so each case
        // starts exactly one poll.
        theRotors.HandleDirection(-1, -1, 1, -1, c.direction, false);
        EXPECT_EQ(rotor->GetTarget(), c.target);
        EXPECT_TRUE(f.Logged("Rotor 1 direction " + std::to_string(c.azimuth)));
        EXPECT_EQ(f.clients.pollStarts, 1);
    }
}

TEST(CRotor_Run, TestRotatorStepsOneDegreePerTickAndBroadcastsEach) {
    RotorFixture f(Station({Ant(1, ", \"Rotator\": 1", {{14000, 14350, {{1, 1}}}})}, Radios(1), TestRotor(0, 360)));
    CRotor* rotor = theRotors.Find(1);
    ASSERT_NE(rotor, nullptr);
    // The test rotator starts half way along its 360 degree rotation.
    ASSERT_EQ(rotor->GetPosition(), 180);
    theRotors.HandleDirection(-1, -1, -1, 1, 185, false);
    EXPECT_EQ(f.clients.pollStarts, 1);
    // Going from 180 to 185 takes five polls of one degree each, and each step is broadcast.
    EXPECT_EQ(f.PollAll(), (std::vector<int>{181, 182, 183, 184, 185}));
    EXPECT_FALSE(theRotors.Poll()) << "a rotator at its target stays put";

    // Down again, stopped on the way: the rotator stays where the stop found it.
    f.clients.rotations.clear();
    // Two polls move the rotator from 185 to 184 and 183. The stop request then carries no
    // direction (-1), and after it no poll moves the rotator further.
    theRotors.HandleDirection(-1, -1, -1, 1, 180, false);
    EXPECT_TRUE(theRotors.Poll());
    EXPECT_TRUE(theRotors.Poll());
    theRotors.HandleDirection(-1, -1, -1, 1, -1, true);
    EXPECT_EQ(f.PollAll(), std::vector<int>{});
    EXPECT_EQ(rotor->GetPosition(), 183);
    EXPECT_EQ(f.clients.rotations, (std::vector<std::pair<int, int>>{{1, 184}, {1, 183}}));

    // A request for where it stands asks for no poll.
    theRotors.HandleDirection(-1, -1, -1, 1, 183, false);
    EXPECT_EQ(f.clients.pollStarts, 2);
}

// The time the fake clock returns; the test moves it forward by hand.
uint64_t s_now = 0;
uint64_t FakeClock() { return s_now; }

// The I/O manager's own poll runs here in place of the recording fake. Its timers run against the
// fake clock, and RunTimers returns kInfinite while no timer is armed.
TEST(CRotor_Run, TheIOManagersPollStepsATestRotatorUntilItArrives) {
    RotorFixture f(Station({}, Radios(1), TestRotor(0, 360)));
    engine::SetRotorPoll(&f.pollBefore);   // the I/O manager's own poll
    theIOManager.SetClock(&FakeClock);
    s_now = 1000;
    ASSERT_EQ(theIOManager.RunTimers(), platform::CompletionPort::kInfinite) << "nothing armed yet";
    theRotors.HandleDirection(-1, -1, -1, 1, 177, false);
    std::vector<int> seen;
    int wait = 0;
    // Each round moves the clock 100 ms ahead and runs the due timers. The loop ends once no timer
    // is left, after the three steps from 180 to 177.
    for (int i = 0; i < 20; ++i) {
        s_now += 100;
        wait = theIOManager.RunTimers();
        if (wait == platform::CompletionPort::kInfinite) break;
    }
    for (const auto& r : f.clients.rotations) seen.push_back(r.second);
    EXPECT_EQ(seen, (std::vector<int>{179, 178, 177}));
    EXPECT_EQ(wait, platform::CompletionPort::kInfinite) << "the poll ends when the rotator arrives";
    // Restores the platform clock so later tests are not tied to s_now.
    theIOManager.SetClock(&platform::TickMs);
}

TEST(CRotor_Run, TestRotatorStartsHalfWayOnTenDegrees) {
    RotorFixture f(Station({}, Radios(1), TestRotor(0, 355)));
    // Half of 355 is 177.5, and starting on a whole ten gives 170.
    EXPECT_EQ(theRotors.Find(1)->GetPosition(), 170);
}

TEST(CRotor_Run, ATestRotatorReportsPositionsFrom0To359) {
    // The example station's rotator: its stop in the south, so it starts on 360.
    RotorFixture f(Station({}, Radios(1), TestRotor(180, 360)));
    const CRotor* rotor = theRotors.Find(1);
    ASSERT_EQ(rotor->GetPosition(), 360);
    EXPECT_EQ(rotor->ReportedPosition(), 0);
    // North-west and back to the clockwise stop: every report lies in 0 to 359.
    for (int heading : {315, 179}) {
        theRotors.HandleDirection(-1, -1, -1, 1, heading, false);
        for (int i = 0; i < 400 && theRotors.Poll(); ++i) {
            EXPECT_GE(rotor->ReportedPosition(), 0);
            EXPECT_LE(rotor->ReportedPosition(), 359);
        }
        // Taking 180 off the report and wrapping it into 0 to 359 must give back the requested
        // heading.
        EXPECT_EQ(((rotor->ReportedPosition() - 180) % 360 + 360) % 360, heading);
    }
}

TEST(CRotor_Run, PositionReportsAddTheCCWLimitAndBroadcastOnlyChanges) {
    RotorFixture f(Station({}, Radios(1),
                           ", \"Rotators\": [{\"ID\": 3, \"Control\": \"Serial\", \"Model\": \"Yaesu\", "
                           "\"CommPort\": \"COM3\", \"CCWLimit\": 20}]"));
    CRotor* rotor = theRotors.Find(3);
    ASSERT_NE(rotor, nullptr);
    // A serial rotator has no known position until it reports one.
    EXPECT_EQ(rotor->GetPosition(), CRotor::kUnknownPosition);
    // Each report has the CCWLimit of 20 added and wraps at 360. So 350 gives 10, the repeated 350
    // gives no broadcast, and -5 gives 15. INT_MAX leaves 127 after dividing by 360, plus 20 gives
    // 147.
    rotor->SetPosition(350);
    rotor->SetPosition(350);
    rotor->SetPosition(-5);
    rotor->SetPosition(INT_MAX);
    EXPECT_EQ(f.clients.rotations, (std::vector<std::pair<int, int>>{{3, 10}, {3, 15}, {3, 147}}));
}

// Four antennas of one system on an electrical rotator, pointing 0, 90, 180 and 270 degrees,
// and a fifth antenna on no rotator.
std::string Electrical(int radios, const std::string& range2 = "") {
    std::vector<std::string> antennas;
    for (int i = 0; i < 4; ++i) {
        std::vector<enginetest::StationRadio> served;
        for (int r = 1; r <= radios; ++r)
            if (!(i == 1 && range2 == "only 1/1" && r != 1)) served.push_back({1, r});
        antennas.push_back(Ant(i + 1, ", \"Rotator\": 5, \"Offset\": " + std::to_string(i * 90),
                               {{14000, 14350, served}}));
    }
    std::vector<enginetest::StationRadio> all;
    for (int r = 1; r <= radios; ++r) all.push_back({1, r});
    // Antenna 9 is on no rotator and serves every radio. Picking it takes a radio off the rotator.
    antennas.push_back(Ant(9, "", {{14000, 14350, all}}));
    // System 1 makes antennas 1 to 4 exclusive. ProtectSameBand is off so several radios can share
    // 20 m.
    return Station(antennas, Radios(radios),
                   ", \"ProtectSameBand\": false, \"Rotators\": [{\"ID\": 5, \"Control\": \"Electrical\"}], "
                   "\"Systems\": [{\"ID\": 1, \"ExclusiveAntennas\": [1, 2, 3, 4]}]");
}

TEST(CRotor_Run, ElectricalRotatorSwitchesTheRadioToTheNearestAntenna) {
    RotorFixture f(Electrical(1));
    f.h.Freq(1, 1, 14100);
    f.h.Pick(1, 1, 1);
    ASSERT_EQ(f.h.Pair(1, 1), std::make_pair(1, 1));
    CRotor* rotor = theRotors.Find(5);
    // The radio's transmit and receive both use antenna 1, so the rotator counts two users and
    // points at that antenna's offset, 0.
    EXPECT_EQ(rotor->GetUsers(), 2) << "TX and RX on the rotator's antenna";
    EXPECT_EQ(rotor->GetPosition(), 0);
    f.clients.rotations.clear();
    f.h.seams.Reset();

    // 135 is 45 from both 90 and 180: the first of them.
    theRotors.HandleDirection(-1, -1, -1, 5, 135, false);
    EXPECT_EQ(f.h.Pair(1, 1), std::make_pair(2, 2));
    EXPECT_EQ(rotor->GetPosition(), 90);
    EXPECT_TRUE(f.Logged("Rotor 5 direction 90"));
    EXPECT_GE(f.h.seams.applyChanges, 1) << "the switches follow";
    EXPECT_GE(f.h.seams.updates, 1) << "the clients follow";
    ASSERT_FALSE(f.clients.rotations.empty());
    EXPECT_EQ(f.clients.rotations.back(), std::make_pair(5, 90));

    // Through the radio: 290 is nearest 270.
    theRotors.HandleDirection(1, 1, -1, -1, 290, false);
    EXPECT_EQ(f.h.Pair(1, 1), std::make_pair(4, 4));
    EXPECT_EQ(rotor->GetPosition(), 270);

    // The last user leaves: no direction.
    f.h.Pick(1, 1, 9);
    EXPECT_EQ(rotor->GetUsers(), 0);
    EXPECT_EQ(rotor->GetPosition(), CRotor::kNoDirection);
    EXPECT_EQ(f.clients.rotations.back(), std::make_pair(5, CRotor::kNoDirection));

    // Nobody on the system: nothing to turn, nothing logged as turned.
    f.h.seams.Reset();
    // With no radio on its antennas, a request switches nothing.
    theRotors.HandleDirection(-1, -1, -1, 5, 0, false);
    EXPECT_EQ(f.h.Pair(1, 1), std::make_pair(9, 9));
    EXPECT_EQ(f.h.seams.applyChanges, 0);
}

TEST(CRotor_Run, ElectricalRotatorFollowsAnOperatorsPickWithinItsAntennas) {
    RotorFixture f(Electrical(1));
    f.h.Freq(1, 1, 14100);
    f.h.Pick(1, 1, 1);
    ASSERT_EQ(theRotors.Find(5)->GetPosition(), 0);
    f.h.Pick(1, 1, 3);   // same count of users, another heading
    ASSERT_EQ(f.h.Pair(1, 1), std::make_pair(3, 3));
    EXPECT_EQ(theRotors.Find(5)->GetPosition(), 180);
    ASSERT_FALSE(f.clients.rotations.empty());
    EXPECT_EQ(f.clients.rotations.back(), std::make_pair(5, 180));
}

TEST(CRotor_Run, ElectricalRefusalStillUpdatesTheRadiosAlreadyChanged) {
    // Radio 1/2 may not use the 90 degree antenna.
    RotorFixture f(Electrical(2, "only 1/1"));
    f.h.Freq(1, 1, 14100);
    f.h.Freq(1, 2, 14200);
    f.h.Pick(1, 1, 1);
    f.h.Pick(1, 2, 3);
    ASSERT_EQ(f.h.Pair(1, 1), std::make_pair(1, 1));
    ASSERT_EQ(f.h.Pair(1, 2), std::make_pair(3, 3));
    f.clients.rotations.clear();
    f.h.seams.Reset();

    // Radio 1/1 moves to antenna 2 at 90 degrees. Radio 1/2 may not use antenna 2 and stays on 3,
    // and the refusal is logged. The direction, the switches, the clients and the broadcast still
    // follow 1/1's change.
    theRotors.HandleDirection(-1, -1, -1, 5, 90, false);
    EXPECT_EQ(f.h.Pair(1, 1), std::make_pair(2, 2));
    EXPECT_EQ(f.h.Pair(1, 2), std::make_pair(3, 3));
    EXPECT_TRUE(f.Logged("Electrical rotator 5 could not change station 1 radio 2 to tx antenna 2 rx antenna 2"))
        << f.h.result.Dump();
    EXPECT_TRUE(f.Logged("Rotor 5 direction 90"));
    EXPECT_GE(f.h.seams.applyChanges, 1);
    EXPECT_GE(f.h.seams.updates, 1);
    ASSERT_FALSE(f.clients.rotations.empty());
    EXPECT_EQ(f.clients.rotations.back(), std::make_pair(5, 90));
}

// No antenna names rotator 5, so a request finds nothing to switch and broadcasts nothing.
TEST(CRotor_Run, ElectricalRotatorWithoutAntennasTurnsNothing) {
    RotorFixture f(Station({Ant(1, "", {{14000, 14350, {{1, 1}}}})}, Radios(1),
                           ", \"Rotators\": [{\"ID\": 5, \"Control\": \"Electrical\"}]"));
    f.h.Freq(1, 1, 14100);
    f.h.seams.Reset();
    theRotors.HandleDirection(-1, -1, -1, 5, 90, false);
    EXPECT_TRUE(f.Logged("Electrical rotator 5 has no antennas to switch"));
    EXPECT_EQ(f.h.seams.applyChanges, 0);
    EXPECT_TRUE(f.clients.rotations.empty());
}

struct DirectionCase {
    const char* name;
    int station, radio, antenna, rotator, direction;
    bool stop;
    // The log line expected; an empty string means no line is checked.
    const char* line;   // the error logged, "" for none
    bool turns;         // the test rotator is asked to turn
};
// In each case, radio 1/1 is on antenna 1, which sits on rotator 1, and 1/2 is on antenna 2, which
// has no rotator. Naming 1/2 therefore turns nothing. Naming two ways at once, naming none, or
// naming a radio without a station is refused with the logged error.
const DirectionCase kDirections[] = {
    {"rotator", -1, -1, -1, 1, 90, false, "", true},
    {"antenna", -1, -1, 1, -1, 90, false, "", true},
    {"station", 1, -1, -1, -1, 90, false, "", true},
    {"station and radio", 1, 1, -1, -1, 90, false, "", true},
    {"other radio of the station", 1, 2, -1, -1, 90, false, "", false},
    {"no direction and no stop", -1, -1, -1, 1, -1, false, "Direction command had no direction or stop", false},
    {"rotator and antenna", -1, -1, 1, 1, 90, false, "Direction command specified more than one method", false},
    {"rotator and station", 1, -1, -1, 1, 90, false, "Direction command specified more than one method", false},
    {"antenna and radio", -1, 1, 1, -1, 90, false, "Direction command specified more than one method", false},
    {"unknown rotator", -1, -1, -1, 7, 90, false, "Direction command specified nonexistent rotator 7", false},
    {"unknown antenna", -1, -1, 8, -1, 90, false, "Direction command specified nonexistent antenna 8", false},
    {"nothing named", -1, -1, -1, -1, 90, false, "Direction command did not specify rotator", false},
    {"radio without station", -1, 1, -1, -1, 90, false, "Direction command did not specify rotator", false},
};

TEST(CRotor_Run, DirectionRequestsReachTheNamedRotatorOrAreLogged) {
    for (const DirectionCase& c : kDirections) {
        SCOPED_TRACE(c.name);
        RotorFixture f(Station({Ant(1, ", \"Rotator\": 1", {{14000, 14350, {{1, 1}, {1, 2}}}}),
                                Ant(2, "", {{14000, 14350, {{1, 1}, {1, 2}}}})},
                               Radios(2), TestRotor(0, 360)));
        f.h.Freq(1, 1, 14100);
        f.h.Pick(1, 1, 1);
        f.h.Freq(1, 2, 14200);
        f.h.Pick(1, 2, 2);
        theRotors.HandleDirection(c.station, c.radio, c.antenna, c.rotator, c.direction, c.stop);
        // When nothing turns, the target stays at the starting 180.
        EXPECT_EQ(theRotors.Find(1)->GetTarget(), c.turns ? 90 : 180);
        EXPECT_EQ(f.clients.pollStarts, c.turns ? 1 : 0);
        // Only cases with an expected error check the log.
        if (*c.line) {
            EXPECT_TRUE(f.Logged(c.line));
        }
    }
}

}  // namespace
