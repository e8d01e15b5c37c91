// Public. One antenna system: antennas that belong together. Exclusive antennas replace one
// another in a selection, additive antennas may be combined with others, shared antennas are
// the members in use while the system is shared. Systems nest through their exclusive and
// additive system lists.
//
// Built from one element of the configuration's "Systems" section and owned by theSystems for
// the whole run. Its antenna lists hold IDs until the post-load check turns them into antenna
// indices. The Share function changes the shared flag at run time (worker thread).
#pragma once

#include <cstdint>
#include <vector>

class JsonValue;
class CAntenna;

class CAntennaSystem {
public:
    /// Fills the system from an object node; anything else gives all defaults.
    explicit CAntennaSystem(const JsonValue* node);
    CAntennaSystem(const CAntennaSystem&) = delete;
    CAntennaSystem& operator=(const CAntennaSystem&) = delete;

    bool HasID() const { return m_id >= 0; }
    int32_t GetID() const { return m_id; }
    /// The "Antennas" number passed on to clients; -1 when not given.
    int32_t GetAntennas() const { return m_antennas; }
    bool IsShared() const { return m_shared; }
    void SetShared(bool shared) { m_shared = shared; }

    /// While the lists still hold IDs: listed in additive, exclusive or shared antennas.
    bool ContainsAntenna(int32_t antennaID) const;
    /// While the lists still hold IDs: listed in additive antennas.
    bool IsAdditiveAntenna(int32_t antennaID) const;

    int32_t GetSharedNumber() const { return m_sharedNumber; }
    void SetSharedNumber(int32_t number) { m_sharedNumber = number; }
    bool HasSharedAntennas() const { return !m_sharedAntennas.empty(); }
    CAntennaSystem* GetParent() const { return m_parent; }
    bool IsAdditivePart() const { return m_additivePart; }

    int GetPlainAntennaCount() const { return static_cast<int>(m_plainMembers.size()); }
    CAntenna* GetPlainAntennaAt(int i) const { return m_plainMembers[i]; }
    int GetSharedAntennaCount() const { return static_cast<int>(m_sharedMembers.size()); }
    CAntenna* GetSharedAntennaAt(int i) const { return m_sharedMembers[i]; }

    /// Antenna indices after the check.
    const std::vector<int32_t>& GetExclusiveAntennas() const { return m_exclusiveAntennas; }
    const std::vector<int32_t>& GetAdditiveAntennas() const { return m_additiveAntennas; }
    const std::vector<int32_t>& GetSharedAntennas() const { return m_sharedAntennas; }

    /// Post-load: binds parts to this parent, collects members, checks the enable rules and
    /// turns the antenna lists into sorted indices. Logs every fault; false when any.
    bool Check();

    /// Removes from the index list the antennas that a selection in this system excludes:
    /// its own exclusive and additive antennas, those of its exclusive parts (downwards) and,
    /// unless it is an additive part, those of its parent and the parent's other exclusive
    /// parts (upwards). Each system is visited once.
    void RemoveExcluded(std::vector<int32_t>& indices) const;

private:
    void RemoveOwnAndBelow(std::vector<int32_t>& indices, std::vector<const CAntennaSystem*>& visited,
                           const CAntennaSystem* skip) const;

    int32_t m_id = -1;
    int32_t m_antennas = -1;
    std::vector<int32_t> m_additiveAntennas;
    std::vector<int32_t> m_exclusiveAntennas;
    std::vector<int32_t> m_sharedAntennas;
    std::vector<int32_t> m_additiveSystems;
    std::vector<int32_t> m_exclusiveSystems;
    std::vector<int32_t> m_sharedSystems;
    bool m_shared = false;
    int32_t m_sharedNumber = 0;
    CAntennaSystem* m_parent = nullptr;
    bool m_additivePart = false;
    std::vector<CAntenna*> m_plainMembers;
    std::vector<CAntenna*> m_sharedMembers;
};
