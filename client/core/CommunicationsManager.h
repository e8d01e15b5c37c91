// Public. The client's server connection (the Configurable of type 1, "Network"): it keeps the
// server's address and port, collects the registrations of the windows and logger interfaces
// that want server messages, opens one Communicator per distinct grid size, turns each received
// message into a Message for the subscribers of the connection that received it, and writes the
// client's messages. User-interface thread only.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "client/core/Communicator.h"
#include "client/core/Configurable.h"

/// The antenna command codes of an "Antenna" message.
enum MsgAntennaChange : int {
    ANTENNA_NONE = 0,
    ANTENNA_SELECT = 1,
    ANTENNA_EXCLUSIVE = 2,
    ANTENNA_ADD = 3,
    ANTENNA_REMOVE = 4,
    ANTENNA_POSITION = 5,
    ANTENNA_NEXT_POSITION = 6,
    ANTENNA_PREVIOUS_POSITION = 7,
    ANTENNA_RX_FOLLOWS_TX = 99,
};

/// The state value of a "Function" message; 0 means nothing to send.
using MsgFunctionChange = int;

/// One connection's worth of interest: a grid size, its subscribers and announced radios.
struct Registration {
    int columns = 0;
    int rows = 0;
    std::vector<Configurable*> subscribers;   // not owned, no duplicates
    StationRadioPairs pairs;                  // no duplicates
    std::unique_ptr<Communicator> connection;
    bool indicateTR = false;
};

class CommunicationsManager : public Configurable {
public:
    static constexpr int kDirectionStop = -2147483647 - 1;   // SendDirection: stop turning
    static constexpr int kRotatorStop = 20000;               // SendRotatorDirection: stop

    CommunicationsManager();
    ~CommunicationsManager() override;

    void ReadConfig() override;
    void WriteConfig() override;
    /// Opens the network dialog (installed by the program); true after OK.
    bool Configure() override;
    /// Tells the subscribers of every registration (a subscriber of two is told twice).
    void ConnectionLost() override;

    /// Rows 0: no grid size (the general registration). Station 0: no station/radio.
    void Register(int rows, int columns, int station, int radio, bool indicateTR,
                  Configurable* subscriber);
    /// Creates one connection per registration; called once per start, after every
    /// PreActivate.
    void Start();
    /// One complete message from a connection.
    void Dispatch(Communicator* connection, const JsonValue* root);
    /// The connection went down: tells the subscribers of its registration only.
    void ConnectionLost(Communicator* connection);

    /// plainClick marks a selector's plain click ("PlainClick"): the server may move both sides.
    void SendAntenna(int station, int radio, int antennaId, int tx, int rx, bool plainClick = false);
    void SendFunction(int station, int radio, int functionId, MsgFunctionChange change);
    void SendRadio(int station, int radio, int frequencyKHz);
    void SendLogger(int station, int radio, const std::string& text);
    void SendDirection(int station, int radio, int direction);
    void SendRotatorDirection(int rotatorId, int direction);

    // The message texts, as the writers send them.
    static std::string AntennaText(int sequence, int station, int radio, int antennaId, int tx,
                                   int rx, bool plainClick = false);
    static std::string FunctionText(int sequence, int station, int radio, int functionId,
                                    int change);
    static std::string RadioText(int sequence, int station, int radio, int frequencyKHz);
    static std::string LoggerText(int sequence, int station, int radio, const std::string& text);
    static std::string DirectionText(int sequence, int station, int radio, int direction);
    static std::string RotatorDirectionText(int sequence, int rotatorId, int direction);
    /// A Logger text may go out only when it is printable ASCII without " and \.
    static bool LoggerTextAllowed(const std::string& text);

    const std::vector<Registration>& Registrations() const { return m_registrations; }

    std::string address = "127.0.0.1";
    int port = 12059;
    int station = 1;
    int radio = 1;

    /// The network dialog: edits address and port; true after OK. Installed by the program.
    using NetworkDialogFn = bool (*)(std::string& address, int& port);
    static void SetNetworkDialog(NetworkDialogFn fn);

private:
    /// The first connected registration (whose pairs hold the station/radio, when given).
    Communicator* ConnectedFor(int station, int radio, bool needPair);

    std::vector<Registration> m_registrations;
    Registration m_general;
};
