/*
 * Loads the radio records from the configuration array and checks them once loading is done.
 * Resolve fails on an empty list, logs any station/radio pair that appears more than once, gives
 * each record its list position as its index and checks it. Partnerships are resolved only after
 * every record has passed.
 */
#include "server/model/CRadioList.h"

#include "json/JsonValue.h"
#include "server/log/CLog.h"
#include "server/model/ConfigArrays.h"

CRadioList theRadios;

bool CRadioList::Read(const JsonValue* array) {
    if (!IsRecordArray(array)) return true;
    for (const JsonValue* element = array->GetChild(); element; element = element->GetNext()) {
        m_radios.push_back(std::make_unique<CRadio>(element));
    }
    return true;
}

CRadio* CRadioList::Find(int32_t station, int32_t radio) const {
    for (const auto& record : m_radios) {
        if (record->Matches(station, radio)) return record.get();
    }
    return nullptr;
}

bool CRadioList::Resolve() {
    if (m_radios.empty()) {
        theLog.Print(CLog::kError, "There are no stations in the configuration");
        return false;
    }
    // A pair that stands twice is kept, but its numbers only ever find the first record.
    for (const auto& radio : m_radios) {
        // Find returns the first match, so only the later copies of a repeated pair are logged.
        if (Find(radio->GetStation(), radio->GetRadio()) != radio.get()) {
            theLog.Print(CLog::kInfo, "Station %d radio %d is defined more than once",
                         radio->GetStation(), radio->GetRadio());
        }
    }
    // Numbering and the per-record checks finish for the whole list before the partner loop
    // starts, so every record has its index before any partnership is resolved.
    for (size_t i = 0; i < m_radios.size(); ++i) {
        m_radios[i]->SetIndex(int32_t(i));
        if (!m_radios[i]->Resolve()) return false;
    }
    for (const auto& radio : m_radios) {
        if (!radio->ResolvePartners()) return false;
    }
    return true;
}
