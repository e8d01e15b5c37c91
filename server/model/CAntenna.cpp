/*
 * Reads one antenna from its configuration object and then, in steps run after all antennas are
 * loaded, resolves and checks its references, shares data with its alternates, marks the conflict
 * and fast-transition matrices, binds station entries to radio records and builds bit masks of the
 * radios each range serves. Resolution goes through the global lists (antennas, templates,
 * systems, rotors, radios) and the model seams for scenarios and relays, so those must hold their
 * records before Check runs. Check logs each fault it finds through theLog and returns false, but
 * goes on so that all of the antenna's faults are reported in one pass. The file also answers
 * range and station queries and writes the antenna's part of the Configuration message.
 */
#include "server/model/CAntenna.h"

#include <algorithm>
#include <string_view>

#include "json/JsonValue.h"
#include "json/JsonWriter.h"
#include "server/log/CLog.h"
#include "server/model/CAntennaList.h"
#include "server/model/CAntennaSystem.h"
#include "server/model/CAntennaSystemList.h"
#include "server/model/CAntennaTemplateList.h"
#include "server/model/ConfigArrays.h"
#include "server/model/CRadioList.h"
#include "server/model/CRotorList.h"
#include "server/model/ModelSeams.h"

namespace {

// A null node, a non-object and an empty object all count as absent, so callers skip them without
// looking further.
bool IsObjectWithMembers(const JsonValue* node) {
    return node && node->GetType() == JSON_OBJECT && node->GetChild();
}

// Keys that are not given keep the CAntennaStation defaults: station 1, radio 1, no relays and
// binding -1 until ResolveStations runs.
CAntennaStation ReadStation(const JsonValue* node) {
    CAntennaStation entry;
    for (const JsonValue* label = node->GetChild(); label; label = label->GetNext()) {
        const std::string_view key = label->GetTextView();
        if (key == "Station") {
            entry.station = label->GetNumber();
        } else if (key == "Radio") {
            entry.radio = label->GetNumber();
        } else if (key == "RadioRXAntenna") {
            entry.radioRXAntenna = label->GetBool();
        } else if (key == "Relays") {
            ReadIntArray(label, entry.relays);
        } else if (key == "RXRelays") {
            ReadIntArray(label, entry.rxRelays);
        } else if (key == "PersistentRelays") {
            ReadIntArray(label, entry.persistentRelays);
        } else {
            theLog.Print(CLog::kInfo, "Antenna station contains unknown item %s", label->GetText());
        }
    }
    return entry;
}

// Turns a list of antenna IDs into antenna indices; an ID that names no antenna is logged with
// the format (this antenna's ID, the entry) and stays as it is.
bool IdsToIndices(std::vector<int32_t>& list, int32_t ownID, const char* unknownFormat) {
    // ok turns false at the first unknown ID, yet the loop goes on so each unknown entry gets its
    // own log line.
    bool ok = true;
    for (int32_t& entry : list) {
        const CAntenna* other = theAntennas.FindByID(entry);
        if (!other) {
            theLog.Print(CLog::kError, unknownFormat, ownID, entry);
            ok = false;
        } else {
            entry = other->GetIndex();
        }
    }
    // Deduplication follows the mapping, so an ID repeated in the configuration leaves a single
    // index.
    SortUnique(list);
    return ok;
}

bool RangesOverlap(const CAntennaControl& a, const CAntennaControl& b) {
    // Both bounds are inclusive: ranges 7000..7300 and 7300..7500 overlap at 7300, while
    // 7000..7299 and 7300..7500 do not.
    return a.lower <= b.upper && a.upper >= b.lower;
}

}  // namespace

CAntenna::CAntenna(const JsonValue* node) {
    if (!IsObjectWithMembers(node)) return;
    // Keys are read in document order, so a scalar key given twice keeps its last value.
    for (const JsonValue* label = node->GetChild(); label; label = label->GetNext()) {
        const std::string_view key = label->GetTextView();
        if (key == "ID") {
            m_id = label->GetNumber();
        } else if (key == "Template") {
            m_templateName = label->GetString();
        } else if (key == "ShortName") {
            m_shortName = label->GetString();
        } else if (key == "LongName") {
            m_longName = label->GetString();
        } else if (key == "RXOnly") {
            m_rxOnly = label->GetBool();
        } else if (key == "TXOnly") {
            m_txOnly = label->GetBool();
        } else if (key == "Inhibit") {
            m_inhibit = label->GetBool();
        } else if (key == "NoSelect") {
            m_noSelect = label->GetBool();
        } else if (key == "NoHistory") {
            m_noHistory = label->GetBool();
        } else if (key == "SharedTX") {
            m_sharedTX = label->GetBool();
        } else if (key == "InUse") {
            ReadIntArray(label, m_inUse);
        } else if (key == "Rotator") {
            m_rotator = label->GetNumber();
        } else if (key == "Offset") {
            m_offset = label->GetNumber();
        } else if (key == "Alternate") {
            ReadIntArray(label, m_alternates);
        } else if (key == "Conflicts") {
            ReadIntArray(label, m_conflicts);
        } else if (key == "Overrides") {
            ReadIntArray(label, m_overrides);
        } else if (key == "Fast") {
            ReadIntArray(label, m_fast);
        } else if (key == "Scenarios") {
            ReadIntArray(label, m_scenarios);
        } else if (key == "Control") {
            // The label's child is the array itself; ReadControls ignores it unless it really is
            // an array.
            ReadControls(label->GetChild());
        } else if (key == "Enabled") {
            // Sets only the configured flag; IsEnabled also needs the scenario flag to be on.
            m_enabled = label->GetBool();
        } else if (key == "DisplayName" || key == "_comment") {
            // accepted and ignored
        } else {
            theLog.Print(CLog::kInfo, "Antenna contains unknown item %s", label->GetText());
        }
    }
}

void CAntenna::ReadControls(const JsonValue* array) {
    if (!array || array->GetType() != JSON_ARRAY) return;
    for (const JsonValue* element = array->GetChild(); element; element = element->GetNext()) {
        // Elements that are not objects with members are skipped instead of becoming an empty
        // range, so range numbers follow the valid elements only.
        if (!IsObjectWithMembers(element)) continue;
        // A control without frequency keys keeps 0..INT32_MAX and so covers every frequency.
        CAntennaControl control;
        for (const JsonValue* label = element->GetChild(); label; label = label->GetNext()) {
            const std::string_view key = label->GetTextView();
            if (key == "LowerFrequency") {
                control.lower = label->GetNumber();
            } else if (key == "UpperFrequency") {
                control.upper = label->GetNumber();
            } else if (key == "Stations") {
                const JsonValue* stations = label->GetChild();
                // A Stations value that is not an array leaves the range without stations;
                // continue moves on to the control's next key, not to the next control.
                if (!stations || stations->GetType() != JSON_ARRAY) continue;
                for (const JsonValue* s = stations->GetChild(); s; s = s->GetNext())
                    if (IsObjectWithMembers(s)) control.stations.push_back(ReadStation(s));
            } else {
                theLog.Print(CLog::kInfo, "Antenna control contains unknown item %s", label->GetText());
            }
        }
        m_controls.push_back(std::move(control));
    }
}

bool CAntenna::IsInAdditiveSubsystem() const {
    // A system without a parent is at the top level and never counts, whatever IsAdditivePart
    // reports.
    return m_system && m_system->GetParent() && m_system->IsAdditivePart();
}

// Must run once every antenna has its index, because IDs are replaced by other->GetIndex(); every
// step runs even after a fault so all faults are logged.
bool CAntenna::Check() {
    bool ok = true;

    // 1. Template.
    if (m_templateName) {
        // Without a "Template" key no lookup happens and m_template stays null, which is not a
        // fault.
        m_template = theTemplates.FindByName(*m_templateName);
        if (!m_template) {
            theLog.Print(CLog::kError, "No template found for antenna %s", m_templateName->c_str());
            ok = false;
        }
    }

    // 2. System: the first that lists this antenna.
    m_system = theSystems.FindContainingAntenna(m_id);
    // False whenever no system lists the antenna.
    m_additive = m_system && m_system->IsAdditiveAntenna(m_id);

    // 3. Alternates.
    for (int32_t& entry : m_alternates) {
        const CAntenna* other = theAntennas.FindByID(entry);
        // An antenna naming itself is logged and its own ID is left in the list for SortUnique to
        // keep.
        if (other == this) {
            theLog.Print(CLog::kError, "Antenna %d cannot be an alternate for itself", m_id);
            ok = false;
        } else if (!other) {
            theLog.Print(CLog::kError, "Antenna %d specifies unknown antenna %d as an alternate", m_id, entry);
            ok = false;
        } else {
            entry = other->GetIndex();
        }
    }
    SortUnique(m_alternates);

    // 4.-7. Conflicts, overrides, fast transitions, components.
    ok &= IdsToIndices(m_conflicts, m_id, "Antenna %d conflicts with unknown antenna %d");
    ok &= IdsToIndices(m_overrides, m_id, "Antenna %d overrides unknown antenna %d");
    ok &= IdsToIndices(m_fast, m_id, "Antenna %d has fast transition with unknown antenna %d");
    ok &= IdsToIndices(m_inUse, m_id, "Antenna %d specifies unknown antenna %d as in use");
    // Runs after the IDs became indices, so an "InUse" entry naming the antenna itself is dropped
    // here without a log line.
    RemoveValue(m_inUse, m_index);   // never its own component

    // 8. Scenarios become positions in the sorted scenario list.
    for (int32_t& entry : m_scenarios) {
        // The entry is both the scenario ID passed in and the slot that receives its position in
        // the sorted scenario list.
        if (!model::Scenarios().FindPosition(entry, entry)) {
            theLog.Print(CLog::kError, "Antenna %d uses nonexistant scenario %d", m_id, entry);
            ok = false;
        }
    }
    SortUnique(m_scenarios);

    // 9. A combined antenna is turned only through its components.
    if (!m_inUse.empty()) m_rotator = -1;

    // 10. Rotator.
    if (m_rotator != -1) {
        // Runs after step 9, so a combined antenna never looks up a rotator; m_rotatorIndex
        // becomes -1 when the ID is unknown.
        const CRotor* rotor = theRotors.Find(m_rotator);
        m_rotatorIndex = rotor ? rotor->GetIndex() : -1;
        if (!rotor) {
            theLog.Print(CLog::kError, "Antenna %d specifies unknown rotator %d", m_id, m_rotator);
            ok = false;
        }
    }

    // 11.-13. Contradictory flags.
    for (const CAntennaControl& control : m_controls) {
        for (const CAntennaStation& entry : control.stations) {
            // Logged once per offending station entry, so an antenna with several such entries
            // reports several lines.
            if (entry.radioRXAntenna && !m_rxOnly) {
                theLog.Print(CLog::kError, "Antenna %d uses the radio RX port but is not RX only", m_id);
                ok = false;
            }
        }
    }
    if (m_rxOnly && m_txOnly) {
        theLog.Print(CLog::kError, "Antenna %d is RX only and TX only", m_id);
        ok = false;
    }
    if (m_sharedTX && m_rxOnly) {
        theLog.Print(CLog::kError, "Antenna %d is RX only and shared for TX", m_id);
        ok = false;
    }

    // 14. Every relay number must name a relay of a configured switch.
    for (const CAntennaControl& control : m_controls) {
        for (const CAntennaStation& entry : control.stations) {
            // No message is printed here for a bad relay number; the antenna's result only turns
            // false.
            for (const std::vector<int32_t>* list : {&entry.relays, &entry.rxRelays, &entry.persistentRelays})
                for (int32_t relay : *list)
                    if (!model::Relays().CheckRelay(relay)) ok = false;
        }
    }
    return ok;
}

// Must run after Check, since it reads m_alternates as indices; entries outside the list and the
// antenna's own index are skipped.
bool CAntenna::PropagateToAlternates() {
    for (int32_t b : m_alternates) {
        if (b < 0 || b >= theAntennas.GetCount() || b == m_index) continue;
        CAntenna* other = theAntennas.GetAt(b);
        // Example: A with alternates {B, C} gives B the entries C and A, and C the entries B and
        // A, so the three end up listing one another.
        for (int32_t x : m_alternates)
            if (x != b) InsertSorted(other->m_alternates, x);
        InsertSorted(other->m_alternates, m_index);
        if (!other->m_shortName) other->m_shortName = m_shortName;
        if (!other->m_longName) other->m_longName = m_longName;
        // An alternate whose own template name found no template takes this template but keeps its
        // own name.
        if (!other->m_template) {
            other->m_template = m_template;
            if (!other->m_templateName) other->m_templateName = m_templateName;
        }
        // Rotator ID and index are copied together so the pair stays consistent.
        if (other->m_rotator == -1) {
            other->m_rotator = m_rotator;
            other->m_rotatorIndex = m_rotatorIndex;
        }
        if (other->m_inUse.empty()) other->m_inUse = m_inUse;
    }
    return true;
}

// Both matrices are count by count, row-major, indexed by antenna index; count must be the number
// of antennas the indices refer to.
void CAntenna::CheckSymmetry(std::vector<uint8_t>& conflicts, std::vector<uint8_t>& fast, int count) const {
    const int a = m_index;
    auto mark = [&](std::vector<uint8_t>& matrix, const std::vector<int32_t>& list,
                    const std::vector<int32_t>& (CAntenna::*reverse)() const, const char* format) {
        for (int32_t x : list) {
            // Entries outside 0..count-1 are skipped so they never index past the matrix.
            if (x < 0 || x >= count) continue;
            const CAntenna* other = theAntennas.GetAt(x);
            // Relies on the other antenna's list being sorted, as Check leaves it. Example: A
            // lists B as a conflict but B does not list A; the one-sided line is logged and both
            // cells are still set.
            if (!ContainsSorted((other->*reverse)(), a))
                theLog.Print(CLog::kError, format, m_id, other->GetID());
            matrix[static_cast<size_t>(a) * count + x] = 1;
            matrix[static_cast<size_t>(x) * count + a] = 1;
        }
    };
    mark(conflicts, m_conflicts, &CAntenna::GetConflicts, "Antenna %d conflicts with %d but the reverse is not true");
    mark(fast, m_fast, &CAntenna::GetFast, "Antenna %d has fast transition with %d but the reverse is not true");
}

void CAntenna::ResolveStations() {
    for (CAntennaControl& control : m_controls)
        for (CAntennaStation& entry : control.stations)
            if (const CRadio* radio = theRadios.Find(entry.station, entry.radio))
                entry.binding = radio->GetIndex();
            else
                entry.binding = -1;
}

void CAntenna::BuildServedMask(int radioCount) {
    // Example: 70 radios give (70 + 63) / 64 = 2 words per row; an antenna with 3 ranges gets (3 +
    // 1) * 2 = 8 words, the last two forming the any-range row.
    m_maskWords = (radioCount + 63) / 64;
    m_servedMask.assign(static_cast<size_t>(m_maskWords) * (m_controls.size() + 1), 0);
    // The last row collects the union of all ranges' bits.
    uint64_t* const any = m_servedMask.data() + m_controls.size() * m_maskWords;   // some range
    for (size_t c = 0; c < m_controls.size(); ++c)
        for (const CAntennaStation& entry : m_controls[c].stations)
            if (entry.binding >= 0 && entry.binding < radioCount) {
                // Example: binding 70 sets bit 6 of word 1 in range c's row and in the any-range
                // row.
                m_servedMask[c * m_maskWords + entry.binding / 64] |= uint64_t(1) << (entry.binding % 64);
                any[entry.binding / 64] |= uint64_t(1) << (entry.binding % 64);
            }
}

bool CAntenna::RangeServesRadio(const CRadio& radio, int range) const {
    return FindStationEntry(radio, range) >= 0;
}

int CAntenna::FindStationEntry(const CRadio& radio, int range) const {
    // A range number outside the controls gives -1 instead of indexing past m_controls.
    if (range < 0 || range >= GetControlCount()) return -1;
    const int32_t index = radio.GetIndex();
    const std::vector<CAntennaStation>& stations = m_controls[range].stations;
    for (size_t i = 0; i < stations.size(); ++i)
        if (stations[i].binding == index) return static_cast<int>(i);
    return -1;
}

bool CAntenna::SharesControlWith(const CRadio& main, const CRadio& sub, const CAntenna& other) const {
    // A TX-only partner or a conflicting pair never shares, whatever the ranges say.
    if (other.m_txOnly || theAntennas.ConflictsWith(m_index, other.m_index)) return false;
    const bool sameFrequency = main.UsesMainFrequency();
    for (int i = 0; i < GetControlCount(); ++i) {
        if (!RangeServesRadio(main, i)) continue;
        for (int j = 0; j < other.GetControlCount(); ++j) {
            if (!other.RangeServesRadio(sub, j)) continue;
            // When the main radio does not use the main frequency, any pair of serving ranges
            // suffices; otherwise the two ranges must overlap, so 7000..7300 with 14000..14350
            // does not count.
            if (!sameFrequency || RangesOverlap(m_controls[i], other.m_controls[j])) return true;
        }
    }
    return false;
}

bool CAntenna::InSameGroup(const CAntenna& other) const {
    // Two antennas outside shared groups always match; one inside and one outside never do.
    if (!m_inSharedGroup && !other.m_inSharedGroup) return true;
    return m_inSharedGroup && other.m_inSharedGroup && m_system == other.m_system;
}

bool CAntenna::IsOnList() const {
    // A stale or unset index (-1) fails, since the list must hold this exact record at m_index.
    return m_index >= 0 && m_index < theAntennas.GetCount() && theAntennas.GetAt(m_index) == this;
}

int32_t CAntenna::GetUniqueIndex() const {
    if (!IsOnList()) {
        theLog.Print(CLog::kError, "Internal error - Antenna %d not found on list", m_id);
        return -1;
    }
    return theAntennas.GetUniqueIndexOf(m_index);
}

int32_t CAntenna::GetSharedTXIndex() const {
    if (!IsOnList()) {
        theLog.Print(CLog::kError, "Internal error - Shared TX Antenna %d not found on list", m_id);
        return -1;
    }
    return theAntennas.GetSharedTXIndexOf(m_index);
}

void CAntenna::WriteConfiguration(JsonWriter& writer, int32_t frequency) const {
    writer.AddInt("Antenna", m_id);
    writer.AddOptionalString("ShortName", m_shortName);
    writer.AddOptionalString("LongName", m_longName);
    writer.BeginNamedArray("Description");
    if (!m_inUse.empty()) {
        // A combined antenna describes each of its components in turn instead of itself; component
        // indices outside the list are skipped.
        for (int32_t component : m_inUse)
            if (component >= 0 && component < theAntennas.GetCount())
                theAntennas.GetAt(component)->WriteDescription(writer, frequency);
    } else {
        WriteDescription(writer, frequency);
    }
    writer.EndArray();
    // Group members are written only when some system lists the antenna.
    if (m_system) {
        writer.AddInt("Group", m_system->GetID());
        writer.AddOptionalInt("Antennas", m_system->GetAntennas());
        writer.AddBool("Additive", m_additive);
    }
}

void CAntenna::WriteDescription(JsonWriter& writer, int32_t frequency) const {
    writer.BeginObject();
    if (m_template) {
        writer.AddOptionalString("Manufacturer", m_template->GetManufacturer());
        writer.AddOptionalString("Model", m_template->GetModel());
        writer.AddOptionalString("Type", m_template->GetType());
        // -1 means the template has no data for this frequency, and the element, width and lobe
        // members are then left out.
        const int info = m_template->FindInfo(frequency);
        if (info >= 0) {
            writer.AddOptionalInt("Elements", m_template->GetElements(info));
            writer.AddOptionalInt("3dBWidth", m_template->Get3dBWidth(info));
            writer.AddOptionalInt("Lobes", m_template->GetLobes(info));
        }
    }
    if (!m_inUse.empty()) {
        writer.BeginNamedArray("InUse");
        for (int32_t component : m_inUse) writer.AddIntElement(component);
        writer.EndArray();
    }
    // With a rotator the offset goes out as "Offset" (0 for an electrical rotator); without one
    // the same m_offset is sent as a fixed "Direction".
    if (m_rotator != -1) {
        writer.AddInt("Rotator", m_rotator);
        // An electrical rotator points the antennas of its system; each keeps its own direction.
        const bool electrical = m_rotatorIndex >= 0 && m_rotatorIndex < theRotors.GetCount() &&
                                !theRotors.GetAt(m_rotatorIndex)->IsMotorDriven();
        writer.AddOptionalInt("Offset", electrical ? 0 : m_offset);
    } else {
        writer.AddInt("Direction", m_offset);
    }
    writer.EndObject();
}
