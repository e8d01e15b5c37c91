#include "server/testsupport/EngineRandomRun.h"

#include <vector>

#include "server/model/CAntennaList.h"
#include "server/model/CAntennaCommand.h"
#include "server/engine/CFunction.h"
#include "server/engine/CFunctionList.h"
#include "server/engine/CUFunc.h"
#include "server/engine/EngineSeams.h"
#include "server/model/CAntenna.h"
#include "server/model/CRadio.h"
#include "server/model/CRadioList.h"
#include "server/model/CRotor.h"
#include "server/model/CRotorList.h"
#include "server/testsupport/ConfigFixture.h"
#include "server/testsupport/EngineInvariant.h"
#include "server/testsupport/SwitchBox.h"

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


}  // namespace

/// Records what the engine asks of the switches and clients; the rest are the defaults.
struct EngineRandomRun::Seams : IEngineSwitches, IEngineClients {
    int deferDepth = 0;
    void Defer() override { ++deferDepth; }
    void Release() override { --deferDepth; }
    bool PortInhibits(const CRadio&, const CRadio&) override { return true; }
};

namespace {

/// The template: 64 antennas in groups of four, a shared system, an additive pair, four
/// positions with a sub-receiver and an alternate receiver, two scenarios and every function.
std::string TemplateText(unsigned seed) {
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

}  // namespace

std::string EngineRandomRun::StationText(unsigned seed, Station kind, bool withSwitch) {
    return kind == Station::Template ? TemplateText(seed) : DrawStation(seed, withSwitch, kind == Station::Wide).text;
}

EngineRandomRun::EngineRandomRun(unsigned seed, Station kind, bool offerSwitch)
    : m_seams(std::make_unique<Seams>()), m_rng(seed), m_kind(kind),
      m_withoutFrequency(seed % 4 == 0 ? 7 : -1) {
    std::string text;
    std::vector<int> relayAntennas;
    if (kind == Station::Template) {
        text = TemplateText(seed);
    } else {
        DrawnStation drawn = DrawStation(seed, offerSwitch, kind == Station::Wide);
        text = std::move(drawn.text);
        relayAntennas = std::move(drawn.relayAntennas);
        m_bands = std::move(drawn.bands);
        m_outside = FrequenciesOutside(m_bands);
        m_electrical = drawn.electricalRotator;
    }
    LoadResult result = LoadConfigText(text, CLog::kError);
    if (!relayAntennas.empty() && result.HasSubstring("Too many unique antennas assigned to ZEVO switch")) {
        // More antennas and pairs than the switch has slots: the station runs without it.
        relayAntennas.clear();
        result = LoadConfigText(DrawStation(seed, false, kind == Station::Wide).text, CLog::kError);
    }
    m_loaded = result.running;
    if (!m_loaded) m_loadLog = result.Dump();
    m_log = std::make_unique<LogCapture>(CLog::kError);
    engine::SetSwitches(m_seams.get());
    engine::SetClients(m_seams.get());
    // Each look of the last check is compared with the whole scan.
    theAntennas.SetSafetyCrossCheck(true);
    m_safetyDifferences = theAntennas.GetSafetyCrossCheckDifferences();
    if (m_loaded && !relayAntennas.empty()) {
        m_box = std::make_unique<SwitchBox>(std::move(relayAntennas));
        m_boxFaults = m_box->Start();
    }
    if (kind != Station::Template && m_loaded) {
        // Most runs start with every main radio somewhere in a band; one radio of some runs is
        // never given a frequency.
        m_withoutFrequency = seed % 4 == 0 ? Pick(theRadios.GetCount()) : -1;
        for (int i = theRadios.GetCount() - 1; i >= 0; --i) {
            const CRadio* r = theRadios.GetAt(i);
            if (r->IsSubReceiver() || r->IsAltReceiver() || i == m_withoutFrequency || Pick(4) == 0) continue;
            const Band& band = m_bands[Pick(static_cast<int>(m_bands.size()))];
            m_firstFrequencies.push_back({i, band.lower + Pick(band.upper - band.lower)});
        }
    }
}

EngineRandomRun::~EngineRandomRun() {
    m_box.reset();
    engine::SetSwitches(nullptr);
    engine::SetClients(nullptr);
    theAntennas.SetSafetyCrossCheck(false);
}

int EngineRandomRun::Pick(int n) { return static_cast<int>(m_rng() % static_cast<unsigned>(n)); }

long EngineRandomRun::SwitchCommands() const { return m_box ? m_box->Commands() : 0; }

std::string EngineRandomRun::Step() {
    const std::string what = m_kind == Station::Template ? StepTemplate() : StepDrawn();
    if (m_box) {
        std::string faults = m_box->Settle();
        // A port the driver sent nothing for says why in the log.
        std::string why;
        for (const std::string& line : m_log->Lines())
            if (line.find("switch table") != std::string::npos) why += " (the driver: " + line + ")";
        for (size_t at = 0; !why.empty() && (at = faults.find('\n', at)) != std::string::npos; at += why.size() + 1)
            faults.insert(at, why);
        m_boxFaults += faults;
    }
    return what;
}

std::string EngineRandomRun::StepTemplate() {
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

std::string Who(const CRadio& r) { return std::to_string(r.GetStation()) + "/" + std::to_string(r.GetRadio()); }

}  // namespace

std::string EngineRandomRun::StepDrawn() {
    if (!m_firstFrequencies.empty()) {
        const auto [index, f] = m_firstFrequencies.back();
        m_firstFrequencies.pop_back();
        return Tune(theRadios.GetAt(index), f, m_kind == Station::Wide);
    }
    CRadio* const radio = theRadios.GetAt(Pick(theRadios.GetCount()));
    const int what = Pick(100);
    if (what < 20) return Frequency(radio);
    if (what < 28) return Commands(radio);
    if (what < 32) return PositionCommand(radio);
    if (what < 42) return PressFunction(radio);
    if (what < 45 && m_electrical >= 0) {
        const int direction = Pick(360);
        if (CRotor* rotor = theRotors.Find(m_electrical)) rotor->Rotate(direction, 0, false);
        return "electrical rotator to " + std::to_string(direction);
    }
    return PressButton();
}

std::string EngineRandomRun::Frequency(CRadio* radio) {
    // Mostly main radios; in a band, on a band edge or its middle, outside every band, 0, or
    // near another radio's frequency.
    if (Pick(10) < 7) {
        for (int tries = 0; tries < 8 && (radio->IsSubReceiver() || radio->IsAltReceiver()); ++tries)
            radio = theRadios.GetAt(Pick(theRadios.GetCount()));
    }
    if (radio->GetIndex() == m_withoutFrequency) return "no frequency for " + Who(*radio);
    const Band& band = m_bands[Pick(static_cast<int>(m_bands.size()))];
    const int kind = Pick(100);
    int32_t f = 0;
    if (kind < 42) f = band.lower + Pick(band.upper - band.lower + 1);
    else if (kind < 52) f = Pick(3) == 0 ? band.lower : Pick(2) ? band.upper : (band.lower + band.upper) / 2;
    else if (kind < 80) f = m_outside[Pick(static_cast<int>(m_outside.size()))] + Pick(41);
    else if (kind < 85) f = 0;
    else f = theRadios.GetAt(Pick(theRadios.GetCount()))->GetFrequency() + Pick(11) - 5;
    if (f < 0) f = 0;
    // On a wide station mostly a client's "Radio" message; else (and for 0, which a client
    // does not send) a logger's frequency of the one radio.
    return Tune(radio, f, m_kind == Station::Wide && f > 0 && Pick(5) > 0);
}

std::string EngineRandomRun::Tune(CRadio* radio, int32_t f, bool asClient) {
    const std::string what = "frequency " + std::to_string(f) + " for " + Who(*radio);
    if (!asClient) {
        theAntennas.OnFrequencyChange(radio, f);
        return what;
    }
    // As the server takes a client's "Radio" message: one operation of the radio's, carried to
    // the sub-receiver that uses the main radio's frequency and to the alternate receiver.
    const CAntennaList::Acting acting(theAntennas, radio);
    theAntennas.OnFrequencyChange(radio, f);
    CRadio* const sub = radio->GetSubReceiver();
    if (sub && radio->UsesMainFrequency()) theAntennas.OnFrequencyChange(sub, f);
    if (CRadio* const alternate = radio->GetAltReceiver()) theAntennas.OnFrequencyChange(alternate, f);
    return what + " (Radio message)";
}

std::string EngineRandomRun::Commands(CRadio* radio) {
    // An "Antenna" message as any client may send it: one or two entries of any codes (unknown
    // ones too), an antenna that may not exist, the plain-click flag now and then.
    static const int32_t kTX[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 99};
    static const int32_t kRX[] = {0, 1, 2, 3, 4, 5, 6, 99};
    std::vector<CAntennaCommand> commands;
    std::string what = "command";
    for (int k = 0, n = 1 + Pick(2); k < n; ++k) {
        const int32_t tx = kTX[Pick(10)], rx = kRX[Pick(8)];
        const int32_t id = Pick(20) == 0 ? 999 : theAntennas.GetAt(Pick(theAntennas.GetCount()))->GetID();
        commands.push_back({tx, rx, id});
        what += " TX " + std::to_string(tx) + " RX " + std::to_string(rx) + " antenna " + std::to_string(id) + ";";
    }
    const bool plainClick = Pick(10) < 3;
    int32_t position = -1, range = -1;
    theAntennas.ApplyAntennaCommands(radio, commands, position, range, plainClick);
    return what + (plainClick ? " (plain click)" : "") + " for " + Who(*radio);
}

std::string EngineRandomRun::PositionCommand(CRadio* radio) {
    // A logging program's antenna keys: a position of the radio's relative antenna, the next or
    // the previous one, from a cursor the client keeps.
    const int32_t codes[] = {ANTENNA_POSITION, ANTENNA_NEXT, ANTENNA_PREVIOUS};
    const int32_t code = codes[Pick(3)];
    const int32_t p = Pick(5) - (code == ANTENNA_POSITION ? 0 : 1);
    std::vector<CAntennaCommand> commands{{code, code == ANTENNA_POSITION && Pick(2) ? code : ANTENNA_NONE, p}};
    m_cursors.resize(static_cast<size_t>(theRadios.GetCount()), {-1, -1});
    auto& [position, range] = m_cursors[static_cast<size_t>(radio->GetIndex())];
    theAntennas.ApplyAntennaCommands(radio, commands, position, range);
    return "position command " + std::to_string(commands[0].tx) + "/" + std::to_string(commands[0].rx) + " at " +
           std::to_string(p) + " for " + Who(*radio);
}

std::string EngineRandomRun::PressFunction(CRadio* radio) {
    // As a client presses a function button: the state the button shows (a momentary one
    // acts on 1; the selector's double click on an alternate one sends 3), now and then any
    // state.
    CFunction* const f = theFunctions.GetAt(Pick(theFunctions.GetCount()));
    int32_t shown = 0;
    f->GetState(radio, shown);
    const CUFunc* const handler = f->GetHandler();
    const bool momentary = handler && handler->IsMomentary();
    int32_t state = shown == 1 ? 1 : shown == 2 && !momentary ? 2 : 0;
    if (handler && handler->IsAlternate() && shown != 0 && Pick(20) == 0) state = 3;
    if (Pick(10) == 0) state = 1 + Pick(2);
    const std::string name = handler ? handler->GetName() : "?";
    const std::string what = "function " + std::to_string(f->GetID()) + " (" + name + ") shown " +
                             std::to_string(shown) + " state " + std::to_string(state) + " from " + Who(*radio);
    if (state == 0) return what + " (not pressed)";
    CAntenna* const txBefore = radio->GetTXAntenna();
    f->Execute(state, radio->GetStation(), radio->GetRadio());
    // Receive on the transmit antenna, shown available: afterwards the radio receives where it
    // transmitted (on a disabled one: both sides where what stands in for it is).
    const bool standsIn = txBefore && !txBefore->IsEnabled() && radio->GetTXAntenna();
    if (name == "RXTX" && shown == 1 &&
        (radio->GetRXAntenna() != radio->GetTXAntenna() || (radio->GetTXAntenna() != txBefore && !standsIn)))
        m_stepFault += "rxtx-shown1-undone: " + what + ": was on TX " +
                       (txBefore ? std::to_string(txBefore->GetID()) : std::string("-")) + "\n";
    return what;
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
    CAntenna* a = theAntennas.GetAt(Pick(theAntennas.GetCount()));
    // On a wide station the forms come as often as operators use them: mostly a plain click.
    constexpr Form kWideForms[] = {Form::Click,       Form::Click,       Form::Click,    Form::Exclusive,
                                   Form::Exclusive,   Form::TXToggle,    Form::RXToggle, Form::ExclusiveTX,
                                   Form::ExclusiveRX, Form::Display};
    Form form = m_kind == Station::Wide ? kWideForms[Pick(10)]
                                        : static_cast<Form>(Pick(static_cast<int>(Form::Count)));
    int32_t b = 0, c = 0;
    if (m_kind != Station::Template && Pick(10) < 6) {
        // Mostly a button shown available on some side, as operators press them.
        std::vector<CAntenna*> available;
        for (int i = 0; i < theAntennas.GetCount(); ++i) {
            theAntennas.GetAt(i)->GetAvailability(*r, b, c);
            if (b == 1 || c == 1) available.push_back(theAntennas.GetAt(i));
        }
        if (!available.empty()) a = available[static_cast<size_t>(Pick(static_cast<int>(available.size())))];
    }
    a->GetAvailability(*r, b, c);
    const std::string on = " on antenna " + std::to_string(a->GetID()) + " shown " + std::to_string(b) + "/" +
                           std::to_string(c) + " for " + std::to_string(r->GetStation()) + "/" +
                           std::to_string(r->GetRadio());
    std::string what = kFormNames[static_cast<int>(form)] + on;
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
    if (tx == ANTENNA_NONE && rx == ANTENNA_NONE) {
        if (m_kind == Station::Template) return what + " (sends nothing)";
        // On a drawn station, where a click would send nothing the operator double-clicks.
        form = Form::Exclusive;
        tx = rx = ANTENNA_EXCLUSIVE;
        what = kFormNames[static_cast<int>(form)] + on;
    }
    std::vector<CAntennaCommand> commands;
    if (tx != ANTENNA_NONE) commands.push_back({tx, ANTENNA_NONE, a->GetID()});
    if (rx != ANTENNA_NONE) commands.push_back({ANTENNA_NONE, rx, a->GetID()});
    const bool heldTX = Holds(r->GetTXAntenna(), *a), heldRX = Holds(r->GetRXAntenna(), *a);
    const CAntenna* const txBefore = r->GetTXAntenna();
    // A transmit cell may show 1 because the antenna transmits only when it receives too: a
    // press restricted to transmitting keeps the receive antenna, and then promises only what
    // the antenna does with it.
    const bool receiveKept = form == Form::TXToggle || form == Form::ExclusiveTX;
    const bool withCurrentRX = !receiveKept || theAntennas.Select(r, a, r->GetRXAntenna(), true, true, false, false, 0);
    // A press that picks the antenna for both sides where the two cannot be held on it together
    // (it transmits only through one equivalent alternate and receives only through another).
    auto picks = [](int32_t code) { return code == ANTENNA_SELECT || code == ANTENNA_EXCLUSIVE; };
    const bool apart = picks(tx) && picks(rx) && b == 1 && c == 1 &&
                       !theAntennas.Select(r, a, a, true, true, false, false, 0);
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
    // shows no transmit side, an inactive alternate receiver nothing). A press of both sides
    // shown available takes both, unless the two can be held only apart: then it takes one
    // side and leaves the radio receiving (never transmitting alone), and is counted apart.
    const bool wantsTX = picksTX && b == 1 && withCurrentRX, wantsRX = picksRX && c == 1;
    bool missedTX = wantsTX && !holdsTX && !CombinedThrough(r->GetTXAntenna(), a),
         missedRX = wantsRX && !holdsRX && !CombinedThrough(r->GetRXAntenna(), a);
    if (apart && wantsTX && wantsRX && missedTX != missedRX && r->GetRXAntenna()) {
        ++m_heldApart;
        missedTX = missedRX = false;
    }
    auto fault = [&](const char* kind, const char* how) {
        // (A combined antenna with its parts.)
        auto id = [](const CAntenna* x) {
            if (!x) return std::string("-");
            std::string s = std::to_string(x->GetID());
            for (int i = 0; i < x->GetInUseCount(); ++i)
                s += (i ? "+" : " = ") + std::to_string(theAntennas.GetAt(x->GetInUseAt(i))->GetID());
            return s;
        };
        if (m_stepFault.empty())
            m_stepFault = std::string(kind) + ": " + what + ": " + how + " (now TX " + id(r->GetTXAntenna()) + " RX " +
                          id(r->GetRXAntenna()) + ")\n";
    };
    if (missedTX && missedRX) fault("shown1-undone-both", "neither side took it");
    else if ((missedTX || missedRX) && wantsTX && wantsRX)
        fault("shown1-partial", missedTX ? "the transmit side did not take it" : "the receive side did not take it");
    else if (missedTX) fault("shown1-undone-TX", "the transmit side did not take it");
    else if (missedRX) fault("shown1-undone-RX", "the receive side did not take it");
    // (A press on a member of a shared system goes to the member the system's users are on,
    // whatever the cell shows: refusals are judged outside shared systems.) A transmit side
    // shown 0 is taken by no press, whatever else it asks for; a receive side shown 0 is not
    // taken while the transmit antenna stays (a plain click that moves the transmit side may
    // take the receive side with it).
    // (The antenna display's line shows no availability: its click is not judged against
    // the selector's cells.)
    const bool judgeRefused = !a->IsSystemShared() && form != Form::Display;
    const bool broad = m_kind != Station::Template;
    // (A press ignores a receive-only antenna for transmitting: what stands in for it on that
    // side is no press of it.)
    if (judgeRefused && picksTX && !a->IsRXOnly() && (broad || (rx == ANTENNA_NONE && !plainClick)) && b == 0 &&
        holdsTX && !heldTX)
        fault("shown0-took-effect-TX", "the transmit side took it");
    if (judgeRefused && picksRX && !a->IsTXOnly() && (broad ? r->GetTXAntenna() == txBefore : tx == ANTENNA_NONE) &&
        c == 0 && holdsRX && !heldRX)
        fault("shown0-took-effect-RX", "the receive side took it");
    return what;
}

bool CombinedThrough(const CAntenna* side, const CAntenna* antenna) {
    for (int i = 0; side && antenna && i < side->GetInUseCount(); ++i)
        if (theAntennas.GetAt(side->GetInUseAt(i))->IsAlternateOf(*antenna)) return true;
    return false;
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
    std::string faults = m_stepFault + m_boxFaults;
    m_stepFault.clear();
    m_boxFaults.clear();
    if (m_seams->deferDepth != 0) faults += "updates-held: client updates still held back\n";
    // The engine's last safety check mends what a selection path got wrong; each time it had
    // to is a fault of that path.
    if (theAntennas.GetSafetyMoves() != m_safetyMoves) {
        std::string moves;
        for (const std::string& line : m_log->Lines())
            if (line.find("gives way") != std::string::npos) moves += " | " + line;
        faults += "safety-check-fired: " + std::to_string(theAntennas.GetSafetyMoves() - m_safetyMoves) +
                  " radio(s) moved by the last check" + moves + "\n";
        m_safetyMoves = theAntennas.GetSafetyMoves();
    }
    if (theAntennas.GetSafetyCrossCheckDifferences() != m_safetyDifferences) {
        std::string looks;
        for (const std::string& line : m_log->Lines())
            if (line.find("the whole scan") != std::string::npos) looks += " | " + line;
        faults += "safety-check-incremental: " +
                  std::to_string(theAntennas.GetSafetyCrossCheckDifferences() - m_safetyDifferences) +
                  " look(s) of the last check differ from the whole scan" + looks + "\n";
        m_safetyDifferences = theAntennas.GetSafetyCrossCheckDifferences();
    }
    m_log->Clear();
    for (int i = 0; i < theRadios.GetCount(); ++i) {
        const CRadio* r = theRadios.GetAt(i);
        const std::string who = std::to_string(r->GetStation()) + "/" + std::to_string(r->GetRadio()) + " ";
        const CAntenna* t = r->GetTXAntenna();
        const CAntenna* x = r->GetRXAntenna();
        if (r->IsSameBandBlocked() && (t || x)) faults += "blocked-keeps-antennas: " + who + "blocked but keeps antennas\n";
        // A block lasts as long as another radio transmits on the band: after that the panel
        // would be dead for no reason.
        if (r->IsSameBandBlocked() && !theAntennas.IsFrequencyProtected(r, r->GetFrequency()))
            faults += "blocked-without-cause: " + who + "blocked with nobody transmitting on its band\n";
        if ((t && r->IsTXHeld()) || (x && r->IsRXHeld())) faults += "hold-left: " + who + "a shared-system hold is left\n";
    }
    // (A radio may be left on an antenna that was disabled meanwhile: splitting a shared system
    // with nowhere to go keeps its users where they are.)
    for (const Fault& f : FindSafetyFaults()) faults += f.kind + ": " + f.text + "\n";
    const std::string buttons = FindButtonMismatch(*theRadios.GetAt(Pick(theRadios.GetCount())));
    if (!buttons.empty()) faults += "button-vs-reference: " + buttons + "\n";
    return faults;
}

}  // namespace testsupport
