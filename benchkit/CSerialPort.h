// The COM-port dialog: the ports COM1 to COM32 and the serial devices present; the choice is
// kept for the whole run (COM7 at start) and used at the next open of the port.
#pragma once

#include <wx/dialog.h>

#include <string>
#include <vector>

class wxComboBox;

class CSerialPort : public wxDialog {
public:
    explicit CSerialPort(wxWindow* parent);
    /// Fills the list and selects the current port, then runs the dialog.
    int ShowModal() override;
    /// The port name that the link and the firmware loader open ("COM7" at start).
    std::string GetPortName() const;
    int GetIndex() const { return m_index; }

private:
    void OnOK(wxCommandEvent&);

    wxComboBox* m_combo;
    std::vector<std::string> m_choices;
    int m_index;
    std::string m_name;
};
