/*
 * Reads and writes string settings in one file through wxFileConfig, addressing each value by the
 * path "/section/key" and converting between UTF-8 std::string and wxString. Write flushes after
 * every call, so the file on disk is current after each change.
 */
#include "panels/tessel/app/WxIniStore.h"

WxIniStore::WxIniStore(const std::string& path)
    : m_file(std::make_unique<wxFileConfig>(wxEmptyString, wxEmptyString, wxString::FromUTF8(path),
                                            wxEmptyString, wxCONFIG_USE_LOCAL_FILE)) {}

std::optional<std::string> WxIniStore::Read(const std::string& section, const std::string& key) {
    wxString value;
    // A false return means the key is absent. That becomes nullopt, which callers can tell apart
    // from a stored empty string.
    if (!m_file->Read("/" + wxString::FromUTF8(section) + "/" + wxString::FromUTF8(key), &value)) {
        return std::nullopt;
    }
    return std::string(value.utf8_str());
}

void WxIniStore::Write(const std::string& section, const std::string& key, const std::string& value) {
    m_file->Write("/" + wxString::FromUTF8(section) + "/" + wxString::FromUTF8(key),
                  wxString::FromUTF8(value));
    m_file->Flush();
}
