#include "client/windows/AntSelectorFrame.h"

#include <wx/dcclient.h>
#include <wx/settings.h>
#include <wx/time.h>

#include <algorithm>

#include "client/shell/GtkFunction.h"
#include "client/windows/WxStyle.h"

namespace {

constexpr int kBorder = 5;
constexpr int kButtonGap = 10;

// Whether the toolkit event being handled comes from a touch screen (GTK hands a touch to a
// widget that takes no touch events as an emulated mouse press).
bool CurrentEventIsTouch() {
    constexpr int kSourceTouchscreen = 5;   // GDK_SOURCE_TOUCHSCREEN
    static auto* const current = GtkFunction<void*()>("gtk_get_current_event");
    static auto* const device =
        GtkFunction<void*(const void* event)>("gdk_event_get_source_device");
    static auto* const source = GtkFunction<int(void* device)>("gdk_device_get_source");
    static auto* const release = GtkFunction<void(void* event)>("gdk_event_free");
    if (!current || !device || !source || !release) return false;
    void* event = current();
    if (!event) return false;
    void* d = device(event);
    const bool touch = d && source(d) == kSourceTouchscreen;
    release(event);
    return touch;
}

wxColour LoggerColour(int value) {
    return value < 0 ? wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOWTEXT)
                     : ToWxColour(static_cast<ColourValue>(value));
}

}  // namespace

AntSelectorFrame::TextLine::TextLine(wxWindow* parent, const wxFont& font, const wxColour& colour)
    : wxWindow(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxBORDER_NONE),
      m_fill(parent->GetBackgroundColour()) {
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    SetFont(font);
    SetForegroundColour(colour);
    Bind(wxEVT_PAINT, &TextLine::OnPaint, this);
}

wxSize AntSelectorFrame::TextLine::DoGetBestSize() const {
    wxClientDC dc(const_cast<TextLine*>(this));
    dc.SetFont(GetFont());
    const wxSize text = dc.GetTextExtent(m_text.empty() ? wxString("Ag") : wxString::FromUTF8(m_text.c_str()));
    return wxSize(m_text.empty() ? 1 : text.x + 4, text.y + 2);
}

bool AntSelectorFrame::TextLine::SetText(const std::string& text) {
    if (text == m_text) return false;
    const wxSize before = GetMinSize();
    m_text = text;
    InvalidateBestSize();
    // A label never shrinks: it keeps its width when its new text needs less.
    const wxSize best = GetBestSize();
    const wxSize size(std::max(before.x, best.x), std::max(before.y, best.y));
    SetMinSize(size);
    Refresh();
    return size != before;
}

void AntSelectorFrame::TextLine::SetFill(const wxColour& colour) {
    if (colour == m_fill) return;
    m_fill = colour;
    Refresh();
}

void AntSelectorFrame::TextLine::OnPaint(wxPaintEvent&) {
    wxPaintDC dc(this);
    dc.SetBackground(wxBrush(m_fill));
    dc.Clear();
    dc.SetFont(GetFont());
    dc.SetTextForeground(GetForegroundColour());
    dc.DrawText(wxString::FromUTF8(m_text.c_str()), 2, 1);
}

AntSelectorFrame::AntSelectorFrame(bool* windowOpen, const wxString& title,
                                   const SelectorSettings& settings, const Geometry& geometry,
                                   SelectorSink* sink)
    : ClientWindowFrame(title, settings.allowresize, true, windowOpen, geometry),
      m_settings(settings),
      m_grid(settings, sink ? *sink : static_cast<SelectorSink&>(m_liveSink)) {
    SetIcon(ProgramIcon());
    // The window's own font and text colour, so that a repaint does not read them from GTK's
    // style context each time.
    SetOwnFont(GetFont());
    SetOwnForegroundColour(GetForegroundColour());
    m_doubleClickMs = wxSystemSettings::GetMetric(wxSYS_DCLICK_MSEC);
    // The window's colour is painted by GTK's own background (from the colour set below), as
    // it would be after an unhandled erase event, without the device context the toolkit
    // builds for one at every repaint.
    SetBackgroundStyle(wxBG_STYLE_SYSTEM);
    SetBackgroundColour(WindowColour(settings.backgroundcolor));

    auto* column = new wxBoxSizer(wxVERTICAL);
    if (settings.showantenna || settings.showtrbuttons) {
        auto* header = new wxBoxSizer(wxHORIZONTAL);
        if (settings.showantenna) {
            auto* labels = new wxBoxSizer(wxVERTICAL);
            const wxFont font = FontFromDescription(settings.antennafont);
            const wxColour colour = ToWxColour(static_cast<ColourValue>(settings.antennafontcolor));
            m_txLabel = new TextLine(this, font, colour);
            labels->Add(m_txLabel, 0, wxEXPAND | wxALL, kBorder);
            if (m_grid.HasRxLabel()) {
                m_rxLabel = new TextLine(this, font, colour);
                labels->Add(m_rxLabel, 0, wxEXPAND | wxALL, kBorder);
            }
            header->Add(labels, 1, wxEXPAND);
        }
        if (settings.showtrbuttons) {
            m_txButton = new Button(this, wxID_ANY, wxString::FromUTF8(settings.txlabel.c_str()),
                                    settings.trbuttonconfig);
            m_rxButton = new Button(this, wxID_ANY, wxString::FromUTF8(settings.rxlabel.c_str()),
                                    settings.trbuttonconfig);
            if (!settings.showantenna) header->AddStretchSpacer(1);
            header->Add(m_txButton, 0, wxALL | wxALIGN_CENTER_VERTICAL, kBorder);
            header->Add(m_rxButton, 0, wxALL | wxALIGN_CENTER_VERTICAL, kBorder);
            m_txButton->Bind(wxEVT_BUTTON, &AntSelectorFrame::OnTXButton, this);
            m_rxButton->Bind(wxEVT_BUTTON, &AntSelectorFrame::OnRXButton, this);
        }
        column->Add(header, 0, wxEXPAND);
    }
    if (settings.showlogger) {
        m_logger = new TextLine(this, FontFromDescription(settings.loggerfont),
                                LoggerColour(settings.loggerfontcolor));
        column->Add(m_logger, 0, wxEXPAND | wxALL, kBorder);
    }
    BuildGrid(column);
    SetSizer(column);
    Place();
}

AntSelectorFrame::~AntSelectorFrame() {
    if (m_shown) m_shown->Release();
}

void AntSelectorFrame::BuildGrid(wxSizer* column) {
    const int rows = m_grid.Rows(), columns = m_grid.Columns();
    // One window for all cells; inside it the cells are laid out by spacers as buttons of
    // their own would be, so that it spans the window's width and places each cell where that
    // button would stand.
    m_cells = new ButtonGrid(this, m_settings.buttonconfig, m_grid.CellCount());
    m_cells->Bind(wxEVT_LEFT_DOWN, &AntSelectorFrame::OnButtonClick, this);
    if (m_settings.doubleclick) {
        m_cells->Bind(wxEVT_LEFT_DCLICK, &AntSelectorFrame::OnButtonDoubleClick, this);
    }
    m_cells->Bind(wxEVT_LEFT_UP, &AntSelectorFrame::OnButtonRelease, this);
    m_cells->Bind(wxEVT_MOUSE_CAPTURE_LOST, &AntSelectorFrame::OnButtonCaptureLost, this);
    if (m_settings.rightclick) {
        m_cells->Bind(wxEVT_RIGHT_DOWN, &AntSelectorFrame::OnButtonRightClick, this);
        m_cells->EnableTouchEvents(wxTOUCH_PRESS_GESTURES);
        m_cells->Bind(wxEVT_LONG_PRESS, &AntSelectorFrame::OnLongPress, this);
    }
    auto* cells = new wxBoxSizer(wxVERTICAL);
    // Gap 1 splits the rows, gap 2 the columns, after "gaplocation" of them.
    const int splitRows = m_settings.gap == 1 ? std::clamp(m_settings.gaplocation, 0, rows) : rows;
    const int splitColumns =
        m_settings.gap == 2 ? std::clamp(m_settings.gaplocation, 0, columns) : columns;
    auto grid = [&](int r0, int r1, int c0, int c1) {
        auto* g = new wxGridSizer(std::max(r1 - r0, 1), std::max(c1 - c0, 1), kButtonGap, kButtonGap);
        for (int r = r0; r < r1; ++r) {
            for (int c = c0; c < c1; ++c) m_cells->AddCell(g, r * columns + c);
        }
        return g;
    };
    if (m_settings.gap == 1) {
        cells->Add(grid(0, splitRows, 0, columns), 0, wxALIGN_CENTER | wxALL, kBorder);
        cells->AddSpacer(kBorder);
        cells->Add(grid(splitRows, rows, 0, columns), 0, wxALIGN_CENTER | wxALL, kBorder);
    } else if (m_settings.gap == 2) {
        auto* row = new wxBoxSizer(wxHORIZONTAL);
        row->Add(grid(0, rows, 0, splitColumns), 0, wxALL, kBorder);
        row->AddSpacer(kBorder);
        row->Add(grid(0, rows, splitColumns, columns), 0, wxALL, kBorder);
        cells->Add(row, 0, wxALIGN_CENTER);
    } else {
        cells->Add(grid(0, rows, 0, columns), 0, wxALIGN_CENTER | wxALL, kBorder);
    }
    m_cells->SetSizer(cells);
    column->Add(m_cells, 0, wxEXPAND);
}

int AntSelectorFrame::PressedCell(const wxMouseEvent& event) const {
    return m_cells->CellAt(event.GetPosition());
}

void AntSelectorFrame::ShowButton(int index) {
    const SelectorGrid::Cell& cell = m_grid.At(index);
    const wxString label =
        cell.item ? wxString::FromUTF8(cell.item->shortName.c_str()) : wxString();
    m_cells->SetCell(index, label, cell.tx, cell.rx);
}

void AntSelectorFrame::ShowLabels() {
    // Only a label that grew changes the layout; a State that leaves both texts as they were
    // touches nothing.
    bool grown = false;
    if (m_txLabel) grown = m_txLabel->SetText(m_grid.TxLabel());
    if (m_rxLabel) {
        grown = m_rxLabel->SetText(m_grid.RxLabel()) || grown;
        if (m_settings.trtype == 1) {
            m_rxLabel->SetFill(m_grid.RxLabel().empty() ? WindowColour(m_settings.backgroundcolor)
                                                        : m_txLabel->Fill());
        }
    }
    if (grown) Layout();
}

void AntSelectorFrame::ShowTRButtons() {
    if (!m_txButton) return;
    m_txButton->txState = m_txButton->rxState = m_grid.txButton;
    m_rxButton->txState = m_rxButton->rxState = m_grid.rxButton;
    m_txButton->ApplyStyle();
    m_rxButton->ApplyStyle();
}

void AntSelectorFrame::SetConfig(MessageConfiguration* configuration) {
    configuration->AddRef();
    m_grid.SetConfig(*configuration);
    if (m_shown) m_shown->Release();
    m_shown = configuration;
    ShowAll();
}

void AntSelectorFrame::ShowAll() {
    if (GetTitle().ToStdString(wxConvUTF8) != m_grid.Title()) {
        SetTitle(wxString::FromUTF8(m_grid.Title().c_str()));
    }
    Freeze();
    for (int i = 0; i < m_grid.CellCount(); ++i) ShowButton(i);
    m_cells->RepaintChanged();
    ShowLabels();
    Thaw();
}

void AntSelectorFrame::SetState(const MessageState& state) {
    std::vector<int> changed;
    m_grid.SetState(state, &changed);
    ShowLabels();
    for (int index : changed) ShowButton(index);
    m_cells->RepaintChanged();
}

void AntSelectorFrame::SetTR(int value) {
    if (!m_settings.showtxrxstate) return;
    const wxColour colour = WindowColour(m_grid.StatusColour(value));
    switch (m_settings.trtype) {
    case 0:
        if (m_txLabel) m_txLabel->SetFill(colour);
        break;
    case 1:
        if (m_txLabel) m_txLabel->SetFill(colour);
        if (m_rxLabel) {
            m_rxLabel->SetFill(m_rxLabel->Text().empty() ? WindowColour(m_settings.backgroundcolor)
                                                         : colour);
        }
        break;
    case 2:
        SetBackgroundColour(colour);
        // The label boxes and the logger line are painted on fills of their own, which take
        // the window's colour with it.
        for (TextLine* line : {m_txLabel, m_rxLabel, m_logger}) {
            if (line) line->SetFill(colour);
        }
        m_cells->ApplyStyle();
        Refresh();
        break;
    default:
        break;
    }
}

void AntSelectorFrame::ClearAll() {
    m_grid.ClearAll();
    ShowAll();
    if (m_shown) m_shown->Release();
    m_shown = nullptr;
}

void AntSelectorFrame::SetLoggerText(const std::string& text) {
    if (m_logger && m_logger->SetText(text)) Layout();
}

std::string AntSelectorFrame::LoggerText() const { return m_logger ? m_logger->Text() : ""; }

int32_t AntSelectorFrame::AppMessage(uint32_t message, uint32_t wParam, int32_t lParam) {
    return m_grid.AppMessage(message, wParam, lParam);
}

// A press on a blank cell, in a gap or in the margins is no press (a button window of its own
// would not even have seen it).
void AntSelectorFrame::OnButtonClick(wxMouseEvent& event) {
    const int index = PressedCell(event);
    if (index >= 0) {
        m_lastPressMs = wxGetLocalTimeMillis().GetValue();
        m_mouseHeld = !CurrentEventIsTouch();
        m_grid.LeftPress(index);
        ShowTRButtons();
    }
    event.Skip();
}

void AntSelectorFrame::OnButtonDoubleClick(wxMouseEvent& event) {
    const int index = PressedCell(event);
    if (index >= 0) m_grid.DoubleClick(index);
    event.Skip();
}

void AntSelectorFrame::OnButtonRightClick(wxMouseEvent& event) {
    const int index = PressedCell(event);
    if (index >= 0) {
        m_grid.RightPress(index);
        ShowTRButtons();
    }
    event.Skip();
}

void AntSelectorFrame::OnButtonRelease(wxMouseEvent& event) {
    m_mouseHeld = false;
    event.Skip();
}

void AntSelectorFrame::OnButtonCaptureLost(wxMouseCaptureLostEvent& event) {
    m_mouseHeld = false;
    event.Skip();
}

void AntSelectorFrame::OnLongPress(wxLongPressEvent& event) {
    // GTK's long-press gesture also fires for a mouse button held down: that press was one
    // press, already handled. Only a touch held down acts, as a right press.
    if (m_mouseHeld) return;
    const int index = m_cells->CellAt(event.GetPosition());
    if (index < 0) return;
    m_grid.RightPress(index);
    ShowTRButtons();
    event.Skip();
}

void AntSelectorFrame::OnTXButton(wxCommandEvent&) {
    m_grid.ToggleTx();
    ShowTRButtons();
}

void AntSelectorFrame::OnRXButton(wxCommandEvent&) {
    m_grid.ToggleRx();
    ShowTRButtons();
}
