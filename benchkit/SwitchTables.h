// The tables that Benchkit uploads to one switch box, and their file: the members of the
// switch-table document, without the document machinery of the toolkit. Stations are 0 to 5,
// antennas and relays 0 to 63; every table byte holds 0 (off) or 1 (on). No wx here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace benchkit {

constexpr int kStations = 6;
constexpr int kAntennas = 64;
constexpr int kRelays = 64;
/// Entries of the lower triangle with the diagonal of a 64 x 64 table (conflicts, fast).
constexpr int kTriangleEntries = kAntennas * (kAntennas + 1) / 2;
/// Length of a switch-table file.
constexpr size_t kTableFileSize = 29614;

struct SwitchTables {
    uint8_t m_conflicts[kAntennas][kAntennas];      // lower triangle with diagonal only
    uint8_t m_inhibits[kStations][kStations];
    uint8_t m_relays[kStations][kAntennas][kRelays];
    uint8_t m_fast[kAntennas][kAntennas];           // lower triangle with diagonal only
    uint8_t m_waitFlags[kStations];
    uint8_t m_setOnTransmit[kStations][kRelays];
    uint8_t m_resetOnTransmit[kStations][kRelays];
    uint8_t m_alternates[kStations][kStations];
    int32_t m_rxDelays[kStations];
    int32_t m_waitDelay;
    int32_t m_interruptDelay;

    SwitchTables() { SetNew(); }
    /// The values of a new document: the conflict diagonal but antenna 63, every pair fast,
    /// every station in wait mode, wait delay 20, everything else 0.
    void SetNew();
    /// The file: the members back to back in the order above, the triangles row by row,
    /// the integers 32-bit little-endian. Always kTableFileSize bytes.
    std::string Store() const;
    /// Reads a file written by Store. False, with the tables unchanged, when the bytes end
    /// before the last member; bytes after it are not looked at.
    bool Load(const std::string& bytes);
};

}  // namespace benchkit
