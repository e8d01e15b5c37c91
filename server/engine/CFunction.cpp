/*
 * Operator function definitions are read from the "Functions" section into theFunctions, one
 * CFunction per entry. After loading, CreateAll numbers them by file position and builds each
 * handler by matching its Name against a fixed table of kinds. It also registers the list as the
 * engine's commit hook and as the layouts' ID lookup. A press (Execute), a state query (GetState)
 * and a Configuration entry (Write) then pass from the definition to its handler, and a definition
 * with an unknown kind has no handler, so each of these skips it.
 */
#include "server/engine/CFunction.h"

#include <string_view>

#include "json/JsonValue.h"
#include "json/JsonWriter.h"
#include "server/log/CLog.h"
#include "server/engine/CFunctionList.h"
#include "server/engine/EngineSeams.h"
#include "server/model/CAntennaList.h"
#include "server/model/CRadioList.h"
#include "server/model/ConfigArrays.h"

// The single list for the run; CreateAll registers its address with the engine and the model.
CFunctionList theFunctions;

namespace {

// Gives every kind the same factory signature, so kKinds can hold plain function pointers; T needs
// a constructor that takes the int and string parameters.
template <class T>
std::unique_ptr<CUFunc> Create(const IntParams& ints, const StringParams& strings) {
    return std::make_unique<T>(ints, strings);
}

// The kinds of handler, in the order in which names are compared.
struct FunctionKind {
    const char* name;
    std::unique_ptr<CUFunc> (*create)(const IntParams&, const StringParams&);
};
// Names are compared exactly with == and the first match wins; a name missing from this table
// leaves its definition without a handler.
const FunctionKind kKinds[] = {
    {"AntennaSwap", &Create<CUFuncSwap>},     {"RXTX", &Create<CUFuncRXTX>},
    {"Store", &Create<CUFuncStore>},          {"Recall", &Create<CUFuncRecall>},
    {"Share", &Create<CUFuncShare>},          {"Relay", &Create<CUFuncRelay>},
    {"Extra", &Create<CUFuncExtra>},          {"Inhibit", &Create<CUFuncInhibit>},
    {"Partner", &Create<CUFuncPartner>},      {"AltActive", &Create<CUFuncAltActive>},
    {"Scenario", &Create<CUFuncScenario>},
};

}  // namespace

CFunction::CFunction(const JsonValue* object) {
    if (!object || object->GetType() != JSON_OBJECT) return;
    // Members are taken in document order, so a key given twice keeps its last value; DisplayName
    // and _comment are accepted without effect, and any other unknown key is only logged.
    for (const JsonValue* label = object->GetChild(); label; label = label->GetNext()) {
        const std::string_view key = label->GetTextView();
        if (key == "ID") {
            m_id = label->GetNumber();
        } else if (key == "Name") {
            m_name = label->GetString();
        } else if (key == "ShortName") {
            m_shortName = label->GetString();
        } else if (key == "LongName") {
            m_longName = label->GetString();
        } else if (key == "IntParams") {
            ReadIntArray(label, m_intParams);
        } else if (key == "StringParams") {
            ReadStringArray(label, m_stringParams);
        } else if (key != "DisplayName" && key != "_comment") {
            theLog.Print(CLog::kInfo, "Function contains unknown item %s", label->GetText());
        }
    }
}

// A definition without a Name matches nothing and is logged with an empty name; the result is true
// either way, so loading continues past unknown kinds.
bool CFunction::CreateHandler() {
    for (const FunctionKind& kind : kKinds) {
        if (m_name && *m_name == kind.name) {
            m_handler = kind.create(m_intParams, m_stringParams);
            return true;
        }
    }
    theLog.Print(CLog::kError, "Unknown function %s", m_name ? m_name->c_str() : "");
    return true;
}

void CFunction::Write(JsonWriter& writer) const {
    if (!m_handler) return;
    writer.AddInt("Function", m_id);
    writer.AddOptionalString("ShortName", m_shortName);
    writer.AddOptionalString("LongName", m_longName);
    writer.AddBool("Momentary", m_handler->IsMomentary());
    writer.AddBool("Alternate", m_handler->IsAlternate());
}

void CFunction::Execute(int32_t state, int32_t station, int32_t radio) {
    // The Acting scope is built before the handler runs and lasts until the function returns, so
    // it also spans the clients' update; UpdateAll runs even when there is no handler.
    const CAntennaList::Acting acting(theAntennas, theRadios.Find(station, radio));
    if (m_handler) m_handler->Execute(state, station, radio);
    engine::Clients().UpdateAll();
}

void CFunction::GetState(CRadio* radio, int32_t& state) const {
    if (!m_handler) {
        state = FUNCTION_OFF;
        return;
    }
    m_handler->GetState(radio, state);
}

bool CFunctionList::Read(const JsonValue* array) {
    // A value that IsRecordArray rejects reads nothing and still succeeds; kept definitions are
    // appended, so list order is file order.
    if (!IsRecordArray(array)) return true;
    for (const JsonValue* element = array->GetChild(); element; element = element->GetNext()) {
        auto function = std::make_unique<CFunction>(element);
        if (function->HasID()) {
            m_functions.push_back(std::move(function));
        } else {
            theLog.Print(CLog::kError, "Function has no name or ID");
        }
    }
    return true;
}

bool CFunctionList::CreateAll() {
    // From now on the engine tells the handlers about committed selections.
    engine::SetCommitHook(this);
    // and the layouts, resolved after this, find their functions here.
    model::SetFunctions(this);
    // A definition's position is its index in m_functions, set here for every definition,
    // duplicates included.
    for (size_t i = 0; i < m_functions.size(); ++i) {
        CFunction& function = *m_functions[i];
        function.SetPosition(int32_t(i));
        // Messages and layouts name a function by its ID, which only ever finds the first.
        if (Find(function.GetID()) != &function) {
            theLog.Print(CLog::kInfo, "Function %d is defined more than once", function.GetID());
        }
        function.CreateHandler();
    }
    return true;
}

void CFunctionList::OnSelectionsCommitted() {
    for (const auto& function : m_functions) {
        if (CUFunc* handler = function->GetHandler()) handler->OnSelectionsCommitted();
    }
}

CFunction* CFunctionList::Find(int32_t id) const {
    for (const auto& function : m_functions) {
        if (function->GetID() == id) return function.get();
    }
    return nullptr;
}
