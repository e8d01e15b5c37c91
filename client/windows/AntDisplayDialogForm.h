// Public. The generated form of the antenna display's settings dialog: it builds and lays out
// the controls and connects their events to virtual handlers whose own version lets the event
// pass on; AntDisplayDialog overrides the handlers it needs. The destructor disconnects them.
#pragma once

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/spinctrl.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/treectrl.h>

#include "client/shell/ClientDialog.h"
#include "client/windows/DialogHelpers.h"

// The controls are protected pointers that the derived dialog reads and writes directly; each is
// created with this dialog as its parent window, which owns and destroys it.
class wxfb_AntDisplayDialog : public ClientDialog {
public:
    wxfb_AntDisplayDialog(wxWindow* parent, wxWindowID id, const wxString& title,
                          const wxPoint& pos, const wxSize& size, long style);
    ~wxfb_AntDisplayDialog() override;

protected:
    wxStaticText* m_titleLabel;
    wxTextCtrl* m_title;
    wxCheckBox* m_selectAntennas;
    wxCheckBox* m_returnToLogger;
    wxCheckBox* m_allowResizing;
    // Its entries carry SectionData in the derived dialog, and the root carries none.
    wxTreeCtrl* m_tree;
    wxStaticText* m_stationLabel;
    // The constructor's ranges are 1 to 1000 for station and radio, 1 to 100 for maximum antennas
    // and 1 to 99 for initial width.
    wxSpinCtrl* m_station;
    wxStaticText* m_radioLabel;
    wxSpinCtrl* m_radio;
    wxStaticText* m_labelLabel;
    wxTextCtrl* m_label;
    wxCheckBox* m_showTxRx;
    wxCheckBox* m_center;
    wxStaticText* m_maxAntennasLabel;
    wxSpinCtrl* m_maxAntennas;
    wxButton* m_font;
    wxStaticText* m_fontSample;
    wxStaticText* m_initialWidthLabel;
    wxSpinCtrl* m_initialWidth;
    wxButton* m_selectedColor;
    wxStaticBitmap* m_selectedSwatch;
    wxButton* m_unavailableColor;
    wxStaticBitmap* m_unavailableSwatch;
    wxButton* m_backgroundColor;
    wxStaticBitmap* m_backgroundSwatch;
    wxCheckBox* m_boldSelected;
    wxCheckBox* m_italicUnavailable;
    wxButton* m_new;
    wxButton* m_delete;
    wxButton* m_ok;
    wxButton* m_cancel;

    // AntDisplayDialog overrides all thirteen handlers.
    virtual void OnInitDialog(wxInitDialogEvent& event) { GeneratedSkipHandler(event); }
    virtual void OnBeginDrag(wxTreeEvent& event) { GeneratedSkipHandler(event); }
    virtual void OnEndDrag(wxTreeEvent& event) { GeneratedSkipHandler(event); }
    virtual void OnSelChanged(wxTreeEvent& event) { GeneratedSkipHandler(event); }
    virtual void OnLabelLeave(wxMouseEvent& event) { GeneratedSkipHandler(event); }
    virtual void OnFont(wxCommandEvent& event) { GeneratedSkipHandler(event); }
    virtual void OnSelectedColor(wxCommandEvent& event) { GeneratedSkipHandler(event); }
    virtual void OnUnavailableColor(wxCommandEvent& event) { GeneratedSkipHandler(event); }
    virtual void OnBackgroundColor(wxCommandEvent& event) { GeneratedSkipHandler(event); }
    // Bound to the left mouse button going down on New and Delete, hence the mouse-event type.
    virtual void OnNew(wxMouseEvent& event) { GeneratedSkipHandler(event); }
    virtual void OnDelete(wxMouseEvent& event) { GeneratedSkipHandler(event); }
    virtual void OnCancel(wxCommandEvent& event) { GeneratedSkipHandler(event); }
    virtual void OnOK(wxCommandEvent& event) { GeneratedSkipHandler(event); }
};
