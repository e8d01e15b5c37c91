/*
 * Builds the About dialog: a 32-pixel server icon, two text lines in the middle, and an OK button
 * on the right. The dialog is sized to its contents and centred on its parent.
 */
#include "server/app/CAboutDlg.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

#include "server/app/ServerIcons.h"

CAboutDlg::CAboutDlg(wxWindow* parent)
    : wxDialog(parent, wxID_ANY, "About ZEVO Server") {
    auto* top = new wxBoxSizer(wxHORIZONTAL);
    top->Add(new wxStaticBitmap(this, wxID_ANY, wxBitmap(ServerStatusIcons(0).GetIcon(32))), 0,
             wxALL, 10);
    auto* texts = new wxBoxSizer(wxVERTICAL);
    texts->Add(new wxStaticText(this, wxID_ANY, "ZEVO Server Version 1.1.3"), 0, wxBOTTOM, 6);
    texts->Add(new wxStaticText(this, wxID_ANY, "Written by the ZEVO developers"), 0);
    // Proportion 1 gives the text column the dialog's spare width.
    top->Add(texts, 1, wxALL | wxALIGN_CENTER_VERTICAL, 10);
    // The wxID_OK button ends ShowModal with wxID_OK without a handler of its own.
    top->Add(new wxButton(this, wxID_OK, "OK"), 0, wxALL, 10);
    SetSizerAndFit(top);
    CentreOnParent();
}
