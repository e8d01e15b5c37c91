#include "server/testsupport/EngineRandomRun.h"

#include <vector>

#include "server/model/CAntennaList.h"
#include "server/model/CAntennaCommand.h"
#include "server/engine/CFunction.h"
#include "server/engine/CFunctionList.h"
#include "server/engine/EngineSeams.h"
#include "server/model/CAntenna.h"
#include "server/model/CRadio.h"
#include "server/model/CRadioList.h"
#include "server/model/CRotor.h"
#include "server/model/CRotorList.h"
#include "server/testsupport/ConfigFixture.h"
#include "server/testsupport/EngineInvariant.h"

namespace testsupport {

namespace {

constexpr int kBands[][2] = {{3500, 4000}, {7000, 7300}, {14000, 14350}, {21000, 21450}};
constexpr int kBandCount = 4;
constexpr int kGroup = 4;          // antennas of a group conflict with each other
constexpr int kAntennas = 64;      // IDs 1 to 64, group g on band g mod 4
constexpr int kSystemFirst = 101;  // 101-103: a shared system on 20 m turned by rotator 3; 104 splits it
constexpr int kAdditiveFirst = 111;  // 111 and 112 additive on 40 m, 113 both together
constexpr int kFunctions = 14;
constexpr int kElectricalRotator = 3;

struct StationRadio {
    int station, radio;
};
// Four positions with two radios each, the sub-receiver 1/3 of 1/1 and the alternate receiver
// 2/3 of 2/1, in list order.
const StationRadio kRadios[] = {{1, 1}, {1, 2}, {2, 1}, {2, 2}, {3, 1}, {3, 2}, {4, 1}, {4, 2}, {1, 3}, {2, 3}};
constexpr int kRadioCount = sizeof kRadios / sizeof kRadios[0];

std::string Pair(int station, int radio) {
    return "{\"Station\": " + std::to_string(station) + ", \"Radio\": " + std::to_string(radio) + "}";
}

std::string List(const std::vector<int>& values) {
    std::string s = "[";
    for (size_t i = 0; i < values.size(); ++i) s += (i ? ", " : "") + std::to_string(values[i]);
    return s + "]";
}

/// One control range of a band for the radios whose bit is set in `radios`.
std::string Range(int band, unsigned radios) {
    std::string s = "{\"LowerFrequency\": " + std::to_string(kBands[band][0]) +
                    ", \"UpperFrequency\": " + std::to_string(kBands[band][1]) + ", \"Stations\": [";
    bool first = true;
    for (int r = 0; r < kRadioCount; ++r) {
        if (!(radios >> r & 1u)) continue;
        s += (first ? "" : ", ") + Pair(kRadios[r].station, kRadios[r].radio);
        first = false;
    }
    return s + "]}";
}

constexpr unsigned kAllRadios = (1u << kRadioCount) - 1;

std::string Control(int band) { return "[" + Range(band, kAllRadios) + "]"; }

// Frequencies outside every band: below, between and above them.
constexpr int kGaps[][2] = {{1800, 2000}, {5000, 5400}, {10100, 10150}, {18068, 18168}, {28000, 29700}};
constexpr int kGapCount = sizeof kGaps / sizeof kGaps[0];

bool HasRangeFor(const CAntenna& a, const CRadio& r) {
    for (int c = 0; c < a.GetControlCount(); ++c)
        if (a.Serves(r, c)) return true;
    return false;
}

}  // namespace

/// Records what the engine asks of the switches and clients; the rest are the defaults.
struct EngineRandomRun::Seams : IEngineSwitches, IEngineClients {
    int deferDepth = 0;
    void Defer() override { ++deferDepth; }
    void Release() override { --deferDepth; }
    bool PortInhibits(const CRadio&, const CRadio&) override { return true; }
};

std::string EngineRandomRun::StationText(unsigned seed) {
    std::mt19937 rng(seed * 7919u + 1u);
    auto chance = [&rng](int percent) { return static_cast<int>(rng() % 100u) < percent; };
    std::string t = "{\"StartZEVORotator\": false, \"ProtectSameBand\": ";
    t += seed % 2 ? "true" : "false";
    t += ",\n\"Antennas\": [\n";
    for (int a = 0; a < kAntennas; ++a) {
        const int id = a + 1;
        const int group = a / kGroup;
        const int band = group % kBandCount;
        std::vector<int> members;
        for (int m = group * kGroup; m < (group + 1) * kGroup; ++m) members.push_back(m + 1);
        std::string e = "{\"ID\": " + std::to_string(id) + ", \"Conflicts\": " + List(members) +
                        ", \"Fast\": " + List(members);
        // Antennas of the same band in the next group may stand in.
        if (a + kGroup * kBandCount < kAntennas && chance(40))
            e += ", \"Alternate\": [" + std::to_string(id + kGroup * kBandCount) + "]";
        const int role = static_cast<int>(rng() % 100u);
        if (role < 10) e += ", \"RXOnly\": true";
        else if (role < 22) e += ", \"TXOnly\": true, \"SharedTX\": true";
        else if (role < 27) e += ", \"SharedTX\": true";
        else if (role < 30) e += ", \"NoHistory\": true";
        if (chance(8)) e += ", \"Overrides\": [" + std::to_string(members.front()) + "]";
        if (a >= 2 * kGroup * kBandCount && chance(8))
            e += ", \"InUse\": [" + std::to_string(id - kGroup * kBandCount) + ", " +
                 std::to_string(id - 2 * kGroup * kBandCount) + "]";
        if (chance(6)) e += ", \"Scenarios\": [" + std::to_string(1 + static_cast<int>(rng() % 2u)) + "]";
        if (chance(30)) e += ", \"Rotator\": " + std::to_string(1 + static_cast<int>(rng() % 2u));
        // Most antennas serve every radio on their band; some only a few radios (their band is
        // out of band for the others), and some a second band for some radios.
        unsigned radios = kAllRadios;
        if (chance(30)) radios = (static_cast<unsigned>(rng()) & kAllRadios) | 1u << (rng() % kRadioCount);
        std::string control = "[" + Range(band, radios);
        if (chance(15))
            control += ", " + Range((band + 1 + static_cast<int>(rng() % 3u)) % kBandCount,
                                    (static_cast<unsigned>(rng()) & kAllRadios) | 1u << (rng() % kRadioCount));
        t += e + ", \"Control\": " + control + "]},\n";
    }
    // The shared system: three directions of one array (pairwise in conflict), the first two
    // its shared members, and a plain antenna the Share function splits onto.
    for (int k = 0; k < 3; ++k) {
        std::vector<int> others;
        for (int j = 0; j < 3; ++j)
            if (j != k) others.push_back(kSystemFirst + j);
        t += "{\"ID\": " + std::to_string(kSystemFirst + k) + ", \"Conflicts\": " + List(others) +
             ", \"Rotator\": " + std::to_string(kElectricalRotator) + ", \"Offset\": " + std::to_string(k * 120) +
             ", \"Control\": " + Control(2) + "},\n";
    }
    t += "{\"ID\": " + std::to_string(kSystemFirst + 3) + ", \"Control\": " + Control(2) + "},\n";
    // An additive pair on 40 m and the two fed together.
    const std::string a1 = std::to_string(kAdditiveFirst), a2 = std::to_string(kAdditiveFirst + 1),
                      both = std::to_string(kAdditiveFirst + 2);
    t += "{\"ID\": " + a1 + ", \"Fast\": [" + a2 + ", " + both + "], \"Control\": " + Control(1) + "},\n";
    t += "{\"ID\": " + a2 + ", \"Fast\": [" + a1 + ", " + both + "], \"Control\": " + Control(1) + "},\n";
    t += "{\"ID\": " + both + ", \"InUse\": [" + a1 + ", " + a2 + "], \"Fast\": [" + a1 + ", " + a2 +
         "], \"Control\": " + Control(1) + "}\n],\n";
    t += "\"Systems\": [{\"ID\": 1, \"ExclusiveAntennas\": [101, 102, 103], \"SharedAntennas\": [101, 102]}, "
         "{\"ID\": 2, \"AdditiveAntennas\": [" + a1 + ", " + a2 + "]}],\n";
    t += "\"Rotators\": [{\"ID\": 1, \"Control\": \"Test\"}, {\"ID\": 2, \"Control\": \"Test\"}, "
         "{\"ID\": 3, \"Control\": \"Electrical\"}],\n";
    t += "\"Scenarios\": [{\"ID\": 1, \"Conflicts\": [2], \"Conditions\": [{\"SameBand\": [" + Pair(1, 1) + ", " +
         Pair(2, 1) + "]}]}, {\"ID\": 2, \"Conflicts\": [1], \"LastChanged\": [" + Pair(3, 1) +
         "], \"Conditions\": [{\"SameBand\": [" + Pair(3, 1) + ", " + Pair(4, 1) + "]}]}],\n";
    t += "\"Functions\": ["
         "{\"ID\": 1, \"Name\": \"AntennaSwap\", \"IntParams\": [1, 1, 2, 1]},"
         "{\"ID\": 2, \"Name\": \"RXTX\"}, {\"ID\": 3, \"Name\": \"Store\"}, {\"ID\": 4, \"Name\": \"Recall\"},"
         "{\"ID\": 5, \"Name\": \"Share\", \"IntParams\": [1, 104]},"
         "{\"ID\": 6, \"Name\": \"Inhibit\", \"IntParams\": [4, 2, 7]},"
         "{\"ID\": 7, \"Name\": \"Partner\", \"IntParams\": [3, 1, 4, 1]},"
         "{\"ID\": 8, \"Name\": \"AltActive\", \"IntParams\": [2, 1, 2, 3]},"
         "{\"ID\": 9, \"Name\": \"Scenario\", \"IntParams\": [1, 2]},"
         "{\"ID\": 10, \"Name\": \"Inhibit\", \"IntParams\": [3, 1, 5]},"
         "{\"ID\": 11, \"Name\": \"Inhibit\", \"IntParams\": [1, 2, 7]},"
         "{\"ID\": 12, \"Name\": \"Relay\", \"IntParams\": [105, 3, 2, 5, 6, 7], \"StringParams\": [\"T\", \"S\"]},"
         "{\"ID\": 13, \"Name\": \"Extra\", \"IntParams\": [4, 2, 106]},"
         "{\"ID\": 14, \"Name\": \"Extra\", \"IntParams\": [1, 2, 2, 2, 107], \"StringParams\": [\"Transfer\"]}],\n";
    // Every kind of inhibit: always (1/1 with 1/2), same band (2/1 with 3/1), busses (3/2 on 5,
    // 4/1 on 7; the functions add 5 to 3/1 and 7 to 4/2 and 1/2).
    const std::string persist = seed % 3 == 0 ? ", \"PersistSubReceiver\": true" : "";
    t += "\"Radios\": [\n";
    t += "{\"Station\": 1, \"Radio\": 1, \"SubReceiver\": 3" + persist + ", \"Always\": [" + Pair(1, 2) + "]},\n";
    t += "{\"Station\": 1, \"Radio\": 2},\n";
    t += "{\"Station\": 2, \"Radio\": 1, \"AltReceiver\": 3, \"SameBand\": [" + Pair(3, 1) + "]},\n";
    t += "{\"Station\": 2, \"Radio\": 2},\n";
    t += "{\"Station\": 3, \"Radio\": 1},\n";
    t += "{\"Station\": 3, \"Radio\": 2, \"InhibitBuss\": [5]},\n";
    t += "{\"Station\": 4, \"Radio\": 1, \"InhibitBuss\": [7]},\n";
    t += "{\"Station\": 4, \"Radio\": 2},\n";
    t += "{\"Station\": 1, \"Radio\": 3},\n";
    t += "{\"Station\": 2, \"Radio\": 3}\n]}\n";
    return t;
}

EngineRandomRun::EngineRandomRun(unsigned seed)
    : m_seams(std::make_unique<Seams>()), m_rng(seed), m_withoutFrequency(seed % 4 == 0 ? 7 : -1) {
    const LoadResult result = LoadConfigText(StationText(seed), CLog::kError);
    m_loaded = result.running;
    if (!m_loaded) m_loadLog = result.Dump();
    engine::SetSwitches(m_seams.get());
    engine::SetClients(m_seams.get());
}

EngineRandomRun::~EngineRandomRun() {
    engine::SetSwitches(nullptr);
    engine::SetClients(nullptr);
}

int EngineRandomRun::Pick(int n) { return static_cast<int>(m_rng() % static_cast<unsigned>(n)); }

std::string EngineRandomRun::Step() {
    CRadio* const radio = theRadios.GetAt(Pick(theRadios.GetCount()));
    const std::string who = std::to_string(radio->GetStation()) + "/" + std::to_string(radio->GetRadio());
    const int what = Pick(100);
    if (what < 25) {
        // In a band, on a band edge, or (often) outside every band; one radio of some runs is
        // never given a frequency.
        if (radio->GetIndex() == m_withoutFrequency) return "no frequency for " + who;
        const int kind = Pick(10);
        int f = 0;
        if (kind < 5) {
            const int band = Pick(kBandCount);
            f = kBands[band][0] + Pick(kBands[band][1] - kBands[band][0]);
        } else if (kind < 6) {
            f = kBands[Pick(kBandCount)][Pick(2)];
        } else {
            const int gap = Pick(kGapCount);
            f = kGaps[gap][0] + Pick(kGaps[gap][1] - kGaps[gap][0]);
        }
        theAntennas.OnFrequencyChange(radio, f);
        return "frequency " + std::to_string(f) + " for " + who;
    }
    if (what < 60) {
        const int codes[] = {0, 1, 2, 3, 4, 5, 6, 7, 99};
        const int tx = codes[Pick(9)], rx = codes[Pick(9)];
        const int id = Pick(8) == 0    ? kSystemFirst + Pick(4)
                       : Pick(16) == 0 ? kAdditiveFirst + Pick(3)
                                       : 1 + Pick(kAntennas);
        int32_t position = -1, range = -1;
        theAntennas.ApplyAntennaCommands(radio, {{tx, rx, id}}, position, range);
        return "command TX " + std::to_string(tx) + " RX " + std::to_string(rx) + " antenna " + std::to_string(id) +
               " for " + who;
    }
    if (what < 75) {
        const int id = 1 + Pick(kFunctions);
        const int state = 1 + Pick(2);
        if (CFunction* f = theFunctions.Find(id)) f->Execute(state, radio->GetStation(), radio->GetRadio());
        return "function " + std::to_string(id) + " state " + std::to_string(state) + " from " + who;
    }
    if (what < 80) {
        const int direction = Pick(360);
        if (CRotor* rotor = theRotors.Find(kElectricalRotator)) rotor->Rotate(direction, 0, false);
        return "electrical rotator to " + std::to_string(direction);
    }
    return PressButton();
}

namespace {

/// What the radio has on a side holds the antenna: the antenna itself, an equivalent alternate,
/// a combined antenna holding it, or the member of its shared system the radio is on.
bool Holds(const CAntenna* side, const CAntenna& a) {
    if (!side) return false;
    if (side == &a || theAntennas.IsPartOfSelection(a, *side)) return true;
    for (int i = 0; i < a.GetAlternateCount(); ++i)
        if (theAntennas.GetAt(a.GetAlternateAt(i)) == side) return true;
    return a.IsSystemShared() && side->GetSystem() == a.GetSystem();
}

/// The ways a client presses an antenna's button.
enum class Form { Click, TXToggle, RXToggle, Exclusive, ExclusiveTX, ExclusiveRX, Display, Count };
const char* const kFormNames[] = {"click", "TX-toggled click", "RX-toggled click", "double click",
                                  "TX-toggled double click", "RX-toggled double click", "display line click"};

}  // namespace

std::string EngineRandomRun::PressButton() {
    CRadio* const r = theRadios.GetAt(Pick(theRadios.GetCount()));
    CAntenna* const a = theAntennas.GetAt(Pick(theAntennas.GetCount()));
    const Form form = static_cast<Form>(Pick(static_cast<int>(Form::Count)));
    int32_t b = 0, c = 0;
    a->GetAvailability(*r, b, c);
    const std::string what = std::string(kFormNames[static_cast<int>(form)]) + " on antenna " +
                              std::to_string(a->GetID()) + " shown " + std::to_string(b) + "/" + std::to_string(c) +
                              " for " + std::to_string(r->GetStation()) + "/" + std::to_string(r->GetRadio());
    // The codes the client sends (the selector's press table, its toggles, the antenna display).
    const bool additive = a->IsAdditive();
    auto toggle = [](int32_t state) {
        return state == 2 ? ANTENNA_REMOVE : state == 1 ? ANTENNA_ADD : ANTENNA_NONE;
    };
    int32_t tx = ANTENNA_NONE, rx = ANTENNA_NONE;
    bool plainClick = false;
    switch (form) {
        case Form::Click:
        case Form::TXToggle:
        case Form::RXToggle:
            if (!additive) {
                tx = b ? ANTENNA_SELECT : ANTENNA_NONE;
                rx = c ? ANTENNA_SELECT : ANTENNA_NONE;
            } else if (form == Form::RXToggle || b == 0) {
                rx = toggle(c);
            } else {
                tx = b == 2 ? ANTENNA_REMOVE : ANTENNA_ADD;
                rx = c ? tx : ANTENNA_NONE;
            }
            if (form == Form::TXToggle) rx = ANTENNA_NONE;
            if (form == Form::RXToggle) tx = ANTENNA_NONE;
            plainClick = form == Form::Click && (tx == ANTENNA_SELECT || tx == ANTENNA_ADD) && rx == ANTENNA_NONE;
            break;
        case Form::Exclusive: tx = rx = ANTENNA_EXCLUSIVE; break;
        case Form::ExclusiveTX: tx = ANTENNA_EXCLUSIVE; break;
        case Form::ExclusiveRX: rx = ANTENNA_EXCLUSIVE; break;
        case Form::Display:
            tx = ANTENNA_EXCLUSIVE;
            rx = ANTENNA_RX_FOLLOWS_TX;
            break;
        case Form::Count: break;
    }
    if (tx == ANTENNA_NONE && rx == ANTENNA_NONE) return what + " (sends nothing)";
    std::vector<CAntennaCommand> commands;
    if (tx != ANTENNA_NONE) commands.push_back({tx, ANTENNA_NONE, a->GetID()});
    if (rx != ANTENNA_NONE) commands.push_back({ANTENNA_NONE, rx, a->GetID()});
    const bool heldTX = Holds(r->GetTXAntenna(), *a), heldRX = Holds(r->GetRXAntenna(), *a);
    // A transmit cell may show 1 because the antenna transmits only when it receives too: a
    // press restricted to transmitting keeps the receive antenna, and then promises only what
    // the antenna does with it.
    const bool receiveKept = form == Form::TXToggle || form == Form::ExclusiveTX;
    const bool withCurrentRX = !receiveKept || theAntennas.Select(r, a, r->GetRXAntenna(), true, true, false, false, 0);
    // A press that picks one antenna for both sides where the two cannot be held together (an
    // antenna that transmits only through one equivalent alternate and receives only through
    // another) takes the transmit side, as the buttons show each side alone; the receive side
    // is then promised only when the transmit side cannot be taken.
    auto picks = [](int32_t code) { return code == ANTENNA_SELECT || code == ANTENNA_EXCLUSIVE; };
    const bool bothPicked = picks(tx) && picks(rx);
    const bool apart = bothPicked && b == 1 && c == 1 && !theAntennas.Select(r, a, a, true, true, false, false, 0);
    // A member of a shared system the radio is on may show 1 without a trial: that rule, not a
    // press, says what such a cell shows.
    const bool byRule = a->IsSystemShared() &&
                        ((r->GetTXAntenna() && r->GetTXAntenna()->GetSystem() == a->GetSystem()) ||
                         (r->GetRXAntenna() && r->GetRXAntenna()->GetSystem() == a->GetSystem()));
    int32_t position = -1, range = -1;
    theAntennas.ApplyAntennaCommands(r, commands, position, range, plainClick);
    if (byRule) return what;
    // Each side on its own: a pick on a side shown available takes effect there; a pick on a
    // side shown 0, by a press that picks that side alone, leaves it as it was.
    const bool picksTX = tx == ANTENNA_SELECT || tx == ANTENNA_ADD || tx == ANTENNA_EXCLUSIVE;
    // (The antenna display's line shows no availability: its click, both sides onto the
    // antenna, is judged on the transmit side alone.)
    const bool picksRX = rx == ANTENNA_SELECT || rx == ANTENNA_ADD || rx == ANTENNA_EXCLUSIVE;
    const bool holdsTX = Holds(r->GetTXAntenna(), *a), holdsRX = Holds(r->GetRXAntenna(), *a);
    // Every radio's press is judged, in band or out of band, a receiver's too (a sub-receiver
    // shows no transmit side, an inactive alternate receiver nothing).
    std::string fault;
    if (picksTX && b == 1 && withCurrentRX && !holdsTX) fault += " the transmit side did not take it;";
    if (picksRX && c == 1 && !holdsRX && !(apart && holdsTX)) fault += " the receive side did not take it;";
    // (A press on a member of a shared system goes to the member the system's users are on,
    // whatever the cell shows: refusals are judged outside shared systems.)
    const bool judgeRefused = !a->IsSystemShared();
    if (judgeRefused && picksTX && rx == ANTENNA_NONE && !plainClick && b == 0 && holdsTX && !heldTX)
        fault += " the transmit side took it;";
    if (judgeRefused && picksRX && tx == ANTENNA_NONE && c == 0 && holdsRX && !heldRX)
        fault += " the receive side took it;";
    if (!fault.empty() && m_pressFault.empty()) m_pressFault = what + ":" + fault;
    return what;
}

std::string EngineRandomRun::Radios() {
    std::string s;
    auto id = [](const CAntenna* a) { return a ? std::to_string(a->GetID()) : std::string("-"); };
    for (int i = 0; i < theRadios.GetCount(); ++i) {
        const CRadio* r = theRadios.GetAt(i);
        s += std::to_string(r->GetStation()) + "/" + std::to_string(r->GetRadio()) + " at " +
             std::to_string(r->GetFrequency()) + " TX " + id(r->GetTXAntenna()) + " RX " + id(r->GetRXAntenna()) +
             (r->IsOutOfBand() ? " out of band" : "") + (r->IsSameBandBlocked() ? " blocked" : "") + "\n";
    }
    return s;
}

std::string EngineRandomRun::Check() {
    std::string faults;
    if (!m_pressFault.empty()) faults += m_pressFault + "\n";
    m_pressFault.clear();
    if (m_seams->deferDepth != 0) faults += "client updates still held back\n";
    for (int i = 0; i < theRadios.GetCount(); ++i) {
        const CRadio* r = theRadios.GetAt(i);
        const std::string who = std::to_string(r->GetStation()) + "/" + std::to_string(r->GetRadio()) + ": ";
        const CAntenna* t = r->GetTXAntenna();
        const CAntenna* x = r->GetRXAntenna();
        if (r->IsSameBandBlocked() && (t || x)) faults += who + "blocked but keeps antennas\n";
        // A block lasts as long as another radio transmits on the band: after that the panel
        // would be dead for no reason.
        if (r->IsSameBandBlocked() && !theAntennas.IsFrequencyProtected(r, r->GetFrequency()))
            faults += who + "blocked with nobody transmitting on its band\n";
        if ((t && r->IsTXHeld()) || (x && r->IsRXHeld())) faults += who + "a shared-system hold is left\n";
        // (A radio may be left on an antenna that was disabled meanwhile: splitting a shared
        // system with nowhere to go keeps its users where they are.)
        if (t && (!HasRangeFor(*t, *r) || t->IsRXOnly())) faults += who + "transmit antenna not usable\n";
        if (x && (!HasRangeFor(*x, *r) || x->IsTXOnly())) faults += who + "receive antenna not usable\n";
        if (t && x && t != x && !Fast(t, x))
            faults += who + "transmit and receive antennas without a fast transition\n";
    }
    const std::string conflict = FindConflict();
    if (!conflict.empty()) faults += "conflict: " + conflict + "\n";
    const std::string buttons = FindButtonMismatch(*theRadios.GetAt(Pick(theRadios.GetCount())));
    if (!buttons.empty()) faults += "button: " + buttons + "\n";
    return faults;
}

}  // namespace testsupport
