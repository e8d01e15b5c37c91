/*
 * Reads relative antenna records and their frequency ranges from the configuration. Each record is
 * checked with IsValid as it is read, and the list keeps only the records that pass, in file
 * order. FindForRadio picks the first record whose station and radio match, where -1 acts as a
 * wildcard. FindRange then chooses a range for a frequency, and GetAntennaAt gives the antenna at
 * a position in that range. Resolve looks every ID up in theAntennas, so it only works once that
 * list is filled.
 */
#include "server/model/CRelativeAntenna.h"

#include <algorithm>
#include <cstdlib>
#include <string_view>

#include "json/JsonValue.h"
#include "server/log/CLog.h"
#include "server/model/CAntennaList.h"
#include "server/model/CRelativeAntennaList.h"
#include "server/model/ConfigArrays.h"

CRelativeAntennaList theRelativeAntennas;

namespace {

// The difference is taken in 64 bits, so a = INT32_MAX and b = INT32_MIN give 4294967295 without
// overflowing.
int64_t Distance(int32_t a, int32_t b) { return std::llabs(int64_t(a) - int64_t(b)); }

}  // namespace

CRelativeAntennaRange::CRelativeAntennaRange(const JsonValue* object) {
    // A bound that is not given keeps its -1 default, so a range with no frequencies covers every
    // frequency. Unknown keys are only logged.
    ForEachMember(object, [&](std::string_view key, const JsonValue* label) {
        if (key == "LowerFrequency") {
            m_lower = label->GetNumber();
        } else if (key == "UpperFrequency") {
            m_upper = label->GetNumber();
        } else if (key == "IDs") {
            ReadIntArray(label, m_ids);
        } else if (key == "RXIDs") {
            ReadIntArray(label, m_rxIds);
        } else {
            theLog.Print(CLog::kInfo, "Relative antenna antennas contains unknown item %s",
                         label->GetText());
        }
    });
}

CRelativeAntenna::CRelativeAntenna(const JsonValue* object) {
    // Station or Radio left out stays -1, which Matches treats as any value.
    ForEachMember(object, [&](std::string_view key, const JsonValue* label) {
        if (key == "Station") {
            m_station = label->GetNumber();
        } else if (key == "Radio") {
            m_radio = label->GetNumber();
        } else if (key == "Antennas") {
            ReadEntries(label, m_ranges);
        } else {
            theLog.Print(CLog::kInfo, "Relative antennas contains unknown item %s",
                         label->GetText());
        }
    });
}

bool CRelativeAntenna::IsValid() const {
    for (const CRelativeAntennaRange& range : m_ranges) {
        // A covers-all range (-1, -1) passes this test. A range such as 7300 to 7000 fails it.
        if (range.GetUpper() < range.GetLower()) {
            theLog.Print(CLog::kError,
                         "Relative antenna has lower frequency greater than %d upper %d",
                         range.GetLower(), range.GetUpper());
            return false;
        }
        // RXIDs is optional, but when it is given it must pair one to one with IDs. For example, 3
        // IDs with no RXIDs passes, while 3 IDs with 2 RXIDs fails.
        if (!range.RXIDs().empty() && range.RXIDs().size() != range.IDs().size()) {
            theLog.Print(CLog::kError,
                         "Relative antenna has different number of TX and RX antennas");
            return false;
        }
    }
    return true;
}

bool CRelativeAntenna::Matches(int32_t station, int32_t radio) const {
    return (m_station == -1 || m_station == station) && (m_radio == -1 || m_radio == radio);
}

// The first covering range in list order wins, and a covers-all range covers any frequency.
int CRelativeAntenna::FindRange(int32_t f) const {
    for (size_t i = 0; i < m_ranges.size(); ++i) {
        if (m_ranges[i].Covers(f)) return int(i);
    }
    // Fallback: the range with the nearest edge wins, and a tie keeps the earlier range because
    // the test is strict. For example, with ranges 7000-7300 and 14000-14350 and f = 10000, the
    // distances are 2700 and 4000, so the first range wins. With no ranges this returns -1.
    int best = -1;
    int64_t bestDistance = 0;
    for (size_t i = 0; i < m_ranges.size(); ++i) {
        const CRelativeAntennaRange& range = m_ranges[i];
        const int64_t toLower = Distance(range.GetLower(), f);
        const int64_t toUpper = Distance(range.GetUpper(), f);
        const int64_t distance = toLower < toUpper ? toLower : toUpper;
        if (best == -1 || distance < bestDistance) {
            best = int(i);
            bestDistance = distance;
        }
    }
    return best;
}

int CRelativeAntenna::GetAntennaCount(int range) const {
    // Any out-of-bounds range, including the -1 from FindRange, counts as having no antennas.
    if (range < 0 || size_t(range) >= m_ranges.size()) return 0;
    return int(m_ranges[range].IDs().size());
}

int32_t CRelativeAntenna::GetAntennaAt(int range, int position) const {
    // GetAntennaCount has already bounded range, so the index below is in bounds; a bad position
    // gives -1.
    if (position < 0 || position >= GetAntennaCount(range)) return -1;
    return m_ranges[range].IDs()[position];
}

bool CRelativeAntenna::Resolve() {
    bool ok = true;
    // IDs are rewritten in place, so the vectors hold antenna indices only after this has run. An
    // unknown ID is logged and left as it is, and the loop carries on so that every unknown ID in
    // the record is reported.
    auto convert = [&ok](std::vector<int32_t>& list) {
        for (int32_t& entry : list) {
            const CAntenna* antenna = theAntennas.FindByID(entry);
            if (!antenna) {
                theLog.Print(CLog::kError, "Relative antenna references nonexistent antenna %d",
                             entry);
                ok = false;
                continue;
            }
            entry = antenna->GetIndex();
        }
    };
    for (CRelativeAntennaRange& range : m_ranges) {
        convert(range.IDs());
        convert(range.RXIDs());
    }
    return ok;
}

bool CRelativeAntennaList::Read(const JsonValue* array) {
    if (!IsRecordArray(array)) return true;
    for (const JsonValue* element = array->GetChild(); element; element = element->GetNext()) {
        auto record = std::make_unique<CRelativeAntenna>(element);
        // A record that fails IsValid is logged and dropped, and the records that pass keep their
        // file order.
        if (record->IsValid()) {
            m_records.push_back(std::move(record));
        } else {
            theLog.Print(CLog::kError, "Relative Antenna has no IDs");
        }
    }
    return true;
}

CRelativeAntenna* CRelativeAntennaList::FindForRadio(int32_t station, int32_t radio) const {
    // First match wins. A wildcard record listed before a specific one would therefore also take
    // that one's radios.
    for (const auto& record : m_records) {
        if (record->Matches(station, radio)) return record.get();
    }
    return nullptr;
}

bool CRelativeAntennaList::Resolve() {
    for (const auto& record : m_records) {
        // Stops at the first record that fails, though that record has already logged each of its
        // unknown IDs.
        if (!record->Resolve()) return false;
    }
    return true;
}
