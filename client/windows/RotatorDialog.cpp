/*
 * A settings dialog for the rotator display, which moves values between RotatorSettings and its
 * controls. OnInitDialog fills the controls once, and the Rule methods enable or disable controls
 * from the current choices whenever one changes. OnOK copies the controls back into the settings
 * and ends the modal loop. Colours, fonts and the per-button actions are different: the pickers
 * and action handlers write them into the settings as soon as they change. The direction-button
 * list has rows*columns entries, whose actions live in settings.actions; ShowAction and SetAction
 * keep the radio buttons and heading spin control in step with the selected entry.
 */
#include "client/windows/RotatorDialog.h"

#include <wx/filename.h>

#include "client/shell/ClientForms.h"
#include "client/windows/WxStyle.h"

namespace {

// Strings pass between std::string and wxString as UTF-8 in both directions.
wxString Utf8(const std::string& s) { return wxString::FromUTF8(s.c_str()); }
std::string Utf8(const wxString& s) { return s.ToStdString(wxConvUTF8); }

// Every window in the list gets the same enabled state.
void EnableAll(std::initializer_list<wxWindow*> windows, bool enable) {
    for (wxWindow* w : windows) w->Enable(enable);
}

// Selects a stored choice value; one the list does not have (a hand-edited file) leaves the
// first entry selected.
void Select(wxChoice* choice, int value) {
    choice->SetSelection(value >= 0 && static_cast<unsigned>(value) < choice->GetCount() ? value : 0);
}

// A path passed through the toolkit's file name: split and joined again with the native
// separator; a bare name stays bare.
wxString FullPath(const wxString& path) {
    return path.empty() ? path : wxFileName(path).GetFullPath();
}

}  // namespace

bool RotatorDialog::Show(bool show) {
    // The toolkit initialises a dialog only once it has handed the window to the window
    // manager, and the settings widen this one (the font samples, the picture's file name). A
    // window manager slow to map it (a loaded machine) would place it at the narrower size it
    // was asked for first, and the toolkit would squeeze the spin controls into that (GTK
    // complains with Gtk-CRITICAL lines): the settings are shown, and the dialog sized, first.
    if (show && !m_filled) InitDialog();
    return wxfb_RotatorDialog::Show(show);
}

void RotatorDialog::OnInitDialog(wxInitDialogEvent&) {
    // Controls are filled only once: a second init event, from Show or from the toolkit, would
    // otherwise overwrite edits the user has already made.
    if (m_filled) return;
    m_filled = true;
    const RotatorSettings& s = settings;
    m_title->SetValue(Utf8(s.name));
    m_showRotatorName->SetValue(s.showrotatorname);
    m_showDirection->SetValue(s.showrotatordirection);
    m_showIfNoRotator->SetValue(s.showifnorotator);
    m_returnToLogger->SetValue(s.returntologger);
    m_allowResizing->SetValue(s.allowresize);
    // The swatch is painted from the stored colour; OnBackgroundColor changes it and the setting
    // together.
    PaintSwatch(m_backgroundSwatch, WindowColour(s.backgroundcolor));

    Select(m_selection, s.rotatorselection);
    m_useOffset->SetValue(s.useOffset);
    m_showFixed->SetValue(s.showfixed);
    m_fixed->SetValue(Utf8(s.fixed));
    // Station and radio are filled even in modes that do not use them, so switching the mode later
    // shows the stored values.
    m_station->SetValue(s.station);
    m_radio->SetValue(s.radio);
    m_name->SetValue(Utf8(s.rotatorname));
    m_rotator->SetValue(s.rotator);
    m_selectionButtons->SetValue(s.selectionbuttons);
    m_selectionRows->SetValue(s.selectionrows);
    m_selectionColumns->SetValue(s.selectioncolumns);

    // A stored choice outside the list falls back to the first entry, which CompassRule treats as
    // no compass.
    Select(m_compass, s.compass);
    m_compassAllowInput->SetValue(s.compassallowinput);
    m_showNames->SetValue(s.compassshownames);
    ShowFontSample(FontFromDescription(s.compassnamesfont),
                   ToWxColour(static_cast<ColourValue>(s.compassnamesfontcolor)), m_compassFontSample);
    m_pointerLength->SetValue(s.pointerlength);
    m_showBeamwidth->SetValue(s.compassshowbeamwidth);
    m_showLobes->SetValue(s.compassshowlobes);
    m_number->SetValue(s.compassnumber);
    // The stored picture path is shown with native separators, and OnOK normalises it the same
    // way.
    m_file->SetPath(FullPath(Utf8(s.compassfile)));
    for (int i = 0; i < 4; ++i) {
        PaintSwatch(m_pointerSwatch[i], ToWxColour(static_cast<ColourValue>(s.compasspointer[i])));
    }

    m_showDegrees->SetValue(s.digital);
    m_digitalAllowInput->SetValue(s.digitalallowinput);
    ShowFontSample(FontFromDescription(s.digitalfont),
                   ToWxColour(static_cast<ColourValue>(s.digitalfontcolor)), m_digitalFontSample);
    m_buttonText->SetValue(Utf8(s.digitalbuttontext));

    Select(m_buttons, s.buttons);
    m_buttonsRows->SetValue(s.buttonsrows);
    m_buttonsColumns->SetValue(s.buttonscolumns);
    m_ccwText->SetValue(Utf8(s.ccw));
    m_cwText->SetValue(Utf8(s.cw));
    m_stopText->SetValue(Utf8(s.stop));

    // The rules run only once every control holds its stored value, because they read one
    // another's controls; SelectionRule, for example, reads the compass choice.
    SelectionRule();
    SelectionButtonsRule();
    CompassRule();
    DigitalRule();
    RebuildButtonList();
    DirectionButtonsRule();
    SizeAtLeast(this, GetSize());   // the font samples and the file name may have widened it
    CentreOnParent();
}

// Modes 2 and 3 use a station and radio, mode 1 a rotator name, and modes 2 and up the antenna
// options. Beam width and lobes also need a compass, and the rotator number is always enabled.
void RotatorDialog::SelectionRule() {
    const int mode = m_selection->GetSelection();
    const bool pair = mode == 2 || mode == 3;
    EnableAll({m_stationLabel, m_station, m_radioLabel, m_radio}, pair);
    EnableAll({m_nameLabel, m_name}, mode == 1);
    const bool antennas = mode >= 2;
    EnableAll({m_useOffset, m_showFixed}, antennas);
    // The fixed-antenna name is editable only when antennas are used and showfixed is ticked.
    EnableAll({m_fixedLabel, m_fixed}, antennas && m_showFixed->GetValue());
    EnableAll({m_showBeamwidth, m_showLobes}, antennas && m_compass->GetSelection() != 0);
    m_rotator->Enable();
    m_rotatorLabel->Enable();
}

void RotatorDialog::SelectionButtonsRule() {
    // The rows, columns and their configure button depend only on the selection-buttons check box.
    EnableAll({m_selectionRowsLabel, m_selectionRows, m_selectionColumnsLabel, m_selectionColumns,
            m_configureSelectionButtons},
           m_selectionButtons->GetValue());
}

// This ignores the selection mode, unlike SelectionRule, so ticking showfixed enables the name
// even outside the antenna modes.
void RotatorDialog::FixedRule() { EnableAll({m_fixedLabel, m_fixed}, m_showFixed->GetValue()); }

void RotatorDialog::CompassRule() {
    const bool shown = m_compass->GetSelection() != 0;
    // Every compass option depends on a compass being chosen. The picture file depends only on
    // choice 4, and beam width and lobes also need an antenna mode, as in SelectionRule.
    EnableAll({m_compassAllowInput, m_showNames, m_numberLabel, m_number, m_pointerLengthLabel,
            m_pointerLength},
           shown);
    if (shown) {
        EnableAll({m_showBeamwidth, m_showLobes}, m_selection->GetSelection() >= 2);
        NamesFontRule();
    } else {
        EnableAll({m_showBeamwidth, m_showLobes, m_compassFont, m_compassFontSample}, false);
    }
    EnableAll({m_fileLabel, m_file}, m_compass->GetSelection() == 4);
    PointerRule();
}

void RotatorDialog::NamesFontRule() {
    // The names font and its sample follow the show-names box; CompassRule calls this only while a
    // compass is chosen.
    EnableAll({m_compassFont, m_compassFontSample}, m_showNames->GetValue());
}

void RotatorDialog::PointerRule() {
    // Pointer colour k is enabled while the rotator count is at least k+1, so a count of 2 enables
    // pointers 1 and 2. With no compass, none are enabled.
    const int n = m_compass->GetSelection() != 0 ? m_number->GetValue() : 0;
    for (int k = 0; k < 4; ++k) EnableAll({m_pointer[k], m_pointerSwatch[k]}, n >= k + 1);
}

void RotatorDialog::DigitalRule() {
    // The rotate-button controls depend on both the degree display and the allow-input box, so
    // RotateButtonRule runs only while degrees are shown.
    if (m_showDegrees->GetValue()) {
        EnableAll({m_digitalFont, m_digitalFontSample, m_digitalAllowInput}, true);
        RotateButtonRule();
    } else {
        EnableAll({m_digitalFont, m_digitalFontSample, m_digitalAllowInput, m_configureRotateButton,
                m_buttonTextLabel, m_buttonText},
               false);
    }
}

void RotatorDialog::RotateButtonRule() {
    EnableAll({m_configureRotateButton, m_buttonTextLabel, m_buttonText},
           m_digitalAllowInput->GetValue());
}

void RotatorDialog::DirectionButtonsRule() {
    // When direction buttons are off, the list is emptied and the radio buttons are cleared, but
    // the actions stored in settings are left as they are.
    const bool on = m_buttons->GetSelection() != 0;
    EnableAll({m_buttonsRowsLabel, m_buttonsRows, m_buttonsColumnsLabel, m_buttonsColumns,
            m_buttonList, m_configureDirectionButtons, m_ccw, m_cw, m_stop, m_heading,
            m_headingValue, m_ccwTextLabel, m_ccwText, m_cwTextLabel, m_cwText, m_stopTextLabel,
            m_stopText},
           on);
    if (on) {
        RebuildButtonList();
        ShowAction();
        return;
    }
    m_buttonList->Clear();
    for (wxRadioButton* r : {m_ccw, m_cw, m_stop, m_heading}) r->SetValue(false);
    m_headingValue->SetValue(0);
}

void RotatorDialog::RebuildButtonList() {
    // The selection survives a resize if it still fits, otherwise the first entry is selected:
    // going from 2x3 with entry 5 selected to 2x2 selects entry 0.
    const int remembered = m_buttonList->GetSelection();
    const int rows = m_buttonsRows->GetValue();
    const int columns = m_buttonsColumns->GetValue();
    const size_t n = static_cast<size_t>(rows * columns);
    // The actions list only ever grows, padded with 0, so shrinking the grid keeps the actions of
    // the entries beyond it.
    if (settings.actions.size() < n) settings.actions.resize(n, 0);
    m_buttonList->Clear();
    for (int r = 1; r <= rows; ++r) {
        for (int c = 1; c <= columns; ++c) m_buttonList->Append(wxString::Format("Row %d Column %d", r, c));
    }
    m_buttonList->SetSelection(remembered >= 0 && static_cast<size_t>(remembered) < n ? remembered : 0);
}

int* RotatorDialog::SelectedAction() {
    const int i = m_buttonList->GetSelection();
    // Returns null when nothing is selected, as after the list is cleared, or when the entry lies
    // beyond actions; the handlers then store nothing.
    if (i < 0 || static_cast<size_t>(i) >= settings.actions.size()) return nullptr;
    return &settings.actions[static_cast<size_t>(i)];
}

void RotatorDialog::ShowAction() {
    const int* action = SelectedAction();
    if (!action) return;
    // Any value other than the three action constants is a heading and is shown in the spin
    // control; for an action, the spin control shows 0 and is disabled.
    wxRadioButton* chosen = *action == kTurnCcw  ? m_ccw
                            : *action == kTurnCw ? m_cw
                            : *action == kStopTurning ? m_stop
                                                      : m_heading;
    for (wxRadioButton* r : {m_ccw, m_cw, m_stop, m_heading}) r->SetValue(r == chosen);
    const bool heading = chosen == m_heading;
    m_headingValue->SetValue(heading ? *action : 0);
    m_headingValue->Enable(heading);
}

void RotatorDialog::SetAction(int action, bool headingEnabled) {
    // The selected entry takes the action, and the heading spin control is enabled only for the
    // heading choice.
    if (int* a = SelectedAction()) *a = action;
    m_headingValue->Enable(headingEnabled);
}

void RotatorDialog::OnBackgroundColor(wxCommandEvent&) {
    // The picker writes settings.backgroundcolor and repaints the swatch at once, before OK.
    PickColour(this, settings.backgroundcolor, m_backgroundSwatch);
}
void RotatorDialog::OnRotatorSelection(wxCommandEvent&) { SelectionRule(); }
void RotatorDialog::OnSelectionButtons(wxCommandEvent&) { SelectionButtonsRule(); }
void RotatorDialog::OnConfigureSelectionButtons(wxCommandEvent&) {
    // The selection buttons' own settings are edited in their own dialog, under this title.
    settings.selectionconfig.Configure("Rotator Selection Buttons");
}
void RotatorDialog::OnShowFixed(wxCommandEvent&) { FixedRule(); }
void RotatorDialog::OnDirectionButtons(wxCommandEvent&) { DirectionButtonsRule(); }
// A changed grid size rebuilds the list and shows the action of the entry now selected.
void RotatorDialog::OnDirectionRows(wxSpinEvent&) {
    RebuildButtonList();
    ShowAction();
}
// Columns share the rows handler, since both change the entry count.
void RotatorDialog::OnDirectionColumns(wxSpinEvent& event) { OnDirectionRows(event); }
void RotatorDialog::OnButtonChoice(wxCommandEvent&) { ShowAction(); }
void RotatorDialog::OnCcw(wxCommandEvent&) { SetAction(kTurnCcw, false); }
void RotatorDialog::OnCw(wxCommandEvent&) { SetAction(kTurnCw, false); }
void RotatorDialog::OnStop(wxCommandEvent&) { SetAction(kStopTurning, false); }
// Choosing the heading option stores the spin control's current value at once; later spins update
// it through OnHeadingValue.
void RotatorDialog::OnHeading(wxCommandEvent&) { SetAction(m_headingValue->GetValue(), true); }
void RotatorDialog::OnHeadingValue(wxSpinEvent&) {
    // The spin value is stored only while an entry is selected.
    if (int* a = SelectedAction()) *a = m_headingValue->GetValue();
}
void RotatorDialog::OnConfigureDirectionButtons(wxCommandEvent&) {
    settings.buttonsconfig.Configure("Direction Buttons");
}
void RotatorDialog::OnCompassDisplay(wxCommandEvent&) { CompassRule(); }
void RotatorDialog::OnNumberOfRotators(wxSpinEvent&) { PointerRule(); }
void RotatorDialog::OnShowRotatorNames(wxCommandEvent&) { NamesFontRule(); }
void RotatorDialog::OnCompassFont(wxCommandEvent&) {
    // The picked font and colour go straight into the settings, and the sample is redrawn with
    // them.
    PickFont(this, settings.compassnamesfont, settings.compassnamesfontcolor, m_compassFontSample);
}
void RotatorDialog::PickPointerColour(int index, wxStaticBitmap* swatch) {
    PickColour(this, settings.compasspointer[index], swatch);
}
// Pointer buttons 1 to 4 map to indices 0 to 3 of compasspointer and of the swatches.
void RotatorDialog::OnPointer1(wxCommandEvent&) { PickPointerColour(0, m_pointerSwatch[0]); }
void RotatorDialog::OnPointer3(wxCommandEvent&) { PickPointerColour(2, m_pointerSwatch[2]); }
void RotatorDialog::OnPointer2(wxCommandEvent&) { PickPointerColour(1, m_pointerSwatch[1]); }
void RotatorDialog::OnPointer4(wxCommandEvent&) { PickPointerColour(3, m_pointerSwatch[3]); }
void RotatorDialog::OnShowDegrees(wxCommandEvent&) { DigitalRule(); }
void RotatorDialog::OnDigitalAllowInput(wxCommandEvent&) { RotateButtonRule(); }
void RotatorDialog::OnConfigureRotateButton(wxCommandEvent&) {
    settings.digitalconfig.Configure("Rotate Button");
}
void RotatorDialog::OnDigitalFont(wxCommandEvent&) {
    PickFont(this, settings.digitalfont, settings.digitalfontcolor, m_digitalFontSample);
}
void RotatorDialog::OnCancel(wxCommandEvent&) { EndModalCancel(this); }

void RotatorDialog::OnOK(wxCommandEvent&) {
    // Every control is copied into the settings here; colours, fonts and button actions were
    // already stored when they were picked.
    RotatorSettings& s = settings;
    s.name = Utf8(m_title->GetValue());
    s.showrotatorname = m_showRotatorName->GetValue();
    s.showrotatordirection = m_showDirection->GetValue();
    s.showifnorotator = m_showIfNoRotator->GetValue();
    s.returntologger = m_returnToLogger->GetValue();
    s.allowresize = m_allowResizing->GetValue();
    s.useOffset = m_useOffset->GetValue();
    s.showfixed = m_showFixed->GetValue();
    s.selectionbuttons = m_selectionButtons->GetValue();
    s.compassallowinput = m_compassAllowInput->GetValue();
    s.compassshownames = m_showNames->GetValue();
    s.compassshowbeamwidth = m_showBeamwidth->GetValue();
    s.compassshowlobes = m_showLobes->GetValue();
    s.digital = m_showDegrees->GetValue();
    s.digitalallowinput = m_digitalAllowInput->GetValue();
    // Choice positions are stored as numbers, so the order of the choice lists has to match the
    // modes RotatorCore tests, 0 to 5 for the selection.
    s.rotatorselection = m_selection->GetSelection();
    s.compass = m_compass->GetSelection();
    s.buttons = m_buttons->GetSelection();
    s.station = m_station->GetValue();
    s.radio = m_radio->GetValue();
    s.rotator = m_rotator->GetValue();
    s.selectionrows = m_selectionRows->GetValue();
    s.selectioncolumns = m_selectionColumns->GetValue();
    s.pointerlength = m_pointerLength->GetValue();
    s.compassnumber = m_number->GetValue();
    s.buttonsrows = m_buttonsRows->GetValue();
    s.buttonscolumns = m_buttonsColumns->GetValue();
    s.fixed = Utf8(m_fixed->GetValue());
    s.rotatorname = Utf8(m_name->GetValue());
    s.digitalbuttontext = Utf8(m_buttonText->GetValue());
    s.ccw = Utf8(m_ccwText->GetValue());
    s.cw = Utf8(m_cwText->GetValue());
    s.stop = Utf8(m_stopText->GetValue());
    // The picture path is normalised here just as it was when it was shown.
    s.compassfile = Utf8(FullPath(m_file->GetPath()));
    EndModal(wxID_OK);
}
