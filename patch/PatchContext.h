#pragma once

#include "DumpSizes.h"

#include <cstdint>
#include <string>

namespace velcora {

class ISectionSettings;
class TClipboard;
class TPatchRec;

/// What the patch layer needs to know of the run: the connected synth's dump sizes and
/// device id, the current user bank, the program's blank patch, the clipboard and the working
/// folders. A TPatchWorld owns it with every object it names and changes it through its own
/// operations; records only read it (the clipboard they fill is an object of the world,
/// changed through its operations).
struct TPatchContext {
    TDumpSizes Sizes;
    uint8_t DeviceId = 0;
    /// Index of the user bank whose tab is showing, 0..3; stamped into every dump read.
    int CurUserBank = 0;
    /// Set while the workspace is built, before the blank patch exists.
    bool Creating = false;

    const TPatchRec* BlankPatch = nullptr;
    /// Where copies go and pastes come from; none in a context without a world.
    TClipboard* Clipboard = nullptr;

    /// Working folders of the identified model, each ending in the path separator.
    std::string PatchesDir;
    std::string BanksDir;
    std::string AllBanksDir;
    std::string LibrariesDir;
    /// The all-banks file last loaded or saved.
    std::string AllBanksFile;

    /// The identified synth's settings section; none before identification.
    ISectionSettings* Settings = nullptr;
};

} // namespace velcora
