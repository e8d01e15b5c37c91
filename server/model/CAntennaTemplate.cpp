/*
 * Reads an antenna template and its per-frequency ranges from configuration objects and picks the
 * range that best fits a frequency. The constructor takes the descriptive strings and hands the
 * Info value to ReadInfo. FindInfo then searches the stored ranges in file order.
 */
#include "server/model/CAntennaTemplate.h"

#include <cstdlib>
#include <string_view>

#include "json/JsonValue.h"
#include "server/log/CLog.h"

namespace {

// Both values are widened to 64 bits before subtracting, so the difference of two extreme int32
// values cannot overflow.
int64_t Distance(int32_t a, int32_t b) { return std::llabs(static_cast<int64_t>(a) - b); }

}  // namespace

CAntennaTemplate::CAntennaTemplate(const JsonValue* node) {
    if (!node || node->GetType() != JSON_OBJECT) return;
    for (const JsonValue* label = node->GetChild(); label; label = label->GetNext()) {
        const std::string_view key = label->GetTextView();
        if (key == "Name") {
            m_name = label->GetString();
        } else if (key == "Manufacturer") {
            m_manufacturer = label->GetString();
        } else if (key == "Model") {
            m_model = label->GetString();
        } else if (key == "Type") {
            m_type = label->GetString();
        } else if (key == "Info") {
            // The label's child is its value, the Info array.
            ReadInfo(label->GetChild());
        } else if (key == "_comment") {
            // a note for the reader of the file
        } else {
            theLog.Print(CLog::kInfo, "Antenna Template contains unknown item %s", label->GetText());
        }
    }
}

void CAntennaTemplate::ReadInfo(const JsonValue* array) {
    if (!array || array->GetType() != JSON_ARRAY) return;
    for (const JsonValue* element = array->GetChild(); element; element = element->GetNext()) {
        // Non-objects and empty objects are skipped. An object with only unknown keys still adds a
        // range with every field -1.
        if (element->GetType() != JSON_OBJECT || !element->GetChild()) continue;
        CAntennaTemplateInfo info;
        for (const JsonValue* label = element->GetChild(); label; label = label->GetNext()) {
            const std::string_view key = label->GetTextView();
            if (key == "LowerFrequency") {
                info.lower = label->GetNumber();
            } else if (key == "UpperFrequency") {
                info.upper = label->GetNumber();
            } else if (key == "Elements") {
                info.elements = label->GetNumber();
            } else if (key == "3dBWidth") {
                info.beamWidth = label->GetNumber();
            } else if (key == "Lobes") {
                info.lobes = label->GetNumber();
            } else {
                theLog.Print(CLog::kInfo, "Antenna Template info contains unknown item %s",
                             label->GetText());
            }
        }
        m_ranges.push_back(info);
    }
}

int CAntennaTemplate::FindInfo(int32_t f) const {
    const int count = static_cast<int>(m_ranges.size());
    for (int i = 0; i < count; ++i)
        if (m_ranges[i].lower <= f && f <= m_ranges[i].upper) return i;
    int best = -1;
    int64_t bestDistance = 0;
    // Example: ranges 3500..3800 and 7000..7200 with f = 5000 give nearest-edge distances 1200 and
    // 2000, so the result is 0. The strict < keeps the earlier range on a tie. A range whose edges
    // were not given has both at -1 and is measured from -1.
    for (int i = 0; i < count; ++i) {
        const int64_t toLower = Distance(m_ranges[i].lower, f);
        const int64_t toUpper = Distance(m_ranges[i].upper, f);
        const int64_t d = toLower < toUpper ? toLower : toUpper;
        if (best < 0 || d < bestDistance) {
            best = i;
            bestDistance = d;
        }
    }
    return best;
}
