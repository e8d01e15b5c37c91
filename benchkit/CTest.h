// The test dialog: a command text typed over any number of lines, a repeat count of 1, 10,
// 100, 1000 or 10000 and the Silent box; all three are kept for the whole run.
#pragma once

#include <wx/dialog.h>

#include <string>

class wxCheckBox;
class wxRadioButton;
class wxTextCtrl;

class CTest : public wxDialog {
public:
    explicit CTest(wxWindow* parent);
    int ShowModal() override;
    int GetRepeat() const { return m_repeat; }
    bool IsSilent() const { return m_silent; }
    /// The typed text without any character whose code is not 33 to 127.
    const std::string& GetCommand() const { return m_command; }

    static constexpr int kRepeats[5] = {1, 10, 100, 1000, 10000};
    wxRadioButton* RepeatButton(int i) const { return m_repeatButtons[i]; }
    wxTextCtrl* Text() const { return m_text; }
    wxCheckBox* SilentBox() const { return m_silentBox; }
    /// What OK does: reads the controls into the kept values.
    void TakeControls();

private:
    void OnOK(wxCommandEvent&);

    wxTextCtrl* m_text;
    wxRadioButton* m_repeatButtons[5];
    wxCheckBox* m_silentBox;
    int m_repeat = 1;
    bool m_silent = true;
    std::string m_typed;
    std::string m_command;
};
