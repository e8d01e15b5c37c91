/*
 * Reads rotator records from the configuration, then numbers and checks them. Number sets each
 * rotor's index to its list position and logs repeated IDs. Resolve then runs Check on every
 * rotor, which maps the control text to a type and validates by type. An electrical rotor must be
 * used only by antennas in one antenna system, and a test rotor gets a start position. Any other
 * type needs a known model and a comm port, and gets a default address when none is given. Number
 * has to come first because CheckElectrical searches the antennas by the rotor's index.
 */
#include "server/model/CRotor.h"

#include <algorithm>
#include <string_view>
#include <strings.h>

#include "json/JsonValue.h"
#include "server/log/CLog.h"
#include "server/model/ConfigArrays.h"
#include "server/model/CAntennaList.h"
#include "server/model/CRotorList.h"

CRotorList theRotors;

namespace {

// The control texts, compared exactly; the position is the control type.
constexpr const char* kControls[] = {"Electrical", "Test", "Serial"};

// The controller models, compared without regard to case; the position is ZEVO Rotator's type
// code.
constexpr const char* kModels[] = {
    "None",      "DCU1",      "RotorEZ",   "RT21",      "Yaesu",       "AlfaSpid",  "AlfaSpid ROT2",
    "Orion",     "RC2800P-A", "RC2800P-X", "Prosistel", "Prosistel C", "Prosistel D",
};

// The address given to a serial rotor when its record names none.
constexpr const char* kDefaultAddress = "127.0.0.1";

}  // namespace

CRotor::CRotor(const JsonValue* object) {
    // Communications and _comment are accepted and ignored; any other unknown key is logged. The
    // optional text fields stay unset unless given, which is what Check and CheckSerial test.
    ForEachMember(object, [&](std::string_view key, const JsonValue* label) {
        if (key == "ID") {
            m_id = label->GetNumber();
        } else if (key == "ShortName") {
            m_shortName = label->GetString();
        } else if (key == "LongName") {
            m_longName = label->GetString();
        } else if (key == "Invisible") {
            m_invisible = label->GetBool();
        } else if (key == "HasStop") {
            m_hasStop = label->GetBool();
        } else if (key == "CCWLimit") {
            m_ccwLimit = label->GetNumber();
        } else if (key == "Rotation") {
            m_rotation = label->GetNumber();
        } else if (key == "Control") {
            m_control = label->GetString();
        } else if (key == "Address") {
            m_address = label->GetString();
        } else if (key == "CommPort") {
            m_commPort = label->GetString();
        } else if (key == "Model") {
            m_model = label->GetString();
        } else if (key == "Poll") {
            m_poll = label->GetNumber();
        } else if (key != "Communications" && key != "_comment") {
            theLog.Print(CLog::kInfo, "Rotator contains unknown item %s", label->GetText());
        }
    });
}

bool CRotor::CheckElectrical() {
    int32_t position = -1;
    // The same position variable is passed to every FindNextWithRotator call, starting from -1.
    const CAntenna* first = theAntennas.FindNextWithRotator(m_index, position);
    // A rotor that no antenna uses is logged but does not fail the check.
    if (!first) {
        theLog.Print(CLog::kError, "Electrical Rotator %d is not used by any antennas", m_id);
        return true;
    }
    // The first antenna's system becomes the rotor's system, and every later antenna must share
    // it.
    m_system = first->GetSystem();
    if (!m_system) {
        theLog.Print(CLog::kError,
                     "Antenna %d uses electrical rotator %d but is not part of an antenna system",
                     first->GetID(), m_id);
        return false;
    }
    while (const CAntenna* next = theAntennas.FindNextWithRotator(m_index, position)) {
        if (next->GetSystem() != m_system) {
            theLog.Print(CLog::kError,
                         "Not all antennas using electrical rotator %d are part of the same "
                         "antenna system",
                         m_id);
            return false;
        }
    }
    return true;
}

bool CRotor::CheckSerial() {
    bool ok = true;
    // Models are compared without regard to case, and the index is the list position. For example,
    // "yaesu" gives 4.
    if (m_model) {
        const auto* begin = std::begin(kModels);
        const auto* found = std::find_if(begin, std::end(kModels), [this](const char* name) {
            return strcasecmp(name, m_model->c_str()) == 0;
        });
        if (found == std::end(kModels)) {
            theLog.Print(CLog::kError, "Rotator model %s is unknown", m_model->c_str());
            ok = false;
        } else {
            m_modelIndex = int32_t(found - begin);
        }
    }
    // The address default is set even when the other checks below fail.
    if (!m_address) m_address = kDefaultAddress;
    // ok gathers the faults, so a rotor missing both comm port and model logs both before
    // returning false.
    if (!m_commPort) {
        theLog.Print(CLog::kError, "Comm port must be specified for TCP rotator");
        ok = false;
    }
    if (!m_model) {
        theLog.Print(CLog::kError, "Rotator model must be specified for TCP rotator");
        ok = false;
    }
    return ok;
}

bool CRotor::Check() {
    if (!m_control) {
        theLog.Print(CLog::kError, "Rotator %d has no control information", m_id);
        return false;
    }
    const auto* begin = std::begin(kControls);
    // Controls must match exactly, so "serial" is rejected as unknown.
    const auto* found = std::find_if(begin, std::end(kControls),
                                     [this](const char* name) { return *m_control == name; });
    if (found == std::end(kControls)) {
        theLog.Print(CLog::kError, "Rotor %d has unknown control type %s", m_id, m_control->c_str());
        return false;
    }
    // The control type is the position in kControls: Electrical 0, Test 1, Serial 2.
    m_controlType = int32_t(found - begin);
    switch (m_controlType) {
        case kElectrical:
            return CheckElectrical();
        case kTest: {
            // Starts half way round, on a multiple of ten degrees; wide values saturate.
            const int64_t start = (int64_t(m_rotation) / 2 + m_ccwLimit) / 10 * 10;
            // Worked example: Rotation 450 with CCWLimit 0 gives 225, which rounds down to 220.
            // Division truncates toward zero, so a result of -15 becomes -10.
            m_position = m_target = int32_t(std::clamp<int64_t>(start, INT32_MIN, INT32_MAX));
            return true;
        }
        default:
            return CheckSerial();
    }
}

bool CRotorList::Read(const JsonValue* array) {
    if (!IsRecordArray(array)) return true;
    for (const JsonValue* element = array->GetChild(); element; element = element->GetNext()) {
        auto rotor = std::make_unique<CRotor>(element);
        // A record that HasID rejects is logged and dropped, and the rotors that pass keep their
        // file order.
        if (rotor->HasID()) {
            m_rotors.push_back(std::move(rotor));
        } else {
            theLog.Print(CLog::kError, "Rotator has no ID");
        }
    }
    return true;
}

// Must run before Resolve, since CheckElectrical looks antennas up by the index set here.
void CRotorList::Number() {
    for (size_t i = 0; i < m_rotors.size(); ++i) {
        m_rotors[i]->SetIndex(int32_t(i));
        // Antennas and messages name a rotator by its ID, which only ever finds the first.
        if (Find(m_rotors[i]->GetID()) != m_rotors[i].get()) {
            theLog.Print(CLog::kInfo, "Rotator %d is defined more than once", m_rotors[i]->GetID());
        }
    }
}

bool CRotorList::Resolve() {
    bool ok = true;
    // Every rotor is checked even after one fails, so all faults appear in the log.
    for (const auto& rotor : m_rotors) {
        if (!rotor->Check()) ok = false;
    }
    return ok;
}

CRotor* CRotorList::Find(int32_t id) const {
    // A linear search that returns the first rotor with the ID, or null when there is none.
    for (const auto& rotor : m_rotors) {
        if (rotor->GetID() == id) return rotor.get();
    }
    return nullptr;
}
