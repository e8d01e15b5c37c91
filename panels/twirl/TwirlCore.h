// Public. Twirl without its window: the radio's entries as the server lists them, the knob's
// indices and modes, the stepping through the available antennas and the push-button click
// that operates the functions, and the connection's receive path. It is the codec's PanelHost.
// The wx dialog (CTwirlDlg) owns it and implements TwirlView.
//
// User-interface thread only: the knob's events are handed over to that thread before they
// reach StepAntenna and ReleaseKnobButton, so the entry list, the indices and the message
// counter are never used by two threads.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "json/Json.h"
#include "panels/common/CTCP.h"
#include "panels/common/PanelCodec.h"
#include "panels/common/PanelText.h"
#include "panels/twirl/KnobDevice.h"

class TwirlView {
public:
    virtual ~TwirlView() = default;
    virtual void NameLinesChanged(const std::string& txLine, const std::string& rxLine) = 0;
    /// A modal message box with an OK button.
    virtual void ShowMessage(const std::string& text) = 0;
    /// Ends the program (exit code 0).
    virtual void EndProgram() = 0;
};

class TwirlCore : public PanelHost {
public:
    static constexpr std::size_t kReadSize = 4096;

    explicit TwirlCore(TwirlView& view);

    /// Connects to the server of the dialog's fields and says Hello; false (after the message
    /// box) when that fails, and the program ends.
    bool Connect(const ServerFields& fields);
    /// The socket is readable: reads and parses; a closed connection, a failed read or a bad
    /// document ends the program.
    void OnReceive();
    int Fd() const { return m_connection.Fd(); }

    // The knob.
    void OnKnobButton(bool pressed);
    void OnKnobPosition(int positionChange);
    void StepAntenna(int count);
    void ReleaseKnobButton();

    // PanelHost
    void ClearEntries() override;
    void AddEntry(std::unique_ptr<PanelEntry> entry) override;
    void UpdateEntryState(int32_t id, int32_t tx, int32_t rx, bool highlight,
                          int32_t kind) override;
    void ShowTxRxNames(const OptionalText& txName, int32_t txId, int32_t rxId,
                       const OptionalText& rxName) override;
    bool SendToServer(const std::string& text) override;
    void ShowMessage(const std::string& text) override;

    const std::vector<std::unique_ptr<PanelEntry>>& Entries() const { return m_entries; }
    int TxIndex() const { return m_txIndex; }
    int RxIndex() const { return m_rxIndex; }
    bool RxMode() const { return m_rxMode; }
    PanelCodec& Codec() { return m_codec; }

private:
    TwirlView& m_view;
    PanelCodec m_codec;
    std::vector<std::unique_ptr<PanelEntry>> m_entries;
    int m_txIndex = 0;             // list index of the current transmit antenna
    int m_rxIndex = 0;             // list index of the current receive antenna
    bool m_rxMode = false;         // the knob button is held: turns change the receive antenna
    bool m_clickPending = false;   // pressed, and not turned since
    CTCP m_connection;
    Json m_jsonParser{JsonMode::Server};
};

/// Connects a knob to Twirl: each of the knob's events is handed to `post`, which runs the given
/// work on the user-interface thread (the shell's CallAfter), and there reaches the core.
void BindKnob(KnobDevice& knob, TwirlCore& core,
              const std::function<void(std::function<void()>)>& post);
