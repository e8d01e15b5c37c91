// Public. The generated forms of the logger interfaces' settings dialogs. Every form holds, top
// to bottom, a grid per radio (the check box "Radio n", the labels and number fields "Station"
// and "Radio"), the interface's own fields and options, and the OK and Cancel buttons. Each
// event is connected to a virtual handler whose own version only lets the event pass on.
#pragma once

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <vector>

#include "client/shell/ClientDialog.h"

/// The part that every logger form shares: the radio grids and the buttons.
class LoggerDialogForm : public ClientDialog {
public:
    ~LoggerDialogForm() override;

    size_t RadioCount() const { return m_use.size(); }
    wxCheckBox* UseBox(size_t i) { return m_use[i]; }
    wxSpinCtrl* StationField(size_t i) { return m_station[i]; }
    wxSpinCtrl* RadioField(size_t i) { return m_radio[i]; }

protected:
    LoggerDialogForm(wxWindow* parent, const wxString& title, const wxSize& size, int radios);

    /// A labelled text field or spin field in the two-column grid of the form's own fields.
    /// A labelled text field, at least wide enough to show `widest` whole (when given).
    wxTextCtrl* AddTextField(wxFlexGridSizer* grid, const char* label, const char* text,
                             const char* widest = nullptr);
    wxSpinCtrl* AddSpinField(wxFlexGridSizer* grid, const char* label, int width, int min,
                             int max, int initial);
    /// The fields "Address" and "Port" of a socket.
    void AddAddressAndPort(wxFlexGridSizer* grid, wxTextCtrl*& address, wxSpinCtrl*& port,
                           int defaultPort);
    wxCheckBox* AddOption(const char* label);
    wxFlexGridSizer* AddFieldGrid();
    /// Adds the buttons, lays the form out and connects the handlers.
    void Finish(const wxSize& size);

    virtual void OnInitDialog(wxInitDialogEvent& event) { event.Skip(); }
    virtual void OnUseRadio(wxCommandEvent& event) { event.Skip(); }
    virtual void OnOK(wxCommandEvent& event) { event.Skip(); }
    virtual void OnCancel(wxCommandEvent& event) { event.Skip(); }

    wxBoxSizer* m_top;
    std::vector<wxCheckBox*> m_use;
    std::vector<wxStaticText*> m_stationLabel;
    std::vector<wxSpinCtrl*> m_station;
    std::vector<wxStaticText*> m_radioLabel;
    std::vector<wxSpinCtrl*> m_radio;
    wxButton* m_ok = nullptr;
    wxButton* m_cancel = nullptr;
};

class wxfb_N1mmInterfaceDialog : public LoggerDialogForm {
public:
    wxfb_N1mmInterfaceDialog(wxWindow* parent, const wxString& title, const wxSize& size);

    wxTextCtrl* m_address;
    wxSpinCtrl* m_port;
    wxCheckBox* m_altF9;
    wxCheckBox* m_sendFKeyStatus;
    wxCheckBox* m_minimize;

protected:
    virtual void OnSendFKeyStatus(wxCommandEvent& event) { event.Skip(); }
};

class wxfb_DxlogInterfaceDialog : public LoggerDialogForm {
public:
    wxfb_DxlogInterfaceDialog(wxWindow* parent, const wxString& title, const wxSize& size);

    wxTextCtrl* m_address;
    wxSpinCtrl* m_port;
    wxCheckBox* m_antennaKey;
    wxCheckBox* m_minimize;
};

class wxfb_WtInterfaceDialog : public LoggerDialogForm {
public:
    wxfb_WtInterfaceDialog(wxWindow* parent, const wxString& title, const wxSize& size);

    wxTextCtrl* m_stationName;
    wxTextCtrl* m_address;
    wxSpinCtrl* m_port;
    wxCheckBox* m_minimize;
};

class wxfb_OrInterfaceDialog : public LoggerDialogForm {
public:
    wxfb_OrInterfaceDialog(wxWindow* parent, const wxString& title, const wxSize& size);

    wxTextCtrl* m_rigctld1;
    wxTextCtrl* m_rigctld2;
};

class wxfb_WlInterfaceDialog : public LoggerDialogForm {
public:
    wxfb_WlInterfaceDialog(wxWindow* parent, const wxString& title, const wxSize& size);

    wxSpinCtrl* m_poll;
    wxCheckBox* m_minimize;
};
