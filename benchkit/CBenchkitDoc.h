// Benchkit's document: the switch tables of one box (SwitchTables), stored as a file of exactly
// 29614 bytes with no header. The one document object is kept for the whole run; File New and
// Open refill it (the document manager of CBenchkitApp sees to that).
#pragma once

#include "benchkit/SwitchTables.h"

#include <wx/docview.h>

class CBenchkitDoc : public wxDocument {
    wxDECLARE_DYNAMIC_CLASS(CBenchkitDoc);

public:
    benchkit::SwitchTables& Tables() { return m_tables; }

    /// The new-document values, with the view's page stored and shown again around them.
    bool OnNewDocument() override;
    /// Reads and writes the file as plain bytes. A file that ends early is logged and leaves
    /// the document as it was.
    bool DoOpenDocument(const wxString& file) override;
    bool DoSaveDocument(const wxString& file) override;

private:
    benchkit::SwitchTables m_tables;
};
