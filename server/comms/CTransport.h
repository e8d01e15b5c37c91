// Public. The link to one switch box: a TCP connection (CTransport_TCP) or a serial port
// (CTransport_Serial) on the I/O manager's completion port. A link opens or connects, keeps
// one read outstanding, queues writes (CIO::Send), watches for silence, reopens when the
// medium fails and reports all of it to its switch through one callback. It never looks at
// the bytes of the switch protocol.
//
// Owned by its switch for the whole run; the worker never destroys a link. Everything runs on
// the worker thread except Start (inside CIOManager::Start, before the worker exists).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "server/comms/CIO.h"

/// What a link tells its switch.
enum TransportEvent {
    TE_CONNECTED = 0,      ///< the link is open
    TE_DISCONNECTED = 1,   ///< an open link was lost (once per loss); count: the losses since
                           ///< the link last held (1 for the first)
    TE_DATA = 2,           ///< bytes arrived (data, count)
    TE_POLL_TIMEOUT = 3,   ///< 2000 ms without a byte; repeats every 2000 ms of silence
    TE_RESET = 4,          ///< PostReset reached the worker
    TE_RESTART = 5,        ///< PostRestart reached the worker
};

class CTransport : public CIO {
public:
    using Callback = void (*)(int event, const uint8_t* data, size_t count, void* owner);

    static constexpr uint64_t kRetryMs = 2000;     ///< between failed opens or connects
    static constexpr uint64_t kSilenceMs = 2000;   ///< silence before TE_POLL_TIMEOUT
    /// A link that stayed open this long has held; one lost sooner was lost at once.
    static constexpr uint64_t kHoldMs = 2000;
    /// What may wait for a box behind the write in progress; a box that reads less than it is
    /// sent gets its link closed rather than the server's memory.
    static constexpr size_t kQueueLimit = 1024 * 1024;

    // Timer and posted-event keys.
    static constexpr uint32_t kKeyRetry = 0;
    static constexpr uint32_t kKeySilence = 1;
    static constexpr uint32_t kKeyReopen = 2;
    static constexpr uint32_t kKeyRestart = 3;
    static constexpr uint32_t kKeyReset = 4;
    static constexpr uint32_t kKeyClose = 5;   ///< posted when the write queue overflowed

    explicit CTransport(CIOManager* manager = nullptr);

    /// The first open or connect; true when a socket or handle exists afterwards. A link that
    /// could not open retries by itself.
    virtual bool Start() = 0;
    /// Posts the restart / reset event to the link; the worker then delivers TE_RESTART /
    /// TE_RESET. Any thread.
    virtual void PostRestart();
    virtual void PostReset();

    void SetOwner(int switchID, Callback callback, void* owner);
    const std::string& GetName() const { return m_name; }
    /// A socket or handle is open (the TCP link may still be connecting). Worker thread.
    virtual bool IsOpen() const = 0;

    /// Write completions never end a link: a failed write empties the queue, nothing more.
    bool OnWrite(size_t bytes, int error) override;
    /// The retry and reopen timers, the silence timer, the posted restart and reset, and the
    /// close after an overflow.
    void OnEvent(uint32_t key) override;
    /// The box does not take what it is sent: logged (once until the link has held), the rest
    /// of the commands are dropped and the link is closed and reopened as after a loss.
    void OnQueueFull() override;

protected:
    /// Opens the medium again: when it is open, it is closed and the reopen is posted;
    /// otherwise it is opened now, or the retry timer is set.
    virtual void Reopen() = 0;
    /// After the open medium was closed: stops the silence timer, delivers TE_DISCONNECTED
    /// when reportLoss is set (and clears it) and posts the reopen. Completions of the closed
    /// descriptor come back before the posted reopen; they are ignored until it is handled.
    /// The first loss since the link last held is reopened at once; after a second one in a
    /// row (a box that accepts and closes at once) the reopen waits kRetryMs, as after a
    /// failed open, so that such a box cannot keep the worker spinning.
    void PostReopen(bool& reportLoss);
    void Deliver(int event, const uint8_t* data = nullptr, size_t count = 0);
    void SetName(const std::string& name);
    void ArmSilence();
    void CancelSilence();

    int m_switchID = 0;
    bool m_reopenPending = false;   // a reopen is posted and not yet handled

private:
    // True when the link is up and has been for kHoldMs.
    bool HasHeld() const;

    Callback m_callback = nullptr;
    void* m_owner = nullptr;
    std::string m_name;
    bool m_up = false;               // TE_CONNECTED was delivered and no loss since
    uint64_t m_openedAt = 0;         // the time of the last TE_CONNECTED
    size_t m_lossesSinceHeld = 0;    // losses since the link last held
    bool m_closePosted = false;      // an overflow's close is on its way
};
