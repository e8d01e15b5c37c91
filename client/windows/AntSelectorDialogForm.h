// Public. The generated form of the antenna selector settings dialog: builds the controls, lays
// them out and binds each event to a virtual handler whose default (GeneratedSkipHandler) lets
// the event go on. AntSelectorDialog overrides the handlers it needs.
#pragma once

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/spinctrl.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "client/shell/ClientDialog.h"
#include "client/windows/DialogHelpers.h"

// Every control is reached through the public pointer members below, so the derived dialog can
// read and fill them directly; the protected virtual handlers are the only hooks it overrides.
class wxfb_AntSelectorDialog : public ClientDialog {
public:
    // Only the parent is required; the other arguments default to a dialog 414 by 790 pixels in
    // size, with the fixed title and the standard dialog style.
    wxfb_AntSelectorDialog(wxWindow* parent, wxWindowID id = wxID_ANY,
                           const wxString& title = "Configure Antenna Selector",
                           const wxPoint& pos = wxDefaultPosition,
                           const wxSize& size = wxSize(414, 790),
                           long style = wxDEFAULT_DIALOG_STYLE);
    ~wxfb_AntSelectorDialog() override;

    wxStaticText* m_titleLabel;
    wxTextCtrl* m_title;
    wxButton* m_backgroundColor;
    wxStaticBitmap* m_backgroundSwatch;
    wxCheckBox* m_showFrequencyInTitle;
    wxCheckBox* m_showRadioInTitle;
    wxCheckBox* m_returnToLogger;
    wxCheckBox* m_allowResize;
    wxCheckBox* m_showFocus;
    wxStaticText* m_stationLabel;
    wxSpinCtrl* m_station;
    wxStaticText* m_radioLabel;
    wxSpinCtrl* m_radio;
    wxCheckBox* m_showAntenna;
    wxCheckBox* m_showRxAntenna;
    wxCheckBox* m_showRxOnly;
    wxButton* m_antennaFont;
    wxStaticText* m_antennaFontSample;
    wxCheckBox* m_showLogger;
    wxStaticText* m_loggerStationLabel;
    wxSpinCtrl* m_loggerStation;
    wxStaticText* m_loggerRadioLabel;
    wxSpinCtrl* m_loggerRadio;
    wxButton* m_loggerFont;
    wxStaticText* m_loggerFontSample;
    wxStaticText* m_timeoutLabel;
    wxSpinCtrl* m_timeout;
    wxCheckBox* m_showTrButtons;
    wxButton* m_configureTrButtons;
    wxStaticText* m_txLabelLabel;
    wxTextCtrl* m_txLabel;
    wxStaticText* m_rxLabelLabel;
    wxTextCtrl* m_rxLabel;
    // In the frame, double-click handling is bound to the cells only when the settings'
    // doubleclick flag is set.
    wxCheckBox* m_doubleClick;
    // Likewise, the frame's rightclick flag binds right presses and turns on touch press gestures,
    // so a touch held on a cell acts as a right press.
    wxCheckBox* m_rightClick;
    wxStaticText* m_rowsLabel;
    // The frame numbers its cells by displayed position: row r, column c is index r times columns
    // plus c.
    wxSpinCtrl* m_rows;
    wxStaticText* m_columnsLabel;
    wxSpinCtrl* m_columns;
    wxButton* m_configureButtons;
    // The frame reads a gap of 1 as a split between rows and 2 as one between columns, clamping
    // gaplocation to 0..count. With 3 rows and a location of 5, all rows land before the gap.
    wxChoice* m_gap;
    wxStaticText* m_gapLocationLabel;
    wxSpinCtrl* m_gapLocation;
    wxChoice* m_layout;
    wxCheckBox* m_showTxRxState;
    wxButton* m_inoperativeColor;
    wxStaticBitmap* m_inoperativeSwatch;
    wxButton* m_receiveColor;
    wxStaticBitmap* m_receiveSwatch;
    // The frame reads trtype 0 as colouring the TX label, 1 as colouring both labels (an empty RX
    // label keeps the background) and 2 as colouring the whole window. It ignores all of them
    // unless showtxrxstate is set.
    wxChoice* m_trType;
    wxButton* m_inhibitedColor;
    wxStaticBitmap* m_inhibitedSwatch;
    wxButton* m_transmitColor;
    wxStaticBitmap* m_transmitSwatch;
    wxButton* m_ok;
    wxButton* m_cancel;

protected:
    // An override replaces the skip, so one that should still let the event go on must call
    // GeneratedSkipHandler or skip the event itself.
    virtual void OnInitDialog(wxInitDialogEvent& event) { GeneratedSkipHandler(event); }
    virtual void OnBackgroundColor(wxCommandEvent& event) { GeneratedSkipHandler(event); }
    virtual void OnStationWithLoggerFocus(wxCommandEvent& event) { GeneratedSkipHandler(event); }
    virtual void OnShowAntennaName(wxCommandEvent& event) { GeneratedSkipHandler(event); }
    virtual void OnAntennaFont(wxCommandEvent& event) { GeneratedSkipHandler(event); }
    virtual void OnShowLoggerMessages(wxCommandEvent& event) { GeneratedSkipHandler(event); }
    virtual void OnLoggerFont(wxCommandEvent& event) { GeneratedSkipHandler(event); }
    virtual void OnShowTrButtons(wxCommandEvent& event) { GeneratedSkipHandler(event); }
    virtual void OnConfigureTrButtons(wxCommandEvent& event) { GeneratedSkipHandler(event); }
    virtual void OnConfigureButtons(wxCommandEvent& event) { GeneratedSkipHandler(event); }
    virtual void OnGapChoice(wxCommandEvent& event) { GeneratedSkipHandler(event); }
    virtual void OnShowTxRxState(wxCommandEvent& event) { GeneratedSkipHandler(event); }
    virtual void OnInoperativeColor(wxCommandEvent& event) { GeneratedSkipHandler(event); }
    virtual void OnReceiveColor(wxCommandEvent& event) { GeneratedSkipHandler(event); }
    virtual void OnInhibitedColor(wxCommandEvent& event) { GeneratedSkipHandler(event); }
    virtual void OnTransmitColor(wxCommandEvent& event) { GeneratedSkipHandler(event); }
    virtual void OnCancel(wxCommandEvent& event) { GeneratedSkipHandler(event); }
    virtual void OnOK(wxCommandEvent& event) { GeneratedSkipHandler(event); }
};
