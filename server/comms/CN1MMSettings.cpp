/*
 * Holds the address-to-station mappings read from the configuration. Read builds one CN1MMMapping
 * per array element and keeps only those with both an address and a station. Find and FindStation
 * scan the kept mappings in order for the first exact address match.
 */
#include "server/comms/CN1MMSettings.h"

#include <string_view>

#include "json/JsonValue.h"
#include "server/log/CLog.h"
#include "server/model/ConfigArrays.h"

CN1MMSettings theN1MMSettings;

CN1MMMapping::CN1MMMapping(const JsonValue* object) {
    // Anything but an object leaves both fields unset, so the mapping is invalid and Read logs and
    // drops it.
    if (!object || object->GetType() != JSON_OBJECT) return;
    for (const JsonValue* label = object->GetChild(); label; label = label->GetNext()) {
        const std::string_view key = label->GetTextView();
        if (key == "Address") {
            m_address = label->GetString();
        } else if (key == "Station") {
            m_station = label->GetNumber();
        } else if (key != "_comment") {
            theLog.Print(CLog::kInfo, "N1MM Logger mapping contains unknown item %s",
                         label->GetText());
        }
    }
}

int32_t CN1MMMapping::Matches(const std::string& address) const {
    return (m_address && *m_address == address) ? m_station : -1;
}

bool CN1MMSettings::Read(const JsonValue* array) {
    // A missing or non-record section is not an error: the list stays as it was and the result is
    // still true.
    if (!IsRecordArray(array)) return true;
    for (const JsonValue* element = array->GetChild(); element; element = element->GetNext()) {
        CN1MMMapping mapping(element);
        if (mapping.IsValid()) {
            m_mappings.push_back(std::move(mapping));
        } else {
            theLog.Print(CLog::kError, "N1MM Logger mapping has no address or station");
        }
    }
    return true;
}

CN1MMMapping* CN1MMSettings::Find(const std::string& address) {
    for (CN1MMMapping& mapping : m_mappings) {
        // Read keeps no mapping with station -1, so -1 from Matches only ever means the address
        // differs.
        if (mapping.Matches(address) != -1) return &mapping;
    }
    return nullptr;
}

int32_t CN1MMSettings::FindStation(const std::string& address) {
    const CN1MMMapping* mapping = Find(address);
    return mapping ? mapping->GetStation() : -1;
}
