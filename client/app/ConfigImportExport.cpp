// The main window's Save and Load commands: a saved configuration is a byte copy of the
// settings file.
#include <wx/filedlg.h>
#include <wx/intl.h>

#include <cstdio>

#include "client/app/MainWindow.h"
#include "client/core/ClientLog.h"
#include "client/core/ConfigManager.h"
#include "client/core/SettingsFileCopy.h"

namespace {

const char kFilter[] = "ZEVO Client files (*.ZEVOCL)|*.ZEVOCL";

}  // namespace

void MainWindow::OnSaveConfig(wxCommandEvent&) {
    wxFileDialog dialog(this, _("Save ZEVO Client configuration file"), wxEmptyString,
                        wxEmptyString, kFilter, wxFD_SAVE | wxFD_OVERWRITE_PROMPT,
                        wxDefaultPosition, wxDefaultSize, "filedlg");
    if (dialog.ShowModal() != wxID_OK) return;
    ExportConfiguration(std::string(dialog.GetPath().utf8_str()));
}

void MainWindow::OnLoadConfig(wxCommandEvent&) {
    wxFileDialog dialog(this, _("Open ZEVO Client configuration file"), wxEmptyString,
                        wxEmptyString, kFilter, wxFD_OPEN | wxFD_FILE_MUST_EXIST,
                        wxDefaultPosition, wxDefaultSize, "filedlg");
    if (dialog.ShowModal() != wxID_OK) return;
    ImportConfiguration(std::string(dialog.GetPath().utf8_str()));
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
