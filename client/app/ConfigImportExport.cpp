// The main window's Save and Load commands: a saved configuration is a byte copy of the
// settings file.
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/msgdlg.h>

#include <cstdio>

#include "client/app/MainWindow.h"
#include "client/core/ClientLog.h"
#include "client/core/ConfigManager.h"
#include "client/core/SettingsFileCopy.h"

namespace {

// The extension matches in any case: a file saved on Windows as "Contest.zevocl" is listed too.
const char kFilter[] = "ZEVO Client files (*.ZEVOCL)|*.[Zz][Ee][Vv][Oo][Cc][Ll]";

}  // namespace

std::unique_ptr<wxFileDialog> MainWindow::ConfigurationFileDialog(bool save) {
    const char* message =
        save ? "Save ZEVO Client configuration file" : "Open ZEVO Client configuration file";
    const long style = save ? wxFD_SAVE | wxFD_OVERWRITE_PROMPT : wxFD_OPEN | wxFD_FILE_MUST_EXIST;
    return std::make_unique<wxFileDialog>(this, wxGetTranslation(message), wxEmptyString,
                                          wxEmptyString, kFilter, style, wxDefaultPosition,
                                          wxDefaultSize, "filedlg");
}

void MainWindow::OnSaveConfig(wxCommandEvent&) {
    auto dialog = ConfigurationFileDialog(true);
    if (dialog->ShowModal() != wxID_OK) return;
    const std::string chosen(dialog->GetPath().utf8_str());
    const std::string path = SavedConfigurationName(chosen);
    // The dialog asked about the name as typed; a file under the completed name is asked about
    // here, so that nothing is replaced unasked.
    if (path != chosen && wxFileExists(wxString::FromUTF8(path.c_str())) &&
        wxMessageBox(wxString::Format("A file named \"%s\" already exists.  Do you want to replace it?",
                                      wxFileName(wxString::FromUTF8(path.c_str())).GetFullName()),
                     dialog->GetMessage(), wxYES_NO | wxICON_WARNING, this) != wxYES) {
        return;
    }
    ExportConfiguration(path);
}

void MainWindow::OnLoadConfig(wxCommandEvent&) {
    auto dialog = ConfigurationFileDialog(false);
    if (dialog->ShowModal() != wxID_OK) return;
    ImportConfiguration(std::string(dialog->GetPath().utf8_str()));
}

void MainWindow::ExportConfiguration(const std::string& path) {
    ConfigManager::Save();
    ConfigManager::Settings->Flush();
    ExportSettingsFile(ConfigManager::GetConfigFileName(), path);
}

void MainWindow::ImportConfiguration(const std::string& path) {
    if (std::FILE* probe = std::fopen(path.c_str(), "rb")) {
        std::fclose(probe);
    } else {
        ClientLog(CLIENT_LOG_ERROR, "Cannot open configuration file '%s'.", path.c_str());
        return;
    }
    // Deleting the store writes it, so the settings file is whole before it is replaced.
    ConfigManager::DeleteSettings();
    const bool whole = ImportSettingsFile(path, ConfigManager::GetConfigFileName());
    ConfigManager::Initialize();
    if (whole) {
        ConfigManager::Reload();
    } else {
        // The running objects stay; the settings file was not touched, and Save puts them back
        // into the new store.
        ConfigManager::Save();
    }
}
