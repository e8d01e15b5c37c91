/*
 * Holds the named antenna templates and finds one by exact name; Read keeps only templates whose
 * Name key was present.
 */
#include "server/model/CAntennaTemplateList.h"

#include "json/JsonValue.h"
#include "server/log/CLog.h"

CAntennaTemplateList theTemplates;

bool CAntennaTemplateList::Read(const JsonValue* value) {
    if (!value) return true;
    if (value->GetType() != JSON_ARRAY) {
        value->TypeMismatch(JSON_ARRAY);
        return true;
    }
    for (const JsonValue* element = value->GetChild(); element; element = element->GetNext()) {
        auto antennaTemplate = std::make_unique<CAntennaTemplate>(element);
        if (antennaTemplate->HasName())
            m_templates.push_back(std::move(antennaTemplate));
        else
            theLog.Print(CLog::kError, "Antenna template has no name");
    }
    return true;
}

const CAntennaTemplate* CAntennaTemplateList::FindByName(std::string_view name) const {
    for (const auto& t : m_templates)
        if (t->GetName() && *t->GetName() == name) return t.get();
    return nullptr;
}
