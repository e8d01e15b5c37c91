/*
 * Builds the rotator settings dialog's controls in four boxed groups, selection and direction
 * buttons in a left column and compass and digital display in a right one, under two rows of
 * general options and above OK and Cancel. Controls inside a group are created as children of that
 * group's static box, not of the dialog. Every event binding goes through Connect, which also
 * records a closure that removes it again, and the destructor runs those closures. Because the
 * bound handlers are virtual, a derived dialog receives an event just by overriding its handler.
 */
#include "client/windows/RotatorDialogForm.h"

#include <wx/sizer.h>
#include <wx/statbox.h>

#include "client/shell/ClientForms.h"
#include "client/windows/DialogHelpers.h"

namespace {

// Pixel border used around every control in a row, around each group and around OK and Cancel.
constexpr int kBorder = 5;

// Keeps every spin control's creation down to its range; the other NewSpin arguments are the same
// for all of them.
wxSpinCtrl* Spin(wxWindow* parent, int low, int high) {
    return NewSpin(parent, low, high, low, 50);
}

// Colour sample shown beside a colour button, 24 by 16 in both the bitmap and the window.
wxStaticBitmap* Swatch(wxWindow* parent) {
    return new wxStaticBitmap(parent, wxID_ANY, wxBitmap(24, 16), wxDefaultPosition, wxSize(24, 16));
}

// Adds the windows to a row, each with a border and centred vertically.
void Row(wxSizer* sizer, std::initializer_list<wxWindow*> windows) {
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    for (wxWindow* w : windows) row->Add(w, 0, wxALL | wxALIGN_CENTER_VERTICAL, kBorder);
    // Proportion 0 and no wxEXPAND, so each row keeps its natural width and sits at the left of
    // its sizer.
    sizer->Add(row, 0);
}

}  // namespace

// The lambda captures control, type, handler and this by value, so the Unbind it later makes
// matches this Bind exactly.
template <typename E, typename C>
void wxfb_RotatorDialog::Connect(C* control, const wxEventTypeTag<E>& type,
                                 void (wxfb_RotatorDialog::*handler)(E&)) {
    control->Bind(type, handler, this);
    m_unbind.push_back([control, type, handler, this] { control->Unbind(type, handler, this); });
}

// All six arguments are required and go straight to ClientDialog.
wxfb_RotatorDialog::wxfb_RotatorDialog(wxWindow* parent, wxWindowID id, const wxString& title,
                                       const wxPoint& pos, const wxSize& size, long style)
    : ClientDialog(parent, id, title, pos, size, style) {
    // Default sizes on both sides leave the dialog without fixed minimum or maximum size hints.
    SetSizeHints(wxDefaultSize, wxDefaultSize);
    auto* top = new wxBoxSizer(wxVERTICAL);

    m_titleLabel = new wxStaticText(this, wxID_ANY, "Title");
    m_title = new wxTextCtrl(this, wxID_ANY, "", wxDefaultPosition, wxSize(150, -1));
    m_showIfNoRotator = new wxCheckBox(this, wxID_ANY, "Show Window if no Rotator");
    m_returnToLogger = new wxCheckBox(this, wxID_ANY, "Return to Logger After Input");
    m_backgroundColor = new wxButton(this, wxID_ANY, "Background Color");
    m_backgroundSwatch = Swatch(this);
    Row(top, {m_titleLabel, m_title, m_showIfNoRotator, m_returnToLogger, m_backgroundColor,
              m_backgroundSwatch});
    m_showRotatorName = new wxCheckBox(this, wxID_ANY, "Show Rotator Name in Title");
    m_showDirection = new wxCheckBox(this, wxID_ANY, "Show Direction in Title");
    m_allowResizing = new wxCheckBox(this, wxID_ANY, "Allow Resizing");
    Row(top, {m_showRotatorName, m_showDirection, m_allowResizing});

    auto* groups = new wxBoxSizer(wxHORIZONTAL);
    auto* left = new wxBoxSizer(wxVERTICAL);
    auto* right = new wxBoxSizer(wxVERTICAL);

    // Rotator Selection.
    auto* sel = new wxStaticBoxSizer(wxVERTICAL, this, "Rotator Selection");
    // Controls in this group take the static box as parent so they are drawn inside its frame.
    wxWindow* sb = sel->GetStaticBox();
    m_selection = new wxChoice(sb, wxID_ANY);
    for (const char* item : {"All", "By Name", "Available for Specified Station",
                             "In Use by Specified Station", "Available for Station with Logger Focus",
                             "In Use by Station with Logger Focus"}) {
        m_selection->Append(item);
    }
    // Starts on "All" so the choice never shows an empty selection.
    m_selection->SetSelection(0);
    m_stationLabel = new wxStaticText(sb, wxID_ANY, "Station");
    m_station = Spin(sb, 1, 100);
    m_radioLabel = new wxStaticText(sb, wxID_ANY, "Radio");
    m_radio = Spin(sb, 1, 100);
    m_nameLabel = new wxStaticText(sb, wxID_ANY, "Name");
    m_name = new wxTextCtrl(sb, wxID_ANY, "", wxDefaultPosition, wxSize(150, -1));
    m_rotatorLabel = new wxStaticText(sb, wxID_ANY, "Rotator");
    // Rotator runs from 1 to 99, unlike the other spins here, which reach 100.
    m_rotator = Spin(sb, 1, 99);
    m_selectionButtons = new wxCheckBox(sb, wxID_ANY, "Buttons");
    m_selectionRowsLabel = new wxStaticText(sb, wxID_ANY, "Rows");
    m_selectionRows = Spin(sb, 1, 100);
    m_selectionColumnsLabel = new wxStaticText(sb, wxID_ANY, "Columns");
    m_selectionColumns = Spin(sb, 1, 100);
    m_configureSelectionButtons = new wxButton(sb, wxID_ANY, "Configure Buttons");
    m_useOffset = new wxCheckBox(sb, wxID_ANY, "Use Antenna Offset");
    m_showFixed = new wxCheckBox(sb, wxID_ANY, "Show Fixed Antennas");
    m_fixedLabel = new wxStaticText(sb, wxID_ANY, "Fixed");
    m_fixed = new wxTextCtrl(sb, wxID_ANY, "", wxDefaultPosition, wxSize(150, -1));
    Row(sel, {m_selection});
    Row(sel, {m_stationLabel, m_station, m_radioLabel, m_radio});
    Row(sel, {m_nameLabel, m_name});
    Row(sel, {m_rotatorLabel, m_rotator});
    Row(sel, {m_selectionButtons, m_selectionRowsLabel, m_selectionRows, m_selectionColumnsLabel,
              m_selectionColumns});
    Row(sel, {m_configureSelectionButtons});
    Row(sel, {m_useOffset, m_showFixed});
    Row(sel, {m_fixedLabel, m_fixed});
    // wxEXPAND lets the group box fill the column's width, so the left column's two boxes line up.
    left->Add(sel, 0, wxALL | wxEXPAND, kBorder);

    // Direction Buttons.
    auto* dir = new wxStaticBoxSizer(wxVERTICAL, this, "Direction Buttons");
    wxWindow* db = dir->GetStaticBox();
    m_buttons = new wxChoice(db, wxID_ANY);
    for (const char* item : {"None", "Bottom", "Left", "Right", "Top"}) m_buttons->Append(item);
    m_buttons->SetSelection(0);
    m_buttonsRowsLabel = new wxStaticText(db, wxID_ANY, "Rows");
    m_buttonsRows = Spin(db, 1, 100);
    m_buttonsColumnsLabel = new wxStaticText(db, wxID_ANY, "Columns");
    m_buttonsColumns = Spin(db, 1, 100);
    m_buttonList = new wxChoice(db, wxID_ANY);
    // wxRB_GROUP opens a radio group; CCW, CW, Stop and Heading are created one after another, so
    // only one of the four is on at a time.
    m_ccw = new wxRadioButton(db, wxID_ANY, "CCW", wxDefaultPosition, wxDefaultSize, wxRB_GROUP);
    m_cw = new wxRadioButton(db, wxID_ANY, "CW");
    m_stop = new wxRadioButton(db, wxID_ANY, "Stop");
    m_heading = new wxRadioButton(db, wxID_ANY, "Heading");
    // The heading spin covers 0 to 360 inclusive.
    m_headingValue = Spin(db, 0, 360);
    m_ccwTextLabel = new wxStaticText(db, wxID_ANY, "CCW");
    m_ccwText = new wxTextCtrl(db, wxID_ANY, "", wxDefaultPosition, wxSize(50, -1));
    m_cwTextLabel = new wxStaticText(db, wxID_ANY, "CW");
    m_cwText = new wxTextCtrl(db, wxID_ANY, "", wxDefaultPosition, wxSize(50, -1));
    m_stopTextLabel = new wxStaticText(db, wxID_ANY, "Stop");
    m_stopText = new wxTextCtrl(db, wxID_ANY, "", wxDefaultPosition, wxSize(50, -1));
    m_configureDirectionButtons = new wxButton(db, wxID_ANY, "Configure Buttons");
    Row(dir, {m_buttons, m_buttonsRowsLabel, m_buttonsRows, m_buttonsColumnsLabel, m_buttonsColumns});
    // The button list, the four action radios and the heading value share one row, so the action
    // shown belongs to the button selected at the left.
    Row(dir, {m_buttonList, m_ccw, m_cw, m_stop, m_heading, m_headingValue});
    Row(dir, {m_ccwTextLabel, m_ccwText, m_cwTextLabel, m_cwText, m_stopTextLabel, m_stopText});
    Row(dir, {m_configureDirectionButtons});
    left->Add(dir, 0, wxALL | wxEXPAND, kBorder);

    // Compass Display.
    auto* cmp = new wxStaticBoxSizer(wxVERTICAL, this, "Compass Display");
    wxWindow* cb = cmp->GetStaticBox();
    m_compass = new wxChoice(cb, wxID_ANY);
    for (const char* item : {"None", "Small", "Medium", "Large", "Custom"}) m_compass->Append(item);
    m_compass->SetSelection(0);
    m_compassAllowInput = new wxCheckBox(cb, wxID_ANY, "Allow Input");
    m_pointerLengthLabel = new wxStaticText(cb, wxID_ANY, "Pointer Length");
    m_pointerLength = Spin(cb, 10, 100);
    m_numberLabel = new wxStaticText(cb, wxID_ANY, "Number of Rotators");
    // Number of rotators runs 1 to 4, one for each of the four pointer buttons built below.
    m_number = Spin(cb, 1, 4);
    m_showNames = new wxCheckBox(cb, wxID_ANY, "Show Rotator Names");
    m_compassFont = new wxButton(cb, wxID_ANY, "Font");
    // wxST_NO_AUTORESIZE keeps the sample 200 pixels wide whatever text is later put in it.
    m_compassFontSample = new wxStaticText(cb, wxID_ANY, "Font Name", wxDefaultPosition,
                                           wxSize(200, -1), wxST_NO_AUTORESIZE);
    m_showBeamwidth = new wxCheckBox(cb, wxID_ANY, "Show Beamwidth");
    m_showLobes = new wxCheckBox(cb, wxID_ANY, "Show All Lobes");
    m_fileLabel = new wxStaticText(cb, wxID_ANY, "File");
    // Open-only picker filtered to *.png that accepts only an existing file, with a text field so
    // a path can also be typed.
    m_file = new wxFilePickerCtrl(cb, wxID_ANY, "", "Select a file", "*.png", wxDefaultPosition,
                                  wxSize(300, -1),
                                  wxFLP_OPEN | wxFLP_FILE_MUST_EXIST | wxFLP_USE_TEXTCTRL);
    const char* pointerNames[4] = {"Pointer 1", "Pointer 2", "Pointer 3", "Pointer 4"};
    // Pointer buttons and their swatches share the index i, 0 to 3, so m_pointer[i] and
    // m_pointerSwatch[i] always describe the same pointer.
    for (int i = 0; i < 4; ++i) {
        m_pointer[i] = new wxButton(cb, wxID_ANY, pointerNames[i]);
        m_pointerSwatch[i] = Swatch(cb);
    }
    Row(cmp, {m_compass, m_compassAllowInput});
    Row(cmp, {m_pointerLengthLabel, m_pointerLength, m_numberLabel, m_number});
    Row(cmp, {m_showNames, m_compassFont, m_compassFontSample});
    Row(cmp, {m_showBeamwidth, m_showLobes});
    Row(cmp, {m_fileLabel, m_file});
    // Pointers 1 and 3 share the first row and 2 and 4 the second, so the pointers read down two
    // columns.
    Row(cmp, {m_pointer[0], m_pointerSwatch[0], m_pointer[2], m_pointerSwatch[2]});
    Row(cmp, {m_pointer[1], m_pointerSwatch[1], m_pointer[3], m_pointerSwatch[3]});
    right->Add(cmp, 0, wxALL | wxEXPAND, kBorder);

    // Digital Display.
    auto* dig = new wxStaticBoxSizer(wxVERTICAL, this, "Digital Display");
    wxWindow* gb = dig->GetStaticBox();
    m_showDegrees = new wxCheckBox(gb, wxID_ANY, "Show Degrees");
    m_digitalAllowInput = new wxCheckBox(gb, wxID_ANY, "Allow Input");
    m_configureRotateButton = new wxButton(gb, wxID_ANY, "Configure Button");
    m_buttonTextLabel = new wxStaticText(gb, wxID_ANY, "Button Text");
    m_buttonText = new wxTextCtrl(gb, wxID_ANY, "");
    m_digitalFont = new wxButton(gb, wxID_ANY, "Font");
    m_digitalFontSample = new wxStaticText(gb, wxID_ANY, "Font Name", wxDefaultPosition,
                                           wxSize(200, -1), wxST_NO_AUTORESIZE);
    Row(dig, {m_showDegrees, m_digitalAllowInput, m_configureRotateButton});
    Row(dig, {m_buttonTextLabel, m_buttonText});
    Row(dig, {m_digitalFont, m_digitalFontSample});
    right->Add(dig, 0, wxALL | wxEXPAND, kBorder);

    groups->Add(left, 0);
    groups->Add(right, 0);
    // Proportion 1 with wxEXPAND gives any extra height of the dialog to the groups, not to the
    // option rows or the OK row.
    top->Add(groups, 1, wxEXPAND);

    auto* last = new wxBoxSizer(wxHORIZONTAL);
    // OK and Cancel carry the standard wxID_OK and wxID_CANCEL identifiers, and their clicks also
    // go through the OnOK and OnCancel handlers bound below.
    m_ok = new wxButton(this, wxID_OK, "OK");
    m_cancel = new wxButton(this, wxID_CANCEL, "Cancel");
    // The stretch spacer takes up all free width, pushing OK and Cancel to the right edge.
    last->AddStretchSpacer();
    last->Add(m_ok, 0, wxALL, kBorder);
    last->Add(m_cancel, 0, wxALL, kBorder);
    top->Add(last, 0, wxEXPAND);
    SetSizer(top);
    // Layout runs before SizeAtLeast so the sizer has already worked out what the controls need.
    Layout();
    SizeAtLeast(this, size);

    // The init-dialog event is bound on the dialog itself; all other bindings are on one control
    // each.
    Connect(this, wxEVT_INIT_DIALOG, &wxfb_RotatorDialog::OnInitDialog);
    Connect(m_backgroundColor, wxEVT_BUTTON, &wxfb_RotatorDialog::OnBackgroundColor);
    Connect(m_selection, wxEVT_CHOICE, &wxfb_RotatorDialog::OnRotatorSelection);
    Connect(m_selectionButtons, wxEVT_CHECKBOX, &wxfb_RotatorDialog::OnSelectionButtons);
    Connect(m_configureSelectionButtons, wxEVT_BUTTON,
            &wxfb_RotatorDialog::OnConfigureSelectionButtons);
    Connect(m_showFixed, wxEVT_CHECKBOX, &wxfb_RotatorDialog::OnShowFixed);
    Connect(m_buttons, wxEVT_CHOICE, &wxfb_RotatorDialog::OnDirectionButtons);
    Connect(m_buttonsRows, wxEVT_SPINCTRL, &wxfb_RotatorDialog::OnDirectionRows);
    Connect(m_buttonsColumns, wxEVT_SPINCTRL, &wxfb_RotatorDialog::OnDirectionColumns);
    Connect(m_buttonList, wxEVT_CHOICE, &wxfb_RotatorDialog::OnButtonChoice);
    Connect(m_ccw, wxEVT_RADIOBUTTON, &wxfb_RotatorDialog::OnCcw);
    Connect(m_cw, wxEVT_RADIOBUTTON, &wxfb_RotatorDialog::OnCw);
    Connect(m_stop, wxEVT_RADIOBUTTON, &wxfb_RotatorDialog::OnStop);
    Connect(m_heading, wxEVT_RADIOBUTTON, &wxfb_RotatorDialog::OnHeading);
    Connect(m_headingValue, wxEVT_SPINCTRL, &wxfb_RotatorDialog::OnHeadingValue);
    Connect(m_configureDirectionButtons, wxEVT_BUTTON,
            &wxfb_RotatorDialog::OnConfigureDirectionButtons);
    Connect(m_compass, wxEVT_CHOICE, &wxfb_RotatorDialog::OnCompassDisplay);
    Connect(m_number, wxEVT_SPINCTRL, &wxfb_RotatorDialog::OnNumberOfRotators);
    Connect(m_showNames, wxEVT_CHECKBOX, &wxfb_RotatorDialog::OnShowRotatorNames);
    Connect(m_compassFont, wxEVT_BUTTON, &wxfb_RotatorDialog::OnCompassFont);
    // Pointer buttons are bound in the order 1, 3, 2, 4, each index going to its own handler.
    Connect(m_pointer[0], wxEVT_BUTTON, &wxfb_RotatorDialog::OnPointer1);
    Connect(m_pointer[2], wxEVT_BUTTON, &wxfb_RotatorDialog::OnPointer3);
    Connect(m_pointer[1], wxEVT_BUTTON, &wxfb_RotatorDialog::OnPointer2);
    Connect(m_pointer[3], wxEVT_BUTTON, &wxfb_RotatorDialog::OnPointer4);
    Connect(m_showDegrees, wxEVT_CHECKBOX, &wxfb_RotatorDialog::OnShowDegrees);
    Connect(m_digitalAllowInput, wxEVT_CHECKBOX, &wxfb_RotatorDialog::OnDigitalAllowInput);
    Connect(m_configureRotateButton, wxEVT_BUTTON, &wxfb_RotatorDialog::OnConfigureRotateButton);
    Connect(m_digitalFont, wxEVT_BUTTON, &wxfb_RotatorDialog::OnDigitalFont);
    Connect(m_cancel, wxEVT_BUTTON, &wxfb_RotatorDialog::OnCancel);
    Connect(m_ok, wxEVT_BUTTON, &wxfb_RotatorDialog::OnOK);
}

// The body runs before the base window destroys its children, so every control is still alive when
// its binding is removed.
wxfb_RotatorDialog::~wxfb_RotatorDialog() {
    for (auto& unbind : m_unbind) unbind();
}
