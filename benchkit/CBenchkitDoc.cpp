/*
 * Resets, loads and saves the switch tables held in the document, reading and writing the whole
 * file as raw bytes. Each path that changes the tables hides the view's current page first and
 * shows it again afterwards, so the form shows the new values. Failures are written to the view's
 * log when a view exists.
 */
#include "benchkit/CBenchkitDoc.h"

#include "benchkit/CBenchkitView.h"

#include <wx/filename.h>

#include <fstream>
#include <iterator>

wxIMPLEMENT_DYNAMIC_CLASS(CBenchkitDoc, wxDocument);

namespace {

// Null when the document has no view yet or its first view is not a CBenchkitView, so every caller
// checks it.
CBenchkitView* ViewOf(wxDocument* doc) { return wxDynamicCast(doc->GetFirstView(), CBenchkitView); }

}  // namespace

bool CBenchkitDoc::OnNewDocument() {
    if (!wxDocument::OnNewDocument()) return false;
    CBenchkitView* view = ViewOf(this);
    if (view) view->HideTablePage();
    m_tables.SetNew();
    Modify(false);
    if (view) view->ShowTablePage();
    return true;
}

bool CBenchkitDoc::DoOpenDocument(const wxString& file) {
    CBenchkitView* view = ViewOf(this);
    std::ifstream in(file.fn_str(), std::ios::binary);
    if (!in) {
        if (view) view->Log("Cannot open file " + file.utf8_string());
        return false;
    }
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (view) view->HideTablePage();
    const bool ok = m_tables.Load(bytes);
    if (!ok && view) view->Log("Unexpected end of file " + file.utf8_string());
    if (ok) {
        Modify(false);
        SetTitle(wxFileName(file).GetFullName());
    }
    if (view) view->ShowTablePage();
    return ok;
}

bool CBenchkitDoc::DoSaveDocument(const wxString& file) {
    const std::string bytes = m_tables.Store();
    std::ofstream out(file.fn_str(), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    out.close();
    // Checked after close so that a failure while flushing the buffered bytes is also reported.
    if (!out) {
        if (CBenchkitView* view = ViewOf(this)) view->Log("Cannot write file " + file.utf8_string());
        return false;
    }
    return true;
}
