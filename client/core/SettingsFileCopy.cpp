/*
 * Copies files byte for byte through stdio, with unique_ptr closers so that every early return
 * closes the open handles. Copy reads fixed 4096-byte chunks until a short read and then tells end
 * of file apart from a read error. Export writes straight to the target and deletes it when
 * writing fails. Import writes to a ".import" file beside the settings file, renames it over the
 * settings file only after a whole, flushed copy, and removes it otherwise.
 */
#include "client/core/SettingsFileCopy.h"

#include <cstdio>
#include <memory>

#include "client/core/ClientLog.h"

namespace {

constexpr size_t kCopyBuffer = 4096;

struct FileCloser {
    void operator()(std::FILE* f) const {
        if (f) std::fclose(f);
    }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

enum class CopyResult { Whole, ReadFailed, WriteFailed };

CopyResult Copy(std::FILE* from, std::FILE* to) {
    char buffer[kCopyBuffer];
    for (;;) {
        const size_t got = std::fread(buffer, 1, sizeof buffer, from);
        // A short fwrite is reported before the read side is examined.
        if (got > 0 && std::fwrite(buffer, 1, got, to) < got) return CopyResult::WriteFailed;
        // A short read ends the loop, and ferror separates an error from end of file. A file of
        // exactly 8192 bytes needs a third read, which returns 0.
        if (got < sizeof buffer) {
            if (std::ferror(from)) return CopyResult::ReadFailed;
            return CopyResult::Whole;
        }
    }
}

}  // namespace

bool ExportSettingsFile(const std::string& settingsFile, const std::string& target) {
    File from(std::fopen(settingsFile.c_str(), "rb"));
    if (!from) {
        ClientLog(CLIENT_LOG_ERROR, "Cannot read configuration");
        return false;
    }
    File to(std::fopen(target.c_str(), "wb"));
    if (!to) {
        ClientLog(CLIENT_LOG_ERROR, "Cannot save configuration in file '%s'.", target.c_str());
        return false;
    }
    CopyResult result = Copy(from.get(), to.get());
    // Buffered data can still fail to reach the file here even after every fwrite succeeded.
    if (result == CopyResult::Whole && std::fflush(to.get()) != 0) result = CopyResult::WriteFailed;
    switch (result) {
    case CopyResult::Whole:
        return true;
    case CopyResult::ReadFailed:
        ClientLog(CLIENT_LOG_ERROR, "Error reading configuration");
        return false;
    case CopyResult::WriteFailed:
        ClientLog(CLIENT_LOG_ERROR, "Unable to write file %s", target.c_str());
        // The target is closed before std::remove deletes it.
        to.reset();
        std::remove(target.c_str());
        return false;
    }
    return false;
}

bool ImportSettingsFile(const std::string& source, const std::string& settingsFile) {
    File from(std::fopen(source.c_str(), "rb"));
    if (!from) {
        ClientLog(CLIENT_LOG_ERROR, "Unable to read file %s", source.c_str());
        return false;
    }
    const std::string temporary = settingsFile + ".import";
    File to(std::fopen(temporary.c_str(), "wb"));
    if (!to) {
        ClientLog(CLIENT_LOG_ERROR, "Cannot write configuration file");
        return false;
    }
    CopyResult result = Copy(from.get(), to.get());
    if (result == CopyResult::Whole && std::fflush(to.get()) != 0) result = CopyResult::WriteFailed;
    // The temporary file is closed before the rename, so all its buffered bytes are in the file
    // when it takes the settings file's name.
    to.reset();
    // A failed rename counts as a write failure, so the temporary file is removed and the settings
    // file is not touched.
    if (result == CopyResult::Whole && std::rename(temporary.c_str(), settingsFile.c_str()) != 0) {
        result = CopyResult::WriteFailed;
    }
    if (result == CopyResult::Whole) return true;
    std::remove(temporary.c_str());
    if (result == CopyResult::ReadFailed) {
        ClientLog(CLIENT_LOG_ERROR, "Unable to read file %s", source.c_str());
    } else {
        ClientLog(CLIENT_LOG_ERROR, "Unable to write configuration file");
    }
    return false;
}

std::string SavedConfigurationName(const std::string& chosen) {
    const auto slash = chosen.rfind('/');
    const std::string name = chosen.substr(slash == std::string::npos ? 0 : slash + 1);
    const auto dot = name.rfind('.');
    // "a/b.txt" and an empty file name such as "a/" are returned unchanged. "a/.cfg" becomes
    // "a/.cfg.ZEVOCL", and "d.x/file" becomes "d.x/file.ZEVOCL".
    if (name.empty() || (dot != std::string::npos && dot > 0)) return chosen;
    return chosen + ".ZEVOCL";
}
