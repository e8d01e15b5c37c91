// A scenario: a named state of the station that enables certain antennas while its conditions
// (which station/radios transmit on the same or on different bands) hold. Read and checked on
// the user-interface thread while the configuration loads; owned by theScenarios for the whole
// run. Evaluating and enabling scenarios belongs to the engine on the worker thread.
#pragma once

#include <cstdint>
#include <vector>

class JsonValue;
class CRadio;

/// A station/radio pair as a scenario names it; both -1 until read.
struct CScenarioRadio {
    int32_t station = -1;
    int32_t radio = -1;
};

/// One alternative under which a scenario is met.
class CScenarioCondition {
public:
    explicit CScenarioCondition(const JsonValue* object);

    const std::vector<CScenarioRadio>& GetSameBandPairs() const { return m_sameBand; }
    const std::vector<CScenarioRadio>& GetDifferentBandPairs() const { return m_differentBand; }
    const std::vector<CRadio*>& GetSameBandRadios() const { return m_sameBandRadios; }
    const std::vector<CRadio*>& GetDifferentBandRadios() const { return m_differentBandRadios; }

private:
    friend class CScenario;
    std::vector<CScenarioRadio> m_sameBand;
    std::vector<CScenarioRadio> m_differentBand;
    std::vector<CRadio*> m_sameBandRadios;
    std::vector<CRadio*> m_differentBandRadios;
};

class CScenario {
public:
    /// A record filled from an object node; null, a non-object or an empty object gives the
    /// defaults.
    explicit CScenario(const JsonValue* object);

    bool HasID() const { return m_id >= 0; }
    int32_t GetID() const { return m_id; }
    int32_t GetPosition() const { return m_position; }
    void SetPosition(int32_t position) { m_position = position; }
    /// Turns conflict IDs into positions and binds the station/radios; logs every fault.
    bool Resolve();
    /// Every conflict must list this scenario back; logs every one that does not.
    bool CheckConflicts() const;

    int GetConflictCount() const { return static_cast<int>(m_conflicts.size()); }
    int32_t GetConflictAt(int i) const { return m_conflicts[i]; }
    int GetConditionCount() const { return static_cast<int>(m_conditions.size()); }
    const CScenarioCondition& GetConditionAt(int i) const { return m_conditions[i]; }
    const std::vector<CRadio*>& GetLastChangedRadios() const { return m_lastChangedRadios; }
    bool HasPriority() const { return m_hasPriority; }

    bool IsMet() const { return m_met; }
    bool IsEnabled() const { return m_enabled; }
    void SetEnabled(bool enabled) { m_enabled = enabled; }
    bool HasPriorityNow() const { return m_priorityNow; }
    /// Recomputes met and priority now for a radio's new frequency (the other radios at their
    /// stored frequencies); a scenario that stops being met is no longer enabled. True when met
    /// changed. Worker thread.
    bool Evaluate(const CRadio& changing, int32_t frequency);

private:
    bool Holds(const CScenarioCondition& condition, const CRadio& changing, int32_t frequency) const;
    // Resolves pairs into radios; an unknown pair logs the format (scenario ID, station,
    // radio) and clears ok.
    void ResolvePairs(const std::vector<CScenarioRadio>& pairs, std::vector<CRadio*>& radios,
                      const char* missingFormat, bool& ok) const;

    int32_t m_id = -1;
    std::vector<int32_t> m_conflicts;   // IDs; positions after loading, ascending, unique
    std::vector<CScenarioCondition> m_conditions;
    std::vector<CScenarioRadio> m_lastChanged;
    std::vector<CRadio*> m_lastChangedRadios;
    bool m_hasPriority = false;
    int32_t m_position = -1;
    bool m_met = false;
    bool m_enabled = false;
    bool m_priorityNow = false;
};
