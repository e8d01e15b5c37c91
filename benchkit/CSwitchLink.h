// Benchkit's link to one switch box over one serial port (9600 8N1): opening and closing it, a
// reader thread that hands every received byte, modem-line change and 2-second idle tick to
// the user-interface thread, the writer of command texts, the reply parser that turns every
// reply of the switch into a log line, and the command senders, table upload and memory dump.
// No wx here.
//
// Threads: everything on the user-interface thread except the reader, which only reads the
// port and calls the ILinkWindow posts. The reader reads the connected, keep-alive and silent
// flags; the user-interface thread changes them.
#pragma once

#include "benchkit/CLogList.h"
#include "benchkit/SwitchTables.h"
#include "platform/SerialPort.h"

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace benchkit {

/// Where the link's reader (and the polarity reply) posts to: the form view. Each call only
/// queues the event for the user-interface thread and returns.
class ILinkWindow {
public:
    virtual ~ILinkWindow() = default;
    /// Reader thread: one received byte (error 0, ch the byte as a signed char widened to
    /// int), or a read error (error the errno, ch kReadError).
    virtual void PostByte(int error, int ch) = 0;
    /// Reader thread: a modem line changed (mask of kModemCts, kModemDsr).
    virtual void PostModemStatus(int mask) = 0;
    /// Reader thread: 2 seconds passed without any port event.
    virtual void PostKeepaliveTick() = 0;
    /// User-interface thread: stations whose polarity flag is set (bit 0 = station 1).
    virtual void PostPolarityFlags(int mask) = 0;
};

class CSwitchLink {
public:
    static constexpr int kReadError = 0xFFFF;
    static constexpr int kModemCts = 0x08;
    static constexpr int kModemDsr = 0x10;
    static constexpr int kReplyBufferSize = 128;
    static constexpr int kKeepaliveMs = 2000;
    static constexpr int kDumpBytes = 2048;

    CSwitchLink();
    /// Closes the link: the reader must not outlive the object.
    ~CSwitchLink();
    CSwitchLink(const CSwitchLink&) = delete;
    CSwitchLink& operator=(const CSwitchLink&) = delete;

    /// Not owned; must outlive the link.
    void SetLog(CLogList* log) { m_log = log; }
    void SetWindow(ILinkWindow* window) { m_window = window; }
    /// Calendar time in seconds; tests replace it.
    void SetClock(std::function<int64_t()> clock) { m_clock = std::move(clock); }
    /// The link's calendar time in seconds.
    int64_t Now() const { return m_clock ? m_clock() : int64_t(std::time(nullptr)); }

    /// Opens the COM port and starts the reader; true when the port is open (also when it
    /// already was).
    bool Open(const std::string& portName);
    /// Stops the reader and closes the port; nothing when not connected.
    void Close();
    bool IsConnected() const { return m_connected; }
    /// Writes the whole text; returns when it has gone or failed (failures are logged).
    void Write(const std::string& text);

    void SetKeepalive(bool on) { m_keepalive = on; }
    bool IsKeepaliveEnabled() const { return m_keepalive; }
    /// Drops received bytes while on; writes "*ati;" when turned on, "*ATI;" when turned off.
    void SetSilent(bool on);
    bool IsSilent() const { return m_silent; }
    int64_t GetLastReplyTime() const { return m_lastReplyTime; }
    int GetUnitId() const { return m_unitId; }
    bool IsOperating() const { return m_operating; }

    /// One byte (or a read error) from the reader, in order.
    void ParseReply(int error, int ch);
    /// A character of the digit alphabet as 0 to 62; 63 for '}' and for anything else.
    static int DecodeDigit(int ch);
    /// The character of a number 0 to 63 (outside values clamped).
    static char Digit(int n);

    // Command senders: each writes one command text.
    void Reset();
    void SetWaitMode(int station, bool wait);
    void SetPolarity(int station, bool flag);
    void SetInhibit(int station);
    void ClearInhibit(int station);
    void SetRxDelay(int station, int delay);
    void SetWaitDelay(int delay);
    void SetInterruptDelay(int delay);
    void SetUnitId(int id);
    void Poll();
    void EnterBootloader();
    void QueryRelays();
    void QueryStatus();
    void SetConflictResolver(bool on);
    /// station 1 to 6; tx or rx -1 for none; the relay row of the antenna goes with it.
    void SendAntenna(int station, int tx, int rx, const uint8_t (&relays)[kStations][kAntennas][kRelays]);
    void SendAlternate(int station, int alternate, const uint8_t (&relays)[kStations][kAntennas][kRelays]);
    void SendAlternateLists(const uint8_t (&alternates)[kStations][kStations]);
    /// Writes the whole table upload and puts the switch in operate mode.
    void UploadTables(const SwitchTables& t);

    /// The texts of each command, built without writing them.
    static std::string AntennaCommand(int station, int tx, int rx, const uint8_t (&relays)[kStations][kAntennas][kRelays]);
    static std::string AlternateCommand(int station, int alternate, const uint8_t (&relays)[kStations][kAntennas][kRelays]);
    static std::vector<std::string> AlternateListCommands(const uint8_t (&alternates)[kStations][kStations]);
    /// The pieces of the table upload, each one write, in order.
    static std::vector<std::string> UploadPieces(const SwitchTables& t);

    /// Reads the switch memory from first to last (0 to 2047) one byte per request; lists it
    /// to the file at path, or to the log when path is empty.
    void StartDump(int first, int last, const std::string& path);
    bool IsDumpActive() const { return m_dump.active; }
    /// Ends a dump that got no answer for more than timeoutSeconds, with a log line. Called
    /// on every keep-alive tick.
    void CheckDumpTimeout(int timeoutSeconds);

private:
    void Log(const std::string& text);
    void HandleReply(const std::string& r);
    void HandleRelayReport(const std::string& r);
    void HandleDumpByte(const std::string& r);
    void RequestDumpByte();
    void ShowDump();
    void ReaderThread(ILinkWindow* window);

    CLogList* m_log = nullptr;
    ILinkWindow* m_window = nullptr;
    std::function<int64_t()> m_clock;

    platform::SerialPort m_port;
    int m_wakeFd = -1;
    std::thread m_reader;
    std::atomic<bool> m_connected {false};
    std::atomic<bool> m_keepalive {false};
    std::atomic<bool> m_silent {false};

    bool m_operating = false;
    int m_unitId = -1;
    std::string m_reply;
    int64_t m_lastReplyTime = 0;

    struct Dump {
        bool active = false;
        int first = 0, last = 0, current = 0;
        FILE* file = nullptr;
        int64_t lastAnswer = 0;
        uint8_t data[kDumpBytes] {};
    } m_dump;
};

}  // namespace benchkit
