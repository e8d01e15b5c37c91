// The large station that the benchmarks share: 500 antennas on six bands, each usable by all 32
// radios through its own relay on the radio's switch box; 16 switch boxes; 50 exclusive systems;
// templates, test rotators and one layout per radio. About 1.2 MB of station file.
#pragma once

#include <string>
#include <vector>

namespace bench_station {

constexpr int kAntennas = 500;
constexpr int kStations = 16;          // two radios each: 32 radios
// Radio index r in 0..31 maps to station r / 2 + 1 and radio r % 2 + 1 throughout GenerateStation;
// for example, r = 5 is station 3, radio 2.
constexpr int kRadios = kStations * 2;
constexpr int kSwitches = 16;
// Antennas whose zero-based index has the same a / 10 form one group, which gives 50 groups for
// 500 antennas and one exclusive system per group.
constexpr int kGroupSize = 10;         // antennas that conflict with each other
constexpr int kRotators = 10;

struct Band {
    int lower, upper;
};
constexpr Band kBands[] = {{1800, 2000}, {3500, 4000}, {7000, 7300}, {14000, 14350}, {21000, 21450}, {28000, 29700}};
constexpr int kBandCount = sizeof kBands / sizeof kBands[0];

// Each radio's layout, and what the server benchmarks do with radio 1/1: a frequency in the
// middle of 20 m, where its buttons start with antennas 31 and 32, between which it is swapped.
constexpr int kLayoutRows = 4;
constexpr int kLayoutColumns = 8;
// 14175 lies in kBands[3] (14000 to 14350), the band whose layout buttons begin with antenna IDs
// 31 and 32.
constexpr int kFrequency = 14175;
constexpr int kAntennaA = 31;
constexpr int kAntennaB = 32;

// Takes a zero-based index: index 30 is group 3 and band 3 (20 m), and index 65 is group 6, which
// wraps to band 0 (1800 to 2000).
inline int BandOf(int antenna) { return (antenna / kGroupSize) % kBandCount; }
// Radios 0 and 1 share switch 1 and radio 31 gets switch 16, so the 16 switch boxes are exactly
// the ones used.
inline int SwitchOf(int radio) { return radio / 2 + 1; }   // radio 0..31

/// The station file; with a client port, its "TCPPort", and with switch ports, the TCP port on
/// 127.0.0.1 of each switch box (otherwise 30001 to 30016).
inline std::string GenerateStation(int clientPort = 0, const std::vector<int>& switchPorts = {}) {
    // StartZEVORotator is false, and TCPPort is written only for a positive clientPort.
    std::string t = "# generated large station\n{\n\"StartZEVORotator\": false,\n";
    if (clientPort > 0) t += "\"TCPPort\": " + std::to_string(clientPort) + ",\n";
    t += "\"Templates\": [\n";
    // There are 20 templates, and template i covers band i % 6; antenna a uses template a % 20.
    for (int i = 0; i < 20; ++i) {
        const Band& b = kBands[i % kBandCount];
        t += (i ? ",\n" : "") + std::string("{\"Name\": \"T") + std::to_string(i) +
             "\", \"Manufacturer\": \"Maker\", \"Model\": \"M" + std::to_string(i) +
             "\", \"Type\": \"Yagi\", \"Info\": [{\"LowerFrequency\": " + std::to_string(b.lower) +
             ", \"UpperFrequency\": " + std::to_string(b.upper) + ", \"Elements\": 5, \"3dBWidth\": 60, \"Lobes\": 1}]}";
    }
    t += "],\n\"Antennas\": [\n";
    for (int a = 0; a < kAntennas; ++a) {
        const int id = a + 1;
        const int group = a / kGroupSize;
        const Band& b = kBands[BandOf(a)];
        std::string members;
        // The same group list fills both Conflicts and Fast, so every antenna conflicts with, and
        // has fast transitions to, all ten of its group, itself included.
        for (int m = group * kGroupSize; m < (group + 1) * kGroupSize && m < kAntennas; ++m)
            members += (members.empty() ? "" : ", ") + std::to_string(m + 1);
        t += (a ? ",\n" : "") + std::string("{\"ID\": ") + std::to_string(id) + ", \"ShortName\": \"A" +
             std::to_string(id) + "\", \"LongName\": \"Antenna " + std::to_string(id) + "\", \"Template\": \"T" +
             std::to_string(a % 20) + "\", \"Rotator\": " + std::to_string(a % kRotators + 1) +
             ", \"Offset\": " + std::to_string(a % 360) + ", \"Conflicts\": [" + members + "], \"Fast\": [" +
             members + "], \"Control\": [{\"LowerFrequency\": " + std::to_string(b.lower) +
             ", \"UpperFrequency\": " + std::to_string(b.upper) + ", \"Stations\": [";
        for (int r = 0; r < kRadios; ++r) {
            // A radio's switch gives the hundreds and the antenna the rest: antenna index 75 for
            // radio 5 (switch 3) uses relay 200 + 15 = 215. Because a % 60 repeats, antennas 60
            // apart share a relay number on each box.
            const int relay = (SwitchOf(r) - 1) * 100 + a % 60;
            t += (r ? ", " : "") + std::string("{\"Station\": ") + std::to_string(r / 2 + 1) +
                 ", \"Radio\": " + std::to_string(r % 2 + 1) + ", \"Relays\": [" + std::to_string(relay) + "]}";
        }
        t += "]}]}";
    }
    t += "],\n\"Systems\": [\n";
    // There is one system per conflict group, and its ExclusiveAntennas are that group's members.
    for (int g = 0; g * kGroupSize < kAntennas; ++g) {
        std::string members;
        for (int m = g * kGroupSize; m < (g + 1) * kGroupSize && m < kAntennas; ++m)
            members += (members.empty() ? "" : ", ") + std::to_string(m + 1);
        t += (g ? ",\n" : "") + std::string("{\"ID\": ") + std::to_string(g + 1) + ", \"ExclusiveAntennas\": [" +
             members + "]}";
    }
    t += "],\n\"Rotators\": [\n";
    for (int r = 0; r < kRotators; ++r)
        t += (r ? ",\n" : "") + std::string("{\"ID\": ") + std::to_string(r + 1) +
             ", \"ShortName\": \"R" + std::to_string(r + 1) + "\", \"Control\": \"Test\"}";
    t += "],\n\"Radios\": [\n";
    // Each radio has one port on its switch, port 1 or 2. Its Always entry names the other radio
    // of the same station, because 2 - r % 2 maps radio 1 to 2 and radio 2 to 1.
    for (int r = 0; r < kRadios; ++r)
        t += (r ? ",\n" : "") + std::string("{\"Station\": ") + std::to_string(r / 2 + 1) + ", \"Radio\": " +
             std::to_string(r % 2 + 1) + ", \"Ports\": [{\"Switch\": " + std::to_string(SwitchOf(r)) +
             ", \"Port\": " + std::to_string(r % 2 + 1) + "}], \"Always\": [{\"Station\": " +
             std::to_string(r / 2 + 1) + ", \"Radio\": " + std::to_string(2 - r % 2) + "}]}";
    t += "],\n\"Functions\": [{\"ID\": 1, \"Name\": \"Store\"}, {\"ID\": 2, \"Name\": \"Recall\"}, "
         "{\"ID\": 3, \"Name\": \"RXTX\"}],\n";
    t += "\"Layout\": [\n";
    for (int r = 0; r < kRadios; ++r) {
        t += (r ? ",\n" : "") + std::string("{\"Rows\": ") + std::to_string(kLayoutRows) + ", \"Columns\": " +
             std::to_string(kLayoutColumns) + ", \"Station\": " + std::to_string(r / 2 + 1) +
             ", \"Radio\": " + std::to_string(r % 2 + 1) + ", \"Matrix\": [";
        // There is one matrix per band. Every band has at least 80 antennas (8 or 9 groups), so
        // each matrix gets its first 24 by ID, at row n / 8 and column n % 8, which fills rows 0
        // to 2.
        for (int band = 0; band < kBandCount; ++band) {
            t += (band ? ", " : "") + std::string("{\"LowerFrequency\": ") + std::to_string(kBands[band].lower) +
                 ", \"UpperFrequency\": " + std::to_string(kBands[band].upper) + ", \"Buttons\": [";
            int n = 0;
            for (int a = 0; a < kAntennas && n < 24; ++a) {
                if (BandOf(a) != band) continue;
                t += (n ? ", " : "") + std::string("{\"Row\": ") + std::to_string(n / 8) + ", \"Column\": " +
                     std::to_string(n % 8) + ", \"Type\": \"Antenna\", \"ID\": " + std::to_string(a + 1) + "}";
                ++n;
            }
            t += "]}";
        }
        // A final matrix has no frequency range and puts the Store and Recall functions in row 3,
        // the row the antenna buttons leave free.
        t += ", {\"Buttons\": [{\"Row\": 3, \"Column\": 0, \"Type\": \"Function\", \"ID\": 1}, "
             "{\"Row\": 3, \"Column\": 1, \"Type\": \"Function\", \"ID\": 2}]}]}";
    }
    t += "],\n\"Switches\": [\n";
    for (int s = 0; s < kSwitches; ++s)
        t += (s ? ",\n" : "") + std::string("{\"ID\": ") + std::to_string(s + 1) +
             ", \"Type\": \"ZEVO\", \"Transport\": \"TCP\", \"Address\": \"127.0.0.1\", \"TCPPort\": " +
             std::to_string(s < int(switchPorts.size()) ? switchPorts[size_t(s)] : 30001 + s) + "}";
    t += "]\n}\n";
    return t;
}

} // namespace bench_station
