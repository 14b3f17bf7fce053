/*
 * Holds the copied patches in a hidden bank's slots, filled from slot 0 upward, with FCount as the
 * fill mark.
 */
#include "Clipboard.h"

namespace velcora {

TClipboard::TClipboard(const TPatchContext& ctx)
    : FBank(ctx, TPatchBank::ClipBankNumber, "Buffer", false) {}

bool TClipboard::Take(const TPatchRec& patch) {
    if (FCount >= TPatchBank::SlotCount) {
        return false;
    }
    patch.CopyTo(FBank.Slot(FCount++));
    return true;
}

void TClipboard::Reset() {
    FCount = 0;
    FBank.Reset();
}

} // namespace velcora
