// Public. The base of everything the operator configures in the client: the server connection,
// the operator windows and the logger interfaces. ConfigManager and the server connection drive
// every object through these virtual operations without knowing its class.
// User-interface thread only.
#pragma once

#include <string>

class Message;

/// Type codes of the configurable objects.
enum ConfigurableType : int {
    CONFIGURABLE_NETWORK = 1,
    CONFIGURABLE_N1MM = 2,
    CONFIGURABLE_WINTEST = 3,
    CONFIGURABLE_WRITELOG = 4,
    CONFIGURABLE_ANTDISPLAY = 5,
    CONFIGURABLE_ANTSELECTOR = 6,
    CONFIGURABLE_ROTATOR = 7,
    CONFIGURABLE_USBKNOB = 8,   // reserved: a name, no class
    CONFIGURABLE_OMNIRIG = 9,
    CONFIGURABLE_DXLOG = 10,
};

class Configurable {
public:
    Configurable(int type, std::string name);
    virtual ~Configurable();
    Configurable(const Configurable&) = delete;
    Configurable& operator=(const Configurable&) = delete;

    /// Reads "id", "type" and "name" from the selected settings group.
    virtual void ReadConfig();
    /// Writes "id", "type" and "name" to the selected settings group.
    virtual void WriteConfig();
    /// Shows the object's settings dialog; true when the user confirmed it. Base: false.
    virtual bool Configure();
    /// First pass of a start: register with the server connection.
    virtual void PreActivate();
    /// Second pass of a start: create windows, sockets and timers.
    virtual void Activate();
    /// Undoes Activate.
    virtual void Deactivate();
    /// A server message for this subscriber. Base: logs that nobody handled it.
    virtual void HandleMessage(Message* message);
    /// Brings the logging program's window to the front; true on success. Base: false.
    virtual bool ReturnToLogger();
    /// Sends a "Radio" message for every used radio whose frequency is known.
    virtual void ResendFrequencies();
    virtual void SetStationHasFocus(int station, int radio);
    /// Registers the interface's used radios for the subscriber; true when any was registered.
    virtual bool RegisterLoggerRadios(Configurable* subscriber, int rows, int columns,
                                      bool indicateTR);
    virtual void Iconize(bool iconize, bool byLogger);
    virtual void BringToFront();
    /// The server connection that feeds this object went down: forget what came from it.
    virtual void ConnectionLost();

    /// The type's display name; "Unknown" for 0 and every code outside 1 to 10.
    static std::string TypeName(int type);

    int GetId() const { return m_id; }
    void SetId(int id) { m_id = id; }
    int GetType() const { return m_type; }
    void SetType(int type) { m_type = type; }
    const std::string& GetName() const { return m_name; }
    void SetName(const std::string& name) { m_name = name; }

private:
    int m_id = 0;
    int m_type;
    std::string m_name;
};

/// The base of the three operator window classes: adds the window geometry that each keeps in
/// its settings group.
class ConfigurableFrame : public Configurable {
public:
    ConfigurableFrame(int type, std::string name) : Configurable(type, std::move(name)) {}

    /// The base keys, then "x", "y", "w", "h" (default -1), "iconized", "maximized" (default 0).
    void ReadFrameConfig();
    /// The base keys, then the six geometry keys.
    void WriteFrameConfig();

    int x = -1, y = -1, w = -1, h = -1;
    bool iconized = false;
    bool maximized = false;
};
