/*
 * Lays out a selector's antennas and functions on a grid of buttons and turns clicks and window
 * messages into antenna and function requests. The grid's size and layout are fixed at
 * construction. SetConfig then places the configured items in cells, SetState copies each item's
 * transmit and receive states into its cell, and the press handlers and Command read those cells
 * to choose the codes they hand to a SelectorSink. The base sink drops everything, while
 * LiveSelectorSink forwards to the communications manager when one exists. Most actions end in
 * Returned, which calls the sink's ReturnToLogger when the settings' returntologger is set.
 */
#include "client/windows/SelectorGrid.h"

#include <algorithm>

#include "client/core/ClientLog.h"
#include "client/core/CommunicationsManager.h"
#include "client/core/ConfigManager.h"

namespace {

// Layouts that show "columns" rows of "rows" buttons.
bool Exchanged(int layout) { return layout == 1 || layout == 3 || layout == 6 || layout == 7; }

// The antenna code of a window-message action on one side; 0 when the action sends nothing.
int ActionCode(int action, bool additive, int state) {
    // The actions are 0 exclusive, 1 add, 2 remove, 3 toggle by the side's state, and anything
    // else (such as 4) nothing. A button that isn't additive takes 0 to 2 as exclusive and 3 as a
    // plain select; for example, action 3 on an additive antenna whose state is 2 gives
    // ANTENNA_REMOVE.
    switch (action) {
    case 0: return ANTENNA_EXCLUSIVE;
    case 1: return additive ? ANTENNA_ADD : ANTENNA_EXCLUSIVE;
    case 2: return additive ? ANTENNA_REMOVE : ANTENNA_EXCLUSIVE;
    case 3:
        if (!additive) return ANTENNA_SELECT;
        return state == 2 ? ANTENNA_REMOVE : state == 1 ? ANTENNA_ADD : ANTENNA_NONE;
    default: return ANTENNA_NONE;
    }
}

// Remove when selected, add when available, nothing when unavailable.
int AdditiveToggle(int state) {
    return state == 2 ? ANTENNA_REMOVE : state == 1 ? ANTENNA_ADD : ANTENNA_NONE;
}

// One half of a command: an action and a server position.
struct Half {
    int action;
    int row;
    int column;
};

// A half packs action x 10000 + row x 100 + column, so 30102 is action 3 at row 1, column 2. The
// action is capped at 99 to keep the cast in range, and Command rejects anything from 5 up.
Half Decode(uint32_t value) {
    return {static_cast<int>(std::min<uint32_t>(value / 10000, 99)),
            static_cast<int>((value / 100) % 100), static_cast<int>(value % 100)};
}

}  // namespace

// The base sink drops every request, and its plain click is just an antenna request with no
// receive code; LiveSelectorSink overrides all four.
void SelectorSink::SendAntenna(int, int, int, int, int) {}
void SelectorSink::SendPlainClick(int station, int radio, int antennaId, int tx) {
    SendAntenna(station, radio, antennaId, tx, ANTENNA_NONE);
}
void SelectorSink::SendFunction(int, int, int, int) {}
void SelectorSink::ReturnToLogger() {}

void LiveSelectorSink::SendAntenna(int station, int radio, int antennaId, int tx, int rx) {
    // Without a communications manager the request is dropped with no log.
    if (CommunicationsManager* network = ConfigManager::GetCommunicationsManager()) {
        network->SendAntenna(station, radio, antennaId, tx, rx);
    }
}

void LiveSelectorSink::SendPlainClick(int station, int radio, int antennaId, int tx) {
    if (CommunicationsManager* network = ConfigManager::GetCommunicationsManager()) {
        // Unlike the base sink's plain click, this passes a trailing true to SendAntenna.
        network->SendAntenna(station, radio, antennaId, tx, ANTENNA_NONE, true);
    }
}

void LiveSelectorSink::SendFunction(int station, int radio, int functionId, int state) {
    if (CommunicationsManager* network = ConfigManager::GetCommunicationsManager()) {
        network->SendFunction(station, radio, functionId, state);
    }
}

void LiveSelectorSink::ReturnToLogger() { ConfigManager::ReturnToLogger(); }

SelectorGrid::SelectorGrid(const SelectorSettings& settings, SelectorSink& sink)
    : m_settings(settings), m_sink(sink), m_title(settings.name) {
    // Both sides are clamped into 1 to kMaxSide before use; for example, 0 rows become 1, and the
    // change is logged with the settings' values.
    int rows = std::clamp(settings.rows, 1, kMaxSide);
    int columns = std::clamp(settings.columns, 1, kMaxSide);
    if (rows != settings.rows || columns != settings.columns) {
        ClientLog(CLIENT_LOG_MESSAGE,
                  "Selector \"%s\" has %d x %d buttons; rows and columns go from 1 to %d, so it "
                  "shows %d x %d",
                  settings.name.c_str(), settings.rows, settings.columns, kMaxSide, rows, columns);
    }
    // For layouts 1, 3, 6 and 7 the stored rows and columns are the displayed grid's, so a 2 x 3
    // setting shows 3 rows of 2. Positions from the server stay in the settings' rows and columns,
    // and GridIndex maps them across.
    if (Exchanged(settings.layout)) std::swap(rows, columns);
    m_rows = rows;
    m_columns = columns;
    m_cells.resize(static_cast<size_t>(m_rows * m_columns));
}

// Maps a server position to a cell index in the R x C displayed grid, returning -1 outside the
// settings' grid or for a layout above 7. Layout 0 reads row by row and 2 turns it by half. For
// example, with R = 3 and C = 2 under layout 1, position (0, 0) gives 0 x 2 + 1 = 1.
int SelectorGrid::GridIndex(int layout, int R, int C, int row, int column) {
    const bool exchanged = Exchanged(layout);
    const int rowLimit = exchanged ? C : R;
    const int columnLimit = exchanged ? R : C;
    // For exchanged layouts the row limit is C, the displayed column count, which equals the
    // settings' row count.
    if (row < 0 || row >= rowLimit || column < 0 || column >= columnLimit) return -1;
    switch (layout) {
    case 0: return row * C + column;
    case 1: return column * C + (C - 1 - row);
    case 2: return (R - 1 - row) * C + (C - 1 - column);
    case 3: return (R - 1 - column) * C + row;
    case 4: return (R - 1 - row) * C + column;
    case 5: return row * C + (C - 1 - column);
    case 6: return (R - 1 - column) * C + (C - 1 - row);
    case 7: return column * C + row;
    default: return -1;
    }
}

int SelectorGrid::GridIndex(int row, int column) const {
    return GridIndex(m_settings.layout, m_rows, m_columns, row, column);
}

// Puts each item not already in a cell either at its own position or, with firstFree, into the
// lowest empty cell. A position outside the grid or already taken leaves the item out without
// setting leftOver, so a later firstFree pass can still place it; only that pass reports items
// left over. Cells keep the address of the vector element, so the vectors given to SetConfig must
// stay alive and unmoved while the cells are used.
void SelectorGrid::Place(const std::vector<ConfigurationItem>& items, bool firstFree,
                         bool& leftOver) {
    for (const ConfigurationItem& item : items) {
        // Items are matched by address, so an item placed in an earlier pass is skipped in a later
        // one.
        if (std::any_of(m_cells.begin(), m_cells.end(),
                        [&](const Cell& c) { return c.item == &item; })) {
            continue;
        }
        int index = -1;
        if (firstFree) {
            auto it = std::find_if(m_cells.begin(), m_cells.end(),
                                   [](const Cell& c) { return !c.item; });
            if (it != m_cells.end()) index = static_cast<int>(it - m_cells.begin());
            if (index < 0) leftOver = true;
        } else {
            index = GridIndex(item.row, item.column);
            // When two items share one position, the earlier one in the list keeps the cell.
            if (index >= 0 && m_cells[index].item) index = -1;
        }
        if (index >= 0) m_cells[index].item = &item;
    }
}

// The four passes give items with a valid, free position priority over the rest, and fill the
// remaining cells with antennas before functions. For example, on a 1 x 2 grid with one antenna at
// (0, 1) and two functions placed outside the grid, the antenna takes cell 1, the first function
// takes cell 0, and the second function is logged as left over.
void SelectorGrid::SetConfig(const MessageConfiguration& c) {
    m_station = c.station;
    m_radio = c.radio;
    m_lower = c.lowerFrequency;
    m_upper = c.upperFrequency;
    const std::string& name = m_settings.name;
    char title[512];
    // With both flags the title reads like "Name 2: 7000 - 7300"; snprintf cuts it at 511
    // characters, and with neither flag the title is left as it was.
    if (m_settings.showradiointitle && m_settings.showfrequencyintitle) {
        snprintf(title, sizeof title, "%s %d: %d - %d", name.c_str(), m_radio, m_lower, m_upper);
        m_title = title;
    } else if (m_settings.showradiointitle) {
        snprintf(title, sizeof title, "%s %d", name.c_str(), m_radio);
        m_title = title;
    } else if (m_settings.showfrequencyintitle) {
        snprintf(title, sizeof title, "%s %d - %d", name.c_str(), m_lower, m_upper);
        m_title = title;
    }
    m_txLabel.clear();
    m_rxLabel.clear();
    // Cells and labels are emptied before placing, so no state from the previous configuration
    // survives until the next SetState.
    for (Cell& cell : m_cells) cell = Cell{};
    bool antennasLeft = false, functionsLeft = false;
    Place(c.antennas, false, antennasLeft);
    Place(c.functions, false, functionsLeft);
    Place(c.antennas, true, antennasLeft);
    Place(c.functions, true, functionsLeft);
    // The log gives the configured size, which can differ from the clamped and exchanged grid.
    if (antennasLeft) {
        ClientLog(CLIENT_LOG_MESSAGE,
                  "Cannot allocate buttons for all antennas in %d x %d selector \"%s\"",
                  m_settings.rows, m_settings.columns, m_title.c_str());
    }
    if (functionsLeft) {
        ClientLog(CLIENT_LOG_MESSAGE,
                  "Cannot allocate buttons for all functions in %d x %d selector \"%s\"",
                  m_settings.rows, m_settings.columns, m_title.c_str());
    }
}

bool SelectorGrid::HasTxLabel() const { return m_settings.showantenna; }

bool SelectorGrid::HasRxLabel() const {
    return m_settings.showantenna && m_settings.showrxantenna && !m_settings.showrxantennaonly;
}

// Copies each placed item's transmit and receive states from a state message into its cell; an
// item absent from the message falls back to 0 on both sides. A function has one state, stored on
// both sides. When changed is given, it receives the index of every cell whose values moved, in
// index order.
void SelectorGrid::SetState(const MessageState& s, std::vector<int>* changed) {
    if (HasTxLabel()) {
        // Two labels are kept only when the receive label is shown and the antennas differ.
        // Otherwise one label carries the receive antenna's name under showrxantennaonly, and the
        // transmit antenna's name in every other case.
        if (HasRxLabel() && s.txId != s.rxId) {
            m_txLabel = m_settings.txlabel + ": " + s.txLongName;
            m_rxLabel = m_settings.rxlabel + ": " + s.rxLongName;
        } else {
            m_txLabel = m_settings.showrxantennaonly ? s.rxLongName : s.txLongName;
            m_rxLabel.clear();
        }
    }
    for (size_t i = 0; i < m_cells.size(); ++i) {
        Cell& cell = m_cells[i];
        if (!cell.item) continue;
        int tx = 0, rx = 0;
        if (cell.item->kind == 0) {
            for (const StateAntenna& a : s.antennas) {
                if (a.antenna == cell.item->id) {
                    tx = a.tx;
                    rx = a.rx;
                    break;
                }
            }
        } else {
            for (const StateFunction& f : s.functions) {
                if (f.function == cell.item->id) {
                    tx = rx = f.state;
                    break;
                }
            }
        }
        if (tx != cell.tx || rx != cell.rx) {
            cell.tx = tx;
            cell.rx = rx;
            if (changed) changed->push_back(static_cast<int>(i));
        }
    }
}

void SelectorGrid::ClearAll() {
    // The title goes back to the plain name only when SetConfig could have changed it. Emptied
    // cells make every press a no-op until SetConfig runs again.
    if (m_settings.showradiointitle || m_settings.showfrequencyintitle) m_title = m_settings.name;
    m_txLabel.clear();
    m_rxLabel.clear();
    for (Cell& cell : m_cells) cell = Cell{};
}

int SelectorGrid::StatusColour(int value) const {
    // States 0 to 3 pick the inoperative, inhibited, receive and transmit colours; any other value
    // gives the background colour.
    switch (value) {
    case 0: return m_settings.inoperativecolor;
    case 1: return m_settings.inhibitedcolor;
    case 2: return m_settings.receivecolor;
    case 3: return m_settings.transmitcolor;
    default: return m_settings.backgroundcolor;
    }
}

void SelectorGrid::ToggleTx() {
    // Flips between 1 and 2, and any other value becomes 1; the next press reads any value other
    // than 1 as the toggle being taken.
    txButton = txButton == 1 ? 2 : 1;
    Returned();
}

void SelectorGrid::ToggleRx() {
    rxButton = rxButton == 1 ? 2 : 1;
    Returned();
}

// Turns the transmit and receive toggles into a restriction for one press: a taken transmit toggle
// means transmit only, and both taken cancel each other. The toggles reset to 1, so the
// restriction lasts for this press alone; without showtrbuttons the flags are left as they were.
void SelectorGrid::TakeTRButtons() {
    if (!m_settings.showtrbuttons) return;
    txOnly = txButton != 1;
    rxOnly = rxButton != 1;
    txButton = rxButton = 1;
    if (txOnly && rxOnly) txOnly = rxOnly = false;
}

void SelectorGrid::Returned() {
    if (m_settings.returntologger) m_sink.ReturnToLogger();
}

void SelectorGrid::SendFunctionPress(const Cell& cell) {
    // A function in state 1 is sent 1, and in state 2 it is sent 2 unless momentary; any other
    // state sends nothing.
    int state = 0;
    if (cell.tx == 1) {
        state = 1;
    } else if (cell.tx == 2 && !cell.item->momentary) {
        state = 2;
    }
    if (state != 0) m_sink.SendFunction(m_station, m_radio, cell.item->id, state);
}

void SelectorGrid::SendPressCodes(const Cell& cell, int tx, int rx) {
    // A receive-only press drops the transmit code, and a transmit-only press drops the receive
    // code.
    if (rxOnly) tx = ANTENNA_NONE;
    if (txOnly) rx = ANTENNA_NONE;
    m_sink.SendAntenna(m_station, m_radio, cell.item->id, tx, rx);
}

void SelectorGrid::Press(int index, bool exclusive) {
    // An index outside the grid or an empty cell does nothing, not even Returned. Otherwise the
    // toggles are consumed first, so they shape the codes chosen below.
    if (index < 0 || index >= CellCount() || !m_cells[index].item) return;
    const Cell& cell = m_cells[index];
    TakeTRButtons();
    if (cell.item->kind != 0) {
        SendFunctionPress(cell);
    } else if (exclusive) {
        SendPressCodes(cell, ANTENNA_EXCLUSIVE, ANTENNA_EXCLUSIVE);
    } else {
        // A button that isn't additive selects on each side where its state is non-zero. An
        // additive one toggles only the receive side when the press is receive-only or the
        // transmit state is 0. Otherwise it adds on transmit, or removes when the transmit state
        // is 2, and repeats that on receive when the receive state is non-zero; for example,
        // states 1 and 2 give add on both sides.
        const int b = cell.tx, c = cell.rx;
        int tx = 0, rx = 0;
        if (!cell.item->additive) {
            tx = b != 0 ? ANTENNA_SELECT : ANTENNA_NONE;
            rx = c != 0 ? ANTENNA_SELECT : ANTENNA_NONE;
        } else if (rxOnly || b == 0) {
            rx = AdditiveToggle(c);
        } else {
            tx = b == 2 ? ANTENNA_REMOVE : ANTENNA_ADD;
            rx = c != 0 ? tx : ANTENNA_NONE;
        }
        // The button shows the antenna available for transmitting and not for receiving: the
        // server may find that it transmits only when it receives on it too, and then moves
        // both (a toggle taken means that side only).
        if (!txOnly && !rxOnly && (tx == ANTENNA_SELECT || tx == ANTENNA_ADD) && rx == ANTENNA_NONE)
            m_sink.SendPlainClick(m_station, m_radio, cell.item->id, tx);
        else
            SendPressCodes(cell, tx, rx);
    }
    Returned();
}

// A left press follows the button's additive rule, while a right press asks for the antenna
// exclusively on both sides.
void SelectorGrid::LeftPress(int index) { Press(index, false); }

void SelectorGrid::RightPress(int index) { Press(index, true); }

void SelectorGrid::DoubleClick(int index) {
    // An antenna is asked for exclusively on both sides, using the receive-only and transmit-only
    // flags as they stand rather than consuming the toggles. A function with alternate set and a
    // non-zero state is sent state 3.
    if (index < 0 || index >= CellCount() || !m_cells[index].item) return;
    const Cell& cell = m_cells[index];
    if (cell.item->kind == 0) {
        SendPressCodes(cell, ANTENNA_EXCLUSIVE, ANTENNA_EXCLUSIVE);
    } else if (cell.item->alternate && cell.tx != 0) {
        m_sink.SendFunction(m_station, m_radio, cell.item->id, 3);
    }
    Returned();
}

void SelectorGrid::LogInvalid(const char* what) {
    ClientLog(CLIENT_LOG_MESSAGE, "%s to %d x %d selector \"%s\"", what, m_settings.rows,
              m_settings.columns, m_title.c_str());
}

// Answers the three selector messages; any other message returns 0, and so does a command.
int32_t SelectorGrid::AppMessage(uint32_t message, uint32_t wParam, int32_t lParam) {
    switch (message) {
    case kQuerySelector: return QuerySelector(wParam);
    case kQueryButton: return QueryButton(wParam, lParam);
    case kCommand: Command(wParam, lParam); return 0;
    default: return 0;
    }
}

int32_t SelectorGrid::QuerySelector(uint32_t operation) {
    switch (operation) {
    // Operation 0 packs the displayed grid as rows x 100 + columns, so 3 rows of 2 give 302;
    // operations outside 0 to 4 are logged and answered with -1.
    case 0: return m_rows * 100 + m_columns;
    case 1: return m_station;
    case 2: return m_radio;
    case 3: return m_lower;
    case 4: return m_upper;
    default: LogInvalid("Invalid operation in SendMessage"); return -1;
    }
}

// The position packs row x 100 + column in settings coordinates, so 102 is row 1, column 2. The
// answer is -1 for a bad position or operation and -2 for an empty cell; operation 2 packs the
// states as transmit x 10 + receive, for example 32.
int32_t SelectorGrid::QueryButton(uint32_t operation, int32_t position) {
    const int index = GridIndex((position / 100) % 100, position % 100);
    if (index < 0) {
        LogInvalid("Invalid rows or columns in SendMessage");
        return -1;
    }
    const Cell& cell = m_cells[index];
    if (!cell.item) return -2;
    switch (operation) {
    case 0: return cell.item->kind != 0 ? 1 : 0;
    case 1: return cell.item->additive ? 1 : 0;
    case 2: return cell.tx * 10 + cell.rx;
    case 3: return cell.item->id;
    default: LogInvalid("Invalid operation in SendMessage"); return -1;
    }
}

// wParam carries the transmit half and lParam the receive half, each packed as in Decode; action 4
// on a half leaves that side alone. Any bad half, including a negative lParam, is logged and still
// ends in Returned.
void SelectorGrid::Command(uint32_t wParam, int32_t lParam) {
    const Half tx = Decode(wParam);
    // A negative lParam is decoded as 0 only to keep the arithmetic defined; the check below
    // rejects it.
    const Half rx = Decode(static_cast<uint32_t>(std::max(lParam, 0)));
    const int txIndex = GridIndex(tx.row, tx.column);
    const int rxIndex = GridIndex(rx.row, rx.column);
    if (txIndex < 0 || tx.action >= 5 || lParam < 0 || rxIndex < 0 || rx.action >= 5) {
        LogInvalid("Invalid argument in PostMessage");
        Returned();
        return;
    }
    bool rxDone = false;
    const Cell& txCell = m_cells[txIndex];
    // A function is driven from the transmit half only and marks the receive half done. Momentary
    // functions and actions 0 and 1 send 1, action 2 sends 2, and action 3 resends the button's
    // own state.
    if (tx.action != 4 && txCell.item) {
        if (txCell.item->kind != 0) {
            int state = 0;
            if (txCell.item->momentary) {
                state = 1;
            } else if (tx.action == 0 || tx.action == 1) {
                state = 1;
            } else if (tx.action == 2) {
                state = 2;
            } else {
                state = txCell.tx;   // toggle: the button's own state, 0 sends nothing
            }
            if (state != 0) m_sink.SendFunction(m_station, m_radio, txCell.item->id, state);
            rxDone = true;
        } else {
            const int code = ActionCode(tx.action, txCell.item->additive, txCell.tx);
            if (code != ANTENNA_NONE) {
                int rxCode = ANTENNA_NONE;
                // When both halves name the same antenna with the same action, they go out as one
                // request; for example, wParam and lParam both 10203 on an additive antenna add it
                // on both sides in one call. A transmit half that yields no code leaves the
                // receive half to be handled on its own.
                if (rxIndex == txIndex && rx.action == tx.action) {
                    rxCode = code;
                    rxDone = true;
                }
                m_sink.SendAntenna(m_station, m_radio, txCell.item->id, code, rxCode);
            }
        }
    }
    const Cell& rxCell = m_cells[rxIndex];
    // The receive half only ever drives an antenna, and it chooses its code from the cell's
    // receive state.
    if (!rxDone && rx.action != 4 && rxCell.item && rxCell.item->kind == 0) {
        const int code = ActionCode(rx.action, rxCell.item->additive, rxCell.rx);
        if (code != ANTENNA_NONE) {
            m_sink.SendAntenna(m_station, m_radio, rxCell.item->id, ANTENNA_NONE, code);
        }
    }
    Returned();
}
