#include "ChangeHistory.h"

#include "BankMarks.h"
#include "Dialogs.h"
#include "PatchContext.h"
#include "Patchbank.h"
#include "Patchlib.h"

#include <algorithm>
#include <utility>

namespace velcora {

TChangeHistory::TChangeHistory(const TChangeRecords& records, TChangeHooks hooks)
    : FRecords(records), FHooks(std::move(hooks)) {}

TPatchBank& TChangeHistory::UndoBank(int container) const {
    return container == TUndoHistory::RomBank
               ? FRecords.RomBank
               : *FRecords.UserBanks.at(static_cast<size_t>(container));
}

std::array<std::optional<TUndoHistory::TSnapList>, TUndoHistory::ContainerCount>
TChangeHistory::CaptureContainers() {
    std::array<std::optional<TUndoHistory::TSnapList>, TUndoHistory::ContainerCount> lists;
    for (int c = 0; c < TUndoHistory::Library; ++c) {
        const TPatchBank& bank = UndoBank(c);
        // A fetch fills its bank slot by slot: it becomes one step when it ends, not part of
        // whatever else is done meanwhile.
        if (FHooks.Filling(bank)) {
            continue;
        }
        lists[static_cast<size_t>(c)] = FUndo.CaptureBank(c, bank);
    }
    lists[TUndoHistory::Library] = FUndo.CaptureLibrary(FRecords.Library);
    return lists;
}

std::array<bool, TUndoHistory::ContainerCount> TChangeHistory::CleanMarks() const {
    std::array<bool, TUndoHistory::ContainerCount> clean{};
    for (int c = 0; c < TUndoHistory::Library; ++c) {
        clean[static_cast<size_t>(c)] = !FRecords.Marks.TabDirty(c);
    }
    clean[TUndoHistory::Library] = !FRecords.Library.Modified();
    return clean;
}

TUndoHistory::TSources TChangeHistory::Sources() const {
    TUndoHistory::TSources sources;
    for (int c = 0; c < TUndoHistory::RomBank; ++c) {
        sources[static_cast<size_t>(c)].FileName = UndoBank(c).FileName();
    }
    sources[TUndoHistory::RomBank] = {FRecords.RomBank.FileName(), FHooks.RomBankLabel()};
    sources[TUndoHistory::Library] = {FRecords.Library.FileName(),
                                      FRecords.Library.RememberedFile()};
    return sources;
}

void TChangeHistory::CommitUndoStep(const std::string& label) {
    FUndo.Commit(label, CaptureContainers(), CleanMarks(), Sources());
    ReportUndoState();
}

void TChangeHistory::AbsorbUndoState() {
    FUndo.Absorb(CaptureContainers(), CleanMarks(), Sources());
}

void TChangeHistory::ClearUndoHistory() {
    std::array<TUndoHistory::TSnapList, TUndoHistory::ContainerCount> lists;
    for (int c = 0; c < TUndoHistory::Library; ++c) {
        lists[static_cast<size_t>(c)] = FUndo.CaptureBank(c, UndoBank(c));
    }
    lists[TUndoHistory::Library] = FUndo.CaptureLibrary(FRecords.Library);
    FUndo.Reset(std::move(lists), CleanMarks(), Sources());
    ReportUndoState();
}

void TChangeHistory::Undo() {
    StepHistory(true);
}

void TChangeHistory::Redo() {
    StepHistory(false);
}

void TChangeHistory::HistoryKey(int key, TShiftState shift) {
    // Ctrl+Z takes back; Ctrl+Shift+Z and Ctrl+Y do again, as people know them from elsewhere.
    if (key == TKey::Z && !shift.Shift) {
        Undo();
    } else {
        Redo();
    }
}

void TChangeHistory::StepHistory(bool back) {
    if (back ? !FUndo.CanUndo() : !FUndo.CanRedo()) {
        return;
    }
    // An import adds to the library as it goes: a step taken back under it would be mixed
    // with what it adds next.
    if (FHooks.Running() != TRunning::None) {
        FRecords.Dialogs.MessageBox(TMessageKind::Warning, UndoDuringTransfer, TButtons::Ok);
        return;
    }
    FHooks.CloseEditors();
    if (back) {
        FUndo.Undo();
    } else {
        FUndo.Redo();
    }
    ReportUndoState();
}

void TChangeHistory::RestoreContainer(int container, const TUndoHistory::TSnapList& list,
                                      bool modified, const TUndoHistory::TSource* source) {
    if (container == TUndoHistory::Library) {
        TPatchLib& lib = FRecords.Library;
        std::vector<const TPatchRec*> patches;
        patches.reserve(list.size());
        for (const auto& snap : list) {
            patches.push_back(snap.get());
        }
        lib.ReplaceAll(patches);
        FUndo.BindLibrary(lib);
        // With the contents of another file goes its name: a save then writes them back
        // where they came from, never over the file whose load was taken back.
        if (source != nullptr) {
            lib.RestoreFile(source->FileName, source->Remembered);
        }
        lib.UpdateTitle();
        if (modified) {
            lib.MarkModified();
        } else {
            lib.SetModified(false);
        }
        FHooks.ReapplyLibraryFilter();
        return;
    }
    TPatchBank& bank = UndoBank(container);
    if (source != nullptr) {
        bank.SetFileName(source->FileName);
        if (container == TUndoHistory::RomBank) {
            FHooks.ShowRomBankLabel(source->Remembered);
        }
    }
    const int count = std::min(static_cast<int>(list.size()), TUndoHistory::BankSlots);
    for (int i = 0; i < count; ++i) {
        list[static_cast<size_t>(i)]->CopyTo(bank.Slot(i));
        bank.Slot(i).SetSelected(false);
    }
    bank.BuildSelection(true);
    bank.ShowNames();
    if (modified) {
        FRecords.Marks.MarkDirty(bank);
    } else {
        FRecords.Marks.MarkClean(bank);
    }
    if (container == FRecords.Ctx.CurUserBank) {
        FHooks.UpdateSelectionButtons();
    }
}

void TChangeHistory::ReportUndoState() {
    // The undo and redo texts are in the status.
    FHooks.Changed();
}

} // namespace velcora
