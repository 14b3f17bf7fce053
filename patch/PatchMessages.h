/*
 * Texts shown to the person as they stand: fixed texts for files refused outright, and builders
 * that put a number, a path or a reason into their message.
 */
#pragma once

#include <string>

namespace velcora::msg {

// What records tell of a load or save that failed, shown word for word by the core.

inline const std::string DifferentSynth =
    "This file is for a different synth.\n   Can't load this file for connected synth.";
inline const std::string NotProteusFile = "         Can't load file !\nDoes not appear to be an "
                                          "Proteus 2k\n      or Proteus type sysex file.";
inline const std::string CantOpenBank = "Can't open Bank Sysex file.";

// Damaged files: the file is refused whole, so the texts say that nothing changed.

inline const std::string EmptyFile = "This file is empty.\n   Nothing was loaded.";
inline const std::string TruncatedFile =
    "This file ends in the middle of a preset.\n   Nothing was loaded.";

// DamagedPreset(5) gives "Preset 5 of this file is damaged." followed by the line saying nothing
// was loaded.
inline std::string DamagedPreset(int number) {
    return "Preset " + std::to_string(number) + " of this file is damaged.\n   Nothing was loaded.";
}

// The count is the one the file claims, and it is shown as given.
inline std::string LibraryCount(long long count) {
    return "This library file is damaged:\nit says it holds " + std::to_string(count) +
           " patches, but it does not.\n   Nothing was loaded.";
}

inline std::string LibraryNote(int patch) {
    return "This library file is damaged:\nthe notes of patch " + std::to_string(patch) +
           " have no end.\n   Nothing was loaded.";
}

// The path sits on a line of its own and a blank line separates it from the reason.
inline std::string CantSave(const std::string& path, const std::string& reason) {
    return "Can't save the file\n" + path + "\n\n" + reason + "\nThe old file is unchanged.";
}

// SaveFileBytes makes the backup before the new file takes the old one's name, so failing here
// means nothing was saved.
inline std::string CantBackup(const std::string& backup, const std::string& reason) {
    return "Can't make the backup\n" + backup + "\n\n" + reason + "\nNothing was saved.";
}

// Unlike the others, this text adds no line about what changed.
inline std::string CantRead(const std::string& path, const std::string& reason) {
    return "Can't read the file\n" + path + "\n\n" + reason;
}

} // namespace velcora::msg
