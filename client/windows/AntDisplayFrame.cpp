/*
 * Paints the antenna display's window. The constructor registers itself as the display's view
 * through WindowOpened, which builds the section lines. It then makes one text control per line,
 * grouped in a captioned box per section when there are several. ShowSection gives each control
 * its line's text, font and colour when the display reports a change. Clicks become ClickLine
 * followed by AfterInput, and window messages go to WindowMessage. Closing or destroying the
 * window calls WindowClosed once and drops the display pointer, after which the handlers no longer
 * reach the display.
 */
#include "client/windows/AntDisplayFrame.h"

#include <wx/generic/stattextg.h>
#include <wx/sizer.h>
#include <wx/statbox.h>

#include "client/windows/WxStyle.h"

namespace {

constexpr int kBorder = 5;

}  // namespace

AntDisplayFrame::AntDisplayFrame(AntDisplayCore& display, bool* windowOpen,
                                 const Geometry& geometry)
    : ClientWindowFrame(wxString::FromUTF8(display.GetName().c_str()),
                        display.settings.allowresize, true, windowOpen, geometry),
      m_display(&display) {
    const DisplaySettings& s = display.settings;
    SetSizeHints(wxDefaultSize);
    SetBackgroundColour(WindowColour(s.backgroundcolor));
    const wxFont font = FontFromDescription(s.font);

    // Without a stored width a line is "initialwidth" average characters of the display font.
    int lineWidth = -1;
    if (geometry.width == -1) {
        auto* probe = new wxGenericStaticText(this, wxID_ANY, "");
        probe->SetFont(font);
        lineWidth = s.initialwidth * probe->GetCharWidth();
        probe->Destroy();
    }

    // This must come before Lines(), because the section lines are built here. A ShowSection call
    // made now finds m_controls empty and returns.
    display.WindowOpened(this);
    const std::vector<SectionLines>& lines = display.Lines();
    auto* main = new wxBoxSizer(wxVERTICAL);
    m_controls.resize(lines.size());
    for (size_t i = 0; i < lines.size(); ++i) {
        wxBoxSizer* box = nullptr;
        // A single section gets no box or caption; several get a static box captioned with the
        // section's label.
        if (lines.size() == 1) {
            box = new wxBoxSizer(wxVERTICAL);
        } else {
            box = new wxStaticBoxSizer(wxVERTICAL, this,
                                       wxString::FromUTF8(s.sections[i].label.c_str()));
        }
        for (size_t j = 0; j < lines[i].lines.size(); ++j) {
            auto* text = new wxGenericStaticText(this, wxID_ANY, "", wxDefaultPosition,
                                                 wxSize(lineWidth, -1), wxST_NO_AUTORESIZE);
            text->SetFont(font);
            // Each line takes the frame's background so the window shows one colour.
            text->SetBackgroundColour(GetBackgroundColour());
            // Clicks on a line's control arrive here; clicks elsewhere in the frame go to
            // OnFrameClick.
            text->Bind(wxEVT_LEFT_DOWN, &AntDisplayFrame::OnLineClick, this);
            box->Add(text, 0, wxALL, kBorder);
            m_controls[i].push_back(text);
        }
        // Proportion 1 lets the sections share spare height equally.
        main->Add(box, 1, wxEXPAND);
    }
    Bind(wxEVT_LEFT_DOWN, &AntDisplayFrame::OnFrameClick, this);
    Bind(wxEVT_CLOSE_WINDOW, &AntDisplayFrame::OnClose, this);
    SetContents(main);
    Place();
    Layout();
}

AntDisplayFrame::~AntDisplayFrame() { ForgetDisplay(); }

// Both the close handler and the destructor call this; clearing the pointer keeps WindowClosed to
// a single call.
void AntDisplayFrame::ForgetDisplay() {
    if (m_display) m_display->WindowClosed();
    m_display = nullptr;
}

void AntDisplayFrame::OnClose(wxCloseEvent& event) {
    ForgetDisplay();
    event.Skip();   // the shared close: the owner's flag, then the window goes
}

// Null for an index outside the built controls.
wxGenericStaticText* AntDisplayFrame::LineControl(size_t section, size_t line) const {
    if (section >= m_controls.size() || line >= m_controls[section].size()) return nullptr;
    return m_controls[section][line];
}

void AntDisplayFrame::ShowSection(size_t index) {
    if (!m_display || index >= m_controls.size()) return;
    const DisplaySettings& s = m_display->settings;
    const std::vector<DisplayLine>& lines = m_display->Lines()[index].lines;
    // Stops at whichever count is smaller, the display's lines or the controls.
    for (size_t j = 0; j < lines.size() && j < m_controls[index].size(); ++j) {
        wxGenericStaticText* text = m_controls[index][j];
        // A fresh font for each line, so bold or italic set for one line does not carry over to
        // the next.
        wxFont font = FontFromDescription(s.font);
        int colour = s.normalcolor;
        switch (lines[j].style) {
        case LineStyle::Plain: break;
        case LineStyle::Transmit:
            if (s.boldselected) font.SetWeight(wxFONTWEIGHT_BOLD);
            colour = s.selectedcolor;
            break;
        case LineStyle::Unavailable:
            if (s.italicunavailable) {
                font.SetWeight(wxFONTWEIGHT_LIGHT);
                font.SetStyle(wxFONTSTYLE_ITALIC);
            }
            colour = s.unavailablecolor;
            break;
        }
        text->SetFont(font);
        text->SetForegroundColour(ToWxColour(static_cast<ColourValue>(colour)));
        text->SetLabel(wxString::FromUTF8(lines[j].text.c_str()));
        text->Refresh();
    }
}

// Finds the clicked control by comparing it with the event's source; AfterInput runs even when no
// line matched.
void AntDisplayFrame::OnLineClick(wxMouseEvent& event) {
    for (size_t i = 0; m_display && i < m_controls.size(); ++i) {
        for (size_t j = 0; j < m_controls[i].size(); ++j) {
            if (m_controls[i][j] == event.GetEventObject()) m_display->ClickLine(i, j);
        }
    }
    if (m_display) m_display->AfterInput();
    event.Skip();
}

// A click on the frame itself, such as in the border between lines, picks the line whose rows
// contain y; a control at y 10 with height 16 covers 10 to 25. The break ends only the current
// section's scan.
void AntDisplayFrame::OnFrameClick(wxMouseEvent& event) {
    const int y = event.GetY();
    for (size_t i = 0; m_display && i < m_controls.size(); ++i) {
        for (size_t j = 0; j < m_controls[i].size(); ++j) {
            const wxRect r = m_controls[i][j]->GetRect();
            if (y >= r.y && y <= r.y + r.height - 1) {
                m_display->ClickLine(i, j);
                break;
            }
        }
    }
    if (m_display) m_display->AfterInput();
    event.Skip();
}

// The display's long answer is narrowed to 32 bits, and without a display the answer is 0.
int32_t AntDisplayFrame::AppMessage(uint32_t message, uint32_t wParam, int32_t lParam) {
    return m_display ? static_cast<int32_t>(m_display->WindowMessage(message, wParam, lParam)) : 0;
}
