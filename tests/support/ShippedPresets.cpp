/*
 * Locates the blank presets shipped in the source tree's assets and copies three named ones into a
 * test's temporary folder.
 */
#include "ShippedPresets.h"

#include "TempDir.h"

namespace velcora::test {

std::string ShippedPresetsDir() {
    return VELCORA_ASSETS_DIR;
}

void CopyShippedBlankPresets(const TTempDir& dir) {
    for (const char* shipped : {"Default Audity.syx", "Default Composer.syx", "Default XL-2.syx"}) {
        WriteBytes(dir.File(shipped), ReadBytes(ShippedPresetsDir() + "/" + shipped));
    }
}

} // namespace velcora::test
