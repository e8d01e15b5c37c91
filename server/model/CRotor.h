// A rotator as the configuration describes it: a serial rotator driven through ZEVO Rotator, a
// test rotator the server simulates, or an electrical rotator (fixed antennas of one system
// pointing in different directions). Built and checked on the user-interface thread while the
// configuration loads; owned by theRotors for the whole run.
#pragma once

#include <climits>
#include <cstdint>
#include <optional>
#include <string>

class JsonValue;
class CAntenna;
class CAntennaSystem;

class CRotor {
public:
    /// Control types, the positions of the control texts.
    static constexpr int32_t kElectrical = 0;
    static constexpr int32_t kTest = 1;
    static constexpr int32_t kSerial = 2;
    static constexpr int32_t kUnknownControl = 3;

    static constexpr int32_t kUnknownPosition = INT32_MAX;
    static constexpr int32_t kNoDirection = 20000;

    /// A rotator filled from an object node; null, a non-object or an empty object gives the
    /// defaults.
    explicit CRotor(const JsonValue* object);

    /// The post-load check of the record; logs every fault, false when any failed.
    bool Check();

    // --- run time (worker thread, except Start) ---
    /// A serial rotator joins the rotator link (false when its address cannot be resolved);
    /// the others have nothing to start. User-interface thread, inside the I/O manager's start.
    bool Start();
    /// Turns to a direction (degrees) less an antenna's offset, or stops. A direction of
    /// kUnknownPosition without stop does nothing.
    void Rotate(int32_t direction, int32_t offset, bool stop);
    /// A position report (azimuth in degrees) from the rotator link.
    void SetPosition(int32_t azimuth);
    /// One poll tick: a moving test rotator steps one degree. True while it still moves.
    bool PollStep();
    /// The engine's count of selected antennas (and components) that use the rotator, with
    /// one antenna that uses it (null when none does).
    void SetUsers(int32_t users, const CAntenna* antenna);
    int32_t GetUsers() const { return m_users; }

    bool HasID() const { return m_id >= 0; }
    int32_t GetID() const { return m_id; }
    int32_t GetIndex() const { return m_index; }
    void SetIndex(int32_t index) { m_index = index; }
    int32_t GetPosition() const { return m_position; }
    /// The "Position" that clients receive: a test rotator's position runs from 0 to its
    /// rotation and may stand on 360, which is reported as 0; other positions as they are.
    int32_t ReportedPosition() const;
    int32_t GetTarget() const { return m_target; }
    bool IsMotorDriven() const { return m_controlType != kElectrical; }
    int32_t GetControlType() const { return m_controlType; }
    int32_t GetModelIndex() const { return m_modelIndex; }
    int32_t GetCCWLimit() const { return m_ccwLimit; }
    int32_t GetRotation() const { return m_rotation; }
    int32_t GetPoll() const { return m_poll; }
    bool IsInvisible() const { return m_invisible; }
    bool HasStop() const { return m_hasStop; }
    const std::optional<std::string>& GetShortName() const { return m_shortName; }
    const std::optional<std::string>& GetLongName() const { return m_longName; }
    const std::optional<std::string>& GetAddress() const { return m_address; }
    const std::optional<std::string>& GetCommPort() const { return m_commPort; }
    const std::optional<std::string>& GetModel() const { return m_model; }
    CAntennaSystem* GetSystem() const { return m_system; }

private:
    bool CheckElectrical();
    bool CheckSerial();
    // The azimuth to request and the target from the CCW stop, kept within the stops.
    void Aim(int32_t direction, int32_t offset, int32_t& azimuth, int32_t& target) const;
    void RotateElectrical(int32_t direction);
    // Stores a new position and tells the clients when it differs.
    void MoveTo(int32_t position);

    int32_t m_id = -1;
    std::optional<std::string> m_shortName;
    std::optional<std::string> m_longName;
    bool m_invisible = false;
    bool m_hasStop = false;
    int32_t m_ccwLimit = 0;
    int32_t m_rotation = 360;
    int32_t m_controlType = kUnknownControl;
    std::optional<std::string> m_control;
    std::optional<std::string> m_address;
    std::optional<std::string> m_commPort;
    std::optional<std::string> m_model;
    int32_t m_poll = 2000;
    int32_t m_modelIndex = 0;
    int32_t m_index = -1;
    int32_t m_position = kUnknownPosition;
    int32_t m_users = 0;
    int32_t m_target = kUnknownPosition;
    bool m_movingUp = false;
    CAntennaSystem* m_system = nullptr;
};
