// Public. One antenna template: an antenna model described once (maker, model, kind) with its
// per-frequency data (elements, 3 dB beam width, lobes), shared by the antennas that name it.
// Built from one element of the configuration's "Templates" section; lives for the whole run.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class JsonValue;

/// One frequency range of a template; every field is -1 when not given.
struct CAntennaTemplateInfo {
    int32_t lower = -1;       ///< "LowerFrequency", kHz
    int32_t upper = -1;       ///< "UpperFrequency", kHz
    int32_t elements = -1;    ///< "Elements"
    int32_t beamWidth = -1;   ///< "3dBWidth", degrees
    int32_t lobes = -1;       ///< "Lobes"
};

class CAntennaTemplate {
public:
    /// Fills the template from an object node's keys; a null node, a node that is not an
    /// object or an object without members leaves it empty.
    explicit CAntennaTemplate(const JsonValue* node);

    bool HasName() const { return m_name.has_value(); }
    const std::optional<std::string>& GetName() const { return m_name; }
    const std::optional<std::string>& GetManufacturer() const { return m_manufacturer; }
    const std::optional<std::string>& GetModel() const { return m_model; }
    const std::optional<std::string>& GetType() const { return m_type; }

    /// Index of the range to use for a frequency (kHz): the first that covers it, else the one
    /// with the nearest edge (the earlier on equal distances); -1 without ranges.
    int FindInfo(int32_t frequency) const;
    int GetInfoCount() const { return static_cast<int>(m_ranges.size()); }
    int32_t GetElements(int info) const { return m_ranges[info].elements; }
    int32_t Get3dBWidth(int info) const { return m_ranges[info].beamWidth; }
    int32_t GetLobes(int info) const { return m_ranges[info].lobes; }

private:
    void ReadInfo(const JsonValue* array);

    std::optional<std::string> m_name;
    std::optional<std::string> m_manufacturer;
    std::optional<std::string> m_model;
    std::optional<std::string> m_type;
    std::vector<CAntennaTemplateInfo> m_ranges;
};
