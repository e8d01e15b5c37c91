// Public. The antenna selector's window: a grid of buttons, one per antenna or function of the
// configuration on show, placed by the selector's orientation and drawn in one window
// (ButtonGrid); optional antenna labels coloured by the radio's transmit/receive status, TX and
// RX toggle buttons and a logger line. What the grid shows and what a press or a window message
// means is SelectorGrid's; this class builds the controls, shows the grid's state and forwards
// the mouse on a cell to it. It keeps its own reference to the configuration on show, whose
// items the cells refer to.
// User-interface thread only.
#pragma once

#include <wx/sizer.h>

#include <string>
#include <vector>

#include "client/windows/Button.h"
#include "client/windows/ButtonGrid.h"
#include "client/windows/ClientWindowFrame.h"
#include "client/windows/SelectorGrid.h"

class AntSelectorFrame : public ClientWindowFrame {
public:
    /// A line of text painted on a background of its own (the antenna labels, the logger line).
    class TextLine : public wxWindow {
    public:
        TextLine(wxWindow* parent, const wxFont& font, const wxColour& colour);
        /// True when the label grew, so that the window must be laid out again.
        bool SetText(const std::string& text);
        const std::string& Text() const { return m_text; }
        void SetFill(const wxColour& colour);
        wxColour Fill() const { return m_fill; }

    private:
        wxSize DoGetBestSize() const override;
        void OnPaint(wxPaintEvent& event);
        std::string m_text;
        wxColour m_fill;
    };

    /// Builds the window for the settings at the stored geometry and sets *windowOpen. The
    /// settings are the owner's and must outlive the window.
    AntSelectorFrame(bool* windowOpen, const wxString& title, const SelectorSettings& settings,
                     const Geometry& geometry, SelectorSink* sink = nullptr);
    ~AntSelectorFrame() override;

    void SetConfig(MessageConfiguration* configuration);
    void SetState(const MessageState& state);
    void SetTR(int value);
    void ClearAll();

    void SetLoggerText(const std::string& text);
    std::string LoggerText() const;
    bool HasLoggerLine() const { return m_logger != nullptr; }

    const SelectorGrid& Grid() const { return m_grid; }
    SelectorGrid& Grid() { return m_grid; }
    /// The grid's cells: index r x columns + c for displayed row r and column c.
    ButtonGrid* Cells() const { return m_cells; }
    Button* TxButton() const { return m_txButton; }
    Button* RxButton() const { return m_rxButton; }
    TextLine* TxLabel() const { return m_txLabel; }
    TextLine* RxLabel() const { return m_rxLabel; }
    TextLine* LoggerLine() const { return m_logger; }

protected:
    int32_t AppMessage(uint32_t message, uint32_t wParam, int32_t lParam) override;

private:
    void BuildGrid(wxSizer* column);
    /// The enabled cell under a mouse event; -1 for none.
    int PressedCell(const wxMouseEvent& event) const;
    void ShowButton(int index);
    /// The title, every button and the labels as the grid has them.
    void ShowAll();
    void ShowLabels();
    void ShowTRButtons();
    void OnButtonClick(wxMouseEvent& event);
    void OnButtonDoubleClick(wxMouseEvent& event);
    void OnButtonRightClick(wxMouseEvent& event);
    void OnButtonRelease(wxMouseEvent& event);
    void OnButtonCaptureLost(wxMouseCaptureLostEvent& event);
    /// A touch held down on a button: a right press (a mouse button held down is not one).
    void OnLongPress(wxLongPressEvent& event);
    void OnTXButton(wxCommandEvent& event);
    void OnRXButton(wxCommandEvent& event);

    const SelectorSettings& m_settings;
    LiveSelectorSink m_liveSink;
    SelectorGrid m_grid;
    MessageConfiguration* m_shown = nullptr;   // one reference while shown
    ButtonGrid* m_cells = nullptr;
    Button* m_txButton = nullptr;
    Button* m_rxButton = nullptr;
    TextLine* m_txLabel = nullptr;
    TextLine* m_rxLabel = nullptr;
    TextLine* m_logger = nullptr;
    int m_doubleClickMs = 0;
    long long m_lastPressMs = 0;
    bool m_mouseHeld = false;   // a mouse (not touch) press on a grid cell is in progress
};
