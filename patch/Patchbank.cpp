/*
 * A bank of SlotCount visible slots, a hidden extension after them up to HiddenEnd, and spare
 * slots used as a swap temporary and a scratch record; each slot is a TPatchRec it owns. Selection
 * marks live on the records, and every edit copies records between slots, then tells the listener
 * which rows changed and asks for a repaint. Loads check a whole file before any visible slot
 * changes; saves write each slot addressed to its place. Copy and paste go through the context's
 * clipboard, which is itself a bank of this kind.
 */
#include "Patchbank.h"

#include "BankListener.h"
#include "ByteStream.h"
#include "Clipboard.h"
#include "DumpFile.h"
#include "FileSave.h"
#include "PatchContext.h"
#include "PatchMessages.h"
#include "SafeFile.h"
#include "SectionSettings.h"

namespace velcora {

// Bank 2 is stored under "UserBank2", the ROM bank under "RomBank". Each slot starts through Init,
// so a bank made while the context is Creating starts cleared.
TPatchBank::TPatchBank(const TPatchContext& ctx, int bankNumber, std::string displayName,
                       bool hasView)
    : FCtx(ctx), FDisplayName(std::move(displayName)),
      FSettingsKey(bankNumber == RomBankNumber ? "RomBank"
                                               : "UserBank" + std::to_string(bankNumber)),
      FHasView(hasView), FBankNumber(bankNumber) {
    for (auto& slot : FSlots) {
        slot = std::make_unique<TPatchRec>();
        slot->Init(FCtx);
    }
    FSelection.reserve(SlotCount);
}

TPatchBank::~TPatchBank() = default;

// Rows past the visible slots are clipped; a range that starts in the hidden extension is not
// reported.
void TPatchBank::RowsChanged(int first, int last) {
    if (FListener != nullptr && first < SlotCount) {
        FListener->RowsChanged(first, std::min(last, SlotCount - 1));
    }
}

void TPatchBank::Repaint() {
    if (FListener != nullptr) {
        FListener->Repaint();
    }
}

// The blank patch arrives unmarked.
void TPatchBank::CopyBlankInto(TPatchRec& rec) const {
    rec.MakeBlank(FCtx);
    rec.SetSelected(false);
}

// Indices are stored in ascending slot order.
void TPatchBank::BuildSelection(bool onlySelected) {
    FSelection.clear();
    for (int i = 0; i < SlotCount; ++i) {
        if (!onlySelected || Slot(i).Selected()) {
            FSelection.push_back(i);
        }
    }
    FSelectedCount = static_cast<int>(FSelection.size());
}

int TPatchBank::CountSelected() {
    FSelectedCount = 0;
    for (int i = 0; i < SlotCount; ++i) {
        FSelectedCount += Slot(i).Selected() ? 1 : 0;
    }
    return FSelectedCount;
}

void TPatchBank::SelectAll() {
    for (int i = 0; i < SlotCount; ++i) {
        Slot(i).SetSelected(true);
    }
    CountSelected();
}

void TPatchBank::DeselectAll() {
    for (int i = 0; i < SlotCount; ++i) {
        Slot(i).SetSelected(false);
    }
}

void TPatchBank::DeselectAllAndRepaint() {
    DeselectAll();
    Repaint();
}

void TPatchBank::Reset() {
    for (int i = 0; i < SlotCount; ++i) {
        Slot(i).Init(FCtx);
    }
    Refresh();
}

// Banks without a view, such as the clipboard's, skip marking checksums and reading names.
void TPatchBank::Refresh() {
    if (!FHasView) {
        return;
    }
    for (int i = 0; i < SlotCount; ++i) {
        Slot(i).MarkChecksums(FCtx.Sizes);
        Slot(i).ReadName();
    }
    RowsChanged(0, SlotCount - 1);
    Repaint();
}

void TPatchBank::ReadAll(TByteReader& in) {
    in.Seek(0);
    for (int i = 0; i < SlotCount; ++i) {
        Slot(i).ReadDump(in, FCtx);
    }
    Refresh();
}

// Fills every hidden slot with a copy of the last visible one.
void TPatchBank::FillHidden() {
    for (int i = SlotCount; i < HiddenEnd; ++i) {
        Slot(SlotCount - 1).CopyTo(Slot(i));
    }
}

// Clearing first means copying inside the clipboard's own bank leaves the clipboard empty. Marked
// slots are taken in slot order.
void TPatchBank::CopySelection() {
    TClipboard* clip = FCtx.Clipboard;
    if (clip == nullptr) {
        return;
    }
    clip->Clear();
    if (&clip->Bank() == this) {
        return;
    }
    for (int i = 0; i < SlotCount; ++i) {
        if (Slot(i).Selected()) {
            clip->Take(Slot(i));
        }
    }
}

void TPatchBank::Paste(TInsertMode mode) {
    const TClipboard* clip = FCtx.Clipboard;
    if (clip == nullptr || clip->Count() < 1 || &clip->Bank() == this) {
        return;
    }
    // Pasting starts at the first marked slot. With none marked, s is SlotCount, so only the
    // hidden extension can change.
    int s = SlotCount;
    for (int i = 0; i < SlotCount; ++i) {
        if (Slot(i).Selected()) {
            s = i;
            break;
        }
    }
    const int n = clip->Count();
    DeselectAllAndRepaint();
    if (mode == TInsertMode::Pushdown) {
        // Copying from the bottom up moves each record before it is overwritten. With n = 3 and s
        // = 10, slots 10 up to HiddenEnd - 4 move down by three, and the old contents of the last
        // three slots are lost.
        for (int i = HiddenEnd - 1 - n; i >= s; --i) {
            Slot(i).CopyTo(Slot(i + n));
        }
        RowsChanged(s + n, SlotCount - 1);
    }
    // Pasted patches keep their marks, in the hidden extension too: a later pull-up then
    // brings them back into view still marked, as the person left them.
    for (int j = 0; j < n && s < HiddenEnd; ++j, ++s) {
        clip->Patch(j).CopyTo(Slot(s));
        Slot(s).SetSelected(true);
        RowsChanged(s, s);
    }
    Repaint();
}

// PutBlank puts the blank patch in place of each marked slot. Otherwise each marked slot is
// removed by copying every later slot, hidden ones included, up by one; i stays put, so
// consecutive marks are all caught. Slots that land in the hidden extension lose their marks.
void TPatchBank::DeleteSelected(TDeleteMode mode) {
    int removed = 0;
    for (int i = 0; i < SlotCount;) {
        if (!Slot(i).Selected()) {
            ++i;
            continue;
        }
        if (mode == TDeleteMode::PutBlank) {
            CopyBlankInto(Slot(i));
            RowsChanged(i, i);
            ++i;
            continue;
        }
        for (int j = i; j < HiddenEnd; ++j) {
            Slot(j + 1).CopyTo(Slot(j));
            if (j >= SlotCount) {
                Slot(j).SetSelected(false);
            }
        }
        ++removed;
        RowsChanged(i, SlotCount - 1);
        // The patch that moved up into position i is examined next.
    }
    // After two removals, the last two slots become blank.
    for (int i = HiddenEnd - removed; i < HiddenEnd; ++i) {
        CopyBlankInto(Slot(i));
    }
    Repaint();
}

// Works only when exactly two slots are marked, using SwapSpare as the third place of the swap.
bool TPatchBank::SwapTwo() {
    BuildSelection(true);
    if (FSelection.size() != 2) {
        return false;
    }
    const int a = FSelection[0];
    const int b = FSelection[1];
    Slot(a).CopyTo(Slot(SwapSpare));
    Slot(b).CopyTo(Slot(a));
    Slot(SwapSpare).CopyTo(Slot(b));
    Refresh();
    return true;
}

// The scratch slot's dump checks the file's framing, so no visible slot changes on a refused file.
// ReadAll seeks back to byte 0 before reading.
TLoadOutcome TPatchBank::LoadBytes(std::span<const uint8_t> bytes) {
    if (bytes.empty()) {
        return TLoadOutcome::Warning(msg::EmptyFile);
    }
    TByteReader in(bytes);
    const TReadResult check = Slot(Scratch).Dump().CheckDumpFile(in, false, FCtx);
    if (check != TReadResult::Ok) {
        return TPatchData::CheckOutcome(check);
    }
    // Every dump the bank takes must be whole: a dump cut short or badly framed halfway
    // through the file would otherwise leave slots with a mixture of two patches.
    if (auto damage = DamageMessage(ScanDumps(bytes, FCtx.Sizes, SlotCount))) {
        return TLoadOutcome::Warning(*damage);
    }
    ReadAll(in);
    FillHidden();
    return TLoadOutcome::Loaded();
}

// A missing or unreadable file gives an empty outcome with no warning, unlike LoadFile, and the
// file name is not recorded here.
TLoadOutcome TPatchBank::LoadFileByName(const std::string& fileName) {
    if (!FileExists(fileName)) {
        return {};
    }
    const TFileRead file =
        ReadFilePrefix(fileName, static_cast<size_t>(SlotCount) * FCtx.Sizes.TotalSize());
    if (!file.Ok) {
        return {};
    }
    return LoadBytes(file.Bytes);
}

// The file name is remembered only when the load succeeds.
TLoadOutcome TPatchBank::LoadFile(const std::string& fileName) {
    const TFileRead file =
        ReadFilePrefix(fileName, static_cast<size_t>(SlotCount) * FCtx.Sizes.TotalSize());
    if (!file.Ok) {
        return TLoadOutcome::Warning(msg::CantOpenBank);
    }
    TLoadOutcome loaded = LoadBytes(file.Bytes);
    if (loaded.Ok) {
        FFileName = fileName;
    }
    return loaded;
}

// Each dump is written with its slot index and this bank's number as its address, unlike the
// all-banks file, which keeps dumps as held.
void TPatchBank::WriteBank(TByteWriter& out) {
    out.Reserve(static_cast<size_t>(SlotCount) * FCtx.Sizes.TotalSize());
    for (int i = 0; i < SlotCount; ++i) {
        Slot(i).WriteAddressed(out, static_cast<uint8_t>(i), static_cast<uint8_t>(FBankNumber),
                               FCtx);
    }
}

// Entries read as the bank's display name, "slot", the index and the patch's shown name.
void TPatchBank::ListUnfit(std::vector<std::string>& into) const {
    for (int i = 0; i < SlotCount; ++i) {
        if (!Slot(i).FitsFile(FCtx)) {
            into.push_back(FDisplayName + " slot " + std::to_string(i) + ": " +
                           Slot(i).ShownName());
        }
    }
}

TSaveOutcome TPatchBank::SaveFile(const std::string& path, bool backup) {
    TByteWriter out;
    WriteBank(out);
    TSaveOutcome saved = SaveFileBytes(path, out.Bytes(), backup);
    if (saved.Ok) {
        FFileName = path;
    }
    return saved;
}

// The stored name is remembered even when nothing loads: the ROM bank never loads, and neither
// does a name equal to NoBankFile. Without settings the name is NoBankFile.
std::string TPatchBank::LoadDefaultFile(TLoadOutcome& loaded) {
    loaded = {};
    const std::string name =
        FCtx.Settings != nullptr ? FCtx.Settings->ReadString(FSettingsKey, NoBankFile) : NoBankFile;
    FFileName = name;
    if (FBankNumber != RomBankNumber && name != NoBankFile) {
        loaded = LoadFileByName(name);
    }
    return name;
}

} // namespace velcora
