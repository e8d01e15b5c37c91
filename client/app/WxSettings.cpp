/*
 * A settings store on a wxFileConfig file. The constructor creates the file's folder, opens the
 * file and installs it as the toolkit's global configuration. The destructor uninstalls it only
 * while it is still the global one, then deletes it. Reads and writes convert between UTF-8
 * std::string and wxString through W and U, and they work relative to the current path set with
 * SetPath.
 */
#include "client/app/WxSettings.h"

#include <wx/config.h>
#include <wx/convauto.h>
#include <wx/fileconf.h>
#include <wx/filename.h>
#include <wx/utils.h>

#include <cstdlib>

namespace {

wxString W(const std::string& s) { return wxString::FromUTF8(s.c_str()); }
std::string U(const wxString& s) { return std::string(s.utf8_str()); }

}  // namespace

WxSettings::WxSettings(const std::string& fileName) {
    const wxString file = W(fileName);
    // Creates every missing folder on the path so that the file can be written later.
    wxFileName::Mkdir(wxFileName(file).GetPath(), wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
    m_config = new wxFileConfig("tolv_zc", wxEmptyString, file, wxEmptyString,
                                wxCONFIG_USE_LOCAL_FILE, wxConvAuto());
    // Values come back exactly as stored; with expansion on, a stored value such as $HOME/x would
    // be read back changed.
    m_config->SetExpandEnvVars(false);
    // Set returns the previously installed configuration, which is deleted here so that only this
    // one remains.
    delete wxConfigBase::Set(m_config);
}

WxSettings::~WxSettings() {
    if (wxConfigBase::Get(false) == m_config) wxConfigBase::Set(nullptr);
    delete m_config;   // writes pending changes
}

void WxSettings::SetPath(const std::string& path) { m_config->SetPath(W(path)); }

std::string WxSettings::GetPath() const { return U(m_config->GetPath()); }

bool WxSettings::Read(const std::string& key, std::string& value) const {
    wxString text;
    if (!m_config->Read(W(key), &text)) return false;
    value = U(text);
    return true;
}

void WxSettings::Write(const std::string& key, const std::string& value) {
    m_config->Write(W(key), W(value));
}

std::vector<std::string> WxSettings::GroupNames() const {
    std::vector<std::string> names;
    wxString name;
    long cookie = 0;
    // GetFirstGroup and GetNextGroup walk only the groups under the current path; cookie keeps the
    // position between the calls.
    for (bool more = m_config->GetFirstGroup(name, cookie); more;
         more = m_config->GetNextGroup(name, cookie)) {
        names.push_back(U(name));
    }
    return names;
}

std::vector<std::string> WxSettings::EntryNames() const {
    std::vector<std::string> names;
    wxString name;
    long cookie = 0;
    for (bool more = m_config->GetFirstEntry(name, cookie); more;
         more = m_config->GetNextEntry(name, cookie)) {
        names.push_back(U(name));
    }
    return names;
}

void WxSettings::DeleteGroup(const std::string& path) {
    const wxString old = m_config->GetPath();
    m_config->DeleteGroup(W(path));
    // Deleting the current group leaves the path where it was; selecting it again recreates it.
    m_config->SetPath(old.empty() ? wxString("/") : old);
}

bool WxSettings::Flush() { return m_config->Flush(); }

std::unique_ptr<SettingsStore> WxSettingsBackend::Open() {
    return std::make_unique<WxSettings>(FileName());
}

std::string WxSettingsBackend::FileName() {
    std::string folder;
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    // Only an absolute XDG_CONFIG_HOME is used. A relative or empty one falls back to HOME plus
    // /.config, and an empty or unset HOME falls back to the toolkit's home folder.
    if (xdg && xdg[0] == '/') {
        folder = xdg;
    } else {
        const char* home = std::getenv("HOME");
        folder = std::string(home && *home ? home : U(wxGetHomeDir())) + "/.config";
    }
    return folder + "/tolv_zc.ini";
}
