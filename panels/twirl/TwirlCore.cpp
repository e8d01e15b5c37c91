/*
 * Keeps the server's list of entries and turns knob events into messages through the codec.
 * OnKnobButton and OnKnobPosition lead to StepAntenna and ReleaseKnobButton. A press switches
 * stepping to the receive index and arms a click that any turn cancels; a release without a turn
 * sends an on message for each function entry. The codec calls back through the PanelHost methods
 * to rebuild the list, update entry states and move both indices to the server's choice. OnReceive
 * feeds socket data to the codec and ends the program on a closed connection or a parse error.
 */
#include "panels/twirl/TwirlCore.h"

#include <limits>

namespace {
constexpr int32_t kExclusive = 2;
constexpr int32_t kFunctionOn = 1;
}  // namespace

TwirlCore::TwirlCore(TwirlView& view) : m_view(view), m_codec(PanelVariant::Twirl, *this) {}

bool TwirlCore::Connect(const ServerFields& fields) {
    std::string error;
    // A failed connect shows one message, chosen by the failure kind, and returns false without
    // sending Hello.
    if (!m_connection.Connect(fields.address, TextNumber(fields.port), error)) {
        ShowMessage(m_connection.LastFailure() == CTCP::Failure::Socket
                        ? "Failed to create socket"
                        : "Unable to connect to server");
        return false;
    }
    return m_codec.SendHelloMessage(TextNumber(fields.station), TextNumber(fields.radio));
}

void TwirlCore::OnReceive() {
    char buffer[kReadSize];
    const long count = m_connection.Receive(buffer, sizeof buffer);
    // kWouldBlock means no data yet; zero (the server closed) or a negative count ends the
    // program.
    if (count == CTCP::kWouldBlock) return;
    if (count <= 0) {
        m_connection.Close();
        ShowMessage("Server disconnected");
        m_view.EndProgram();
        return;
    }
    const int result = m_codec.Feed(m_jsonParser, buffer, static_cast<std::size_t>(count));
    // Any result other than JSON_OK or JSON_MORE counts as a bad document.
    if (result != JSON_OK && result != JSON_MORE) {
        m_connection.Close();
        ShowMessage("Got bad message from server");
        m_view.EndProgram();
    }
}

void TwirlCore::OnKnobButton(bool pressed) {
    if (pressed) {
        m_rxMode = true;
        m_clickPending = true;
    } else {
        ReleaseKnobButton();
    }
}

void TwirlCore::OnKnobPosition(int positionChange) {
    // A negative change steps toward higher list indices.
    const int count = positionChange == std::numeric_limits<int>::min()
                          ? std::numeric_limits<int>::max()
                          : -positionChange;
    StepAntenna(count);
}

void TwirlCore::StepAntenna(int count) {
    int start = m_rxMode ? m_rxIndex : m_txIndex;
    // Any turn cancels the pending click, even when the list is empty, so a press followed by a
    // turn sends no function messages on release.
    m_clickPending = false;
    const int size = static_cast<int>(m_entries.size());
    if (size == 0 || count == 0) return;
    // An index out of range starts the walk from 0.
    if (start < 0 || start >= size) start = 0;
    const bool rxMode = m_rxMode;
    int c = start;
    for (;;) {
        // The walk wraps at both ends and counts only antennas whose state in the current mode is
        // non-zero. Example: 4 entries, start 1, count 1, entry 2 available: c becomes 2, count
        // reaches 0, and entry 2 is chosen.
        c = count > 0 ? (c + 1 == size ? 0 : c + 1) : (c == 0 ? size - 1 : c - 1);
        const PanelEntry& e = *m_entries[c];
        if (e.kind == kPanelAntenna && (rxMode ? e.rxState : e.txState) != 0) {
            count += count > 0 ? -1 : 1;
        }
        // Reaching start again ends without a message even if the count ran out there, so a large
        // count goes at most once round the list and never lands on the starting entry.
        if (c == start) return;   // round the whole list: nothing to step to
        if (count == 0) break;
    }
    const int32_t id = m_entries[c]->id;
    // The receive index always follows; the transmit index moves only outside receive mode.
    m_rxIndex = c;
    if (!rxMode) m_txIndex = c;
    // kExclusive goes with a transmit change, 0 with a receive change.
    m_codec.SendKnobAntennaMessage(rxMode ? 0 : kExclusive, id);
}

void TwirlCore::ReleaseKnobButton() {
    // A click is a press with no turn before the release; every release leaves receive mode.
    const bool click = m_clickPending;
    m_clickPending = false;
    m_rxMode = false;
    if (!click) return;
    // Taken first: a failed send's message box runs the event loop, and a new "Configuration"
    // may replace the entries meanwhile.
    std::vector<int32_t> functions;
    for (const auto& e : m_entries) {
        if (e->kind == kPanelFunction) functions.push_back(e->id);
    }
    for (int32_t id : functions) m_codec.SendFunctionMessage(kFunctionOn, id);
}

void TwirlCore::ClearEntries() { m_entries.clear(); }

void TwirlCore::AddEntry(std::unique_ptr<PanelEntry> entry) { m_entries.push_back(std::move(entry)); }

// Every entry with this kind and id is updated, duplicates included; the highlight flag is not
// used.
void TwirlCore::UpdateEntryState(int32_t id, int32_t tx, int32_t rx, bool, int32_t kind) {
    for (auto& e : m_entries) {
        if (e->kind == kind && e->id == id) {
            e->txState = tx;
            e->rxState = rx;
        }
    }
}

void TwirlCore::ShowTxRxNames(const OptionalText& txName, int32_t txId, int32_t rxId,
                              const OptionalText& rxName) {
    const auto lines = TxRxLines(txName, rxName);
    m_view.NameLinesChanged(lines.first, lines.second);

    // Follow the server's choice. Antenna and function identifiers are numbered apart, so only
    // antennas are matched; an absent identifier (-1) matches nothing.
    int txMatch = -1;
    int rxMatch = -1;
    for (int i = 0; i < static_cast<int>(m_entries.size()); ++i) {
        const PanelEntry& e = *m_entries[i];
        if (e.kind != kPanelAntenna) continue;
        if (txId != -1 && e.id == txId) txMatch = i;
        if (rxId != -1 && e.id == rxId) rxMatch = i;
    }
    // Example: with txId at list index 3 and rxId -1 or not found, both indices become 3; when
    // neither matches, both stay as they were.
    if (rxMatch == -1) rxMatch = txMatch;
    if (rxMatch != -1) {
        m_rxIndex = rxMatch;
        if (txMatch != -1) m_txIndex = txMatch;
    }
    const int size = static_cast<int>(m_entries.size());
    // The list may have shrunk since the indices were set, so an index past the end falls back to
    // 0.
    if (m_txIndex >= size) m_txIndex = 0;
    if (m_rxIndex >= size) m_rxIndex = 0;
}

bool TwirlCore::SendToServer(const std::string& text) { return m_connection.Send(text); }

void TwirlCore::ShowMessage(const std::string& text) { m_view.ShowMessage(text); }

void BindKnob(KnobDevice& knob, TwirlCore& core,
              const std::function<void(std::function<void()>)>& post) {
    // Each handler runs on the knob's thread and only hands work to post; core is captured by
    // reference, so it must outlive the knob's reader.
    knob.SetHandlers([&core, post](int change) { post([&core, change] { core.OnKnobPosition(change); }); },
                     [&core, post](bool pressed) { post([&core, pressed] { core.OnKnobButton(pressed); }); });
}
