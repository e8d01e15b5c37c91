// Public. The generated forms of the client's own dialogs: each creates its controls in the
// constructor and connects each event to a virtual handler whose own version lets the event go
// on; the dialog classes derived from them override the handlers they need.
#pragma once

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/treectrl.h>

#include "client/shell/ClientDialog.h"

/// Gives a dialog the size of its design, or what its controls need when that is more.
void SizeAtLeast(wxWindow* window, const wxSize& design);

class wxfb_ConfigDialog : public ClientDialog {
public:
    wxfb_ConfigDialog(wxWindow* parent, wxWindowID id, const wxString& title,
                      const wxPoint& pos, const wxSize& size, long style);
    ~wxfb_ConfigDialog() override;

protected:
    wxTreeCtrl* m_tree;
    wxButton* m_add;
    wxButton* m_delete;
    wxButton* m_edit;
    wxButton* m_ok;
    wxButton* m_cancel;

    virtual void OnClose(wxCloseEvent& event) { event.Skip(); }
    virtual void OnInitDialog(wxInitDialogEvent& event) { event.Skip(); }
    virtual void OnTreeDoubleClick(wxMouseEvent& event) { event.Skip(); }
    virtual void OnTreeSelChanged(wxTreeEvent& event) { event.Skip(); }
    virtual void OnAdd(wxMouseEvent& event) { event.Skip(); }
    virtual void OnDelete(wxMouseEvent& event) { event.Skip(); }
    virtual void OnEdit(wxMouseEvent& event) { event.Skip(); }
    virtual void OnOK(wxMouseEvent& event) { event.Skip(); }
    virtual void OnCancel(wxMouseEvent& event) { event.Skip(); }
};

class wxfb_NetworkDialog : public ClientDialog {
public:
    wxfb_NetworkDialog(wxWindow* parent, wxWindowID id, const wxString& title,
                       const wxPoint& pos, const wxSize& size, long style);
    ~wxfb_NetworkDialog() override;

protected:
    wxStaticText* m_addressLabel;
    wxTextCtrl* m_address;
    wxStaticText* m_portLabel;
    wxTextCtrl* m_port;
    wxButton* m_ok;
    wxButton* m_cancel;

    virtual void OnInitDialog(wxInitDialogEvent& event) { event.Skip(); }
    virtual void OnOK(wxMouseEvent& event) { event.Skip(); }
    virtual void OnCancel(wxMouseEvent& event) { event.Skip(); }
};

class wxfb_ManualEntry : public ClientDialog {
public:
    wxfb_ManualEntry(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                     const wxSize& size, long style);
    ~wxfb_ManualEntry() override;

protected:
    wxStaticText* m_stationLabel;
    wxSpinCtrl* m_station;
    wxStaticText* m_radioLabel;
    wxSpinCtrl* m_radio;
    wxStaticText* m_frequencyLabel;
    wxTextCtrl* m_frequency;
    wxStdDialogButtonSizer* m_buttons;
    wxButton* m_buttonsOK;
    wxButton* m_buttonsCancel;

    virtual void OnActivate(wxActivateEvent& event) { event.Skip(); }
    virtual void OnEnter(wxCommandEvent& event) { event.Skip(); }
    virtual void OnCancel(wxCommandEvent& event) { event.Skip(); }
    virtual void OnOK(wxCommandEvent& event) { event.Skip(); }
};
