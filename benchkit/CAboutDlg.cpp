/*
 * Builds the about box as an information icon beside two stacked lines of text, with a standard OK
 * button below, sized to fit its contents.
 */
#include "benchkit/CAboutDlg.h"

#include <wx/artprov.h>
#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

CAboutDlg::CAboutDlg(wxWindow* parent) : wxDialog(parent, wxID_ANY, "About Benchkit") {
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(new wxStaticBitmap(this, wxID_ANY, wxArtProvider::GetBitmap(wxART_INFORMATION, wxART_MESSAGE_BOX)),
             0, wxALL, 10);
    auto* texts = new wxBoxSizer(wxVERTICAL);
    texts->Add(new wxStaticText(this, wxID_ANY, "Benchkit Version 1.1"), 0, wxBOTTOM, 6);
    texts->Add(new wxStaticText(this, wxID_ANY, "Bench utility for one ZEVO II switch box"));
    row->Add(texts, 1, wxALL, 10);
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(row);
    // The standard OK button carries wxID_OK, so pressing it ends ShowModal.
    top->Add(CreateStdDialogButtonSizer(wxOK), 0, wxALL | wxEXPAND, 10);
    // Sizes the dialog to the sizers' minimum, so neither text is clipped.
    SetSizerAndFit(top);
}
