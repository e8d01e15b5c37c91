// One operator function definition of the "Functions" section: its ID, kind ("Name"), button
// texts and parameters, and after loading the handler that carries it out. Read on the
// user-interface thread while the configuration loads; owned by theFunctions for the whole run.
// The definition owns its handler.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "server/engine/CUFunc.h"

class JsonValue;
class JsonWriter;
class CRadio;

class CFunction {
public:
    /// A definition filled from an object node; null, a non-object or an empty object gives
    /// the defaults.
    explicit CFunction(const JsonValue* object);

    /// A name is given and the ID is 0 or more.
    bool HasID() const { return m_name.has_value() && m_id >= 0; }
    int32_t GetID() const { return m_id; }
    int32_t GetPosition() const { return m_position; }
    void SetPosition(int32_t position) { m_position = position; }
    const std::optional<std::string>& GetName() const { return m_name; }
    const std::optional<std::string>& GetShortName() const { return m_shortName; }
    const std::optional<std::string>& GetLongName() const { return m_longName; }
    const std::vector<int32_t>& GetIntParams() const { return m_intParams; }
    const std::vector<std::string>& GetStringParams() const { return m_stringParams; }
    /// The handler, or null for an unknown kind (or before the post-load step).
    CUFunc* GetHandler() const { return m_handler.get(); }

    /// Creates the handler that the name calls for; an unknown name is logged and leaves the
    /// definition without one. Always true.
    bool CreateHandler();
    /// The members of one "Functions" entry of a Configuration message; nothing without a
    /// handler.
    void Write(JsonWriter& writer) const;
    /// A press: the handler's Execute; nothing without a handler.
    void Execute(int32_t state, int32_t station, int32_t radio);
    /// The handler's state for a station/radio; 1 without a handler.
    void GetState(CRadio* radio, int32_t& state) const;

private:
    int32_t m_id = -1;
    int32_t m_position = -1;
    std::optional<std::string> m_name;
    std::optional<std::string> m_shortName;
    std::optional<std::string> m_longName;
    std::vector<int32_t> m_intParams;
    std::vector<std::string> m_stringParams;
    std::unique_ptr<CUFunc> m_handler;
};
