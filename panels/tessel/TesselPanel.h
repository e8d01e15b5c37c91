// Public. Tessel's panel without its window: the entries of the radio and the fifteen buttons
// they are laid out on, the TX-only and RX-only toggles, what a click or double click sends, the
// rotators, the four colours, the captions, and the connection with its reconnection loop and
// receive queue. It is the codec's PanelHost. The wx dialog (CTesselDlg) owns it, implements
// TesselView and draws from its state.
//
// Everything runs on the user-interface thread. Message boxes and modal dialogs run nested event
// loops, so socket notifications can arrive while an earlier one is being handled: they are
// queued (receiveQueue) and parsed in order by the outermost call; a reconnection asked for
// meanwhile waits until that call has finished with the parser.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "json/Json.h"
#include "panels/common/CTCP.h"
#include "panels/common/PanelCodec.h"
#include "panels/common/PanelText.h"
#include "panels/tessel/RotatorState.h"
#include "panels/tessel/TesselSettings.h"

/// What the panel asks of its window.
class TesselView {
public:
    virtual ~TesselView() = default;
    /// An antenna/function button (slot 0 to 14) changed: shown, text or states.
    virtual void ButtonChanged(int slot) = 0;
    /// A rotator button (0 to 9) changed: shown, text or marks.
    virtual void RotatorButtonChanged(int index) = 0;
    /// A rotator's values changed: its compass repaints when its dialog is open.
    virtual void RotationChanged(int index) = 0;
    /// Every rotator is about to be deleted: an open rotator dialog closes.
    virtual void RotatorsDeleted() = 0;
    virtual void ModeButtonsChanged() = 0;
    virtual void CaptionChanged(const std::string& caption) = 0;
    virtual void NameLinesChanged(const std::string& txLine, const std::string& rxLine) = 0;
    /// A modal message box with an OK button.
    virtual void ShowMessage(const std::string& text) = 0;
    /// Runs OnConnect later from the event loop.
    virtual void PostConnect() = 0;
    /// The server dialog with these values; false when cancelled.
    virtual bool AskServer(ServerFields& fields) = 0;
    /// Ends the program at once (exit code 0).
    virtual void EndProgram() = 0;
    /// Read notifications of this socket from now on; -1 stops them.
    virtual void WatchSocket(int fd) = 0;
};

/// The transmit and receive codes of an "Antenna" message.
struct AntennaCodes {
    int32_t tx;
    int32_t rx;
    bool operator==(const AntennaCodes&) const = default;
};

/// The codes of a single click on an antenna, with the toggles as they stand.
AntennaCodes AntennaClickCodes(const PanelEntry& entry, bool txOnly, bool rxOnly);
/// The codes of a double click on an antenna, with the toggles of the click before it.
AntennaCodes AntennaDoubleClickCodes(bool lastTxOnly, bool lastRxOnly);
/// The "State" that a click on a function sends (0: nothing).
int32_t FunctionClickState(const PanelEntry& entry);
/// The "State" that a double click on a function sends (0: nothing).
int32_t FunctionDoubleClickState(const PanelEntry& entry);

class TesselPanel : public PanelHost {
public:
    static constexpr int kSlots = 15;
    static constexpr int kRows = 5;
    static constexpr int kColumns = 3;
    static constexpr int kMaxRotators = 10;
    static constexpr std::size_t kBlockSize = 4096;

    /// What one antenna/function button shows.
    struct Button {
        bool shown = false;
        std::string text = "Not initialized";
        int32_t txState = 0;
        int32_t rxState = 0;
        bool highlight = false;
    };

    TesselPanel(TesselView& view, IniStore& settings, std::string titleBase);

    /// The dialog is up: colours read, panel reset, first connection asked for.
    void Start();

    // PanelHost
    void ClearEntries() override;
    void AddEntry(std::unique_ptr<PanelEntry> entry) override;
    void LayOutButtons(int32_t lower, int32_t upper) override;
    void UpdateEntryState(int32_t id, int32_t tx, int32_t rx, bool highlight,
                          int32_t kind) override;
    void ShowTxRxNames(const OptionalText& txName, int32_t txId, int32_t rxId,
                       const OptionalText& rxName) override;
    void AddRotator(int32_t id, OptionalText shortName, OptionalText longName,
                    bool hasStop) override;
    void UpdateRotation(int32_t rotator, int32_t ccwLimit, int32_t rotation,
                        int32_t position) override;
    void RequestReconnect() override;
    bool SendToServer(const std::string& text) override;
    void ShowMessage(const std::string& text) override;

    /// Buttons hidden, rotators deleted, name lines cleared, toggles released.
    void ResetPanel();

    // Clicks.
    void OnEntryClicked(int slot);
    void OnEntryDoubleClicked(int slot);
    void OnTxOnly();
    void OnRxOnly();

    // Commands of the panel's menu and its dialogs.
    /// "Server": reconnects (to the stored server without a dialog when one is stored).
    void OnServerCommand();
    /// Frequency dialog's OK: a "Radio" message with the text's number.
    void SendFrequency(const std::string& text);
    /// A button of the Relative Antennas dialog: both elements carry code and antenna.
    void SendRelative(int32_t code, int32_t antenna);
    /// A rotator dialog's preset, Turn or compass click (index into the rotator list).
    void TurnRotator(int index, int32_t direction);
    void StopRotator(int index);
    /// The Colors dialog's OK: the new colours, stored in the settings file.
    void SetColors(const TesselColors& colors);

    // The connection.
    /// Runs the (re)connection loop.
    void OnConnect();
    enum class SocketEvent { Readable, Closed, Error };
    void OnSocketEvent(SocketEvent event);

    const Button& ButtonAt(int slot) const { return m_buttons.at(static_cast<std::size_t>(slot)); }
    int SlotEntry(int slot) const { return m_slotMap.at(static_cast<std::size_t>(slot)); }
    const std::vector<std::unique_ptr<PanelEntry>>& Entries() const { return m_entries; }
    const std::vector<RotatorState>& Rotators() const { return m_rotators; }
    bool TxOnly() const { return m_txOnly; }
    bool RxOnly() const { return m_rxOnly; }
    const TesselColors& Colors() const { return m_colors; }
    const std::string& Caption() const { return m_caption; }
    bool Connected() const { return m_connected; }
    PanelCodec& Codec() { return m_codec; }

private:
    void SetCaption(const std::string& caption);
    void ReleaseModeButtons();
    void RefreshRotatorButton(int index);
    /// The slot's entry, or null for an empty slot.
    PanelEntry* EntryInSlot(int slot);
    /// The first rotator with this identifier, or null.
    RotatorState* FindRotator(int32_t id);
    /// Drains receiveQueue through the parser; see OnSocketEvent.
    void DrainReceiveQueue();
    void DropReceiveQueue();
    /// The title with station and radio.
    std::string StationTitle() const;

    TesselView& m_view;
    IniStore& m_settings;
    PanelCodec m_codec;
    std::vector<std::unique_ptr<PanelEntry>> m_entries;
    std::vector<RotatorState> m_rotators;
    std::array<int, kSlots> m_slotMap{};
    std::array<Button, kSlots> m_buttons{};
    bool m_txOnly = false;
    bool m_rxOnly = false;
    bool m_lastTxOnly = false;
    bool m_lastRxOnly = false;
    TesselColors m_colors;
    std::string m_titleBase;
    std::string m_connectedTitle;
    std::string m_caption;
    ServerFields m_server;

    // The connection.
    CTCP m_connection;
    bool m_connected = false;
    std::unique_ptr<Json> m_jsonParser;
    struct ReceiveBlock {
        char data[kBlockSize];
        long count = 0;
    };
    std::deque<std::unique_ptr<ReceiveBlock>> m_receiveQueue;
    bool m_receiveBusy = false;
    bool m_connectAfterDrain = false;   // OnConnect came while the queue was being drained
};
