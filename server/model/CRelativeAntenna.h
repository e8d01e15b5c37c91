// A relative antenna record: for a station/radio (or all of them) an ordered list of antennas
// per frequency range, so that an operator can ask for "the antenna at position n" or the next
// or previous one instead of naming an antenna. Built while the configuration loads; owned by
// theRelativeAntennas for the whole run.
#pragma once

#include <cstdint>
#include <vector>

class JsonValue;

/// One frequency range of a record with its antennas by position.
class CRelativeAntennaRange {
public:
    explicit CRelativeAntennaRange(const JsonValue* object);

    int32_t GetLower() const { return m_lower; }
    int32_t GetUpper() const { return m_upper; }
    /// Both bounds below 1: the range covers every frequency.
    bool CoversAll() const { return m_lower < 1 && m_upper < 1; }
    bool Covers(int32_t f) const { return CoversAll() || (m_lower <= f && f <= m_upper); }

    std::vector<int32_t>& IDs() { return m_ids; }
    std::vector<int32_t>& RXIDs() { return m_rxIds; }
    const std::vector<int32_t>& IDs() const { return m_ids; }
    const std::vector<int32_t>& RXIDs() const { return m_rxIds; }

private:
    int32_t m_lower = -1;
    int32_t m_upper = -1;
    std::vector<int32_t> m_ids;     // antenna IDs; antenna indices after the check
    std::vector<int32_t> m_rxIds;   // the same for receiving
};

class CRelativeAntenna {
public:
    explicit CRelativeAntenna(const JsonValue* object);

    /// The range checks; logs the first fault.
    bool IsValid() const;
    /// (station field -1 or equal) and (radio field -1 or equal).
    bool Matches(int32_t station, int32_t radio) const;
    /// The range that serves the frequency (the covering one, else the one with the nearest
    /// edge), or -1 when there are no ranges.
    int FindRange(int32_t frequency) const;
    /// The number of antennas of a range.
    int GetAntennaCount(int range) const;
    /// The antenna index at a position of a range.
    int32_t GetAntennaAt(int range, int position) const;
    /// Turns the antenna IDs into antenna indices; false (logged) on an unknown ID.
    bool Resolve();

    int32_t GetStation() const { return m_station; }
    int32_t GetRadio() const { return m_radio; }
    int GetRangeCount() const { return static_cast<int>(m_ranges.size()); }
    const CRelativeAntennaRange& GetRangeAt(int i) const { return m_ranges[i]; }

private:
    int32_t m_station = -1;
    int32_t m_radio = -1;
    std::vector<CRelativeAntennaRange> m_ranges;
};
