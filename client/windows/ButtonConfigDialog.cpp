/*
 * Edits a copy of a ButtonStyle in a modal dialog and previews it on a sample Button. The handlers
 * change working and call RefreshSample, which copies working into m_sampleStyle, the style the
 * sample draws from, and redraws the sample. Controls and colour boxes are made only for the roles
 * the style's ColourRoles names, and the code checks those pointers before using them.
 * ApplyStripeRules keeps the stripe options, their colour boxes and working's stripe flags in
 * agreement. Run copies working back into the caller's style only when the user presses OK.
 */
#include "client/windows/ButtonConfigDialog.h"

#include <wx/app.h>
#include <wx/button.h>
#include <wx/dcmemory.h>
#include <wx/fontdlg.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <algorithm>

#include "client/windows/DialogHelpers.h"
#include "client/windows/WxStyle.h"

namespace {

// buttonStyle stores the position of a name, through both SetSelection and GetSelection, so the
// order has to follow ButtonStyle's numbering.
const wxString kStyleNames[] = {"Flat", "Flat Rounded", "Flat With Border",
                                "Flat Rounded With Border", "3D"};

// GTK draws a group's frame inside the room the sizer gives the group and sets its contents a
// little right of and below where the sizer puts them: what ends at the group's right or bottom
// edge keeps this far clear of it, or the frame's line cuts it off.
constexpr int kGroupInset = 4;

wxSpinCtrl* Spin(wxWindow* parent, int min, int max, int value) {
    return NewSpin(parent, min, max, value, 50);
}

wxStaticBoxSizer* Group(wxWindow* parent, const wxString& title, int orient = wxHORIZONTAL) {
    return new wxStaticBoxSizer(orient, parent, title);
}

}  // namespace

ButtonConfigDialog::ButtonConfigDialog(wxWindow* parent, wxWindowID id, const ColourRoles& roles,
                                       const wxString& title, const ButtonStyle& style)
    : ClientDialog(parent, id, title) {
    working = style;
    // Assigning a ButtonStyle leaves out its roles, so each copy has them set explicitly.
    working.colourRoles = &roles;
    m_sampleStyle = working;
    m_sampleStyle.colourRoles = &roles;
    // Every colour box starts enabled; ApplyStripeRules clears the marks of the colours the stripe
    // choice leaves unused.
    enabledMarks.fill(true);

    auto* grid = new wxGridBagSizer();
    // Only roles with a non-empty name get a colour box, and more than five boxes need a second
    // column.
    const int colourBoxes = static_cast<int>(
        std::count_if(roles.begin(), roles.end(), [](const char* r) { return *r != '\0'; }));
    const int colourColumns = colourBoxes > 5 ? 2 : 1;

    // Sample.
    auto* sampleBox = Group(this, "Sample");
    sampleBox->SetMinSize(wxSize(-1, 130));
    // The state radios exist only when there is a selected colour (role 2), and Unavailable only
    // with role 0; whichever radio comes first starts the group.
    if (working.HasRole(2)) {
        auto* states = new wxBoxSizer(wxVERTICAL);
        if (working.HasRole(0)) {
            unavailable = new wxRadioButton(sampleBox->GetStaticBox(), wxID_ANY, "Unavailable",
                                            wxDefaultPosition, wxDefaultSize, wxRB_GROUP);
            states->Add(unavailable);
        }
        available = new wxRadioButton(sampleBox->GetStaticBox(), wxID_ANY, "Available",
                                      wxDefaultPosition, wxDefaultSize,
                                      unavailable ? 0 : wxRB_GROUP);
        selected = new wxRadioButton(sampleBox->GetStaticBox(), wxID_ANY, "Selected");
        states->Add(available);
        states->Add(selected);
        sampleBox->Add(states);
        sampleBox->AddSpacer(20);
        // Unavailable can be null, and is skipped then.
        for (wxRadioButton* b : {unavailable, available, selected}) {
            if (b) b->Bind(wxEVT_RADIOBUTTON, &ButtonConfigDialog::OnSampleState, this);
        }
    }
    // The sample keeps referring to m_sampleStyle, which lives as long as the dialog, as Button
    // requires.
    sample = new Button(sampleBox->GetStaticBox(), wxID_ANY, "Sample", m_sampleStyle);
    sampleBox->Add(sample, 0, wxALIGN_CENTER_VERTICAL);
    // The sample row spans column 0 and every colour column.
    grid->Add(sampleBox, wxGBPosition(0, 0), wxGBSpan(1, 1 + colourColumns), wxEXPAND);

    // Size.
    auto* sizeBox = Group(this, "Size");
    heightSpin = Spin(sizeBox->GetStaticBox(), 20, 100, working.height);
    widthSpin = Spin(sizeBox->GetStaticBox(), 50, 200, working.width);
    sizeBox->Add(new wxStaticText(sizeBox->GetStaticBox(), wxID_ANY, "Height"), 0,
                 wxALIGN_CENTER_VERTICAL);
    sizeBox->Add(heightSpin);
    sizeBox->AddSpacer(20);
    sizeBox->Add(new wxStaticText(sizeBox->GetStaticBox(), wxID_ANY, "Width"), 0,
                 wxALIGN_CENTER_VERTICAL);
    sizeBox->Add(widthSpin);
    heightSpin->Bind(wxEVT_SPINCTRL, &ButtonConfigDialog::OnSize, this);
    widthSpin->Bind(wxEVT_SPINCTRL, &ButtonConfigDialog::OnSize, this);
    grid->Add(sizeBox, wxGBPosition(1, 0), wxDefaultSpan, wxEXPAND);

    // Style.
    auto* styleBox = Group(this, "Style");
    styleChoice = new wxChoice(styleBox->GetStaticBox(), wxID_ANY, wxDefaultPosition,
                               wxDefaultSize, WXSIZEOF(kStyleNames), kStyleNames);
    // Only a buttonStyle that indexes a name is shown as selected.
    if (working.buttonStyle >= 0 && working.buttonStyle < static_cast<int>(WXSIZEOF(kStyleNames))) {
        styleChoice->SetSelection(working.buttonStyle);
    }
    sameTopBottom = new wxCheckBox(styleBox->GetStaticBox(), wxID_ANY, "Top and Bottom are the Same");
    sameTopBottom->SetValue(working.noSplitColor);
    styleBox->Add(styleChoice);
    styleBox->AddSpacer(10);
    // The right border keeps the checkbox clear of the group's frame line.
    styleBox->Add(sameTopBottom, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, FromDIP(kGroupInset));
    styleChoice->Bind(wxEVT_CHOICE, &ButtonConfigDialog::OnStyle, this);
    sameTopBottom->Bind(wxEVT_CHECKBOX, &ButtonConfigDialog::OnSameTopBottom, this);
    grid->Add(styleBox, wxGBPosition(2, 0), wxDefaultSpan, wxEXPAND);

    int row = 3;
    // The stripe choice needs a stripe colour (role 3).
    if (working.HasRole(3)) {
        auto* selectBox = Group(this, "Select", wxVERTICAL);
        auto* kinds = new wxBoxSizer(wxHORIZONTAL);
        stripes = new wxRadioButton(selectBox->GetStaticBox(), wxID_ANY, "Stripes",
                                    wxDefaultPosition, wxDefaultSize, wxRB_GROUP);
        colour = new wxRadioButton(selectBox->GetStaticBox(), wxID_ANY, "Color");
        kinds->Add(stripes);
        kinds->Add(colour);
        auto* width = new wxBoxSizer(wxHORIZONTAL);
        stripeWidthLabel = new wxStaticText(selectBox->GetStaticBox(), wxID_ANY, "Stripe Width");
        stripeWidth = Spin(selectBox->GetStaticBox(), 1, 20, working.stripeWidth);
        width->Add(stripeWidthLabel, 0, wxALIGN_CENTER_VERTICAL);
        width->Add(stripeWidth);
        selectBox->Add(kinds);
        selectBox->Add(width);
        stripes->Bind(wxEVT_RADIOBUTTON, &ButtonConfigDialog::OnStripeOptions, this);
        colour->Bind(wxEVT_RADIOBUTTON, &ButtonConfigDialog::OnStripeOptions, this);
        stripeWidth->Bind(wxEVT_SPINCTRL, &ButtonConfigDialog::OnStripeWidth, this);
        grid->Add(selectBox, wxGBPosition(row++, 0), wxDefaultSpan, wxEXPAND);
    }
    if (working.HasRole(4)) {
        auto* stripesBox = Group(this, "Stripes");
        sameColour = new wxCheckBox(stripesBox->GetStaticBox(), wxID_ANY, "Same Color");
        // Checked means the bottom stripe takes the top stripe's colour.
        sameColour->SetValue(!working.useBottomStripeColor);
        stripesBox->Add(sameColour);
        sameColour->Bind(wxEVT_CHECKBOX, &ButtonConfigDialog::OnStripeOptions, this);
        grid->Add(stripesBox, wxGBPosition(row++, 0), wxDefaultSpan, wxEXPAND);
    }
    auto* fontBox = Group(this, "Font");
    auto* selectFont = new wxButton(fontBox->GetStaticBox(), wxID_ANY, "Select Font");
    fontSample = new wxStaticText(fontBox->GetStaticBox(), wxID_ANY, wxEmptyString);
    fontSample->SetMinSize(wxSize(120, -1));
    fontBox->Add(selectFont);
    fontBox->AddSpacer(20);
    fontBox->Add(fontSample, 0, wxALIGN_CENTER_VERTICAL);
    selectFont->Bind(wxEVT_BUTTON, &ButtonConfigDialog::OnSelectFont, this);
    ShowFontSample(FontFromDescription(working.textFont), ToWxColour(working.textColor),
                   fontSample);
    grid->Add(fontBox, wxGBPosition(row, 0), wxDefaultSpan, wxEXPAND);

    // One box per named role: rows 1 to 5 of column 1, then of column 2.
    int placed = 0;
    wxGBPosition last(0, 1);
    // The first five boxes go to rows 1 to 5 of column 1 and the rest to column 2, so the seventh
    // box (placed 6) lands at row 2, column 2.
    for (int k = 0; k < ButtonStyle::kColours; ++k) {
        if (!working.HasRole(k)) continue;
        auto* box = Group(this, wxString::FromUTF8(roles[k]));
        // The button's ID encodes k, which OnSelectColor recovers.
        colourButtons[k] = new wxButton(box->GetStaticBox(), kFirstColourId + k, "Select Color");
        swatches[k] = new wxStaticBitmap(box->GetStaticBox(), wxID_ANY, wxNullBitmap,
                                         wxDefaultPosition, wxSize(50, 50));
        box->Add(colourButtons[k], 0, wxALIGN_CENTER_VERTICAL);
        box->AddSpacer(20);
        box->Add(swatches[k], 0, wxRIGHT | wxBOTTOM, FromDIP(kGroupInset));
        colourButtons[k]->Bind(wxEVT_BUTTON, &ButtonConfigDialog::OnSelectColor, this);
        last = wxGBPosition(1 + placed % 5, 1 + placed / 5);
        colourPlaces[k] = last;
        grid->Add(box, last, wxDefaultSpan, wxEXPAND);
        PaintEntrySwatch(k);
        ++placed;
    }
    // OK and Cancel go below the last box, at row 3 at least, or row 5 once there is a second
    // column: seven boxes end at (2, 2) and put them at (5, 2); three boxes end at (3, 1) and put
    // them at (4, 1).
    int okRow = std::max(3, last.GetRow() + 1);
    if (placed > 5) okRow = std::max(okRow, 5);
    buttonsPlace = wxGBPosition(okRow, last.GetCol());
    grid->Add(CreateStdDialogButtonSizer(wxOK | wxCANCEL), buttonsPlace, wxDefaultSpan, wxEXPAND);

    // With state radios, the sample starts available to match the checked radio; otherwise it
    // keeps the state the Button constructor chose.
    if (available) {
        available->SetValue(true);
        sample->txState = sample->rxState = 1;
        sample->ApplyStyle();
    }
    // The sizer has to be in place before ApplyStripeRules, whose RefreshSample lays the dialog
    // out.
    SetSizerAndFit(grid);
    if (stripes) {
        (working.selectShowsStripes ? stripes : colour)->SetValue(true);
        ApplyStripeRules();
    }
    CentreOnParent();
}

bool ButtonConfigDialog::Run(const std::string& title, ButtonStyle& style) {
    // The roles come from the style being edited, so its colourRoles must be set.
    ButtonConfigDialog dialog(wxTheApp->GetTopWindow(), wxID_ANY, *style.colourRoles,
                              wxString::FromUTF8(title.c_str()), style);
    if (dialog.ShowModal() != wxID_OK) return false;
    // The caller's roles stay as they were, since assignment leaves them out; on cancel the style
    // is not touched.
    style = dialog.working;
    return true;
}

void ButtonConfigDialog::RefreshSample() {
    m_sampleStyle = working;
    // ApplyStyle compares the copied style with the one last drawn, so it resizes and redraws the
    // sample only for a change that shows.
    sample->ApplyStyle();
    // The sample's size can change with the width or height, so the dialog is laid out again.
    Layout();
}

void ButtonConfigDialog::PaintEntrySwatch(int k) {
    if (!swatches[k]) return;
    wxBitmap bitmap(50, 50);
    {
        wxMemoryDC dc(bitmap);
        // An enabled box shows its colour framed in black; a disabled one is blank in the dialog's
        // colour.
        if (enabledMarks[k]) {
            dc.SetBrush(wxBrush(ToWxColour(working.colours[k])));
            dc.SetPen(*wxBLACK_PEN);
            dc.DrawRectangle(0, 0, 50, 50);
        } else {
            dc.SetBackground(wxBrush(GetBackgroundColour()));
            dc.Clear();
        }
    }
    swatches[k]->SetBitmap(bitmap);
}

void ButtonConfigDialog::OnStyle(wxCommandEvent&) {
    working.buttonStyle = styleChoice->GetSelection();
    RefreshSample();
}

void ButtonConfigDialog::OnSize(wxSpinEvent&) {
    working.height = heightSpin->GetValue();
    working.width = widthSpin->GetValue();
    RefreshSample();
}

void ButtonConfigDialog::OnStripeWidth(wxSpinEvent&) {
    working.stripeWidth = stripeWidth->GetValue();
    RefreshSample();
}

void ButtonConfigDialog::OnSameTopBottom(wxCommandEvent&) {
    // Only working changes here; the sample shows the new value when a later change refreshes it.
    working.noSplitColor = sameTopBottom->GetValue();
}

void ButtonConfigDialog::ApplyStripeRules() {
    // Missing controls count as unchecked: no Stripes radio means no stripes, and no Same Color
    // box means one stripe colour.
    working.selectShowsStripes = stripes && stripes->GetValue();
    working.useBottomStripeColor = sameColour && !sameColour->GetValue();
    auto mark = [this](int k, bool on) {
        if (!colourButtons[k]) return;
        colourButtons[k]->Enable(on);
        enabledMarks[k] = on;
        PaintEntrySwatch(k);
    };
    // The stripe colour, the stripe width and the Same Color choice matter only while selection
    // shows stripes.
    if (colourButtons[3]) {
        const bool on = working.selectShowsStripes;
        if (sameColour) sameColour->Enable(on);
        if (stripeWidth) stripeWidth->Enable(on);
        if (stripeWidthLabel) stripeWidthLabel->Enable(on);
        mark(3, on);
    }
    // The bottom stripe colour (role 4) is used only with stripes in a colour of their own. The
    // selected colour (role 2) is used only without stripes, since with stripes StateColour draws
    // selection in the available colour.
    mark(4, working.selectShowsStripes && working.useBottomStripeColor);
    mark(2, !working.selectShowsStripes);
    RefreshSample();
}

void ButtonConfigDialog::OnStripeOptions(wxCommandEvent&) { ApplyStripeRules(); }

void ButtonConfigDialog::OnSelectFont(wxCommandEvent&) {
    wxFont font = FontFromDescription(working.textFont);
    wxColour textColour = ToWxColour(working.textColor);
    // PickFont changes the font and colour only when it returns true; the sample is refreshed
    // either way.
    if (PickFont(this, font, textColour, fontSample)) {
        working.textFont = FontDescription(font);
        working.textColor = FromWxColour(textColour);
    }
    RefreshSample();
}

void ButtonConfigDialog::ChooseColour(int k, const wxColour& chosen) {
    working.colours[k] = FromWxColour(chosen);
    PaintEntrySwatch(k);
    // While both stripes share a colour, choosing either one copies it to the other: a new role 3
    // colour becomes the role 4 colour too.
    if (!working.useBottomStripeColor && (k == 3 || k == 4)) {
        const int other = k == 3 ? 4 : 3;
        working.colours[other] = working.colours[k];
        PaintEntrySwatch(other);
    }
    RefreshSample();
}

void ButtonConfigDialog::OnSelectColor(wxCommandEvent& event) {
    // IDs outside the range of the colour buttons are ignored.
    const int k = event.GetId() - kFirstColourId;
    if (k < 0 || k >= ButtonStyle::kColours) return;
    wxColour c = ToWxColour(working.colours[k]);
    if (PickColour(this, c)) {
        ChooseColour(k, c);
    } else {
        RefreshSample();
    }
}

void ButtonConfigDialog::OnSampleState(wxCommandEvent&) {
    // With neither Available nor Selected checked, the state is unavailable (0).
    int state = 0;
    if (available && available->GetValue()) {
        state = 1;
    } else if (selected && selected->GetValue()) {
        state = 2;
    }
    // Both halves take the same state, so the sample shows one state at a time.
    sample->txState = sample->rxState = state;
    RefreshSample();
}
