#include "FileSave.h"

#include "PatchMessages.h"
#include "SafeFile.h"

namespace velcora {

TSaveOutcome SaveFileBytes(const std::string& path, std::span<const uint8_t> bytes, bool backup) {
    // The new bytes are on disk before the old file or an old backup is touched.
    TPendingFile file(path, bytes);
    if (!file.Ok()) {
        return {false, msg::CantSave(path, file.Error())};
    }
    const std::string bak = BackupName(path);
    if (backup) {
        const TFileWrite b = RenameFile(path, bak);
        if (!b.Ok) {
            return {false, msg::CantBackup(bak, b.Error)};
        }
    }
    if (!file.Commit()) {
        if (backup) {
            // Put the old file back where it was: the person then has the old file and no
            // new one, rather than a backup and nothing under the name they chose.
            RenameFile(bak, path);
        }
        return {false, msg::CantSave(path, file.Error())};
    }
    return {true, {}};
}

} // namespace velcora
