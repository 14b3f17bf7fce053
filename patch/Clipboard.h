#pragma once

#include "Patchbank.h"

namespace velcora {

struct TPatchContext;

/// The patches last copied from a bank or the library, in order, up to a bank's worth: the
/// slots of a hidden bank, of which the first Count() are the copy.
class TClipboard {
public:
    explicit TClipboard(const TPatchContext& ctx);

    int Count() const { return FCount; }
    const TPatchRec& Patch(int i) const { return FBank.Slot(i); }
    /// Forgets the copy; the slots keep their bytes until the next copy.
    void Clear() { FCount = 0; }
    /// Appends a copy of the patch; false (nothing taken) when a bank's worth is held.
    bool Take(const TPatchRec& patch);
    /// Forgets the copy and empties every slot, as the sizes change.
    void Reset();
    /// The hidden bank itself, for those that show or check its slots.
    TPatchBank& Bank() { return FBank; }
    const TPatchBank& Bank() const { return FBank; }

private:
    TPatchBank FBank;
    int FCount = 0;
};

} // namespace velcora
