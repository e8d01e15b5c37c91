/*
 * Builds each radio record from its JSON element and, once every radio exists, links it to the
 * others and checks it. The constructors store station/radio references, switch ports, alternate
 * rules and relay entries as read. Resolve turns the references into pointers into theRadios,
 * binds the sub-receiver and alternate receiver both ways, checks alternate antenna IDs against
 * theAntennas, and checks the relay ranges. ResolvePartners reads the partner lists that Resolve
 * filled on every radio, so it runs after all of them are resolved. At run time IsInhibitedWith
 * decides whether two radios inhibit each other from the resolved lists, the TX ranges and the
 * inhibit busses.
 */
#include "server/model/CRadio.h"

#include <algorithm>
#include <string_view>

#include "json/JsonValue.h"
#include "server/log/CLog.h"
#include "server/model/CAntennaList.h"
#include "server/model/CRadioList.h"
#include "server/model/ConfigArrays.h"
#include "server/model/CRelativeAntennaList.h"

namespace {

// Compares pointers, so a record is found only by identity, not by its station/radio pair.
bool Contains(const std::vector<CRadio*>& list, const CRadio* radio) {
    return std::find(list.begin(), list.end(), radio) != list.end();
}

}  // namespace

// unknownFormat lets each list (Always, SameBand, Partner, AltActive) log unknown keys in its own
// wording. Keys left out stay -1 and are looked up as given.
CStationRadio::CStationRadio(const JsonValue* object, const char* unknownFormat) {
    ForEachMember(object, [&](std::string_view key, const JsonValue* label) {
        if (key == "Station") {
            m_station = label->GetNumber();
        } else if (key == "Radio") {
            m_radio = label->GetNumber();
        } else {
            theLog.Print(CLog::kInfo, unknownFormat, label->GetText());
        }
    });
}

// "Port" and "Radio" both write m_port.
CSwitchPort::CSwitchPort(const JsonValue* object) {
    ForEachMember(object, [&](std::string_view key, const JsonValue* label) {
        if (key == "Switch") {
            m_switch = label->GetNumber();
        } else if (key == "Port" || key == "Radio") {
            m_port = label->GetNumber();
        } else {
            theLog.Print(CLog::kInfo, "Radio switches info contains unknown item %s",
                         label->GetText());
        }
    });
}

// Antenna IDs are kept as plain numbers here and are only checked by ResolveAlternates.
CRadioAlternate::CRadioAlternate(const JsonValue* object) {
    ForEachMember(object, [&](std::string_view key, const JsonValue* label) {
        if (key == "UpperFrequency") {
            m_upper = label->GetNumber();
        } else if (key == "LowerFrequency") {
            m_lower = label->GetNumber();
        } else if (key == "OtherAntennas") {
            ReadIntArray(label, m_otherAntennas);
        } else if (key == "ThisAntennas") {
            ReadIntArray(label, m_thisAntennas);
        } else if (key == "Antenna") {
            m_antennaID = label->GetNumber();
        } else {
            theLog.Print(CLog::kInfo, "Radio alternate contains unknown item %s",
                         label->GetText());
        }
    });
}

// With the defaults -1 and INT32_MAX, an entry without bounds covers every frequency from -1 up.
CRadioRelays::CRadioRelays(const JsonValue* object) {
    ForEachMember(object, [&](std::string_view key, const JsonValue* label) {
        if (key == "UpperFrequency") {
            m_upper = label->GetNumber();
        } else if (key == "LowerFrequency") {
            m_lower = label->GetNumber();
        } else if (key == "Set") {
            ReadIntArray(label, m_set);
        } else if (key == "Reset") {
            ReadIntArray(label, m_reset);
        } else if (key == "Extra") {
            ReadIntArray(label, m_extra);
        } else {
            theLog.Print(CLog::kInfo, "Radio relays contains unknown item %s", label->GetText());
        }
    });
}

CRadio::CRadio(const JsonValue* object) {
    ++s_selectionEpoch;   // a new station: nothing worked out from the old one holds
    ForEachMember(object, [&](std::string_view key, const JsonValue* label) {
        if (key == "Station") {
            m_station = label->GetNumber();
        } else if (key == "Radio") {
            m_radio = label->GetNumber();
        } else if (key == "Interrupt") {
            m_interrupt = label->GetBool();
        } else if (key == "Always") {
            ReadEntries(label, m_always, "Radio Always contains unknown item %s");
        } else if (key == "SameBand") {
            ReadEntries(label, m_sameBand, "Radio SameBand contains unknown item %s");
        } else if (key == "Alternate") {
            ReadEntries(label, m_alternates);
        } else if (key == "Partner") {
            ReadEntries(label, m_partners, "Radio Partner contains unknown item %s");
        } else if (key == "SubReceiver") {
            m_subReceiverNumber = label->GetNumber();
        } else if (key == "UseMainFreq") {
            m_useMainFreq = label->GetBool();
        } else if (key == "PersistSubReceiver") {
            m_persistSubReceiver = label->GetBool();
        } else if (key == "AltReceiver") {
            m_altReceiverNumber = label->GetNumber();
        } else if (key == "AltActive") {
            ReadEntries(label, m_altActives, "AltActive contains unknown item %s");
        } else if (key == "Relays") {
            ReadEntries(label, m_relays);
        } else if (key == "OutOfBand") {
            m_outOfBand = label->GetBool();
        } else if (key == "Switches" || key == "Ports") {
            ReadEntries(label, m_switchPorts);
        } else if (key == "ReceiveDelay") {
            m_receiveDelay = label->GetNumber();
        } else if (key == "InhibitBuss") {
            ReadIntArray(label, m_inhibitBusses);
        } else if (key == "InhibitOnlyOnTransmit") {
            m_inhibitOnlyOnTransmit = label->GetBool();
        } else {
            theLog.Print(CLog::kInfo, "Radio contains unknown item %s", label->GetText());
        }
    });
}

// Each entry is looked up by station/radio. One that is missing, or that names this radio, is
// logged and skipped; every other one is appended in file order. Duplicates are not filtered, so
// an entry listed twice appears twice. ok is only ever cleared, so one flag gathers faults across
// calls.
void CRadio::ResolveRadios(const std::vector<CStationRadio>& entries,
                           std::vector<CRadio*>& resolved, const char* missingFormat,
                           const char* selfFormat, bool& ok) {
    for (const CStationRadio& entry : entries) {
        CRadio* found = theRadios.Find(entry.GetStation(), entry.GetRadio());
        if (!found) {
            theLog.Print(CLog::kError, missingFormat, m_station, m_radio, entry.GetStation(),
                         entry.GetRadio());
            ok = false;
        } else if (found == this) {
            theLog.Print(CLog::kError, selfFormat, m_station, m_radio);
            ok = false;
        } else {
            resolved.push_back(found);
        }
    }
}

void CRadio::ResolveSubReceiver(bool& ok) {
    // kNone means there was no SubReceiver key. The sub-receiver is always looked up in this
    // radio's own station.
    if (m_subReceiverNumber == kNone) return;
    CRadio* sub = theRadios.Find(m_station, m_subReceiverNumber);
    if (!sub) {
        theLog.Print(CLog::kError,
                     "SubReceiver for station %d radio %d specified nonexistent station %d radio %d",
                     m_station, m_radio, m_station, m_subReceiverNumber);
        ok = false;
        return;
    }
    if (sub == this) {
        theLog.Print(CLog::kError, "Station %d Radio %d is a subreceiver for itself", m_station,
                     m_radio);
        ok = false;
        return;
    }
    // m_mainRadio is set by the first radio whose Resolve binds this sub, so any later claimant is
    // refused.
    if (sub->m_mainRadio) {
        theLog.Print(CLog::kError, "Station %d radio %d is a sub-receiver for more than one radio",
                     m_station, m_subReceiverNumber);
        ok = false;
        return;
    }
    // These two faults are only logged: ok is left as it is and the binding below still goes
    // ahead.
    if (!sub->m_resolvedAlways.empty() || !sub->m_resolvedSameBand.empty()) {
        theLog.Print(CLog::kError, "Station %d radio %d is a sub-receiver and cannot have inhibits",
                     m_station, m_subReceiverNumber);
    }
    if (!sub->m_switchPorts.empty()) {
        theLog.Print(CLog::kError,
                     "Station %d radio %d is a sub-receiver and cannot have switch ports",
                     m_station, m_subReceiverNumber);
    }
    // If either side asks for the main frequency or for persistence, both get it: a main with
    // false and a sub with true leaves both true.
    if (m_useMainFreq || sub->m_useMainFreq) m_useMainFreq = sub->m_useMainFreq = true;
    if (m_persistSubReceiver || sub->m_persistSubReceiver) {
        m_persistSubReceiver = sub->m_persistSubReceiver = true;
    }
    sub->m_mainRadio = this;
    m_subReceiver = sub;
}

// Runs the same checks as ResolveSubReceiver for AltReceiver, but shares neither UseMainFreq nor
// PersistSubReceiver.
void CRadio::ResolveAltReceiver(bool& ok) {
    if (m_altReceiverNumber == kNone) return;
    CRadio* alt = theRadios.Find(m_station, m_altReceiverNumber);
    if (!alt) {
        theLog.Print(CLog::kError,
                     "AltReceiver for station %d radio %d specified nonexistent station %d radio %d",
                     m_station, m_radio, m_station, m_altReceiverNumber);
        ok = false;
        return;
    }
    if (alt == this) {
        theLog.Print(CLog::kError, "Station %d Radio %d is an alt receiver for itself", m_station,
                     m_radio);
        ok = false;
        return;
    }
    if (alt->m_altMainRadio) {
        theLog.Print(CLog::kError, "Station %d radio %d is an alt receiver for more than one radio",
                     m_station, m_altReceiverNumber);
        ok = false;
        return;
    }
    if (!alt->m_resolvedAlways.empty() || !alt->m_resolvedSameBand.empty()) {
        theLog.Print(CLog::kError, "Station %d radio %d is an alt receiver and cannot have inhibits",
                     m_station, m_altReceiverNumber);
    }
    if (!alt->m_switchPorts.empty()) {
        theLog.Print(CLog::kError,
                     "Station %d radio %d is an alt receiver and cannot have switch ports",
                     m_station, m_altReceiverNumber);
    }
    alt->m_altMainRadio = this;
    m_altReceiver = alt;
}

void CRadio::CheckRelays(bool& ok) {
    // With no entries the window spans -1 to INT32_MAX.
    if (m_relays.empty()) {
        m_relaysWindowLower = -1;
        m_relaysWindowUpper = INT32_MAX;
        return;
    }
    for (size_t i = 0; i < m_relays.size(); ++i) {
        const CRadioRelays& a = m_relays[i];
        // The order check applies only when both bounds are given. A failing entry skips its own
        // overlap tests, but earlier entries still compare against it.
        if (a.GetLower() != -1 && a.GetUpper() != -1 && a.GetLower() >= a.GetUpper()) {
            theLog.Print(CLog::kError, "Relays lower frequency %d is not less than upper frequency %d",
                         a.GetLower(), a.GetUpper());
            ok = false;
            continue;
        }
        for (size_t j = i + 1; j < m_relays.size(); ++j) {
            const CRadioRelays& b = m_relays[j];
            // Bounds are inclusive, so shared endpoints count as overlap: 7000-7300 and 7300-14000
            // give 7000 <= 14000 and 7300 >= 7300, an error. An entry with no bounds (-1 to
            // INT32_MAX) overlaps every other entry.
            if (a.GetLower() <= b.GetUpper() && a.GetUpper() >= b.GetLower()) {
                theLog.Print(CLog::kError, "Relays overlap frequencies: %d - %d and %d - %d",
                             a.GetLower(), a.GetUpper(), b.GetLower(), b.GetUpper());
                ok = false;
            }
        }
    }
    // Every frequency change looks the entry up.
    m_relaysWindowLower = INT32_MAX;
    // Upper lies below lower, so no frequency is inside this window.
    m_relaysWindowUpper = -1;
}

void CRadio::ResolveAlternates(bool& ok) {
    // Every ID in both lists and the rule's own antenna must exist in theAntennas. Each missing
    // one is logged and checking carries on.
    for (CRadioAlternate& rule : m_alternates) {
        for (int32_t id : rule.GetOtherAntennas()) {
            if (theAntennas.FindByID(id)) continue;
            theLog.Print(CLog::kError,
                         "Alternate for station %d radio %d specified nonexistent other antenna %d",
                         m_station, m_radio, id);
            ok = false;
        }
        for (int32_t id : rule.GetThisAntennas()) {
            if (theAntennas.FindByID(id)) continue;
            theLog.Print(CLog::kError,
                         "Alternate for station %d radio %d specified nonexistent this antenna %d",
                         m_station, m_radio, id);
            ok = false;
        }
        CAntenna* antenna = theAntennas.FindByID(rule.GetAntennaID());
        if (!antenna) {
            theLog.Print(CLog::kError,
                         "Alternate for station %d radio %d specified nonexistent antenna %d",
                         m_station, m_radio, rule.GetAntennaID());
            ok = false;
        }
        // Stored even when null, so a rule that failed carries no antenna.
        rule.SetAntenna(antenna);
    }
}

bool CRadio::Resolve() {
    // Every step runs even after an earlier one fails, so one pass logs all faults of the record.
    // Binding sub-receivers and alternate receivers writes into other records, so the order in
    // which radios are resolved decides which radio claims a shared receiver.
    bool ok = true;
    m_relativeAntenna = theRelativeAntennas.FindForRadio(m_station, m_radio);
    ResolveRadios(m_always, m_resolvedAlways,
                  "Always for station %d radio %d specified nonexistent station %d radio %d",
                  "Station %d Radio %d is attempting to inhibit itself", ok);
    ResolveRadios(m_sameBand, m_resolvedSameBand,
                  "SameBand for station %d radio %d specified nonexistent station %d radio %d",
                  "Station %d Radio %d is attempting to inhibit itself", ok);
    ResolveAlternates(ok);
    ResolveRadios(m_partners, m_resolvedPartners,
                  "Partner for station %d radio %d specified nonexistent station %d radio %d",
                  "Station %d Radio %d is attempting to partner with itself", ok);
    ResolveSubReceiver(ok);
    ResolveAltReceiver(ok);
    ResolveRadios(m_altActives, m_resolvedAltActives,
                  "AltActive for station %d radio %d specified nonexistent station %d radio %d",
                  "Station %d Radio %d is attempting be an alternate for itself", ok);
    CheckRelays(ok);
    return ok;
}

// Needs every radio's Resolve done first. A listed partner that does not list this radio yet gets
// it added if its own list is empty; a partner already tied to another radio clears ok. Example: A
// lists B and B lists none, so B's list becomes [A]. If B lists C instead, A fails.
bool CRadio::ResolvePartners() {
    bool ok = true;
    for (CRadio* partner : m_resolvedPartners) {
        if (Contains(partner->m_resolvedPartners, this)) continue;
        if (partner->m_resolvedPartners.empty()) {
            partner->m_resolvedPartners.push_back(this);
        } else {
            ok = false;
        }
    }
    // Success needs no conflict and at most one listed partner; two partners, or any conflict, log
    // the same message and fail.
    if (ok && m_resolvedPartners.size() < 2) return true;
    theLog.Print(CLog::kError, "ZEVO II only supports one partner per station");
    return false;
}

// A zero anywhere means unknown, so frequency 0, or a radio without a TX serving range, is never
// contained. Bounds are inclusive.
bool CRadio::TXRangeContains(int32_t frequency) const {
    return frequency != 0 && m_txLower != 0 && m_txUpper != 0 && m_txLower <= frequency &&
           frequency <= m_txUpper;
}

bool CRadio::HasInhibitBuss(int32_t buss) const {
    return std::find(m_inhibitBusses.begin(), m_inhibitBusses.end(), buss) !=
           m_inhibitBusses.end();
}

bool CRadio::IsInhibitedWith(const CRadio& other, int32_t frequency) const {
    // Always inhibits in either direction and at any frequency.
    if (Contains(m_resolvedAlways, &other) || Contains(other.m_resolvedAlways, this)) return true;
    if (frequency == 0) frequency = m_frequency;
    // SameBand, listed by either radio, inhibits only while the frequency lies in the other
    // radio's TX range.
    if (Contains(m_resolvedSameBand, &other) && other.TXRangeContains(frequency)) return true;
    if (Contains(other.m_resolvedSameBand, this) && other.TXRangeContains(frequency)) return true;
    // Any buss number both radios share inhibits regardless of frequency: busses {2, 5} and {5}
    // match on 5.
    for (int32_t buss : m_inhibitBusses) {
        if (other.HasInhibitBuss(buss)) return true;
    }
    return false;
}
