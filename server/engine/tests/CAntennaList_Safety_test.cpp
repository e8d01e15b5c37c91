// The last safety check: a selection that breaks the sharing rules, however it came about, is
// mended before the switches or the clients see it. The broken selections are set up here by
// hand (no selection path makes them any more); ApplyChanges is what every operation ends with.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "server/engine/tests/EngineHarness.h"
#include "server/testsupport/StationDraw.h"

using namespace enginetest;

namespace {

const std::string kNoProtect = ", \"ProtectSameBand\": false";
const std::vector<StationRadio> kBoth = {{1, 1}, {1, 2}};
const std::vector<StationRadio> kSub = {{1, 1}, {1, 3}};

/// Seams that look at the selection each time the switches or the clients would see it.
struct WatchingSeams : RecordingSeams {
    int brokenUpdates = 0;   // a switch update or a State sent while a rule was broken
    void Look() {
        CAntennaList::SafetyFault fault;
        if (theAntennas.FindSafetyFault(fault)) ++brokenUpdates;
    }
    void ApplyChanges() override {
        RecordingSeams::ApplyChanges();
        Look();
    }
    void UpdateAll() override {
        if (!deferDepth) Look();
        RecordingSeams::UpdateAll();
    }
    void Release() override {
        if (deferDepth == 1 && pending) Look();
        RecordingSeams::Release();
    }
};

/// A radio put on a pair by hand, past every rule; frequency as a logger would have set it.
void Force(EngineHarness& h, int station, int radio, int tx, int rx) {
    theAntennas.SetRadioFrequency(h.R(station, radio), 0, tx < 0 ? nullptr : theAntennas.FindByID(tx),
                                  rx < 0 ? nullptr : theAntennas.FindByID(rx));
}

struct ForcedPair {
    int station, radio, tx, rx;
};

struct SafetyCase {
    const char* name;
    std::string config;
    std::vector<Op> ops;                // the frequencies first
    std::vector<ForcedPair> forced;     // then the broken selection
    int acting;                         // the radio (1/n) whose operation is under way, 0 none
    std::vector<Expect> expect;
    const char* logged;                 // a part of the log line; null: the refresh mends it
};

const SafetyCase kCases[] = {
    {"two radios on a self-conflicting antenna: the later one chooses again",
     Station({Ant(1, ", \"Conflicts\": [1]", {{14000, 14350, kBoth}}), Ant(2, "", {{14000, 14350, kBoth}})},
             Radios(2), kNoProtect),
     {{'F', 1, 1, 14100}, {'F', 1, 2, 14200}},
     {{1, 1, 1, 1}, {1, 2, 1, 1}},
     0,
     {{1, 1, 1, 1}, {1, 2, 2, 2}},
     "Station 1 radio 2 TX antenna 1 and station 1 radio 1 TX antenna 1 break the sharing rules "
     "(conflicting antennas): station 1 radio 2 gives way"},
    {"the acting radio stands: the other one gives way",
     Station({Ant(1, ", \"Conflicts\": [1]", {{14000, 14350, kBoth}}), Ant(2, "", {{14000, 14350, kBoth}})},
             Radios(2), kNoProtect),
     {{'F', 1, 1, 14100}, {'F', 1, 2, 14200}},
     {{1, 1, 1, 1}, {1, 2, 1, 1}},
     2,
     {{1, 1, 2, 2}, {1, 2, 1, 1}},
     "station 1 radio 1 gives way"},
    {"an out-of-band radio gives way to one in band",
     Station({Ant(1, ", \"Conflicts\": [1]", {{14000, 14350, kBoth}}), Ant(2, "", {{7000, 7300, kBoth}})},
             Radios(2), kNoProtect),
     {{'F', 1, 2, 14200}, {'F', 1, 1, 10100}},
     {{1, 1, 1, 1}},
     0,
     {{1, 1, 2, 2}, {1, 2, 1, 1}},
     "station 1 radio 1 gives way"},
    // 2 may only transmit, 3 only receive and conflicts with itself: nothing else serves 1/2,
    // which keeps its transmit antenna and is left without a receive antenna.
    {"where nothing fits, the side that breaks the rule is left empty",
     Station({Ant(1, ", \"Fast\": [3]", {{14000, 14350, {{1, 1}}}}),
              Ant(2, ", \"TXOnly\": true, \"Fast\": [3]", {{14000, 14350, {{1, 2}}}}),
              Ant(3, ", \"RXOnly\": true, \"Conflicts\": [3], \"Fast\": [1, 2]", {{14000, 14350, kBoth}})},
             Radios(2), kNoProtect),
     {{'F', 1, 1, 14100}, {'F', 1, 2, 14200}},
     {{1, 1, 1, 3}, {1, 2, 2, 3}},
     0,
     {{1, 1, 1, 3}, {1, 2, 2, -1}},
     "Station 1 radio 2 RX antenna 3 and station 1 radio 1 RX antenna 3"},
    // 1/3 listens on 2, which has no fast transition from 1, what 1/1 transmits on; 4 has one.
    {"a sub-receiver beside its main radio without a fast transition chooses again",
     Station({Ant(1, ", \"Fast\": [4]", {{14000, 14350, {{1, 1}}}}), Ant(2, "", {{14000, 14350, {{1, 3}}}}),
              Ant(4, ", \"Fast\": [1]", {{14000, 14350, {{1, 3}}}})},
             {Radio(1, 1, ", \"SubReceiver\": 3"), Radio(1, 3)}, kNoProtect),
     {{'F', 1, 1, 14100}, {'F', 1, 3, 14100}},
     {{1, 3, -1, 2}},
     0,
     {{1, 1, 1, 1}, {1, 3, -1, 4}},
     nullptr},
    {"an alternate receiver beside its main radio without a fast transition chooses again",
     Station({Ant(1, ", \"Fast\": [4]", {{14000, 14350, {{1, 1}}}}), Ant(2, "", {{14000, 14350, {{1, 3}}}}),
              Ant(4, ", \"Fast\": [1]", {{14000, 14350, {{1, 3}}}})},
             {Radio(1, 1, ", \"AltReceiver\": 3"), Radio(1, 3)}, kNoProtect),
     {{'F', 1, 1, 14100}, {'F', 1, 3, 14100}, {'A', 1, 1, 0}},
     {{1, 3, -1, 2}},
     0,
     {{1, 1, 1, 1}, {1, 3, -1, 4}},
     nullptr},
    {"a sub-receiver never transmits",
     Station({Ant(1, ", \"Fast\": [2]", {{14000, 14350, {{1, 1}}}}), Ant(2, ", \"Fast\": [1]", {{14000, 14350, kSub}})},
             {Radio(1, 1, ", \"SubReceiver\": 3"), Radio(1, 3)}, kNoProtect),
     {{'F', 1, 1, 14100}, {'F', 1, 3, 14100}},
     {{1, 3, 2, 2}},
     0,
     {{1, 1, 1, 1}, {1, 3, -1, 2}},
     "(a receiver transmits)"},
};

TEST(CAntennaList_Safety, BrokenSelectionsAreMendedBeforeAnyoneSeesThem) {
    for (const SafetyCase& c : kCases) {
        SCOPED_TRACE(c.name);
        EngineHarness h(c.config);
        WatchingSeams seams;
        engine::SetSwitches(&seams);
        engine::SetClients(&seams);
        struct Restore {
            EngineHarness& h;
            ~Restore() {
                engine::SetSwitches(&h.seams);
                engine::SetClients(&h.seams);
            }
        } restore{h};
        RunOps(h, c.ops);
        for (const ForcedPair& f : c.forced) Force(h, f.station, f.radio, f.tx, f.rx);
        CAntennaList::SafetyFault fault;
        ASSERT_TRUE(theAntennas.FindSafetyFault(fault));
        seams.Reset();
        {
            const CAntennaList::Acting acting(theAntennas, c.acting ? h.R(1, c.acting) : nullptr);
            theAntennas.ApplyChanges();
            engine::Clients().UpdateAll();
        }
        for (const Expect& e : c.expect)
            EXPECT_EQ(h.Pair(e.station, e.radio), std::make_pair(e.tx, e.rx)) << e.station << "/" << e.radio;
        EXPECT_FALSE(theAntennas.FindSafetyFault(fault)) << fault.rule;
        // The switches are driven once, with the mended selection; no update saw the broken one.
        EXPECT_EQ(seams.applyChanges, 1);
        EXPECT_EQ(seams.brokenUpdates, 0);
        if (!c.logged) continue;
        EXPECT_GT(theAntennas.GetSafetyMoves(), 0u);
        const std::vector<std::string>& lines = h.Lines();
        EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                                [&](const std::string& l) { return l.find(c.logged) != std::string::npos; }))
            << "no line with: " << c.logged;
    }
}

TEST(CAntennaList_Safety, ASelectionThatKeepsTheRulesIsLeftAlone) {
    EngineHarness h(Station({Ant(1, ", \"Conflicts\": [1]", {{14000, 14350, kBoth}}), Ant(2, "", {{14000, 14350, kBoth}})},
                            Radios(2), kNoProtect));
    h.Freq(1, 1, 14100);
    h.Freq(1, 2, 14200);
    const std::string before = h.Snapshot();
    theAntennas.ApplyChanges();
    EXPECT_EQ(h.Snapshot(), before);
    EXPECT_EQ(theAntennas.GetSafetyMoves(), 0u);
}

}  // namespace

namespace {

TEST(CAntennaList_Safety, RadiosSharingAMemberOfASharedSystemAreLeftThere) {
    // 41 lists itself, but it is a member of a shared system: its users share it.
    EngineHarness h(Station({Ant(41, ", \"Conflicts\": [41, 42]", {{3500, 4000, kBoth}}),
                             Ant(42, ", \"Conflicts\": [41, 42]", {{3500, 4000, kBoth}})},
                            Radios(2),
                            kNoProtect + ", \"Systems\": [{\"ID\": 1, \"ExclusiveAntennas\": [41, 42],"
                                         " \"SharedAntennas\": [41, 42], \"Shared\": true}]"));
    h.Freq(1, 1, 3600);
    h.Freq(1, 2, 3700);
    Force(h, 1, 1, 41, 41);
    Force(h, 1, 2, 41, 41);
    theAntennas.ApplyChanges();
    EXPECT_EQ(h.Pair(1, 1), std::make_pair(41, 41));
    EXPECT_EQ(h.Pair(1, 2), std::make_pair(41, 41));
    EXPECT_EQ(theAntennas.GetSafetyMoves(), 0u);
    // Two members of it are two antennas: one radio gives way.
    Force(h, 1, 2, 42, 42);
    theAntennas.ApplyChanges();
    CAntennaList::SafetyFault fault;
    EXPECT_FALSE(theAntennas.FindSafetyFault(fault)) << fault.rule;
    EXPECT_GT(theAntennas.GetSafetyMoves(), 0u);
}

}  // namespace

namespace {

/// A switch with some radios on its ports, as the switch driver answers: one entry of its table
/// carries a main radio's receive antenna with its sub-receiver's, where the pair table has them.
struct PortSeams : RecordingSeams {
    std::vector<const CRadio*> onPorts;
    bool CarriesPair(const CRadio& radio, const CAntenna* rx, const CAntenna* subRX) override {
        if (!rx || !subRX || std::find(onPorts.begin(), onPorts.end(), &radio) == onPorts.end()) return true;
        return theAntennas.HasPair(rx->GetIndex(), subRX->GetIndex());
    }
};

// 2/3 listens with its main radio's frequency: 83 (21 MHz) pairs with 83 alone; 115 and 84 (160 m)
// pair with each other only.
const std::vector<StationRadio> kMainAndSub = {{2, 1}, {2, 3}};
const std::string kSubOnMainFreq =
    Station({Ant(83, ", \"Fast\": [84, 115]", {{21000, 21450, kMainAndSub}}),
             Ant(84, ", \"Fast\": [83]", {{1800, 2000, {{2, 3}}}}),
             Ant(115, ", \"RXOnly\": true, \"Fast\": [83]", {{1800, 2000, {{2, 1}}}})},
            {Radio(2, 1, ", \"SubReceiver\": 3, \"UseMainFreq\": true"), Radio(2, 3)}, kNoProtect);

struct SwitchPairCase {
    const char* name;
    bool onPort;                  // 2/1 is on a port of the switch
    std::vector<Op> ops;          // after both radios went to 21222 kHz
    std::vector<ForcedPair> forced;   // or put by hand past every rule, in one operation
    int acting;                   // of 2/n, that operation's radio (0: none)
    std::vector<Expect> expect;
    int subButton84;              // what 2/3's receive button of 84 shows before the ops
};

// 84 is the nearest antenna for 2/3 that pairs with 115: it listens there, out of band.
const SwitchPairCase kSwitchPairCases[] = {
    {"a main radio's receive pick that forms no pair with its sub-receiver's: the sub-receiver moves",
     true, {{'C', 2, 1, 0, 1, 115}}, {}, 0, {{2, 1, 83, 115}, {2, 3, -1, 84}}, 0},
    {"a sub-receiver's pick that forms no pair is refused", true, {{'C', 2, 3, 0, 1, 84}}, {}, 0,
     {{2, 1, 83, 83}, {2, 3, -1, 83}}, 0},
    {"a radio on no switch port keeps both", false, {{'C', 2, 1, 0, 1, 115}, {'C', 2, 3, 0, 1, 84}}, {}, 0,
     {{2, 1, 83, 115}, {2, 3, -1, 84}}, 1},
    // Where a path left such a pair all the same, it is mended before anything is sent.
    {"left on no pair, the sub-receiver chooses again", true, {}, {{2, 3, -1, 84}}, 0,
     {{2, 1, 83, 83}, {2, 3, -1, 83}}, 0},
    {"left on no pair by its own operation, the sub-receiver chooses again", true, {}, {{2, 3, -1, 84}}, 3,
     {{2, 1, 83, 83}, {2, 3, -1, 83}}, 0},
    {"left on no pair by the main radio's operation, the sub-receiver moves", true, {}, {{2, 1, 83, 115}}, 1,
     {{2, 1, 83, 115}, {2, 3, -1, 84}}, 0},
};

TEST(CAntennaList_Safety, ASubReceiverListensOnlyOnAPairTheSwitchCarries) {
    for (const SwitchPairCase& c : kSwitchPairCases) {
        SCOPED_TRACE(c.name);
        EngineHarness h(kSubOnMainFreq);
        PortSeams seams;
        if (c.onPort) seams.onPorts.push_back(h.R(2, 1));
        engine::SetSwitches(&seams);
        struct Restore {
            EngineHarness& h;
            ~Restore() { engine::SetSwitches(&h.seams); }
        } restore{h};
        RunOps(h, {{'F', 2, 1, 21222}, {'F', 2, 3, 21222}});
        ASSERT_EQ(h.Pair(2, 1), std::make_pair(83, 83));
        ASSERT_EQ(h.Pair(2, 3), std::make_pair(-1, 83));
        EXPECT_EQ(h.Avail(2, 3, 84).second, c.subButton84);
        RunOps(h, c.ops);
        CAntennaList::SafetyFault fault;
        if (!c.forced.empty()) {
            const CAntennaList::Acting acting(theAntennas, c.acting ? h.R(2, c.acting) : nullptr);
            for (const ForcedPair& f : c.forced) Force(h, f.station, f.radio, f.tx, f.rx);
            // The last check knows the rule (the sub-receiver gives way)...
            ASSERT_TRUE(theAntennas.FindSafetyFault(fault));
            EXPECT_EQ(fault.radio, h.R(2, 3));
            EXPECT_STREQ(fault.rule, "the switch cannot carry it beside its main radio's receive antenna");
            theAntennas.ApplyChanges();
        }
        CheckExpect(h, c.expect);
        EXPECT_FALSE(theAntennas.FindSafetyFault(fault)) << fault.rule;
        // ... and the paths keep it themselves: the check never has to move a radio.
        EXPECT_EQ(theAntennas.GetSafetyMoves(), 0u);
    }
}

}  // namespace

namespace {

// The last check looks only at the radios changed since its last look that found nothing. On
// drawn stations, radios are put by hand on any antennas (none, some, past every rule), at other
// frequencies, with inhibit busses added and taken away, and the check mends what they break:
// each of its looks must find what the whole scan finds, and nothing may be left.
TEST(CAntennaList_Safety, TheLookAtChangedRadiosFindsWhatTheWholeScanFinds) {
    uint64_t moves = 0;
    for (unsigned seed = 1; seed <= 30; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        const testsupport::DrawnStation drawn = testsupport::DrawStation(seed);
        EngineHarness h(drawn.text);
        if (!h.result.running) continue;
        theAntennas.SetSafetyCrossCheck(true);
        struct Off {
            ~Off() { theAntennas.SetSafetyCrossCheck(false); }
        } off;
        std::mt19937 rng(seed);
        auto pick = [&rng](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
        // Shared transmit antennas often: whether two radios may share them depends on their
        // frequencies and inhibit busses, not on their antennas alone.
        std::vector<CAntenna*> sharedTX;
        for (int i = 0; i < theAntennas.GetCount(); ++i)
            if (theAntennas.GetAt(i)->IsSharedTX()) sharedTX.push_back(theAntennas.GetAt(i));
        auto antenna = [&]() -> CAntenna* {
            const int kind = pick(4);
            if (kind == 0) return nullptr;
            if (kind == 1 && !sharedTX.empty()) return sharedTX[static_cast<size_t>(pick(static_cast<int>(sharedTX.size())))];
            return theAntennas.GetAt(pick(theAntennas.GetCount()));
        };
        for (int i = 0; i < theRadios.GetCount(); ++i) {
            const testsupport::Band& b = drawn.bands[static_cast<size_t>(pick(static_cast<int>(drawn.bands.size())))];
            h.Freq(theRadios.GetAt(i)->GetStation(), theRadios.GetAt(i)->GetRadio(), b.lower + pick(b.upper - b.lower + 1));
        }
        for (int step = 0; step < 200; ++step) {
            // One to three radios changed at once, as an operation may leave them.
            for (int n = pick(3); n >= 0; --n) {
                CRadio* const r = theRadios.GetAt(pick(theRadios.GetCount()));
                switch (pick(4)) {
                    case 0: r->AddInhibitBuss(1 + pick(2)); break;
                    case 1: r->RemoveInhibitBuss(1 + pick(2)); break;
                    case 2: {
                        const testsupport::Band& b =
                            drawn.bands[static_cast<size_t>(pick(static_cast<int>(drawn.bands.size())))];
                        theAntennas.SetRadioFrequency(r, b.lower + pick(b.upper - b.lower + 1), r->GetTXAntenna(),
                                                      r->GetRXAntenna());
                        break;
                    }
                    default: theAntennas.SetRadioFrequency(r, 0, antenna(), antenna()); break;
                }
            }
            theAntennas.ApplyChanges();
            CAntennaList::SafetyFault fault;
            ASSERT_FALSE(theAntennas.FindSafetyFault(fault)) << "step " << step << ": " << fault.rule;
        }
        EXPECT_EQ(theAntennas.GetSafetyCrossCheckDifferences(), 0u);
        moves += theAntennas.GetSafetyMoves();
    }
    EXPECT_GT(moves, 1000u) << "the forced selections break rules often";
}

}  // namespace
