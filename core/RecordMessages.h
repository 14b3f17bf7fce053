#pragma once

#include <string>
#include <vector>

namespace velcora::msg {

// What the core asks and tells around the records' files and swaps, shown word for word.

inline const std::string BackupQuestion =
    "   File exists !\n\nShall I make a backup? (*.BAK)\n\n(NO to overwrite)";
/// The all-banks save asks with one line break fewer.
inline const std::string BackupQuestionAllBanks =
    "   File exists !\nShall I make a backup? (*.BAK)\n\n(NO to overwrite)";
/// Details or Compare over a patch whose dump holds no preset the decoding reads.
inline const std::string NotAReadablePreset = "This patch holds no preset the program can read.";
inline const std::string SwapTwoInBank = "Can only Swap 2 selected patches in the same bank !";
inline const std::string SwapTwoInLibrary = "Can only Swap 2 selected patches !";

inline const std::string SysexFilter = "Sysex files (*.syx)|*.SYX";
inline const std::string LibraryFilter = "Patch Library files (*.lib)|*.LIB";
inline const std::string LoadPatchTitle = "Load Patch Bank File";
inline const std::string SavePatchTitle = "Save Patch Bank File";
inline const std::string LoadBankTitle = "Load Patch Bank File";
inline const std::string SaveBankTitle = "Save Patch Bank File";
inline const std::string LoadAllTitle = "Load All User Patch Bank Files";
inline const std::string SaveAllTitle = "Save All User  Patch Bank File";
inline const std::string LoadLibraryTitle = "Load Patch Library File";
inline const std::string SaveLibraryTitle = "Save Patch Library File";

/// The save refused because patches of another preset size than the synth's are among those
/// to write; each entry names one ("User 1 slot 5: Pad:Warm Strings").
inline std::string PatchesDoNotFit(const std::vector<std::string>& patches) {
    constexpr size_t Shown = 10;
    std::string text = "Can't save: these patches have another preset size than this synth's,\n"
                       "and one file holds presets of one size only:";
    for (size_t i = 0; i < patches.size() && i < Shown; ++i) {
        text += "\n   " + patches[i];
    }
    if (patches.size() > Shown) {
        text += "\n   and " + std::to_string(patches.size() - Shown) + " more";
    }
    return text + "\nNothing was saved.";
}

} // namespace velcora::msg
