/*
 * Builds the test dialog and moves three values between the kept members and its controls.
 * ShowModal copies the kept repeat count, Silent state and typed text into the controls before
 * showing. OK runs TakeControls, which reads them back and derives the command, then closes the
 * dialog. Cancel skips TakeControls, so the kept values stay as they were for the next showing.
 */
#include "benchkit/CTest.h"

#include "benchkit/PortChoices.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace {
// Longest typed text kept, counted in bytes of its UTF-8 form.
const size_t kMaxText = 1023;
}

CTest::CTest(wxWindow* parent) : wxDialog(parent, wxID_ANY, "Switch Test") {
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(new wxStaticText(this, wxID_ANY, "Command"), 0, wxLEFT | wxTOP, 10);
    m_text = new wxTextCtrl(this, 1065, "", wxDefaultPosition, wxSize(360, 100), wxTE_MULTILINE);
    top->Add(m_text, 1, wxALL | wxEXPAND, 10);
    auto* repeat = new wxBoxSizer(wxHORIZONTAL);
    repeat->Add(new wxStaticText(this, wxID_ANY, "Repeat"), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 8);
    for (int i = 0; i < 5; ++i) {
        m_repeatButtons[i] = new wxRadioButton(this, 1066 + i, wxString::Format("%d", kRepeats[i]),
                                               wxDefaultPosition, wxDefaultSize, i == 0 ? wxRB_GROUP : 0);
        repeat->Add(m_repeatButtons[i], 0, wxRIGHT, 6);
    }
    top->Add(repeat, 0, wxLEFT | wxRIGHT, 10);
    m_silentBox = new wxCheckBox(this, 1071, "Silent");
    top->Add(m_silentBox, 0, wxALL, 10);
    top->Add(CreateStdDialogButtonSizer(wxOK | wxCANCEL), 0, wxALL | wxEXPAND, 10);
    SetSizerAndFit(top);
    Bind(wxEVT_BUTTON, &CTest::OnOK, this, wxID_OK);
}

int CTest::ShowModal() {
    // A kept count that matches none of kRepeats leaves the buttons as they were.
    for (int i = 0; i < 5; ++i)
        if (kRepeats[i] == m_repeat) m_repeatButtons[i]->SetValue(true);
    m_silentBox->SetValue(m_silent);
    m_text->ChangeValue(wxString::FromUTF8(m_typed));
    return wxDialog::ShowModal();
}

void CTest::TakeControls() {
    m_repeat = 1;
    // Button 0 is not checked here: when it is the one selected, or none is, the count stays at
    // the 1 set above.
    for (int i = 4; i >= 1; --i) {
        if (m_repeatButtons[i]->GetValue()) {
            m_repeat = kRepeats[i];
            break;
        }
    }
    m_silent = m_silentBox->GetValue();
    m_typed = m_text->GetValue().utf8_string();
    if (m_typed.size() > kMaxText) m_typed.resize(kMaxText);
    m_command = benchkit::TestCommandFromText(m_typed);
}

void CTest::OnOK(wxCommandEvent&) {
    TakeControls();
    EndModal(wxID_OK);
}
