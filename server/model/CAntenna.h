// Public. One antenna of the station: which station/radios may use it on which frequencies
// and through which relays (its control ranges), how it relates to other antennas (alternates,
// conflicts, overrides, fast transitions, components of a combined antenna), its flags, its
// rotator and the scenarios that enable it.
//
// Built from one element of the configuration's "Antennas" section and owned by the antenna
// list (theAntennas) for the whole run; other records hold pointers to it, so it never moves.
// While loading its lists hold IDs; the post-load check turns them into antenna indices
// (positions in the ID-sorted antenna list) and scenario positions. After loading only the
// enable flags change, on the worker thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class JsonValue;
class JsonWriter;
class CAntennaTemplate;
class CAntennaSystem;
class CRadio;

/// One station/radio entry of a control range.
struct CAntennaStation {
    int32_t station = 1;                   ///< "Station"
    int32_t radio = 1;                     ///< "Radio"
    int32_t binding = -1;                  ///< index of the station/radio record, -1 for none
    bool radioRXAntenna = false;           ///< "RadioRXAntenna": reaches the radio's RX input
    std::vector<int32_t> relays;           ///< "Relays"
    std::vector<int32_t> rxRelays;         ///< "RXRelays"
    std::vector<int32_t> persistentRelays; ///< "PersistentRelays"
};

/// One control range: where (which frequencies) and by whom the antenna is used.
struct CAntennaControl {
    int32_t lower = 0;                     ///< "LowerFrequency", kHz, inclusive
    int32_t upper = INT32_MAX;             ///< "UpperFrequency", kHz, inclusive
    std::vector<CAntennaStation> stations; ///< "Stations"
};

class CAntenna {
public:
    /// Fills the record from an object node; a null node, a node that is not an object or an
    /// object without members gives all defaults. Unknown keys are logged and ignored.
    explicit CAntenna(const JsonValue* node);
    CAntenna(const CAntenna&) = delete;
    CAntenna& operator=(const CAntenna&) = delete;

    // --- configuration ---
    bool HasID() const { return m_id >= 0; }
    int32_t GetID() const { return m_id; }
    const std::optional<std::string>& GetTemplateName() const { return m_templateName; }
    const std::optional<std::string>& GetShortName() const { return m_shortName; }
    const std::optional<std::string>& GetLongName() const { return m_longName; }
    bool IsRXOnly() const { return m_rxOnly; }
    bool IsTXOnly() const { return m_txOnly; }
    bool IsInhibit() const { return m_inhibit; }
    bool IsNoSelect() const { return m_noSelect; }
    bool HasNoHistory() const { return m_noHistory; }
    bool IsSharedTX() const { return m_sharedTX; }
    int32_t GetOffset() const { return m_offset; }
    /// The rotator's ID, -1 for none (cleared for a combined antenna by the check).
    int32_t GetRotator() const { return m_rotator; }
    int32_t GetRotatorIndex() const { return m_rotatorIndex; }

    // --- lists (antenna indices after loading) ---
    int GetInUseCount() const { return static_cast<int>(m_inUse.size()); }
    int32_t GetInUseAt(int i) const { return m_inUse[i]; }
    int GetAlternateCount() const { return static_cast<int>(m_alternates.size()); }
    int32_t GetAlternateAt(int i) const { return m_alternates[i]; }
    /// Antenna indices, and after the pair table is built also pair numbers.
    int GetConflictCount() const { return static_cast<int>(m_conflicts.size()); }
    int32_t GetConflictAt(int i) const { return m_conflicts[i]; }
    const std::vector<int32_t>& GetConflicts() const { return m_conflicts; }
    int GetFastCount() const { return static_cast<int>(m_fast.size()); }
    int32_t GetFastAt(int i) const { return m_fast[i]; }
    const std::vector<int32_t>& GetFast() const { return m_fast; }
    int GetOverrideCount() const { return static_cast<int>(m_overrides.size()); }
    int32_t GetOverrideAt(int i) const { return m_overrides[i]; }
    int GetScenarioCount() const { return static_cast<int>(m_scenarios.size()); }
    int32_t GetScenarioAt(int i) const { return m_scenarios[i]; }
    void AddConflictIndex(int32_t number) { m_conflicts.push_back(number); }
    void AddFastIndex(int32_t number) { m_fast.push_back(number); }

    // --- control ranges ---
    int GetControlCount() const { return static_cast<int>(m_controls.size()); }
    int32_t GetControlLower(int range) const { return m_controls[range].lower; }
    int32_t GetControlUpper(int range) const { return m_controls[range].upper; }
    const CAntennaControl& GetControl(int range) const { return m_controls[range]; }
    int GetStationCount(int range) const { return static_cast<int>(m_controls[range].stations.size()); }
    const std::vector<int32_t>& GetRelays(int range, int entry) const { return m_controls[range].stations[entry].relays; }
    const std::vector<int32_t>& GetRXRelays(int range, int entry) const { return m_controls[range].stations[entry].rxRelays; }
    const std::vector<int32_t>& GetPersistentRelays(int range, int entry) const { return m_controls[range].stations[entry].persistentRelays; }
    bool IsRadioRXAntenna(int range, int entry) const { return m_controls[range].stations[entry].radioRXAntenna; }

    // --- resolved and run-time state ---
    const CAntennaTemplate* GetTemplate() const { return m_template; }
    CAntennaSystem* GetSystem() const { return m_system; }
    bool IsAdditive() const { return m_additive; }
    bool IsInSharedSystem() const { return m_inSharedGroup; }
    void SetInSharedSystem(bool on) { m_inSharedGroup = on; }
    /// The antenna's system is an additive part of its parent system.
    bool IsInAdditiveSubsystem() const;
    bool IsEnabled() const { return m_enabled && m_scenarioEnabled; }
    void SetEnabled(bool on) {
        if (m_enabled != on) ++s_enableEpoch;
        m_enabled = on;
    }
    void SetScenarioEnabled(bool on) {
        if (m_scenarioEnabled != on) ++s_enableEpoch;
        m_scenarioEnabled = on;
    }
    /// Counts the changes of any antenna's enable flags: what is worked out from them stays
    /// valid while it is the same.
    static uint64_t GetEnableEpoch() { return s_enableEpoch; }
    int32_t GetIndex() const { return m_index; }
    void SetIndex(int32_t index) { m_index = index; }
    int32_t GetSharedTXNumber() const { return m_sharedTXNumber; }
    void SetSharedTXNumber(int32_t number) { m_sharedTXNumber = number; }

    // --- post-load steps (user-interface thread, in the loader's order) ---
    /// Resolves template, system, the antenna and scenario lists and the rotator, checks the
    /// flags and relays; logs every fault; false when any was found.
    bool Check();
    /// Makes the alternate relation mutual and passes names, template, rotator and components
    /// on to alternates that lack them. Always true.
    bool PropagateToAlternates();
    /// Sets both bytes of the matrices for every conflict and fast transition and logs the
    /// ones the other antenna does not list back.
    void CheckSymmetry(std::vector<uint8_t>& conflicts, std::vector<uint8_t>& fast, int count) const;
    /// Binds every station entry to the index of its station/radio record (-1 for none).
    void ResolveStations();

    // --- queries used by the pair table and the switch tables ---
    /// Some entry of the range is bound to the radio.
    bool RangeServesRadio(const CRadio& radio, int range) const;
    /// Position of the radio's entry in the range, or -1.
    int FindStationEntry(const CRadio& radio, int range) const;
    /// This antenna for main radio M together with antenna B for its sub-receiver S.
    bool SharesControlWith(const CRadio& main, const CRadio& sub, const CAntenna& other) const;
    /// Neither is in a shared group, or both are and in the same system.
    bool InSameGroup(const CAntenna& other) const;
    /// Index of the first earlier antenna with equal conflicts and fast lists in the same
    /// group, -1 when this one comes first.
    int32_t GetUniqueIndex() const;
    /// The same among shared-TX antennas; the found antenna's shared-TX number.
    int32_t GetSharedTXIndex() const;


    // --- run-time queries of the engine (worker thread; they change nothing) ---
    /// After the station entries are bound: which radio indices each range serves, as bits,
    /// so that the engine's queries need not walk the entries.
    void BuildServedMask(int radioCount);
    /// Range serves the radio (the bits when built, else the entries).
    bool Serves(const CRadio& radio, int range) const;
    /// Enabled, and some range serves the radio and, when f is not 0, covers f.
    bool ServesRadio(const CRadio& radio, int32_t f) const;
    /// The range to use for the radio at f (covering, else nearest), -1 when none serves it.
    int FindServingRange(const CRadio& radio, int32_t f) const;
    /// Joined limits of the ranges that serve the radio around f; 0, 0 when none covers f.
    void GetBandLimits(const CRadio& radio, int32_t f, int32_t& lower, int32_t& upper) const;
    bool CoversRadio(const CRadio& radio) const;
    bool CoversFrequencyChange(const CRadio& radio, int32_t f1, int32_t f2) const;
    bool HasComponent(int32_t index) const;
    /// Made of exactly these components (sorted indices), or the one index is this antenna.
    bool HasSameInUse(const std::vector<int32_t>& indices) const;
    void GetSelfAndComponents(std::vector<CAntenna*>& out) const;
    bool IsOverriding(int32_t index) const;
    /// This is the other antenna or one of its alternates.
    bool IsAlternateOf(const CAntenna& other) const;
    bool InSameSystem(const CAntenna& other) const;
    bool IsSystemShared() const;
    bool IsShareable() const;
    CAntenna* CanStandIn(const CRadio& radio, CAntenna* candidate) const;
    CAntenna* FindAlternateForRadio(const CRadio& radio, CAntenna* candidate) const;
    void CollectEquivalentAlternates(const CRadio& radio, int32_t f, std::vector<int32_t>& out) const;
    /// What a selection of this antenna for the radio at its frequency is carried out with: the
    /// antenna itself, or, when it is disabled, its first enabled equivalent (itself when none).
    const CAntenna& StandIn(const CRadio& radio) const;
    CAntenna* ResolveForRadio(const CRadio& radio, int32_t f);
    CAntenna* ReplaceInSystem(CAntenna* chosen, const CRadio& radio);
    /// 0 unavailable, 1 available, 2 selected, for each side, as the State message sends them.
    void GetAvailability(CRadio& radio, int32_t& tx, int32_t& rx);

    // --- Configuration message ---
    /// "Antenna", names, "Description" and the system members of one antenna entry.
    void WriteConfiguration(JsonWriter& writer, int32_t frequency) const;
    /// One Description object.
    void WriteDescription(JsonWriter& writer, int32_t frequency) const;

private:
    void ReadControls(const JsonValue* array);
    /// The antenna list holds this record at its index.
    bool IsOnList() const;

    int32_t m_id = -1;
    std::optional<std::string> m_templateName;
    std::optional<std::string> m_shortName;
    std::optional<std::string> m_longName;
    bool m_rxOnly = false;
    bool m_txOnly = false;
    bool m_inhibit = false;
    bool m_noSelect = false;
    bool m_noHistory = false;
    bool m_sharedTX = false;
    int32_t m_sharedTXNumber = -1;
    std::vector<int32_t> m_inUse;
    int32_t m_rotator = -1;
    int32_t m_offset = 0;
    std::vector<int32_t> m_alternates;
    std::vector<int32_t> m_conflicts;
    std::vector<int32_t> m_overrides;
    std::vector<int32_t> m_fast;
    std::vector<int32_t> m_scenarios;
    std::vector<CAntennaControl> m_controls;
    const CAntennaTemplate* m_template = nullptr;
    CAntennaSystem* m_system = nullptr;
    bool m_additive = false;
    bool m_enabled = true;
    bool m_scenarioEnabled = true;
    bool m_inSharedGroup = false;
    int32_t m_index = -1;
    int32_t m_rotatorIndex = -1;
    std::vector<uint64_t> m_servedMask;   // per range, then for any range: m_maskWords words of radio-index bits
    int m_maskWords = 0;
    static inline uint64_t s_enableEpoch = 0;
};
