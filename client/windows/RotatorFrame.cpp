/*
 * Builds a rotator display window from its settings: a compass, a digital readout, a grid of
 * direction buttons and a grid of selection buttons, each made only when the settings turn it on,
 * then arranged by the direction buttons' position value. The frame keeps a pointer to its
 * RotatorCore, registers with it through WindowOpened and detaches through ForgetDisplay, which
 * tells the core only once. UpdateDisplay, ClearDisplay and ShowSlot read the core's pointer
 * slots, slot 0 feeding the readout and the title. Compass clicks, typed headings and button
 * presses go to the core's rotate and selection calls, each followed by AfterInput.
 */
#include "client/windows/RotatorFrame.h"

#include <wx/checkbox.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/valnum.h>

#include <cmath>

#include "client/windows/Button.h"
#include "client/windows/Compass.h"
#include "client/windows/WxStyle.h"

namespace {

constexpr int kBorder = 5;
// Gap between grid cells, between legend columns and before the rotate button.
constexpr int kGap = 10;

wxString Utf8(const std::string& s) { return wxString::FromUTF8(s.c_str()); }

// The three stop-and-turn codes show their configured texts; any other action is a heading and
// shows as its number, so 270 gives "270".
wxString ActionLabel(int action, const RotatorSettings& s) {
    switch (action) {
    case kTurnCcw: return Utf8(s.ccw);
    case kTurnCw: return Utf8(s.cw);
    case kStopTurning: return Utf8(s.stop);
    default: return wxString::Format("%d", action);
    }
}

// A square of the pointer's colour outlined in black.
wxBitmap ColourSquare(int side, const wxColour& colour) {
    // Keeps the bitmap at least 1 by 1, as the side comes from a font point size that may not be
    // positive.
    side = std::max(side, 1);
    wxBitmap bitmap(side, side);
    wxMemoryDC dc(bitmap);
    dc.SetBrush(wxBrush(colour));
    dc.SetPen(*wxBLACK_PEN);
    dc.DrawRectangle(0, 0, side, side);
    // Releases the bitmap from the memory DC before it is returned.
    dc.SelectObject(wxNullBitmap);
    return bitmap;
}

}  // namespace

RotatorFrame::RotatorFrame(RotatorCore& display, bool* windowOpen, const Geometry& geometry)
    : ClientWindowFrame(Utf8(display.settings.name), display.settings.allowresize,
                        !display.settings.digitalallowinput, windowOpen, geometry),
      m_display(&display),
      m_settings(display.settings) {
    SetBackgroundColour(WindowColour(m_settings.backgroundcolor));

    // A part left off by the settings stays null here and is skipped by the layout below.
    wxSizer* compass = m_settings.compass != 0 ? BuildCompass() : nullptr;
    wxSizer* digital = m_settings.digital ? BuildDigital() : nullptr;
    wxSizer* direction = m_settings.buttons != 0 ? BuildDirectionButtons() : nullptr;
    wxSizer* selection = m_settings.selectionbuttons ? BuildSelectionButtons() : nullptr;

    auto* content = new wxBoxSizer(wxVERTICAL);
    // Value 2 places the direction buttons left of a column holding compass and readout, and 3
    // places them right of it.
    if (m_settings.buttons == 2 || m_settings.buttons == 3) {
        auto* column = new wxBoxSizer(wxVERTICAL);
        if (compass) column->Add(compass, 0, wxALL | wxALIGN_CENTER_HORIZONTAL, kBorder);
        if (digital) column->Add(digital, 0, wxALL | wxALIGN_CENTER_HORIZONTAL, kBorder);
        auto* row = new wxBoxSizer(wxHORIZONTAL);
        if (m_settings.buttons == 2) row->Add(direction, 0, wxALL | wxALIGN_CENTER_VERTICAL, kBorder);
        row->Add(column, 0, wxALIGN_CENTER_VERTICAL);
        if (m_settings.buttons == 3) row->Add(direction, 0, wxALL | wxALIGN_CENTER_VERTICAL, kBorder);
        content->Add(row, 0, wxALIGN_CENTER_HORIZONTAL);
    } else {
        // Value 4 puts the buttons above the compass and readout; any other non-zero value puts
        // them below.
        if (direction && m_settings.buttons == 4) {
            content->Add(direction, 0, wxALL | wxALIGN_CENTER_HORIZONTAL, kBorder);
        }
        if (compass) content->Add(compass, 0, wxALL | wxALIGN_CENTER_HORIZONTAL, kBorder);
        if (digital) content->Add(digital, 0, wxALL | wxALIGN_CENTER_HORIZONTAL, kBorder);
        if (direction && m_settings.buttons != 4) {
            content->Add(direction, 0, wxALL | wxALIGN_CENTER_HORIZONTAL, kBorder);
        }
    }
    // Selection buttons always come last, whatever the direction buttons' position.
    if (selection) content->Add(selection, 0, wxALL | wxALIGN_CENTER_HORIZONTAL, kBorder);

    Bind(wxEVT_CLOSE_WINDOW, &RotatorFrame::OnClose, this);
    SetContents(content);
    Place(true);   // a rotator display also goes back to a stored position without a size
    Layout();
    // The core learns of the window only after layout, and ClearDisplay then starts it blank and
    // makes the core forget the headings it last showed.
    display.WindowOpened(this);
    ClearDisplay();
}

RotatorFrame::~RotatorFrame() { ForgetDisplay(); }

// Nulling the pointer makes this idempotent: OnClose and the destructor both call it, yet
// WindowClosed reaches the core at most once.
void RotatorFrame::ForgetDisplay() {
    if (m_display) m_display->WindowClosed();
    m_display = nullptr;
}

void RotatorFrame::OnClose(wxCloseEvent& event) {
    ForgetDisplay();
    event.Skip();   // the shared close: the owner's flag, then the window goes
}

wxSizer* RotatorFrame::BuildCompass() {
    wxScreenDC screen;
    // The compass picture is loaded for the screen's horizontal DPI.
    const wxBitmap picture =
        Compass::LoadPicture(m_settings.compass, m_settings.compassfile, screen.GetPPI().x);
    wxColour colours[4];
    for (int i = 0; i < 4; ++i) {
        colours[i] = ToWxColour(static_cast<ColourValue>(m_settings.compasspointer[i]));
    }
    m_compass = new Compass(this, picture, m_display->Slots(), m_display->ShownCountAddress(),
                            colours, m_settings.pointerlength);
    // Clicks on the compass are only bound when compass input is allowed.
    if (m_settings.compassallowinput) {
        m_compass->Bind(wxEVT_LEFT_DOWN, &RotatorFrame::OnCompassClick, this);
    }
    auto* block = new wxBoxSizer(wxVERTICAL);
    block->Add(m_compass, 0, wxALIGN_CENTER_HORIZONTAL);
    if (!m_settings.compassshownames) return block;

    // Clamped to 1 through kSlots so the name and marker loops stay within the core's slot range.
    const int pointers = std::clamp(m_settings.compassnumber, 1, RotatorCore::kSlots);
    const wxFont font = FontFromDescription(m_settings.compassnamesfont);
    const wxColour colour = ToWxColour(static_cast<ColourValue>(m_settings.compassnamesfontcolor));
    for (int i = 0; i < pointers; ++i) {
        m_names[i] = new wxStaticText(this, wxID_ANY, "");
        m_names[i]->SetFont(font);
        m_names[i]->SetForegroundColour(colour);
    }
    // A lone pointer gets just its name, with no legend of markers.
    if (pointers == 1) {
        block->Add(m_names[0], 0, wxTOP | wxALIGN_CENTER_HORIZONTAL, kBorder);
        return block;
    }
    // Markers become checkboxes, all checked at first, when the operator can aim rotators by
    // compass or by buttons; otherwise each is a plain colour square.
    m_checkMarkers = m_settings.compassallowinput || m_settings.buttons != 0;
    auto* legend = new wxFlexGridSizer(pointers, 2, kGap, kGap);
    for (int i = 0; i < pointers; ++i) {
        if (m_checkMarkers) {
            auto* box = new wxCheckBox(this, wxID_ANY, "");
            box->SetBackgroundColour(colours[i]);
            box->SetValue(true);
            box->Bind(wxEVT_CHECKBOX, &RotatorFrame::OnLegendCheck, this);
            m_markers[i] = box;
        } else {
            // The square's side is the names font's point size, so it scales with the text beside
            // it.
            m_markers[i] = new wxStaticBitmap(this, wxID_ANY,
                                              ColourSquare(font.GetPointSize(), colours[i]));
        }
        legend->Add(m_markers[i], 0, wxALIGN_CENTER_VERTICAL);
        legend->Add(m_names[i], 0, wxALIGN_CENTER_VERTICAL);
    }
    block->Add(legend, 0, wxTOP | wxALIGN_CENTER_HORIZONTAL, kBorder);
    return block;
}

wxSizer* RotatorFrame::BuildDigital() {
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    const wxFont font = FontFromDescription(m_settings.digitalfont);
    const wxColour colour = ToWxColour(static_cast<ColourValue>(m_settings.digitalfontcolor));
    wxSize extent;
    {
        wxScreenDC dc;
        dc.SetFont(font);
        // Measured in the readout's own font, this sets the width for the entry or the label.
        extent = dc.GetTextExtent("0000I");
    }
    if (m_settings.digitalallowinput) {
        // The validator limits typing to whole numbers and holds a range of 0 to 360.
        wxIntegerValidator<int> validator(&m_digitalValue);
        validator.SetRange(0, 360);
        // wxTE_PROCESS_ENTER is what makes Enter raise the wxEVT_TEXT_ENTER bound below.
        m_entry = new wxTextCtrl(this, wxID_ANY, "", wxDefaultPosition,
                                 wxSize(extent.x + 8, extent.y + 8),
                                 wxTE_CENTRE | wxTE_PROCESS_ENTER, validator);
        m_entry->SetBackgroundColour(WindowColour(m_settings.backgroundcolor));
        m_entry->SetFont(font);
        m_entry->SetForegroundColour(colour);
        m_entry->Bind(wxEVT_TEXT_ENTER, &RotatorFrame::OnDigitalEntry, this);
        m_rotate = new Button(this, wxID_ANY, Utf8(m_settings.digitalbuttontext),
                              m_settings.digitalconfig);
        // Enter in the field and the rotate button both end in OnDigitalEntry.
        m_rotate->Bind(wxEVT_BUTTON, &RotatorFrame::OnDigitalEntry, this);
        row->Add(m_entry, 0, wxALIGN_CENTER_VERTICAL);
        row->Add(m_rotate, 0, wxLEFT | wxALIGN_CENTER_VERTICAL, kGap);
    } else {
        m_digitalLabel = new wxStaticText(this, wxID_ANY, "", wxDefaultPosition, wxDefaultSize,
                                          wxALIGN_CENTRE_HORIZONTAL | wxST_NO_AUTORESIZE);
        m_digitalLabel->SetFont(font);
        m_digitalLabel->SetForegroundColour(colour);
        m_digitalLabel->SetMinSize(extent);
        row->Add(m_digitalLabel, 0, wxALIGN_CENTER_VERTICAL);
    }
    return row;
}

wxSizer* RotatorFrame::BuildDirectionButtons() {
    const int count = RotatorSettings::ButtonCount(m_settings.buttonsrows,
                                                   m_settings.buttonscolumns, "direction buttons");
    // At least one column, since the grid is built with 0 rows and takes its shape from the column
    // count.
    const int columns = std::max(m_settings.buttonscolumns, 1);
    if (static_cast<int>(m_settings.actions.size()) < count) {
        // New actions are 0, so each button index below count is valid for ActionLabel and
        // OnDirectionButton.
        m_settings.actions.resize(static_cast<size_t>(count), 0);
    }
    auto* grid = new wxGridSizer(0, columns, kGap, kGap);
    for (int i = 0; i < count; ++i) {
        // Each button's id is kDirectionIds plus its index, which OnDirectionButton turns back
        // into the index.
        auto* b = new Button(this, kDirectionIds + i, ActionLabel(m_settings.actions[i], m_settings),
                             m_settings.buttonsconfig);
        b->Bind(wxEVT_BUTTON, &RotatorFrame::OnDirectionButton, this);
        grid->Add(b);
        m_direction.push_back(b);
    }
    return grid;
}

wxSizer* RotatorFrame::BuildSelectionButtons() {
    const int count = RotatorSettings::ButtonCount(
        m_settings.selectionrows, m_settings.selectioncolumns, "selection buttons");
    auto* grid = new wxGridSizer(0, std::max(m_settings.selectioncolumns, 1), kGap, kGap);
    for (int i = 0; i < count; ++i) {
        auto* b = new Button(this, kSelectionIds + i, "", m_settings.selectionconfig);
        b->Bind(wxEVT_BUTTON, &RotatorFrame::OnSelectionButton, this);
        grid->Add(b);
        m_selection.push_back(b);
    }
    return grid;
}

void RotatorFrame::ShowSlot(int j) {
    // Ignores a detached frame and any j outside 0 to kSlots - 1.
    if (!m_display || j < 0 || j >= RotatorCore::kSlots) return;
    const PointerSlot& slot = m_display->Slots()[j];
    if (m_names[j]) m_names[j]->SetLabel(Utf8(slot.name));
    // A marker stays hidden until its slot is shown, as ClearDisplay hides them all.
    if (m_markers[j]) m_markers[j]->Show();
    if (j == 0 && m_settings.showrotatorname) {
        SetTitle(Utf8(m_settings.name) + " " + Utf8(slot.name));
    }
    Layout();
}

void RotatorFrame::SetDigital(const wxString& text) {
    // A heading being typed is the operator's: position reports leave the entry alone while it
    // has the focus or holds an edit that has not been sent.
    if (m_entry && !m_entry->HasFocus() && !m_entry->IsModified()) m_entry->ChangeValue(text);
    if (m_digitalLabel) m_digitalLabel->SetLabel(text);
}

void RotatorFrame::UpdateDisplay() {
    if (!m_display) return;
    // With no rotator shown the window hides unless showifnorotator is set, and the readout keeps
    // its last text.
    if (m_display->ShownCount() == 0) {
        if (!m_settings.showifnorotator) Hide();
        return;
    }
    // Shows without activation, so a report never takes focus from the window in use.
    if (!IsShown()) ShowWithoutActivating();
    const PointerSlot& slot = m_display->Slots()[0];
    // A heading at or above kUnknownAngle counts as unknown and blanks the readout.
    const bool known = slot.heading < kUnknownAngle;
    SetDigital(known ? wxString::Format("%03d", slot.heading) : wxString());
    if (m_settings.showrotatordirection) {
        const wxString name = Utf8(m_settings.name);
        if (m_settings.showrotatorname) {
            // With heading 45, name "R" and slot "A" this gives "R A - 045"; without the slot name
            // it gives "R - 45", not zero-padded.
            SetTitle(known ? wxString::Format("%s %s - %03d", name, Utf8(slot.name), slot.heading)
                           : wxString::Format("%s %s", name, Utf8(slot.name)));
        } else {
            SetTitle(known ? wxString::Format("%s - %d", name, slot.heading) : name);
        }
    }
    if (m_compass) m_compass->Refresh(true);
}

void RotatorFrame::ClearDisplay() {
    for (int i = 0; i < RotatorCore::kSlots; ++i) {
        if (m_names[i]) m_names[i]->SetLabel("");
        if (m_markers[i]) m_markers[i]->Hide();
    }
    SetDigital(wxString());
    // The title is reset to the bare name only when the settings add name or direction to it.
    if (m_settings.showrotatorname || m_settings.showrotatordirection) {
        SetTitle(Utf8(m_settings.name));
    }
    if (m_display) m_display->ForgetShownHeadings();
    if (m_compass) m_compass->Refresh(true);
}

void RotatorFrame::BlankSelectionButtons() {
    // Clears each selection button's label and restyles and repaints it.
    for (Button* b : m_selection) {
        b->label.clear();
        b->ApplyStyle();
        b->Refresh();
    }
}

void RotatorFrame::LabelSelectionButton(int index, const std::string& label) {
    // Any index outside the selection buttons is ignored.
    if (index < 0 || static_cast<size_t>(index) >= m_selection.size()) return;
    Button* b = m_selection[static_cast<size_t>(index)];
    b->label = Utf8(label);
    b->ApplyStyle();
    b->Refresh();
}

std::string RotatorFrame::Title() const { return GetTitle().utf8_string(); }

int RotatorFrame::CheckedSlots() const {
    // Returns -1 when there is no choice to make: no compass, no checkboxes, no core or at most
    // one rotator shown.
    if (!m_compass || !m_checkMarkers || !m_display || m_display->ShownCount() <= 1) return -1;
    int mask = 0;
    for (int i = 0; i < RotatorCore::kSlots; ++i) {
        auto* box = dynamic_cast<wxCheckBox*>(m_markers[i]);
        // Bit i marks slot i as checked, so slots 0 and 2 checked give 5.
        if (box && box->GetValue()) mask |= 1 << i;
    }
    return mask;
}

int RotatorFrame::ClickHeading(int x, int y, int width, int height) {
    const int dx = x - width / 2;
    const int dy = y - height / 2;
    // With y growing down, adding 90 to atan2 puts 0 straight up and turns clockwise: a click to
    // the right gives 90 and one below gives 180.
    double a = std::atan2(static_cast<double>(dy), static_cast<double>(dx)) * 57.29577957855229 + 90;
    // Only the upper-left quarter comes out negative, so a click up and left at equal distance
    // gives -45 and then 315.
    if (a < 0) a += 360;
    // Rounds to the nearest degree, so 359.6 becomes 360.
    return static_cast<int>(a + 0.5);
}

void RotatorFrame::AfterInput() {
    if (m_display) m_display->AfterInput();
}

void RotatorFrame::OnCompassClick(wxMouseEvent& event) {
    const wxSize size = m_compass->GetClientSize();
    if (m_display) {
        m_display->Rotate(ClickHeading(event.GetX(), event.GetY(), size.x, size.y));
    }
    AfterInput();
    event.Skip();
}

void RotatorFrame::OnDigitalEntry(wxCommandEvent&) {
    long value = 0;
    // The range check keeps the long within int before the cast.
    if (m_entry && m_display && m_entry->GetValue().ToLong(&value) && value >= INT_MIN &&
        value <= INT_MAX) {
        m_display->RotateTo(static_cast<int>(value), RotatorCore::kEveryShown);
        // Clearing the modified flag lets SetDigital replace the text with reported headings
        // again.
        m_entry->DiscardEdits();   // sent: the next report may show the heading again
    }
    AfterInput();
}

void RotatorFrame::OnDirectionButton(wxCommandEvent& event) {
    // Unsigned, so an id below kDirectionIds wraps to a large value and fails the size check.
    const size_t i = static_cast<size_t>(event.GetId() - kDirectionIds);
    if (m_display && i < m_settings.actions.size()) m_display->Rotate(m_settings.actions[i]);
    AfterInput();
}

void RotatorFrame::OnSelectionButton(wxCommandEvent& event) {
    // The index goes to the core unchecked; LabelSelectionButton is what checks its own index.
    if (m_display) m_display->SelectionButton(event.GetId() - kSelectionIds);
    AfterInput();
}

// Toggling a marker only calls AfterInput; the checked state is read later through CheckedSlots.
void RotatorFrame::OnLegendCheck(wxCommandEvent&) { AfterInput(); }

int32_t RotatorFrame::AppMessage(uint32_t message, uint32_t wParam, int32_t lParam) {
    // Once the frame is detached from its core, every message returns 0.
    return m_display ? static_cast<int32_t>(m_display->WindowMessage(message, wParam, lParam)) : 0;
}
