/*
 * Turns server messages, passed in by the codec through the PanelHost methods, into panel state
 * and view notifications, and turns clicks and dialog commands into messages sent through the same
 * codec. Entries arrive by ClearEntries and AddEntry, and they become visible only when
 * LayOutButtons maps them onto the fifteen slots. Later lookups go through that slot map, so state
 * updates and clicks reach only entries that got a slot. Rotators are kept in arrival order,
 * marked in use by laid-out antennas and highlighted by selected ones. The mode toggles hold for
 * one click, and their values are remembered for the double click that follows.
 */
#include "panels/tessel/TesselPanel.h"

#include <cstdio>

namespace {

// The command codes of "Antenna" elements and "Function" states that clicks send.
constexpr int32_t kSelect = 1;
constexpr int32_t kExclusive = 2;
constexpr int32_t kAdd = 3;
constexpr int32_t kRemove = 4;
constexpr int32_t kFunctionOn = 1;
constexpr int32_t kFunctionAlternate = 3;

// An additive antenna's code for a half in this state: remove a selected one, add an available
// one, nothing for an unavailable one.
int32_t AdditiveCode(int32_t state) {
    if (state == 2) return kRemove;
    if (state == 1) return kAdd;
    return 0;
}

}  // namespace

// Plain antennas select on both halves. An additive antenna with a transmit state uses that
// state's code for both halves; with RX only or no transmit state, only the receive half acts,
// from its own state. The toggles then zero the other half. E.g. additive, txState 2, TX only: {4,
// 4} becomes {4, 0}; additive, txState 0, rxState 1 gives {0, 3}.
AntennaCodes AntennaClickCodes(const PanelEntry& entry, bool txOnly, bool rxOnly) {
    AntennaCodes codes{kSelect, kSelect};
    if (entry.additive) {
        if (rxOnly || entry.txState == 0) {
            codes = {0, AdditiveCode(entry.rxState)};
        } else {
            const int32_t both = AdditiveCode(entry.txState);
            codes = {both, both};
        }
    }
    if (txOnly) codes.rx = 0;
    if (rxOnly) codes.tx = 0;
    return codes;
}

// Exclusive on both halves unless the click before used a toggle: after TX only the rx code is 0,
// giving {2, 0}.
AntennaCodes AntennaDoubleClickCodes(bool lastTxOnly, bool lastRxOnly) {
    return {lastRxOnly ? 0 : kExclusive, lastTxOnly ? 0 : kExclusive};
}

// A momentary function sends on only from state 1; any other function sends its own state back
// when it is 1 or 2, so txState 2 gives 2 and txState 3 gives 0.
int32_t FunctionClickState(const PanelEntry& entry) {
    if (entry.momentary) return entry.txState == 1 ? kFunctionOn : 0;
    return entry.txState == 1 || entry.txState == 2 ? entry.txState : 0;
}

int32_t FunctionDoubleClickState(const PanelEntry& entry) {
    return entry.alternate && entry.txState != 0 ? kFunctionAlternate : 0;
}

TesselPanel::TesselPanel(TesselView& view, IniStore& settings, std::string titleBase)
    : m_view(view),
      m_settings(settings),
      m_codec(PanelVariant::Tessel, *this),
      m_titleBase(std::move(titleBase)),
      m_caption(m_titleBase) {
    // -1 marks an empty slot; EntryInSlot relies on it until the first layout.
    m_slotMap.fill(-1);
}

// m_connected is set true only so that RequestReconnect gets past its guard and posts the first
// OnConnect.
void TesselPanel::Start() {
    m_colors = ReadColors(m_settings);
    ResetPanel();
    m_jsonParser.reset();
    m_receiveBusy = false;
    m_connected = true;
    RequestReconnect();
}

void TesselPanel::SetCaption(const std::string& caption) {
    m_caption = caption;
    m_view.CaptionChanged(caption);
}

void TesselPanel::ReleaseModeButtons() {
    m_txOnly = false;
    m_rxOnly = false;
    m_view.ModeButtonsChanged();
}

// RotatorsDeleted comes before the list is cleared so an open rotator dialog can close while its
// rotator still exists; each former index is then announced so the view hides those buttons.
void TesselPanel::ResetPanel() {
    for (int s = 0; s < kSlots; ++s) {
        m_buttons[s].shown = false;
        m_view.ButtonChanged(s);
    }
    if (!m_rotators.empty()) m_view.RotatorsDeleted();
    const int hidden = static_cast<int>(m_rotators.size());
    m_rotators.clear();
    for (int r = 0; r < hidden; ++r) m_view.RotatorButtonChanged(r);
    m_view.NameLinesChanged("", "");
    ReleaseModeButtons();
}

// The slot map is left as it is, but with no entries EntryInSlot's index check returns null for
// every slot until the next layout. The remembered toggles are cleared so a later double click
// sends plain exclusive codes.
void TesselPanel::ClearEntries() {
    m_entries.clear();
    ReleaseModeButtons();
    m_lastTxOnly = false;
    m_lastRxOnly = false;
}

void TesselPanel::AddEntry(std::unique_ptr<PanelEntry> entry) {
    m_entries.push_back(std::move(entry));
}

PanelEntry* TesselPanel::EntryInSlot(int slot) {
    if (slot < 0 || slot >= kSlots) return nullptr;
    const int index = m_slotMap[slot];
    if (index < 0 || index >= static_cast<int>(m_entries.size())) return nullptr;
    return m_entries[index].get();
}

RotatorState* TesselPanel::FindRotator(int32_t id) {
    for (RotatorState& r : m_rotators) {
        if (r.rotatorId == id) return &r;
    }
    return nullptr;
}

// Entries with a valid row and column take slot row + 5 × column, and the first one wins a slot;
// the rest fill the lowest free slots in list order. E.g. row 2, column 1 gives slot 7, and a
// second entry at 2,1 goes to the first free slot.
void TesselPanel::LayOutButtons(int32_t lower, int32_t upper) {
    m_slotMap.fill(-1);
    int count = static_cast<int>(m_entries.size());
    if (count > kSlots) {
        m_codec.ReportProtocolError(0, "Too many buttons: %d", count);
        // The message box ran a nested event loop; take the list as it is now.
        count = std::min(static_cast<int>(m_entries.size()), kSlots);
    }
    // Indexed by entry, which fits because count is at most kSlots.
    std::array<bool, kSlots> placed{};
    for (int i = 0; i < count; ++i) {
        const PanelEntry& e = *m_entries[i];
        if (e.row < 0 || e.row >= kRows || e.column < 0 || e.column >= kColumns) continue;
        const int slot = e.row + kRows * e.column;
        if (m_slotMap[slot] != -1) continue;
        m_slotMap[slot] = i;
        placed[i] = true;
    }
    for (int i = 0; i < count; ++i) {
        if (placed[i]) continue;
        for (int s = 0; s < kSlots; ++s) {
            if (m_slotMap[s] == -1) {
                m_slotMap[s] = i;
                break;
            }
        }
    }
    for (int s = 0; s < kSlots; ++s) {
        const PanelEntry* e = EntryInSlot(s);
        m_buttons[s].shown = e != nullptr;
        if (e != nullptr) m_buttons[s].text = e->shortName.value_or("");
        m_view.ButtonChanged(s);
    }
    // Rotator marks are rebuilt from scratch: in use only when an antenna that got a slot lists
    // it.
    for (RotatorState& r : m_rotators) {
        r.inUse = false;
        r.highlighted = false;
    }
    for (int s = 0; s < kSlots; ++s) {
        const PanelEntry* e = EntryInSlot(s);
        if (e == nullptr || e->kind != kPanelAntenna) continue;
        for (int32_t id : e->rotatorIds) {
            if (RotatorState* r = FindRotator(id)) r->inUse = true;
        }
    }
    for (int r = 0; r < static_cast<int>(m_rotators.size()); ++r) RefreshRotatorButton(r);
    // A range goes ahead of the connected title: 3 and 7 give "[3-7] " plus the title, and either
    // bound at -1 shows the title alone.
    if (lower != -1 && upper != -1) {
        char prefix[32];
        std::snprintf(prefix, sizeof prefix, "[%d-%d] ", lower, upper);
        SetCaption(prefix + m_connectedTitle);
    } else {
        SetCaption(m_connectedTitle);
    }
}

// Every slot holding an entry of this kind and id gets the states, so duplicates stay in step. All
// rotator highlights are then cleared, refreshing only those that were on, and rotators listed by
// a laid-out antenna with either half in state 2 are marked again and refreshed.
void TesselPanel::UpdateEntryState(int32_t id, int32_t tx, int32_t rx, bool highlight,
                                   int32_t kind) {
    for (int s = 0; s < kSlots; ++s) {
        PanelEntry* e = EntryInSlot(s);
        if (e == nullptr || e->kind != kind || e->id != id) continue;
        e->txState = tx;
        e->rxState = rx;
        m_buttons[s].txState = tx;
        m_buttons[s].rxState = rx;
        m_buttons[s].highlight = highlight;
        m_view.ButtonChanged(s);
    }
    for (int r = 0; r < static_cast<int>(m_rotators.size()); ++r) {
        if (!m_rotators[r].highlighted) continue;
        m_rotators[r].highlighted = false;
        RefreshRotatorButton(r);
    }
    for (int s = 0; s < kSlots; ++s) {
        const PanelEntry* e = EntryInSlot(s);
        if (e == nullptr || e->kind != kPanelAntenna) continue;
        if (e->txState != 2 && e->rxState != 2) continue;
        for (int32_t rid : e->rotatorIds) {
            if (RotatorState* r = FindRotator(rid)) r->highlighted = true;
        }
    }
    for (int r = 0; r < static_cast<int>(m_rotators.size()); ++r) {
        if (m_rotators[r].highlighted) RefreshRotatorButton(r);
    }
}

// The ids are not used; TxRxLines builds the two lines from the optional names.
void TesselPanel::ShowTxRxNames(const OptionalText& txName, int32_t, int32_t,
                                const OptionalText& rxName) {
    const auto lines = TxRxLines(txName, rxName);
    m_view.NameLinesChanged(lines.first, lines.second);
}

void TesselPanel::AddRotator(int32_t id, OptionalText shortName, OptionalText longName,
                             bool hasStop) {
    // Beyond ten the rotator is reported and dropped, so indices stay within the view's ten
    // rotator buttons.
    if (static_cast<int>(m_rotators.size()) >= kMaxRotators) {
        m_codec.ReportProtocolError(0, "Too many rotators, this client supports %d", kMaxRotators);
        return;
    }
    RotatorState r;
    r.rotatorId = id;
    // A missing short name is numbered from the list length: the third rotator becomes "Rotator
    // 3".
    r.shortName =
        shortName ? *shortName : "Rotator " + std::to_string(m_rotators.size() + 1);
    r.longName = std::move(longName);
    r.hasStop = hasStop;
    m_rotators.push_back(std::move(r));
    m_view.RotatorButtonChanged(static_cast<int>(m_rotators.size()) - 1);
}

// Only the first rotator with the id is updated; an unknown id is ignored.
void TesselPanel::UpdateRotation(int32_t rotator, int32_t ccwLimit, int32_t rotation,
                                 int32_t position) {
    for (int r = 0; r < static_cast<int>(m_rotators.size()); ++r) {
        if (m_rotators[r].rotatorId != rotator) continue;
        m_rotators[r].Update(ccwLimit, rotation, position);
        m_view.RotationChanged(r);
        RefreshRotatorButton(r);
        return;
    }
}

void TesselPanel::RefreshRotatorButton(int index) { m_view.RotatorButtonChanged(index); }

bool TesselPanel::SendToServer(const std::string& text) { return m_connection.Send(text); }

void TesselPanel::ShowMessage(const std::string& text) { m_view.ShowMessage(text); }

// The toggles apply to this click only and are released at once; their values are kept for a
// following double click.
void TesselPanel::OnEntryClicked(int slot) {
    const bool txOnly = m_txOnly;
    const bool rxOnly = m_rxOnly;
    m_lastTxOnly = txOnly;
    m_lastRxOnly = rxOnly;
    ReleaseModeButtons();
    // The entry is not touched after a send: a failed send's message box runs the event loop,
    // and a new "Configuration" may replace the entries meanwhile.
    const PanelEntry* e = EntryInSlot(slot);
    if (e == nullptr) return;
    if (e->kind == kPanelAntenna) {
        const AntennaCodes codes = AntennaClickCodes(*e, txOnly, rxOnly);
        m_codec.SendAntennaMessage(codes.tx, e->id, codes.rx);
    } else {
        m_codec.SendFunctionMessage(FunctionClickState(*e), e->id);
    }
}

// The remembered toggles are used up, so a second double click with no click between sends
// exclusive on both halves.
void TesselPanel::OnEntryDoubleClicked(int slot) {
    const bool lastTxOnly = m_lastTxOnly;
    const bool lastRxOnly = m_lastRxOnly;
    m_lastTxOnly = false;
    m_lastRxOnly = false;
    const PanelEntry* e = EntryInSlot(slot);
    if (e == nullptr) return;
    if (e->kind == kPanelAntenna) {
        const AntennaCodes codes = AntennaDoubleClickCodes(lastTxOnly, lastRxOnly);
        m_codec.SendAntennaMessage(codes.tx, e->id, codes.rx);
    } else {
        m_codec.SendFunctionMessage(FunctionDoubleClickState(*e), e->id);
    }
}

// The toggles exclude each other: any change to one releases the other.
void TesselPanel::OnTxOnly() {
    m_txOnly = !m_txOnly;
    m_rxOnly = false;
    m_view.ModeButtonsChanged();
}

void TesselPanel::OnRxOnly() {
    m_rxOnly = !m_rxOnly;
    m_txOnly = false;
    m_view.ModeButtonsChanged();
}

// Setting m_connected lets RequestReconnect post even while disconnected; OnConnect then asks only
// when no address is stored.
void TesselPanel::OnServerCommand() {
    m_connected = true;
    RequestReconnect();
}

void TesselPanel::SendFrequency(const std::string& text) {
    m_codec.SendRadioMessage(TextNumber(text));
}

void TesselPanel::SendRelative(int32_t code, int32_t antenna) {
    m_codec.SendAntennaMessage(code, antenna, code);
}

// An index outside the rotator list sends nothing.
void TesselPanel::TurnRotator(int index, int32_t direction) {
    if (index < 0 || index >= static_cast<int>(m_rotators.size())) return;
    m_codec.SendDirectionMessage(m_rotators[index].rotatorId, direction, false);
}

void TesselPanel::StopRotator(int index) {
    if (index < 0 || index >= static_cast<int>(m_rotators.size())) return;
    m_codec.SendDirectionMessage(m_rotators[index].rotatorId, 0, true);
}

// Kept in memory and written at once, so the next Start reads them back.
void TesselPanel::SetColors(const TesselColors& colors) {
    m_colors = colors;
    WriteColors(m_settings, colors);
}
