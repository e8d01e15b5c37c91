// Public. The byte copies behind the export and import of client configurations: a saved
// configuration is the settings file copied unchanged. Each function logs what failed (at the
// error level) and returns whether the copy is whole.
#pragma once

#include <string>

/// Copies the settings file into the chosen file (created or replaced). A short write removes
/// the chosen file; a failed read leaves what was written so far.
bool ExportSettingsFile(const std::string& settingsFile, const std::string& target);

/// Replaces the settings file with the chosen file. The copy goes to a temporary file beside the
/// settings file that is renamed over it only when whole, so a copy that fails half-way leaves
/// the settings file as it was.
bool ImportSettingsFile(const std::string& source, const std::string& settingsFile);

/// The name an export writes to: the chosen name with ".ZEVOCL" added when its file name has no
/// extension (a leading dot does not count as one).
std::string SavedConfigurationName(const std::string& chosen);
