/*
 * Builds the about box from two version lines and an OK button in a vertical sizer; the wxID_OK
 * button ends ShowModal, and the box is fitted and centred on its parent.
 */
#include "emulator/CAboutDlg.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

CAboutDlg::CAboutDlg(wxWindow* parent)
    : wxDialog(parent, wxID_ANY, "About Emulator") {
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(new wxStaticText(this, wxID_ANY, "Emulator Version 1.3.1"), 0, wxALL, 10);
    sizer->Add(new wxStaticText(this, wxID_ANY, "ZEVO II Firmware V1.1"), 0,
               wxLEFT | wxRIGHT | wxBOTTOM, 10);
    sizer->Add(new wxButton(this, wxID_OK, "OK"), 0, wxALIGN_RIGHT | wxALL, 10);
    SetSizerAndFit(sizer);
    CentreOnParent();
}
