#include "PatchWorld.h"

namespace velcora {

namespace {

/// The context of a world about to be made: records made meanwhile (the clipboard's) are
/// left cleared, as no blank patch exists yet.
TPatchContext NewContext() {
    TPatchContext ctx;
    ctx.Creating = true;
    return ctx;
}

} // namespace

TPatchWorld::TPatchWorld() : FCtx(NewContext()), FClipboard(FCtx) {
    FCtx.Creating = false;
    FCtx.BlankPatch = &FBlank;
    FCtx.Clipboard = &FClipboard;
}

TPatchWorld::TPatchWorld(const TDumpSizes& sizes) : TPatchWorld() {
    SetSizes(sizes);
    FBlank.SetBuiltInBlank(FCtx.Sizes);
}

void TPatchWorld::SetFolders(const TPatchFolders& folders) {
    FCtx.PatchesDir = folders.Patches;
    FCtx.BanksDir = folders.Banks;
    FCtx.AllBanksDir = folders.AllBanks;
    FCtx.LibrariesDir = folders.Libraries;
}

} // namespace velcora
