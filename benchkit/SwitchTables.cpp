/*
 * Turns SwitchTables into its file bytes and back through one member walk, so the write and read
 * orders cannot drift apart. Archive either appends each byte to a string or reads the next one,
 * noting a short input instead of stopping; Load walks into a copy and commits it only when
 * nothing ran short.
 */
#include "benchkit/SwitchTables.h"

#include <cstring>

namespace benchkit {

namespace {

// Writes or reads the members in file order; the same walk serves both directions.
class Archive {
public:
    explicit Archive(std::string* out) : m_out(out) {}
    Archive(const std::string& in) : m_in(&in) {}

    void Byte(uint8_t& b) {
        if (m_out) {
            m_out->push_back(char(b));
        } else if (m_pos < m_in->size()) {
            b = uint8_t((*m_in)[m_pos++]);
        } else {
            m_short = true;
        }
    }
    void Int(int32_t& v) {
        uint8_t b[4];
        uint32_t u = uint32_t(v);
        for (int i = 0; i < 4; ++i) b[i] = uint8_t(u >> (8 * i));
        for (auto& x : b) Byte(x);
        // Reading: Byte overwrites the four bytes, reassembled little-endian, e.g. 20 0 0 0 gives
        // 20; on short input the missing bytes keep those of the old value.
        if (!m_out) v = int32_t(uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 |
                                uint32_t(b[3]) << 24);
    }
    template <size_t N> void Bytes(uint8_t (&a)[N]) {
        for (auto& b : a) Byte(b);
    }
    void Triangle(uint8_t (&t)[kAntennas][kAntennas]) {
        // Only j <= i is walked: 2080 bytes per table instead of 4096.
        for (int i = 0; i < kAntennas; ++i)
            for (int j = 0; j <= i; ++j) Byte(t[i][j]);
    }
    bool Short() const { return m_short; }

private:
    std::string* m_out = nullptr;
    const std::string* m_in = nullptr;
    size_t m_pos = 0;
    bool m_short = false;
};

void Walk(SwitchTables& t, Archive& ar) {
    ar.Triangle(t.m_conflicts);
    for (auto& row : t.m_inhibits) ar.Bytes(row);
    for (auto& station : t.m_relays)
        for (auto& row : station) ar.Bytes(row);
    ar.Triangle(t.m_fast);
    ar.Bytes(t.m_waitFlags);
    for (auto& row : t.m_setOnTransmit) ar.Bytes(row);
    for (auto& row : t.m_resetOnTransmit) ar.Bytes(row);
    for (auto& row : t.m_alternates) ar.Bytes(row);
    for (auto& d : t.m_rxDelays) ar.Int(d);
    ar.Int(t.m_waitDelay);
    ar.Int(t.m_interruptDelay);
}

}  // namespace

void SwitchTables::SetNew() {
    // Zeroes everything, then sets the conflict diagonal for antennas 0 to 62 only.
    std::memset(this, 0, sizeof *this);
    for (int i = 0; i < kAntennas - 1; ++i) m_conflicts[i][i] = 1;
    std::memset(m_fast, 1, sizeof m_fast);
    std::memset(m_waitFlags, 1, sizeof m_waitFlags);
    m_waitDelay = 20;
}

std::string SwitchTables::Store() const {
    std::string out;
    out.reserve(kTableFileSize);
    Archive ar(&out);
    Walk(const_cast<SwitchTables&>(*this), ar);   // storing only reads the members
    return out;
}

bool SwitchTables::Load(const std::string& bytes) {
    // Starting from a copy keeps the upper triangles, which the file does not hold, and leaves
    // *this untouched on failure.
    SwitchTables loaded = *this;   // the upper triangles keep what they held
    Archive ar(bytes);
    Walk(loaded, ar);
    if (ar.Short()) return false;
    *this = loaded;
    return true;
}

}  // namespace benchkit
