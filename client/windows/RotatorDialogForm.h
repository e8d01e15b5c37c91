// Public. The generated form of the rotator display's settings dialog: it builds and lays out
// the controls and connects their events to virtual handlers whose own version lets the event
// pass on; RotatorDialog overrides the handlers it needs. The destructor disconnects them.
#pragma once

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/filepicker.h>
#include <wx/radiobut.h>
#include <wx/spinctrl.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <functional>
#include <vector>

#include "client/shell/ClientDialog.h"
#include "client/windows/DialogHelpers.h"

// Holds every control as a protected pointer so the derived dialog reads and writes them directly;
// the controls themselves belong to the window tree built in the constructor.
class wxfb_RotatorDialog : public ClientDialog {
public:
    // No argument has a default, so a class that inherits this constructor must pass all six.
    wxfb_RotatorDialog(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                       const wxSize& size, long style);
    ~wxfb_RotatorDialog() override;

protected:
    // General options, placed in the two rows above the groups.
    wxStaticText* m_titleLabel;
    wxTextCtrl* m_title;
    wxCheckBox* m_showIfNoRotator;
    wxCheckBox* m_returnToLogger;
    wxButton* m_backgroundColor;
    wxStaticBitmap* m_backgroundSwatch;
    wxCheckBox* m_showRotatorName;
    wxCheckBox* m_showDirection;
    wxCheckBox* m_allowResizing;

    // Rotator Selection group, all parented to that group's static box.
    wxChoice* m_selection;
    wxStaticText* m_stationLabel;
    wxSpinCtrl* m_station;
    wxStaticText* m_radioLabel;
    wxSpinCtrl* m_radio;
    wxStaticText* m_nameLabel;
    wxTextCtrl* m_name;
    wxStaticText* m_rotatorLabel;
    wxSpinCtrl* m_rotator;
    wxCheckBox* m_selectionButtons;
    wxStaticText* m_selectionRowsLabel;
    wxSpinCtrl* m_selectionRows;
    wxStaticText* m_selectionColumnsLabel;
    wxSpinCtrl* m_selectionColumns;
    wxButton* m_configureSelectionButtons;
    wxCheckBox* m_useOffset;
    wxCheckBox* m_showFixed;
    wxStaticText* m_fixedLabel;
    wxTextCtrl* m_fixed;

    // Direction Buttons group.
    wxChoice* m_buttons;
    wxStaticText* m_buttonsRowsLabel;
    wxSpinCtrl* m_buttonsRows;
    wxStaticText* m_buttonsColumnsLabel;
    wxSpinCtrl* m_buttonsColumns;
    // Lists the direction buttons one entry each; the radio buttons below show the action of the
    // entry selected here.
    wxChoice* m_buttonList;
    // CCW, CW, Stop and Heading form one radio group.
    wxRadioButton* m_ccw;
    wxRadioButton* m_cw;
    wxRadioButton* m_stop;
    wxRadioButton* m_heading;
    // Heading in degrees, 0 to 360.
    wxSpinCtrl* m_headingValue;
    wxStaticText* m_ccwTextLabel;
    wxTextCtrl* m_ccwText;
    wxStaticText* m_cwTextLabel;
    wxTextCtrl* m_cwText;
    wxStaticText* m_stopTextLabel;
    wxTextCtrl* m_stopText;
    wxButton* m_configureDirectionButtons;

    // Compass Display group.
    wxChoice* m_compass;
    wxCheckBox* m_compassAllowInput;
    wxStaticText* m_pointerLengthLabel;
    wxSpinCtrl* m_pointerLength;
    wxStaticText* m_numberLabel;
    wxSpinCtrl* m_number;
    wxCheckBox* m_showNames;
    wxButton* m_compassFont;
    wxStaticText* m_compassFontSample;
    wxCheckBox* m_showBeamwidth;
    wxCheckBox* m_showLobes;
    wxStaticText* m_fileLabel;
    wxFilePickerCtrl* m_file;
    // Index 0 to 3 stands for Pointer 1 to 4, and each button has the swatch at the same index.
    wxButton* m_pointer[4];
    wxStaticBitmap* m_pointerSwatch[4];

    // Digital Display group.
    wxCheckBox* m_showDegrees;
    wxCheckBox* m_digitalAllowInput;
    wxButton* m_configureRotateButton;
    wxStaticText* m_buttonTextLabel;
    wxTextCtrl* m_buttonText;
    wxButton* m_digitalFont;
    wxStaticText* m_digitalFontSample;

    wxButton* m_ok;
    wxButton* m_cancel;

    // Connect binds these through pointers to virtual members, so the call dispatches to an
    // override in a derived class without any change to the binding.
    virtual void OnInitDialog(wxInitDialogEvent& event) { GeneratedSkipHandler(event); }
    virtual void OnBackgroundColor(wxCommandEvent& event) { GeneratedSkipHandler(event); }
    virtual void OnRotatorSelection(wxCommandEvent& event) { GeneratedSkipHandler(event); }
    virtual void OnSelectionButtons(wxCommandEvent& event) { GeneratedSkipHandler(event); }
    virtual void OnConfigureSelectionButtons(wxCommandEvent& event) { GeneratedSkipHandler(event); }
    virtual void OnShowFixed(wxCommandEvent& event) { GeneratedSkipHandler(event); }
    virtual void OnDirectionButtons(wxCommandEvent& event) { GeneratedSkipHandler(event); }
    virtual void OnDirectionRows(wxSpinEvent& event) { GeneratedSkipHandler(event); }
    virtual void OnDirectionColumns(wxSpinEvent& event) { GeneratedSkipHandler(event); }
    virtual void OnButtonChoice(wxCommandEvent& event) { GeneratedSkipHandler(event); }
    virtual void OnCcw(wxCommandEvent& event) { GeneratedSkipHandler(event); }
    virtual void OnCw(wxCommandEvent& event) { GeneratedSkipHandler(event); }
    virtual void OnStop(wxCommandEvent& event) { GeneratedSkipHandler(event); }
    virtual void OnHeading(wxCommandEvent& event) { GeneratedSkipHandler(event); }
    virtual void OnHeadingValue(wxSpinEvent& event) { GeneratedSkipHandler(event); }
    virtual void OnConfigureDirectionButtons(wxCommandEvent& event) { GeneratedSkipHandler(event); }
    virtual void OnCompassDisplay(wxCommandEvent& event) { GeneratedSkipHandler(event); }
    virtual void OnNumberOfRotators(wxSpinEvent& event) { GeneratedSkipHandler(event); }
    virtual void OnShowRotatorNames(wxCommandEvent& event) { GeneratedSkipHandler(event); }
    virtual void OnCompassFont(wxCommandEvent& event) { GeneratedSkipHandler(event); }
    virtual void OnPointer1(wxCommandEvent& event) { GeneratedSkipHandler(event); }
    virtual void OnPointer3(wxCommandEvent& event) { GeneratedSkipHandler(event); }
    virtual void OnPointer2(wxCommandEvent& event) { GeneratedSkipHandler(event); }
    virtual void OnPointer4(wxCommandEvent& event) { GeneratedSkipHandler(event); }
    virtual void OnShowDegrees(wxCommandEvent& event) { GeneratedSkipHandler(event); }
    virtual void OnDigitalAllowInput(wxCommandEvent& event) { GeneratedSkipHandler(event); }
    virtual void OnConfigureRotateButton(wxCommandEvent& event) { GeneratedSkipHandler(event); }
    virtual void OnDigitalFont(wxCommandEvent& event) { GeneratedSkipHandler(event); }
    virtual void OnCancel(wxCommandEvent& event) { GeneratedSkipHandler(event); }
    virtual void OnOK(wxCommandEvent& event) { GeneratedSkipHandler(event); }

private:
    /// Undoes each connection the constructor made.
    std::vector<std::function<void()>> m_unbind;
    // E is taken from the event tag, so the handler must take exactly that event type or the call
    // does not compile.
    template <typename E, typename C>
    void Connect(C* control, const wxEventTypeTag<E>& type, void (wxfb_RotatorDialog::*handler)(E&));
};
