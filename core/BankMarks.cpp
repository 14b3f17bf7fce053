/*
 * Keeps the modified marks of the user banks and the ROM bank in FDirty, indexed by tab, and
 * re-shows that tab's caption through the hooks after every change. Marking a bank saved also has
 * the hooks forget its half-fetched state. Dirty puts the library's own mark first, then the ROM
 * bank, then user banks 0..3.
 */
#include "BankMarks.h"

#include "Patchbank.h"

namespace velcora {

int TBankMarks::TabOf(const TPatchBank& bank) {
    const int number = bank.BankNumber();
    if (number == TPatchBank::RomBankNumber) {
        return RomTab;
    }
    // Any other number, the clipboard's included, gets -1, which MarkDirty and MarkClean ignore.
    return number >= 0 && number < RomTab ? number : -1;
}

void TBankMarks::MarkDirty(const TPatchBank& bank) {
    const int tab = TabOf(bank);
    if (tab < 0) {
        return; // the clipboard has no tab
    }
    FDirty[static_cast<size_t>(tab)] = true;
    Show(tab);
}

void TBankMarks::MarkClean(const TPatchBank& bank) {
    const int tab = TabOf(bank);
    if (tab < 0) {
        return;
    }
    FDirty[static_cast<size_t>(tab)] = false;
    FHooks.ForgetHalfFetched(tab);
    Show(tab);
}

void TBankMarks::MarkUserBanksClean() {
    for (int n = 0; n < RomTab; ++n) {
        FDirty[static_cast<size_t>(n)] = false;
        FHooks.ForgetHalfFetched(n);
        Show(n);
    }
}

bool TBankMarks::TabDirty(int tab) const {
    return tab >= 0 && tab <= RomTab && FDirty[static_cast<size_t>(tab)];
}

TDirtyFlags TBankMarks::Dirty() const {
    return {FHooks.LibraryModified(), FDirty[RomTab], FDirty[0], FDirty[1], FDirty[2], FDirty[3]};
}

void TBankMarks::Show(int tab) {
    // For example, tab 2 shows "User 2", or "*User 2" while it is marked.
    const std::string name = tab == RomTab ? "ROM" : "User " + std::to_string(tab);
    FHooks.ShowTabCaption(tab, FDirty[static_cast<size_t>(tab)] ? "*" + name : name);
}

} // namespace velcora
