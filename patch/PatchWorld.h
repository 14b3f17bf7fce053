#pragma once

#include "Clipboard.h"
#include "DumpSizes.h"
#include "PatchContext.h"
#include "Patchrec.h"

#include <cstdint>
#include <string>

namespace velcora {

class ISectionSettings;

/// The working folders of the identified model, each ending in the path separator.
struct TPatchFolders {
    std::string Patches;
    std::string Banks;
    std::string AllBanks;
    std::string Libraries;
};

/// The run's patch state, made whole by its constructor: the context the records read, the
/// blank patch and the clipboard. Records are handed Context(), which they only read; every
/// change to the run's facts (sizes, device id, folders...) is an operation here.
class TPatchWorld {
public:
    /// A world before identification: the default sizes, and a cleared record as the blank
    /// patch until one is loaded.
    TPatchWorld();
    /// A world of these sizes, with the built-in blank patch of them.
    explicit TPatchWorld(const TDumpSizes& sizes);
    /// A world of a model class's sizes, with the built-in blank patch of those sizes.
    explicit TPatchWorld(TModelClass modelClass)
        : TPatchWorld(TDumpSizes::ForModelClass(modelClass)) {}
    TPatchWorld(const TPatchWorld&) = delete;
    TPatchWorld& operator=(const TPatchWorld&) = delete;

    /// What every record made in this world reads; it lives as long as the world.
    const TPatchContext& Context() const { return FCtx; }

    /// The dump sizes of a model class, as set at every identification.
    void SetModelClass(TModelClass modelClass) {
        FCtx.Sizes = TDumpSizes::ForModelClass(modelClass);
    }
    void SetSizes(const TDumpSizes& sizes) { FCtx.Sizes = sizes; }
    void SetDeviceId(uint8_t deviceId) { FCtx.DeviceId = deviceId; }
    void SetCurUserBank(int bank) { FCtx.CurUserBank = bank; }
    void SetFolders(const TPatchFolders& folders);
    /// The identified synth's settings section (none: nothing is read or written).
    void SetSettings(ISectionSettings* settings) { FCtx.Settings = settings; }
    void SetAllBanksFile(std::string path) { FCtx.AllBanksFile = std::move(path); }
    /// While set, records made or emptied stay cleared instead of becoming the blank patch:
    /// the workspace sets it while it builds itself, before a blank patch is loaded.
    void SetCreating(bool creating) { FCtx.Creating = creating; }

    /// The patch every emptied slot becomes; loaded from the blank file of the model.
    TPatchRec& Blank() { return FBlank; }
    const TPatchRec& Blank() const { return FBlank; }
    TClipboard& Clipboard() { return FClipboard; }
    const TClipboard& Clipboard() const { return FClipboard; }

private:
    TPatchContext FCtx;
    TPatchRec FBlank;
    TClipboard FClipboard;
};

} // namespace velcora
