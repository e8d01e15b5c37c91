// Public. What the antenna selector window shows and what a press or a window message means,
// without a window: the displayed grid under its orientation, the configuration item of each
// cell and its transmit/receive states, the title and the antenna label texts, the TX and RX
// toggles, the codes a press sends and the answers to the window messages WM_APP+1 to +3.
// Positions from the server ("Row", "Column") are mapped through GridIndex.
// The items belong to the configuration on show, which the owner keeps referenced while it is
// shown. Toolkit-free; user-interface thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "client/core/Message.h"
#include "client/windows/SelectorSettings.h"

/// Where the selector's presses and commands go: the server connection and the logging program.
/// This base sends nothing anywhere (for pictures and benchmarks).
class SelectorSink {
public:
    virtual ~SelectorSink() = default;
    virtual void SendAntenna(int station, int radio, int antennaId, int tx, int rx);
    /// A plain click on a button available for transmitting only: the transmit code, marked so
    /// that the server may move both sides when only that works. Here: as SendAntenna.
    virtual void SendPlainClick(int station, int radio, int antennaId, int tx);
    virtual void SendFunction(int station, int radio, int functionId, int state);
    virtual void ReturnToLogger();
};

/// The sink of the running program: the first server connection and the logger interfaces.
class LiveSelectorSink : public SelectorSink {
public:
    void SendAntenna(int station, int radio, int antennaId, int tx, int rx) override;
    void SendPlainClick(int station, int radio, int antennaId, int tx) override;
    void SendFunction(int station, int radio, int functionId, int state) override;
    void ReturnToLogger() override;
};

class SelectorGrid {
public:
    static constexpr uint32_t kQuerySelector = 0x8001;   // WM_APP + 1
    static constexpr uint32_t kQueryButton = 0x8002;     // WM_APP + 2
    static constexpr uint32_t kCommand = 0x8003;         // WM_APP + 3
    static constexpr int kMaxSide = 100;                 // largest number of rows or columns

    struct Cell {
        const ConfigurationItem* item = nullptr;
        int tx = 0;
        int rx = 0;
    };

    /// Both must outlive the grid. The title starts as the settings' name.
    SelectorGrid(const SelectorSettings& settings, SelectorSink& sink);

    /// The cell of a server position for an orientation and displayed size; -1 for none.
    static int GridIndex(int layout, int rows, int columns, int row, int column);
    int GridIndex(int row, int column) const;

    int Rows() const { return m_rows; }        // displayed
    int Columns() const { return m_columns; }  // displayed
    int CellCount() const { return m_rows * m_columns; }
    const Cell& At(int index) const { return m_cells[index]; }

    /// Places a configuration's antennas and functions; every cell goes to state 0.
    void SetConfig(const MessageConfiguration& configuration);
    /// Takes a state's names and button states; appends the indices whose states changed.
    void SetState(const MessageState& state, std::vector<int>* changed = nullptr);
    /// Forgets the configuration (after a loss of the server connection).
    void ClearAll();
    /// The status colour of a transmit/receive value (a window colour of the settings).
    int StatusColour(int value) const;

    const std::string& Title() const { return m_title; }
    bool HasTxLabel() const;
    bool HasRxLabel() const;
    const std::string& TxLabel() const { return m_txLabel; }
    const std::string& RxLabel() const { return m_rxLabel; }
    int Station() const { return m_station; }
    int Radio() const { return m_radio; }

    // The TX and RX toggle buttons: their state (both halves alike), 1 off, 2 on.
    int txButton = 1;
    int rxButton = 1;
    void ToggleTx();
    void ToggleRx();
    /// Takes the toggles for a press and sets the buttons back to 1.
    void TakeTRButtons();
    bool txOnly = false;
    bool rxOnly = false;

    // Mouse actions on a grid cell; an empty cell does nothing.
    void LeftPress(int index);
    void DoubleClick(int index);
    void RightPress(int index);

    /// The answer to a window message other than WM_APP (0 where a default window procedure
    /// would answer).
    int32_t AppMessage(uint32_t message, uint32_t wParam, int32_t lParam);

private:
    void Place(const std::vector<ConfigurationItem>& items, bool firstFree, bool& leftOver);
    /// A left press, or a right press (exclusive for antennas).
    void Press(int index, bool exclusive);
    void SendPressCodes(const Cell& cell, int tx, int rx);
    void SendFunctionPress(const Cell& cell);
    void Returned();
    int32_t QuerySelector(uint32_t operation);
    int32_t QueryButton(uint32_t operation, int32_t position);
    void Command(uint32_t wParam, int32_t lParam);
    void LogInvalid(const char* what);

    const SelectorSettings& m_settings;
    SelectorSink& m_sink;
    int m_rows = 1;
    int m_columns = 1;
    std::vector<Cell> m_cells;
    std::string m_title;
    std::string m_txLabel, m_rxLabel;
    int m_station = -1;
    int m_radio = -1;
    int m_lower = 0;
    int m_upper = 0;
};
