// Benchkit's application: the document manager with one single-document template (document,
// frame, form view), four recent files kept under the profile key "TOLV Tarnel", the main
// frame and the about box.
#pragma once

#include <wx/app.h>

#include <memory>

class CMainFrame;
class wxDocManager;
class wxFileConfig;

class CBenchkitApp : public wxApp {
public:
    CBenchkitApp();
    ~CBenchkitApp() override;
    bool OnInit() override;
    int OnExit() override;

    wxDocManager* DocManager() const { return m_docManager; }
    CMainFrame* Frame() const { return m_frame; }
    /// Writes the recent-file list to the profile.
    void SaveHistory();

private:
    void OnAppAbout(wxCommandEvent&);

    wxDocManager* m_docManager = nullptr;
    CMainFrame* m_frame = nullptr;
    std::unique_ptr<wxFileConfig> m_config;
};

wxDECLARE_APP(CBenchkitApp);
