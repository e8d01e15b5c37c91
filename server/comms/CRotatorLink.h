// Public. The server's link to ZEVO Rotator, the program that drives the serial rotators'
// controllers: one TCP connection (CTCPRotator) per distinct address of a rotator program,
// each carrying the channels of the rotators that program drives (a channel's number on the
// wire is its position in the link's list). On every connect the link sends "VERSION" and one
// "CONFIGURE" per channel, then "ROTATE" and "STOP" as the rotator records ask; position
// reports go to the rotator records. A local program that does not answer is started from
// beside the server's executable when "StartZEVORotator" allows it; a connect that fails is
// tried again every 2000 ms for ever.
//
// AddRotator and Start run on the user-interface thread inside the I/O manager's start, before
// the worker exists; everything else runs on the worker. The links live until the process
// ends (or until Clear in tests).
#pragma once

#include <netinet/in.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "server/comms/CIO.h"
#include "server/engine/EngineSeams.h"

class CIOManager;

/// One rotator on a link.
struct CRotatorChannel {
    int32_t id = -1;            ///< the rotator record's ID
    std::string commPort;       ///< the serial port on the rotator program's machine
    int32_t model = 0;          ///< the model's index, ZEVO Rotator's type code
    int32_t poll = 2000;        ///< the controller's poll interval in milliseconds
};

class CRotatorLink;

/// One connection to a rotator program. Worker thread (AddChannel and SetPort before it runs).
class CTCPRotator : public CIO {
public:
    static constexpr uint32_t kKeyRetry = 0;
    static constexpr uint64_t kRetryMs = 2000;
    /// Longest line kept from the program; a longer one is logged and dropped.
    static constexpr size_t kMaxLine = 20;

    CTCPRotator(CRotatorLink& owner, const sockaddr_in& address, CIOManager* manager);
    ~CTCPRotator() override;

    void AddChannel(const CRotatorChannel& channel) { m_channels.push_back(channel); }
    /// Sets the port and whether the program runs on this machine, then starts connecting.
    void SetPort(int port, bool local);
    /// Sends the rotator's turn or stop; false when the rotator has no channel here.
    bool SendRotate(int32_t id, int32_t azimuth, bool stop);
    /// "VERSION", then one "CONFIGURE" per channel.
    void SendConfiguration();
    /// Starts a connect (closing what is open); a failure is logged and retried by the timer.
    bool Connect();
    /// Feeds received bytes through the line reader; complete lines are acted on.
    void ParseInput(const uint8_t* bytes, size_t length);

    bool OnRead(size_t bytes, int error) override;
    bool OnWrite(size_t bytes, int error) override;
    void OnEvent(uint32_t key) override;
    void StartWrite() override;

    const sockaddr_in& GetAddress() const { return m_address; }
    bool IsConnected() const { return m_connected; }
    int GetChannelCount() const { return static_cast<int>(m_channels.size()); }
    const CRotatorChannel& GetChannel(int i) const { return m_channels[i]; }

private:
    void CloseSocket();
    void StartReceive();
    // A connect that did not come about: start the program or report, then retry by timer.
    void ConnectFailed(int error);
    void SetupFailed(const char* text, int error);
    void HandleLine();
    std::string AddressText() const;

    CRotatorLink& m_owner;
    sockaddr_in m_address{};
    int m_port = 0;
    bool m_local = false;
    int m_socket = -1;
    std::string m_line;
    std::vector<CRotatorChannel> m_channels;
    bool m_connected = false;
    int m_attempts = 0;
};

class CRotatorLink : public IEngineRotatorLink {
public:
    static constexpr int kPort = 13020;
    /// Starts the rotator program; returns 0 or the errno of the failure.
    using Starter = std::function<int()>;

    CRotatorLink();
    ~CRotatorLink();
    CRotatorLink(const CRotatorLink&) = delete;
    CRotatorLink& operator=(const CRotatorLink&) = delete;

    /// Resolves the address and puts the rotator on the link for it (made when there is
    /// none); false (logged) when the address cannot be resolved.
    bool AddRotator(int32_t id, const std::string& address, const std::string& commPort,
                    int32_t model, int32_t poll) override;
    /// Connects every link. True.
    bool Start() override;
    /// Sends the rotator's turn or stop on the link that has it; false when none has.
    bool Rotate(int32_t id, int32_t azimuth, bool stop) override;

    /// Starts the rotator program (the starter, by default zevo-rotator beside the server's
    /// own executable). Returns 0 or an errno.
    int StartProgram() const;

    int GetLinkCount() const { return static_cast<int>(m_links.size()); }
    CTCPRotator* GetLink(int i) const { return m_links[i].get(); }

    // --- for tests ---
    /// The manager the links are made on (the server's by default).
    void SetManager(CIOManager* manager) { m_manager = manager; }
    /// The port connected to (13020 by default).
    void SetPort(int port) { m_port = port; }
    /// How the program is started; an empty function puts the default back.
    void SetStarter(Starter starter) { m_starter = std::move(starter); }
    /// Drops every link. The manager's worker must not run.
    void Clear();

private:
    std::vector<std::unique_ptr<CTCPRotator>> m_links;
    in_addr m_local{};
    bool m_hasLocal = false;
    CIOManager* m_manager = nullptr;
    int m_port = kPort;
    Starter m_starter;
};

extern CRotatorLink theRotatorLink;
