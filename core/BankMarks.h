#pragma once

#include "BankTabs.h"
#include "EndBanks.h"

#include <array>
#include <functional>
#include <string>
#include <utility>

namespace velcora {

class TPatchBank;

/// What the marks reach of the rest of the run.
struct TBankMarksHooks {
    /// The caption of a bank tab: 0..3 a user bank's, RomTab the ROM bank's.
    std::function<void(int tab, const std::string& caption)> ShowTabCaption;
    /// A bank marked saved is whole again: whatever a cancelled fetch left half-filled in
    /// it was loaded over or saved as it stands.
    std::function<void(int bankNumber)> ForgetHalfFetched;
    /// Whether the library holds changes not saved; the library keeps its own mark.
    std::function<bool()> LibraryModified;
};

/// The modified marks of the four user banks and the ROM bank: a bank is marked when its
/// contents differ from the file it names, and its tab's caption says so with a "*". The
/// clipboard and any other bank without a tab has no mark.
class TBankMarks {
public:
    explicit TBankMarks(TBankMarksHooks hooks) : FHooks(std::move(hooks)) {}

    void MarkDirty(const TPatchBank& bank);
    void MarkClean(const TPatchBank& bank);
    void MarkUserBanksClean();
    /// Whether the bank of that tab (0..3, RomTab) is marked; false for another number.
    bool TabDirty(int tab) const;
    /// Unsaved items: library, ROM bank, user banks 0 to 3.
    TDirtyFlags Dirty() const;

    /// The tab a bank shows on: 0..3, RomTab, or -1 for a bank without one.
    static int TabOf(const TPatchBank& bank);

private:
    void Show(int tab);

    TBankMarksHooks FHooks;
    std::array<bool, 5> FDirty{}; ///< user banks 0..3, then the ROM bank
};

} // namespace velcora
