// The "N1MMLogger" section of the configuration: which station each computer running N1MM
// Logger reports for, by its IPv4 address. One global object (theN1MMSettings), filled while the
// configuration is read on the user-interface thread and only read afterwards (by the N1MM
// Logger listener on the worker thread).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class JsonValue;

/// One address-to-station mapping.
class CN1MMMapping {
public:
    /// Reads "Address" and "Station" from an object node; anything else (null, not an object,
    /// no members) leaves both unset.
    explicit CN1MMMapping(const JsonValue* object);

    /// An address is set and the station is not -1.
    bool IsValid() const { return m_address.has_value() && m_station != -1; }
    /// The station when the text equals the mapping's address exactly, else -1.
    int32_t Matches(const std::string& address) const;
    int32_t GetStation() const { return m_station; }
    /// The last antenna number of 0 or more that a datagram carried; -1 at first.
    int32_t GetLoggerAntenna() const { return m_loggerAntenna; }
    void SetLoggerAntenna(int32_t antenna) { if (antenna >= 0) m_loggerAntenna = antenna; }

private:
    int32_t m_station = -1;
    std::optional<std::string> m_address;
    int32_t m_loggerAntenna = -1;
};

/// The mappings in configuration order. Does not own anything but its mappings.
class CN1MMSettings {
public:
    /// Reads the section's array; an invalid entry is logged and dropped. Always true.
    bool Read(const JsonValue* array);
    /// The first mapping whose address equals the text, or null.
    CN1MMMapping* Find(const std::string& address);
    /// The station of that mapping, or -1.
    int32_t FindStation(const std::string& address);

    int GetCount() const { return static_cast<int>(m_mappings.size()); }
    /// Forgets every mapping (for tests that load several configurations).
    void Clear() { m_mappings.clear(); }

private:
    std::vector<CN1MMMapping> m_mappings;
};

extern CN1MMSettings theN1MMSettings;
