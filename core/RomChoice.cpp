/*
 * Holds the ROM tab's three choices (ROM, bank and fetch method) and starts the fetch of the bank
 * they name through the hooks. It also tracks which of the synth's ROM banks the ROM bank holds.
 * Choosing a ROM resets the bank choice, and choosing a bank resets the method. GetBankClick
 * checks the ROM index against the synth's ROM list before it reads that list. NoteOrigin takes a
 * snapshot of the slot names, and Origin compares against it, so any later rename makes the origin
 * unknown.
 */
#include "RomChoice.h"

#include "Dialogs.h"
#include "PatchContext.h"
#include "Synth.h"
#include "SysexMessages.h"
#include "WorkspaceViews.h"

#include <algorithm>

namespace velcora {

TRomChoice::TRomChoice(TWorkspaceViews& views, const TPatchContext& ctx, IDialogs& dialogs,
                       const TSynth& synth, TPatchBank& romBank, TRomChoiceHooks hooks)
    : FViews(views), FCtx(ctx), FDialogs(dialogs), FSynth(synth), FRomBank(romBank),
      FHooks(std::move(hooks)) {}

void TRomChoice::RomListChange(int index) {
    FRomIndex = index;
    // The bank list is refilled, so the old bank index no longer names an entry. Zero matches the
    // entry selected below, though the index stays 0 even when the list is empty and shows -1.
    FRomBankListIndex = 0;
    const std::vector<std::string> banks = FSynth.RomBankEntries(index);
    FViews.BankPanel().SetRomBankList(banks, banks.empty() ? -1 : 0);
}

void TRomChoice::RomBankListChange(int index) {
    // Entries 0 to 3 fetch directly, while index 5, or -1 for no selection, goes through the edit
    // buffer. This overrides any method the person clicked earlier.
    FLoadMethod = index >= 0 && index <= 3 ? TLoadMethod::DirectRom : TLoadMethod::EditBuffer;
    FRomBankListIndex = index;
    FHooks.ChooseRomBank(index);
    FViews.BankPanel().ShowLoadMethod(FLoadMethod);
}

void TRomChoice::LoadMethodClick(int item) {
    // The item comes from the window's group: only its two items name a method.
    if (item == static_cast<int>(TLoadMethod::EditBuffer) ||
        item == static_cast<int>(TLoadMethod::DirectRom)) {
        // Only the two valid item values are cast, so FLoadMethod never holds an out-of-range enum
        // value.
        FLoadMethod = static_cast<TLoadMethod>(item);
    }
    FViews.MainWindow().RestoreFocus(FHooks.FocusView());
}

void TRomChoice::GetBankClick() {
    // Without the hardware configuration there is no ROM to name: a direct request would
    // fetch the current user bank instead, and a bank select would name no ROM.
    if (FRomIndex < 0 || FRomIndex >= std::min(FSynth.RomCount, TSynth::MaxRoms)) {
        FDialogs.MessageBox(TMessageKind::Warning, NoRomKnown, TButtons::Ok);
        return;
    }
    if (FHooks.TransferRefused()) {
        return;
    }
    FRomBank.DeselectAllAndRepaint();
    // Any method other than DirectRom goes through the edit buffer.
    const bool viaEditBuffer = FLoadMethod != TLoadMethod::DirectRom;
    FHooks.PrepareRomGet(FRomIndex, FRomBankListIndex, viaEditBuffer);
    if (viaEditBuffer) {
        // The bank select messages are sent before StartRomGet, so they precede the fetch on the
        // wire.
        const auto values =
            sysex::RomBankSelect(FSynth.Roms[static_cast<size_t>(FRomIndex)].Id, FRomBankListIndex);
        for (const auto& m : sysex::BankSelect(FHooks.SynthChannel(), values.Msb, values.Lsb)) {
            FHooks.SendShort(m[0], m[1], m[2]);
        }
    }
    FHooks.StartRomGet();
    ShowLabel("From synth");
}

void TRomChoice::ShowLabel(const std::string& text) {
    FLabel = text;
    FViews.BankPanel().ShowRomBankFile(text);
}

void TRomChoice::NoteOrigin(int bankNo) {
    FOrigin = TRomBankOrigin{FRomIndex, bankNo};
    for (int slot = 0; slot < TPatchBank::SlotCount; ++slot) {
        FOriginNames[static_cast<size_t>(slot)] = FRomBank.Slot(slot).Name();
    }
}

std::optional<TRomChoice::TRomBankOrigin> TRomChoice::Origin() const {
    if (!FOrigin) {
        return std::nullopt;
    }
    // A renamed slot makes the answer none, but FOrigin is kept. Renaming the slots back makes
    // Origin answer again.
    for (int slot = 0; slot < TPatchBank::SlotCount; ++slot) {
        if (FRomBank.Slot(slot).Name() != FOriginNames[static_cast<size_t>(slot)]) {
            return std::nullopt;
        }
    }
    return FOrigin;
}

void TRomChoice::FillStatus(TWorkspaceStatus& s) const {
    s.LoadMethod = FLoadMethod;
    s.RomIndex = FRomIndex;
    s.RomBankListIndex = FRomBankListIndex;
}

} // namespace velcora
