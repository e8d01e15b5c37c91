#include "server/testsupport/StationDraw.h"

#include <algorithm>
#include <numeric>
#include <random>
#include <set>
#include <utility>

namespace testsupport {

namespace {

constexpr Band kAllBands[] = {{1800, 2000},   {3500, 3800},   {7000, 7300},
                              {14000, 14350}, {21000, 21450}, {28000, 29700}};
constexpr int32_t kBetweenBands[] = {1000, 2500, 4500, 5300, 9000, 10120, 18100, 24940, 50100, 144100};
constexpr int kTestRotator = 1;
constexpr int kElectricalRotator = 2;

struct RadioDraw {
    RadioDraw(int s, int r, int mainRadio = -1, bool isSub = false) : station(s), radio(r), main(mainRadio), sub(isSub) {}
    int station, radio;
    int main;  // a receiver's main radio (position in the list), -1 for a main radio
    bool sub;  // a sub-receiver (else an alternate receiver, for a receiver)
    int coverage = 60;  // the share of control ranges (percent) that serve it
    std::string keys;  // the record's further keys, each beginning with ", "
};

struct RangeDraw {
    Band band;
    std::vector<int> radios;  // positions in the radio list
};

struct AntennaDraw {
    explicit AntennaDraw(int antennaID) : id(antennaID) {}
    int id;
    std::vector<RangeDraw> control;
    bool rxOnly = false, txOnly = false, sharedTX = false, noSelect = false, noHistory = false;
    bool standsIn = false;  // an alternate of another antenna, or has alternates
    int alternateOf = -1;  // the antenna (position) it is an alternate of, -1 for none
    bool inSystem = false;
    std::vector<int> alternates, overrides, inUse, scenarios;  // IDs
    int rotator = -1, offset = 0;
};

std::string Pair(const RadioDraw& r) {
    return "{\"Station\": " + std::to_string(r.station) + ", \"Radio\": " + std::to_string(r.radio) + "}";
}

std::string List(const std::vector<int>& values) {
    std::string s = "[";
    for (size_t i = 0; i < values.size(); ++i) s += (i ? ", " : "") + std::to_string(values[i]);
    return s + "]";
}

/// Appends `, "key": [...]` when the list is not empty.
void AddList(std::string& s, const char* key, const std::vector<int>& values) {
    if (!values.empty()) s += std::string(", \"") + key + "\": " + List(values);
}

void AddFlag(std::string& s, const char* key, bool on) {
    if (on) s += std::string(", \"") + key + "\": true";
}

// A wide station's radios, receivers included.
constexpr size_t kMostWideRadios = 9;

// A switch holds at most 62 antenna slots, and main/sub-receiver pairs take slots of their own.
constexpr int kMostAntennasOnSwitch = 40;
constexpr int kSwitchSharePercent = 75;
// Relays below this are left to the functions' relays (Relay, Extra); each antenna's relay
// follows, then the receive relays of their own, then persistent relays, which name no antenna.
constexpr int kFirstAntennaRelay = 8;
// Relay 63 would be sent as the digit that stands for no antenna: left alone.
constexpr int kLastSwitchRelay = 62;
constexpr int kPersistentSharePercent = 50;   // of the switch stations
constexpr int kPersistentAntennaPercent = 30;  // of their antennas

class Drawer {
public:
    Drawer(unsigned seed, bool offerSwitch, bool wide)
        : m_rng(seed * 2654435761u + 97u), m_switchRng(seed * 40503u + 11u), m_offerSwitch(offerSwitch),
          m_wide(wide) {}
    DrawnStation Draw();

private:
    std::mt19937 m_rng;
    std::mt19937 m_switchRng;  // the switch's own stream: the station is drawn as without it
    bool m_offerSwitch;
    bool m_wide;
    bool m_switch = false;
    std::vector<int> m_relay, m_rxRelay;  // per antenna position, -1 for none
    std::vector<std::vector<int>> m_persistent;  // per antenna position
    std::vector<RadioDraw> m_radios;
    std::vector<int> m_mains;  // positions of the main radios
    std::vector<Band> m_bands;
    std::vector<AntennaDraw> m_antennas;
    std::set<std::pair<int, int>> m_conflicts, m_fast;  // positions in m_antennas, both ways
    std::vector<int> m_freeIDs;
    std::vector<std::string> m_systems, m_scenarios, m_functions, m_rotators;
    std::string m_relative;
    int m_electrical = -1;
    int m_scenarioCount = 0;
    int m_exclusiveSystem = 0, m_additiveSystem = 0;  // their IDs, 0 for none
    bool m_protectSameBand = true;

    int Pick(int n) { return static_cast<int>(m_rng() % static_cast<unsigned>(n)); }
    bool Chance(int percent) { return Pick(100) < percent; }
    const RadioDraw& AnyMain() { return m_radios[m_mains[Pick(static_cast<int>(m_mains.size()))]]; }
    int NewAntenna() {
        m_antennas.emplace_back(m_freeIDs.back());
        m_freeIDs.pop_back();
        return static_cast<int>(m_antennas.size()) - 1;
    }
    static void Mutual(std::set<std::pair<int, int>>& pairs, int a, int b) {
        pairs.insert({a, b});
        pairs.insert({b, a});
    }
    /// Plain antennas (both sides, no stand-ins, no system) to build systems from.
    std::vector<int> Plain() const {
        std::vector<int> out;
        for (int i = 0; i < static_cast<int>(m_antennas.size()); ++i) {
            const AntennaDraw& a = m_antennas[i];
            if (!a.rxOnly && !a.txOnly && !a.standsIn && !a.inSystem && a.inUse.empty()) out.push_back(i);
        }
        return out;
    }
    std::vector<int> Sample(std::vector<int> from, int count) {
        std::shuffle(from.begin(), from.end(), m_rng);
        from.resize(std::min(from.size(), static_cast<size_t>(count)));
        return from;
    }

    void DrawRadios();
    std::vector<RangeDraw> DrawControl();
    void DrawRole(AntennaDraw& a, int rxOnly, int txOnly);
    void DrawAntennas();
    void DrawAlternates();
    void DrawPairs();
    void DrawExclusiveSystem();
    void DrawAdditiveSystem();
    void DrawSharedSystem();
    void DrawScenarios();
    void DrawRelativeAntennas();
    void DrawFunctions();
    void DrawSwitch();
    std::string EntryText(int antenna, int radio) const;
    std::string AntennaText(int position) const;
    std::string Text() const;
};

void Drawer::DrawRadios() {
    const int mains = m_wide ? 3 + Pick(4) : 2 + Pick(5);
    for (int station = 1, made = 0; made < mains; ++station) {
        const int here = made + 1 < mains && Chance(30) ? 2 : 1;
        for (int r = 1; r <= here; ++r, ++made) {
            m_mains.push_back(static_cast<int>(m_radios.size()));
            m_radios.emplace_back(station, r);
        }
    }
    // Receivers: a sub-receiver (radio number + 2) and an alternate receiver (+ 4) of any main
    // radio, now and then both (a wide station stops at nine radios).
    for (int m : std::vector<int>(m_mains)) {
        if (m_wide && m_radios.size() >= kMostWideRadios) break;
        const int u = Pick(100);
        if (u < 30) {
            const int n = m_radios[m].radio + 2;
            m_radios[m].keys += ", \"SubReceiver\": " + std::to_string(n);
            if (Chance(50)) m_radios[m].keys += ", \"UseMainFreq\": true";
            if (Chance(40)) m_radios[m].keys += ", \"PersistSubReceiver\": true";
            RadioDraw sub{m_radios[m].station, n, m, true};
            m_radios.push_back(sub);
        }
        if (m_wide && m_radios.size() >= kMostWideRadios) break;
        if ((u >= 30 && u < (m_wide ? 65 : 55)) || (u < 30 && Chance(20))) {
            const int n = m_radios[m].radio + 4;
            m_radios[m].keys += ", \"AltReceiver\": " + std::to_string(n);
            RadioDraw alt{m_radios[m].station, n, m, false};
            if (Chance(m_wide ? 75 : 50)) m_radios[m].keys += ", \"AltActive\": [" + Pair(alt) + "]";
            m_radios.push_back(alt);
        }
    }
    // On a wide station some radios are served by many antennas, some by few.
    if (m_wide)
        for (RadioDraw& r : m_radios) r.coverage = 15 + Pick(76);
    // Inhibits between main radios.
    for (int a : m_mains) {
        std::string always, sameBand;
        for (int b : m_mains) {
            if (a == b) continue;
            if (Chance(10)) always += (always.empty() ? "" : ", ") + Pair(m_radios[b]);
            else if (Chance(10)) sameBand += (sameBand.empty() ? "" : ", ") + Pair(m_radios[b]);
        }
        if (!always.empty()) m_radios[a].keys += ", \"Always\": [" + always + "]";
        if (!sameBand.empty()) m_radios[a].keys += ", \"SameBand\": [" + sameBand + "]";
        if (Chance(25)) m_radios[a].keys += ", \"InhibitBuss\": [" + std::to_string(1 + Pick(2)) + "]";
    }
}

std::vector<RangeDraw> Drawer::DrawControl() {
    std::vector<RangeDraw> control;
    const int count = Chance(75) ? 1 : 2;
    for (int c = 0; c < count; ++c) {
        Band band = m_bands[Pick(static_cast<int>(m_bands.size()))];
        const int u = Pick(100);
        if (u < 15) {
            const int32_t mid = (band.lower + band.upper) / 2;
            band = Chance(50) ? Band{band.lower, mid} : Band{mid, band.upper};
        } else if (u < 22) {
            const Band other = m_bands[Pick(static_cast<int>(m_bands.size()))];
            band = {std::min(band.lower, other.lower), std::max(band.upper, other.upper)};
        }
        RangeDraw range{band, {}};
        for (int r = 0; r < static_cast<int>(m_radios.size()); ++r)
            if (Chance(m_wide ? m_radios[r].coverage : 60)) range.radios.push_back(r);
        if (range.radios.empty()) range.radios.push_back(Pick(static_cast<int>(m_radios.size())));
        control.push_back(range);
    }
    return control;
}

void Drawer::DrawRole(AntennaDraw& a, int rxOnly, int txOnly) {
    const int u = Pick(100);
    a.rxOnly = u < rxOnly;
    a.txOnly = !a.rxOnly && u < rxOnly + txOnly;
    a.sharedTX = !a.rxOnly && Chance(10);
    a.noSelect = Chance(4);
    a.noHistory = Chance(5);
}

void Drawer::DrawAntennas() {
    int count = m_wide ? 5 + Pick(21) : 5 + Pick(36);
    if (Chance(10)) count += Pick(10);
    for (int k = 0; k < count; ++k) {
        const int i = NewAntenna();
        m_antennas[i].control = DrawControl();
        DrawRole(m_antennas[i], 15, 8);
        if (Chance(15)) {
            m_antennas[i].rotator = kTestRotator;
            m_antennas[i].offset = Pick(360);
        } else if (Chance(50)) {
            m_antennas[i].offset = Pick(360);  // a fixed antenna's direction
        }
    }
}

void Drawer::DrawAlternates() {
    // An antenna that may stand in for another serves it on the same ranges (for most of the
    // same radios); some stand-ins have stand-ins of their own.
    const int base = static_cast<int>(m_antennas.size());
    for (int i = 0; i < base; ++i) {
        if (!Chance(m_wide ? 25 : 12)) continue;
        int from = i;
        do {
            const int b = NewAntenna();
            for (const RangeDraw& range : m_antennas[from].control) {
                RangeDraw copy{range.band, {}};
                for (int r : range.radios)
                    if (Chance(80)) copy.radios.push_back(r);
                if (copy.radios.empty()) copy.radios.push_back(range.radios.front());
                m_antennas[b].control.push_back(copy);
            }
            DrawRole(m_antennas[b], 15, 10);
            if (Chance(50)) Mutual(m_conflicts, from, b);
            m_antennas[from].alternates.push_back(m_antennas[b].id);
            m_antennas[from].standsIn = m_antennas[b].standsIn = true;
            m_antennas[b].alternateOf = from;
            from = b;
        } while (Chance(30));
    }
}

void Drawer::DrawPairs() {
    const int n = static_cast<int>(m_antennas.size());
    const int pairConflict = std::min(120, 3000 / n);  // per mille
    for (int i = 0; i < n; ++i) {
        // Most antennas may carry one radio only: they conflict with themselves.
        if (Chance(m_antennas[i].rxOnly ? 20 : 70)) Mutual(m_conflicts, i, i);
        if (Chance(5)) Mutual(m_fast, i, i);
        for (int j = i + 1; j < n; ++j) {
            if (Pick(1000) < pairConflict) Mutual(m_conflicts, i, j);
            const bool receiving = m_antennas[i].rxOnly || m_antennas[j].rxOnly;
            if (Chance(receiving ? 45 : 8)) Mutual(m_fast, i, j);
        }
        if (Chance(3)) m_antennas[i].overrides.push_back(m_antennas[Pick(n)].id);
    }
}

void Drawer::DrawExclusiveSystem() {
    // Now and then the members are the directions of one array, switched by an electrical
    // rotator (antennas that stand in for others would take the rotator outside the system).
    const bool electrical = Chance(30);
    std::vector<int> members;
    for (int i = 0; i < static_cast<int>(m_antennas.size()); ++i)
        if (!m_antennas[i].inSystem && m_antennas[i].inUse.empty() && !(electrical && m_antennas[i].standsIn))
            members.push_back(i);
    members = Sample(members, 2 + Pick(3));
    if (members.size() < 2) return;
    std::vector<int> ids;
    for (size_t k = 0; k < members.size(); ++k) {
        AntennaDraw& a = m_antennas[members[k]];
        a.inSystem = true;
        ids.push_back(a.id);
        if (electrical) {
            a.rotator = kElectricalRotator;
            a.offset = static_cast<int>(k * 360 / members.size());
        }
    }
    if (electrical) m_electrical = kElectricalRotator;
    m_exclusiveSystem = static_cast<int>(m_systems.size()) + 1;
    m_systems.push_back("{\"ID\": " + std::to_string(m_systems.size() + 1) + ", \"ExclusiveAntennas\": " + List(ids) +
                        "}");
}

void Drawer::DrawAdditiveSystem() {
    std::vector<int> pair = Sample(Plain(), 2);
    if (m_wide) {
        // On a wide station one part stands in for another antenna where one does (and keeps
        // its ranges, the other antenna's): a press of that antenna may be carried out on the
        // part, and so on the combined antenna.
        std::vector<int> alternates;
        for (int i = 0; i < static_cast<int>(m_antennas.size()); ++i) {
            const AntennaDraw& a = m_antennas[i];
            if (a.alternateOf >= 0 && a.alternates.empty() && !a.rxOnly && !a.txOnly && !a.inSystem && a.inUse.empty())
                alternates.push_back(i);
        }
        if (!alternates.empty()) {
            const int alternate = alternates[static_cast<size_t>(Pick(static_cast<int>(alternates.size())))];
            pair.erase(std::remove(pair.begin(), pair.end(), alternate), pair.end());
            pair.insert(pair.begin(), alternate);
            pair.resize(std::min<size_t>(pair.size(), 2));
            // (On one mast with the antenna it stands in for.)
            Mutual(m_conflicts, alternate, m_antennas[alternate].alternateOf);
        }
    }
    if (pair.size() < 2) return;
    AntennaDraw& c1 = m_antennas[pair[0]];
    AntennaDraw& c2 = m_antennas[pair[1]];
    c2.control = c1.control;
    c1.inSystem = c2.inSystem = true;
    const int c1id = c1.id, c2id = c2.id;
    const std::vector<RangeDraw> control = c1.control;
    const int both = NewAntenna();  // (invalidates c1 and c2)
    m_antennas[both].control = control;
    m_antennas[both].inUse = {c1id, c2id};
    // Fed together, the pair takes both components: it conflicts with what either conflicts with.
    Mutual(m_conflicts, both, both);
    for (int c : pair) {
        Mutual(m_conflicts, both, c);
        for (const auto& [p, q] : std::set<std::pair<int, int>>(m_conflicts))
            if (p == c && q != both) Mutual(m_conflicts, both, q);
    }
    for (int q = 0; q < both; ++q)
        if (m_fast.count({pair[0], q}) && m_fast.count({pair[1], q})) Mutual(m_fast, both, q);
    if (Chance(50)) {
        Mutual(m_fast, pair[0], pair[1]);
        Mutual(m_fast, pair[0], both);
        Mutual(m_fast, pair[1], both);
    }
    if (!m_additiveSystem) m_additiveSystem = static_cast<int>(m_systems.size()) + 1;
    m_systems.push_back("{\"ID\": " + std::to_string(m_systems.size() + 1) + ", \"AdditiveAntennas\": " +
                        List({c1id, c2id}) + "}");
}

void Drawer::DrawSharedSystem() {
    // Two antennas of their own and one the operators share, which stands in for either.
    const std::vector<int> pair = Sample(Plain(), 2);
    if (pair.size() < 2) return;
    m_antennas[pair[1]].control = m_antennas[pair[0]].control;
    const std::vector<RangeDraw> control = m_antennas[pair[0]].control;
    const int shared = NewAntenna();
    m_antennas[shared].control = control;
    std::vector<int> ids;
    for (int p : pair) {
        AntennaDraw& a = m_antennas[p];
        a.alternates.push_back(m_antennas[shared].id);
        a.inSystem = a.standsIn = true;
        ids.push_back(a.id);
        Mutual(m_conflicts, p, p);
        Mutual(m_conflicts, shared, p);
    }
    m_antennas[shared].inSystem = m_antennas[shared].standsIn = true;
    // Now and then three directions of one array turned by an electrical rotator (the three
    // stand in for each other, so the rotator stays inside the system).
    if (m_electrical < 0 && Chance(30)) {
        m_electrical = kElectricalRotator;
        const int members[] = {pair[0], pair[1], shared};
        for (int k = 0; k < 3; ++k) {
            m_antennas[members[k]].rotator = kElectricalRotator;
            m_antennas[members[k]].offset = k * 120;
        }
    }
    const std::string system = std::to_string(m_systems.size() + 1);
    m_systems.push_back("{\"ID\": " + system + ", \"ExclusiveAntennas\": " +
                        List({ids[0], ids[1], m_antennas[shared].id}) + ", \"SharedAntennas\": [" +
                        std::to_string(m_antennas[shared].id) + "]}");
    // The Share function, splitting onto the system's own lists or onto one of its antennas first.
    std::vector<int> params{std::stoi(system)};
    if (Chance(50)) params.push_back(ids[Pick(2)]);
    m_functions.push_back("\"Name\": \"Share\", \"IntParams\": " + List(params));
}

void Drawer::DrawScenarios() {
    m_scenarioCount = 1 + Pick(3);
    const bool conflicting = m_scenarioCount > 1 && Chance(50);  // scenarios 1 and 2 exclude each other
    for (int s = 1; s <= m_scenarioCount; ++s) {
        std::string conditions;
        const int alternatives = 1 + Pick(2);
        for (int c = 0; c < alternatives; ++c) {
            std::string condition;
            for (const char* key : {"SameBand", "DifferentBand"}) {
                if (!Chance(60) && !(condition.empty() && key[0] == 'D')) continue;
                condition += std::string(condition.empty() ? "" : ", ") + "\"" + key + "\": [" + Pair(AnyMain()) +
                             ", " + Pair(AnyMain()) + "]";
            }
            conditions += (c ? ", {" : "{") + condition + "}";
        }
        std::string text = "{\"ID\": " + std::to_string(s) + ", \"Conditions\": [" + conditions + "]";
        if (conflicting && s <= 2) text += ", \"Conflicts\": [" + std::to_string(3 - s) + "]";
        if (Chance(40)) text += ", \"LastChanged\": [" + Pair(AnyMain()) + "]";
        if (Chance(10)) text += ", \"HasPriority\": true";
        m_scenarios.push_back(text + "}");
    }
    for (AntennaDraw& a : m_antennas)
        if (Chance(8)) a.scenarios.push_back(1 + Pick(m_scenarioCount));
    std::vector<int> ids(m_scenarioCount);
    std::iota(ids.begin(), ids.end(), 1);
    m_functions.push_back("\"Name\": \"Scenario\", \"IntParams\": " + List(ids));
}

void Drawer::DrawRelativeAntennas() {
    // One radio's (or every radio's) antennas by position, per band or over every frequency.
    const bool everyRadio = Chance(30);
    const RadioDraw& main = AnyMain();
    std::string text = "{\"Station\": " + std::to_string(everyRadio ? -1 : main.station) +
                       ", \"Radio\": " + std::to_string(everyRadio ? -1 : main.radio) + ", \"Antennas\": [";
    std::vector<Band> ranges = m_bands;
    if (Chance(20)) ranges = {{-1, -1}};
    for (size_t k = 0; k < ranges.size(); ++k) {
        std::vector<int> ids, rxIDs;
        const int count = 2 + Pick(3);
        for (int p = 0; p < count; ++p) {
            ids.push_back(m_antennas[Pick(static_cast<int>(m_antennas.size()))].id);
            rxIDs.push_back(m_antennas[Pick(static_cast<int>(m_antennas.size()))].id);
        }
        text += (k ? ", " : "") + std::string("{\"LowerFrequency\": ") + std::to_string(ranges[k].lower) +
                ", \"UpperFrequency\": " + std::to_string(ranges[k].upper) + ", \"IDs\": " + List(ids);
        if (Chance(30)) text += ", \"RXIDs\": " + List(rxIDs);
        text += "}";
    }
    m_relative = text + "]}";
}

void Drawer::DrawFunctions() {
    m_functions.push_back("\"Name\": \"Store\"");
    m_functions.push_back("\"Name\": \"Recall\"");
    m_functions.push_back("\"Name\": \"RXTX\"");
    auto pairParams = [](const RadioDraw& a, const RadioDraw& b) {
        return List({a.station, a.radio, b.station, b.radio});
    };
    const RadioDraw& a = AnyMain();
    const RadioDraw* b = &AnyMain();
    for (int tries = 0; b == &a && tries < 8; ++tries) b = &AnyMain();
    if (b != &a) {
        m_functions.push_back("\"Name\": \"AntennaSwap\", \"IntParams\": " + pairParams(a, *b));
        m_functions.push_back("\"Name\": \"Partner\", \"IntParams\": " + pairParams(a, *b));
        m_functions.push_back("\"Name\": \"Extra\", \"IntParams\": " +
                              List({a.station, a.radio, b->station, b->radio, 7}) +
                              ", \"StringParams\": [\"Transfer\"]");
    }
    for (const RadioDraw& r : m_radios)
        if (r.main >= 0 && !r.sub)
            m_functions.push_back("\"Name\": \"AltActive\", \"IntParams\": " + pairParams(m_radios[r.main], r));
    const RadioDraw& c = AnyMain();
    m_functions.push_back("\"Name\": \"Inhibit\", \"IntParams\": " + List({c.station, c.radio, 1 + Pick(3)}));
    m_functions.push_back("\"Name\": \"Extra\", \"IntParams\": " + List({c.station, c.radio, 6}));
    m_functions.push_back("\"Name\": \"Relay\", \"IntParams\": [5]");
    // A relay bound to a radio's use of some antennas.
    std::vector<int> relay{105, c.station, c.radio};
    for (int k = 0, n = 1 + Pick(3); k < n; ++k) relay.push_back(m_antennas[Pick(static_cast<int>(m_antennas.size()))].id);
    const char* const matches[] = {"\"T\"", "\"R\"", "\"T\", \"R\"", "\"T\", \"S\"", "\"R\", \"S\""};
    m_functions.push_back("\"Name\": \"Relay\", \"IntParams\": " + List(relay) + ", \"StringParams\": [" +
                          matches[Pick(5)] + "]");
}

void Drawer::DrawSwitch() {
    const int n = static_cast<int>(m_antennas.size());
    m_switch = m_offerSwitch && static_cast<int>(m_switchRng() % 100u) < kSwitchSharePercent &&
               n <= kMostAntennasOnSwitch;
    if (!m_switch) return;
    int nextRX = kFirstAntennaRelay + n;
    for (int i = 0; i < n; ++i) {
        m_relay.push_back(kFirstAntennaRelay + i);
        const bool ownRX = m_switchRng() % 100u < 20u && nextRX < 64;
        m_rxRelay.push_back(ownRX ? nextRX++ : -1);
    }
    // Persistent relays from those left over, now and then one relay for several antennas.
    m_persistent.assign(static_cast<size_t>(n), {});
    const int spare = kLastSwitchRelay + 1 - nextRX;
    if (spare > 0 && static_cast<int>(m_switchRng() % 100u) < kPersistentSharePercent) {
        for (std::vector<int>& relays : m_persistent) {
            if (static_cast<int>(m_switchRng() % 100u) >= kPersistentAntennaPercent) continue;
            for (unsigned k = 0, count = 1 + m_switchRng() % 2u; k < count; ++k) {
                const int relay = nextRX + static_cast<int>(m_switchRng() % static_cast<unsigned>(spare));
                if (std::find(relays.begin(), relays.end(), relay) == relays.end()) relays.push_back(relay);
            }
        }
    }
    int port = 0;
    for (int m : m_mains)
        m_radios[m].keys += ", \"Ports\": [{\"Switch\": 1, \"Port\": " + std::to_string(++port) + "}]";
}

/// A station entry of an antenna's control range, with the antenna's relays on a switch.
std::string Drawer::EntryText(int antenna, int radio) const {
    std::string s = Pair(m_radios[radio]);
    if (!m_switch) return s;
    s.pop_back();
    s += ", \"Relays\": [" + std::to_string(m_relay[antenna]) + "]";
    if (m_rxRelay[antenna] >= 0) s += ", \"RXRelays\": [" + std::to_string(m_rxRelay[antenna]) + "]";
    AddList(s, "PersistentRelays", m_persistent[static_cast<size_t>(antenna)]);
    return s + "}";
}

std::string Drawer::AntennaText(int i) const {
    const AntennaDraw& a = m_antennas[i];
    std::string s = "{\"ID\": " + std::to_string(a.id);
    AddFlag(s, "RXOnly", a.rxOnly);
    AddFlag(s, "TXOnly", a.txOnly);
    AddFlag(s, "SharedTX", a.sharedTX);
    AddFlag(s, "NoSelect", a.noSelect);
    AddFlag(s, "NoHistory", a.noHistory);
    if (a.rotator >= 0) s += ", \"Rotator\": " + std::to_string(a.rotator);
    if (a.offset) s += ", \"Offset\": " + std::to_string(a.offset);
    std::vector<int> conflicts, fast;
    for (const auto& [p, q] : m_conflicts)
        if (p == i) conflicts.push_back(m_antennas[q].id);
    for (const auto& [p, q] : m_fast)
        if (p == i) fast.push_back(m_antennas[q].id);
    AddList(s, "Conflicts", conflicts);
    AddList(s, "Fast", fast);
    AddList(s, "Alternate", a.alternates);
    AddList(s, "Overrides", a.overrides);
    AddList(s, "InUse", a.inUse);
    AddList(s, "Scenarios", a.scenarios);
    s += ", \"Control\": [";
    for (size_t c = 0; c < a.control.size(); ++c) {
        const RangeDraw& range = a.control[c];
        s += (c ? ", " : "") + std::string("{\"LowerFrequency\": ") + std::to_string(range.band.lower) +
             ", \"UpperFrequency\": " + std::to_string(range.band.upper) + ", \"Stations\": [";
        for (size_t k = 0; k < range.radios.size(); ++k) s += (k ? ", " : "") + EntryText(i, range.radios[k]);
        s += "]}";
    }
    return s + "]}";
}

std::string Drawer::Text() const {
    std::string t = "{\"StartZEVORotator\": false, \"ProtectSameBand\": ";
    t += m_protectSameBand ? "true" : "false";
    auto section = [&t](const char* name, const std::vector<std::string>& records) {
        if (records.empty()) return;
        t += std::string(",\n\"") + name + "\": [\n";
        for (size_t k = 0; k < records.size(); ++k) t += records[k] + (k + 1 < records.size() ? ",\n" : "\n");
        t += "]";
    };
    std::vector<std::string> antennas, radios, functions;
    for (int i = 0; i < static_cast<int>(m_antennas.size()); ++i) antennas.push_back(AntennaText(i));
    for (const RadioDraw& r : m_radios) {
        const std::string pair = Pair(r);
        radios.push_back(pair.substr(0, pair.size() - 1) + r.keys + "}");
    }
    for (size_t k = 0; k < m_functions.size(); ++k)
        functions.push_back("{\"ID\": " + std::to_string(k + 1) + ", " + m_functions[k] + "}");
    section("Antennas", antennas);
    section("Systems", m_systems);
    section("Rotators", m_rotators);
    section("Scenarios", m_scenarios);
    if (!m_relative.empty()) section("RelativeAntennas", {m_relative});
    section("Functions", functions);
    section("Radios", radios);
    // The box on a TCP link that the runs never open; switch 2 carries the functions' relays
    // of the hundreds.
    if (m_switch)
        section("Switches", {"{\"ID\": 1, \"Type\": \"ZEVO\", \"Transport\": \"TCP\", \"Address\": \"127.0.0.1\", "
                             "\"TCPPort\": 28999}",
                             "{\"ID\": 2, \"Type\": \"ZEVO\", \"Transport\": \"TCP\", \"Address\": \"127.0.0.1\", "
                             "\"TCPPort\": 28998}"});
    return t + "}\n";
}

DrawnStation Drawer::Draw() {
    m_protectSameBand = Chance(50);
    DrawRadios();
    std::vector<Band> bands(std::begin(kAllBands), std::end(kAllBands));
    std::shuffle(bands.begin(), bands.end(), m_rng);
    bands.resize(2 + Pick(3));
    m_bands = bands;
    for (int id = 150; id >= 1; --id) m_freeIDs.push_back(id);
    std::shuffle(m_freeIDs.begin(), m_freeIDs.end(), m_rng);
    DrawAntennas();
    DrawAlternates();
    DrawPairs();
    if (Chance(35)) DrawExclusiveSystem();
    if (Chance(m_wide ? 85 : 35)) DrawAdditiveSystem();
    if (m_wide && Chance(50)) DrawAdditiveSystem();
    if (Chance(25)) DrawSharedSystem();
    if (m_exclusiveSystem > 0 && m_additiveSystem > 0 && Chance(30)) {
        // Both as parts of one system: a pick in the additive part toggles, and keeps what the
        // exclusive part has.
        m_systems.push_back("{\"ID\": " + std::to_string(m_systems.size() + 1) + ", \"ExclusiveSystems\": [" +
                            std::to_string(m_exclusiveSystem) + "], \"AdditiveSystems\": [" +
                            std::to_string(m_additiveSystem) + "]}");
    }
    if (Chance(30)) DrawScenarios();
    if (Chance(30)) DrawRelativeAntennas();
    DrawFunctions();
    DrawSwitch();
    m_rotators.push_back("{\"ID\": " + std::to_string(kTestRotator) + ", \"Control\": \"Test\"}");
    if (m_electrical >= 0) m_rotators.push_back("{\"ID\": " + std::to_string(m_electrical) + ", \"Control\": \"Electrical\"}");
    DrawnStation s;
    s.bands = m_bands;
    s.electricalRotator = m_electrical;
    s.antennas = static_cast<int>(m_antennas.size());
    if (m_switch) {
        s.relayAntennas.assign(64, 0);
        for (size_t i = 0; i < m_antennas.size(); ++i) {
            s.relayAntennas[static_cast<size_t>(m_relay[i])] = m_antennas[i].id;
            if (m_rxRelay[i] >= 0) s.relayAntennas[static_cast<size_t>(m_rxRelay[i])] = m_antennas[i].id;
        }
    }
    s.text = Text();
    return s;
}

}  // namespace

DrawnStation DrawStation(unsigned seed, bool offerSwitch, bool wide) { return Drawer(seed, offerSwitch, wide).Draw(); }

std::vector<int32_t> FrequenciesOutside(const std::vector<Band>& bands) {
    std::vector<int32_t> out;
    auto outside = [&bands](int32_t f) {
        return std::none_of(bands.begin(), bands.end(), [f](const Band& b) { return f >= b.lower && f <= b.upper; });
    };
    for (int32_t f : kBetweenBands)
        if (outside(f)) out.push_back(f);
    for (const Band& b : kAllBands)
        if (outside((b.lower + b.upper) / 2)) out.push_back((b.lower + b.upper) / 2);
    return out;
}

}  // namespace testsupport
