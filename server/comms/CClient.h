// Public. The server's end of one PLIX session: bytes in, text out. CClient owns the session's
// streaming JSON parser and its JSON writer; it is fed every block of bytes its connection
// receives, checks each message's envelope, dispatches the client messages, keeps what the
// client declared in its Hello and writes the server messages for it through a small output
// interface (the TCP connection in the server, a recording fake in tests).
//
// For each station/radio of the client it keeps the button grid last sent, so that an update
// sends only what changed. A bidirectional session is in theClients from its Hello until the
// next Hello, its destruction or its closing.
//
// Worker thread only. Does not own its output.
#pragma once

#include <climits>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "json/Json.h"
#include "json/JsonWriter.h"
#include "server/comms/CClientCell.h"
#include "server/comms/CTCPConnection.h"

class CAntenna;
class CClientUpdate;
class CFunction;
struct CSharedMessage;
class CLayout;
class CRadio;
class CRotor;
class JsonValue;

/// Where a session's messages go; the connection implements it, tests record.
class IClientOutput {
public:
    virtual ~IClientOutput() = default;
    /// Queues the whole text after what is already queued.
    virtual void Send(const std::string& text) = 0;
    /// Queues text[0, headLength), number and the rest of text as one text, as Send of the
    /// three joined would; the connection sends the shared text without copying it.
    virtual void SendShared(const std::shared_ptr<const std::string>& text, size_t headLength,
                            std::string_view number);
    /// Bytes queued and not yet taken by the peer.
    virtual size_t Queued() const = 0;
    /// Ends the connection: nothing more is sent or received.
    virtual void Close() = 0;
};

class CClient : public IClientProtocol {
public:
    /// Longest message a client may send; a longer one closes the connection.
    static constexpr size_t kMaxMessageBytes = 64 * 1024;
    /// Most output queued for a client that does not read; more closes the connection.
    static constexpr size_t kMaxQueuedBytes = 1024 * 1024;
    /// Most cells of one layout's button grid.
    static constexpr int64_t kMaxGridCells = 10000;
    /// The "Name" of the "Server" message.
    static constexpr const char* kServerName = "ZEVO test server";

    explicit CClient(IClientOutput* output = nullptr);
    /// Takes the session out of theClients.
    ~CClient() override;
    CClient(const CClient&) = delete;
    CClient& operator=(const CClient&) = delete;

    /// The protocol object of a new TCP connection (the connections' factory).
    static std::unique_ptr<IClientProtocol> Create(CTCPConnection& connection);

    /// Feeds received bytes to the parser; each whole message is dispatched.
    void Receive(const uint8_t* bytes, size_t length) override;
    void SetConnection(IClientOutput* output) { m_output = output; }

    /// The envelope check and dispatch of one parsed message (null: unreadable).
    void Dispatch(const JsonValue* root);

    // --- server messages ---
    void SendServer(int32_t rows, int32_t columns);
    /// "Rotators", then a "Rotation" for every rotator whose position is known.
    void SendRotators();
    /// Nothing when the rotator's position is unknown, or before a bidirectional Hello.
    void SendRotation(const CRotor& rotor);
    /// Once, when one of the Hello radios is that station and radio.
    void SendLogger(int32_t station, int32_t radio, const std::string& text);
    void SendLayouts(int32_t station, int32_t radio);
    /// The TR of a station/radio and of its sub-receiver; nothing for a sub-receiver or an
    /// alternate receiver.
    void SendTR(const CRadio& radio);

    // --- updates from the client list ---
    /// Sends what changed in the grids of the client's station/radios. Grids and message texts
    /// come from the update that all clients share (a private one when none is given).
    void Update(CClientUpdate* shared = nullptr);
    void OnTRChanged(const CRadio& radio);
    void ClearTR();

    // --- state, for the list and for tests ---
    bool IsHelloDone() const { return m_helloDone; }
    bool IsBidirectional() const { return m_bidirectional; }
    bool IsClosed() const { return m_closed; }
    int32_t GetSentCount() const { return m_sentCount; }
    const std::optional<std::string>& GetName() const { return m_name; }

private:
    struct RadioSlot {
        CRadio* radio = nullptr;
        CLayout* layout = nullptr;
        int matrix = -1;
        std::shared_ptr<const std::vector<CClientCell>> grid;   // last sent; null before the first
        CAntenna* lastTX = nullptr;
        CAntenna* lastRX = nullptr;
        int32_t position = 0;
        int32_t range = -1;
        int32_t lastTR = 1;
    };

    static void OnParsedMessage(void* context, JsonValue* root);
    void ParseMessage();

    void OnHello(const JsonValue* parameters);
    void OnAntenna(const JsonValue* parameters);
    void OnFunction(const JsonValue* parameters);
    void OnRadio(const JsonValue* parameters);
    void OnDirection(const JsonValue* parameters);
    void OnLayout(const JsonValue* parameters);
    void OnLogger(const JsonValue* parameters);
    void ForgetHello();
    void ApplyFrequency(CRadio* radio, int32_t frequency);

    void BeginMessage(const char* name);
    void EndMessage();
    void SendPlainTR(int32_t station, int32_t radio, int32_t tr);
    /// Sends a message of the shared update with this session's next Sequence number.
    void SendShared(const CSharedMessage& message);
    void UpdateSlot(RadioSlot& slot, CClientUpdate& shared);
    /// Ends the session: logs why, closes the connection, leaves the list.
    void CloseSession(const char* why);

    IClientOutput* m_output;
    std::unique_ptr<IClientOutput> m_ownedOutput;   // the connection's adapter (Create)
    std::optional<std::string> m_name;
    bool m_bidirectional = false;
    bool m_indicateTR = false;
    std::vector<RadioSlot> m_radios;
    int32_t m_rows = 0;
    int32_t m_columns = 0;
    std::unique_ptr<Json> m_parser;
    JsonWriter m_writer;
    bool m_helloDone = false;
    int32_t m_lastReceived = 0;
    int32_t m_sentCount = 0;
    bool m_inList = false;
    bool m_closed = false;
    // Framing: the bytes of the message being received, the nesting depth of its braces and
    // brackets, and where a string of it stands. A whole message goes to the parser at once,
    // so that a message the parser cannot read costs that message only.
    std::string m_message;
    int m_depth = 0;
    bool m_inString = false;
    bool m_escape = false;
    bool m_junk = false;            // text outside any message was seen (logged once per run)
};
