// Public. The antenna templates of the configuration (the global theTemplates), in file order.
// Filled while the configuration is read on the user-interface thread; read-only afterwards.
#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "server/model/CAntennaTemplate.h"

class CAntennaTemplateList {
public:
    /// Reads the "Templates" section: a template without a name is logged and dropped. Always
    /// true: a dropped template is not a configuration error.
    bool Read(const JsonValue* value);
    /// The first template whose name equals the text exactly (case matters), or null.
    const CAntennaTemplate* FindByName(std::string_view name) const;

    int GetCount() const { return static_cast<int>(m_templates.size()); }
    const CAntennaTemplate* GetAt(int index) const { return m_templates[index].get(); }

    /// Tests only: forgets every template.
    void Clear() { m_templates.clear(); }

private:
    std::vector<std::unique_ptr<CAntennaTemplate>> m_templates;
};

extern CAntennaTemplateList theTemplates;
