#include "benchkit/CBenchkitApp.h"

#include "benchkit/CAboutDlg.h"
#include "benchkit/CBenchkitDoc.h"
#include "benchkit/CBenchkitView.h"
#include "benchkit/CMainFrame.h"

#include <wx/docview.h>
#include <wx/fileconf.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/menu.h>

#include <csignal>
#include <cstdlib>

namespace {

constexpr int kRecentFiles = 4;
constexpr const char* kProfileKey = "TOLV Tarnel";
constexpr const char* kRecentGroup = "/Recent File List";

// The profile: $XDG_CONFIG_HOME/TOLV Tarnel/Benchkit.ini, else under ~/.config.
wxString ProfilePath() {
    wxString base;
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && xdg[0] == '/')
        base = wxString::FromUTF8(xdg);
    else
        base = wxFileName::GetHomeDir() + "/.config";
    return base + "/" + kProfileKey + "/Benchkit.ini";
}

// One document object for the whole run, as a single-document program keeps it: New and Open
// (the recent files too) ask to save a modified document and then refill the same document.
class CBenchkitDocManager : public wxDocManager {
public:
    // Initialize() runs after construction, so that our own file history is the one created.
    CBenchkitDocManager() : wxDocManager(0, false) {}
    wxDocument* CreateDocument(const wxString& path, long flags) override {
        wxDocument* doc = GetCurrentDocument();
        if (!doc && !m_docs.empty()) doc = static_cast<wxDocument*>(m_docs.GetFirst()->GetData());
        if (!doc) return wxDocManager::CreateDocument(path, flags);
        if (!doc->OnSaveModified()) return nullptr;
        if (flags & wxDOC_NEW) {
            doc->OnNewDocument();
            return doc;
        }
        wxString file = path;
        if (file.empty()) {
            wxDocTemplate* templates[] = {doc->GetDocumentTemplate()};
            if (!SelectDocumentPath(templates, 1, file, flags)) return nullptr;
        }
        if (!doc->OnOpenDocument(file)) return nullptr;
        AddFileToHistory(file);
        return doc;
    }
    wxString MakeNewDocumentName() override { return "Untitled"; }
    wxFileHistory* OnCreateFileHistory() override { return new wxFileHistory(kRecentFiles); }
    // A file that cannot be read has been logged already.
    void OnOpenFileFailure() override {}
};

}  // namespace

CBenchkitApp::CBenchkitApp() = default;
CBenchkitApp::~CBenchkitApp() = default;

bool CBenchkitApp::OnInit() {
    SetAppName("Benchkit");
    SetVendorName(kProfileKey);
    // The toolkit's own messages go to standard error rather than into message boxes.
    delete wxLog::SetActiveTarget(new wxLogStderr);
    std::signal(SIGPIPE, SIG_IGN);

    const wxString profile = ProfilePath();
    wxFileName::Mkdir(wxFileName(profile).GetPath(), 0700, wxPATH_MKDIR_FULL);
    m_config = std::make_unique<wxFileConfig>("Benchkit", kProfileKey, profile, wxEmptyString,
                                              wxCONFIG_USE_LOCAL_FILE);

    m_docManager = new CBenchkitDocManager;
    m_docManager->Initialize();
    m_docManager->SetMaxDocsOpen(1);
    // No filter name and no extension: the file dialogs offer all files and add none.
    new wxDocTemplate(m_docManager, "", "*", "", "", "Benchkit.Document", "Benchkit.Document",
                      CLASSINFO(CBenchkitDoc), CLASSINFO(CBenchkitView));

    m_frame = new CMainFrame(m_docManager, "Benchkit");
    SetTopWindow(m_frame);
    m_config->SetPath(kRecentGroup);
    m_docManager->FileHistoryLoad(*m_config);
    m_config->SetPath("/");
    m_docManager->FileHistoryUseMenu(m_frame->FileMenu());
    m_docManager->FileHistoryAddFilesToMenu();
    Bind(wxEVT_MENU, &CBenchkitApp::OnAppAbout, this, wxID_ABOUT);

    // A file named on the command line opens that document; otherwise a new one.
    wxDocument* doc = argc > 1 ? m_docManager->CreateDocument(argv[1], wxDOC_SILENT)
                               : m_docManager->CreateDocument(wxString(), wxDOC_NEW);
    if (!doc) {
        m_frame->Destroy();
        return false;
    }
    m_frame->Show();
    return true;
}

void CBenchkitApp::SaveHistory() {
    if (!m_config || !m_docManager) return;
    m_config->SetPath(kRecentGroup);
    m_docManager->FileHistorySave(*m_config);
    m_config->SetPath("/");
    m_config->Flush();
}

int CBenchkitApp::OnExit() {
    SaveHistory();
    delete m_docManager;
    m_docManager = nullptr;
    return wxApp::OnExit();
}

void CBenchkitApp::OnAppAbout(wxCommandEvent&) {
    CAboutDlg dlg(m_frame);
    dlg.ShowModal();
}
