/*
 * Keeps the patch library, an ordered list of up to MaxPatches records drawn from a pool, and
 * reports changes to an optional grid listener. Loading reads a file up to MaxLibraryBytes and has
 * CheckBytes validate every record before LoadBytes clears the list and refills it. Saving writes
 * the count, then each record's notes and its dump addressed to the edit buffer. While FBulk is
 * set, Clear and Add make no per-row listener calls, because the caller announces one reset around
 * the whole operation. Edits pass through TouchAfterChange, which stars the caption and sets
 * FModified; TakeFile clears the flag and stores the file under the "PatchLib" setting.
 */
#include "Patchlib.h"

#include "ByteStream.h"
#include "Clipboard.h"
#include "DumpFile.h"
#include "FileSave.h"
#include "LibraryListener.h"
#include "PatchContext.h"
#include "PatchMessages.h"
#include "Patchbank.h"
#include "PresetNumber.h"
#include "PresetParams.h"
#include "RomNames.h"
#include "SafeFile.h"
#include "SectionSettings.h"

#include <algorithm>
#include <cstring>
#include <locale>
#include <stdexcept>
#include <utility>

namespace velcora {

namespace {

// A library file begins with its patch count in four little-endian bytes.
constexpr size_t CountBytes = 4;

// The caller must supply at least four bytes. The bytes 05 01 00 00 give 261, and a top byte of
// 0x80 or more gives a negative count, which CheckBytes refuses.
int32_t ReadCount(std::span<const uint8_t> bytes) {
    const uint32_t u = static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
                       static_cast<uint32_t>(bytes[2]) << 16 |
                       static_cast<uint32_t>(bytes[3]) << 24;
    return static_cast<int32_t>(u);
}

// Writes the count in the order ReadCount expects, so 261 goes out as 05 01 00 00.
void WriteCount(TByteWriter& out, int32_t count) {
    const auto u = static_cast<uint32_t>(count);
    for (int i = 0; i < 4; ++i) {
        out.WriteByte(static_cast<uint8_t>(u >> (8 * i)));
    }
}

/// The largest library file worth reading: a full library with the longest notes.
size_t MaxLibraryBytes(const TDumpSizes& sizes) {
    // Each patch counts NoteCount notes at their longest plus a terminating zero each, and one
    // full dump. ReadFilePrefix reads a larger file only up to this length.
    return CountBytes + static_cast<size_t>(TPatchLib::MaxPatches) *
                            (TPatchRec::NoteCount * (TPatchRec::MaxNoteLength + 1) +
                             static_cast<size_t>(sizes.TotalSize()));
}

/// The person's locale for comparing texts; the classic one when the environment names a
/// locale the system does not have.
std::locale UserLocale() {
    // std::locale("") throws runtime_error when the environment names a locale the system lacks.
    try {
        return std::locale("");
    } catch (const std::runtime_error&) {
        return std::locale::classic();
    }
}

} // namespace

// CheckBytes uses the scratch record to hold a file's first dump while its framing is checked. The
// caption has an empty prefix until UpdateTitle runs.
TPatchLib::TPatchLib(const TPatchContext& ctx) : FCtx(ctx) {
    FScratch.Init(FCtx);
    FCaption = FTitlePrefix + "0";
}

TPatchLib::~TPatchLib() = default;

void TPatchLib::SetCaption(std::string caption) {
    FCaption = std::move(caption);
    if (FListener != nullptr) {
        FListener->CaptionChanged(FCaption);
    }
}

// The star marks unsaved work, and the number shown is the count after the change.
void TPatchLib::TouchAfterChange() {
    SetCaption("*" + FTitlePrefix + std::to_string(Count()));
    FModified = true;
}

// During a bulk operation the caller announces the reset once, so this method stays silent.
void TPatchLib::Clear() {
    if (FListener != nullptr && !FBulk) {
        FListener->AboutToReset();
    }
    FPatches.clear();
    FPool.Clear();
    FSelection.clear();
    if (FListener != nullptr && !FBulk) {
        FListener->ResetDone();
    }
}

// Patches past MaxPatches are dropped. Every copy is unmarked, and neither the caption nor
// FModified changes.
void TPatchLib::ReplaceAll(std::span<const TPatchRec* const> patches) {
    if (FListener != nullptr) {
        FListener->AboutToReset();
    }
    FBulk = true;
    Clear();
    const size_t n = std::min(patches.size(), static_cast<size_t>(MaxPatches));
    FPatches.reserve(n);
    FPool.Reserve(n);
    for (size_t i = 0; i < n; ++i) {
        TPatchRec* rec = FPool.Acquire();
        patches[i]->CopyTo(*rec);
        rec->SetSelected(false);
        FPatches.push_back(rec);
    }
    FBulk = false;
    if (FListener != nullptr) {
        FListener->ResetDone();
    }
}

void TPatchLib::Redraw() {
    if (FListener != nullptr) {
        FListener->AboutToReset();
        FListener->ResetDone();
    }
}

// A full library returns false and adds nothing. The new copy is marked and re-reads its name from
// its dump.
bool TPatchLib::Add(const TPatchRec& patch) {
    if (Count() >= MaxPatches) {
        return false;
    }
    TPatchRec* rec = FPool.Acquire();
    patch.CopyTo(*rec);
    rec->SetSelected(true);
    rec->ReadName();
    const int row = Count();
    if (FListener != nullptr && !FBulk) {
        FListener->RowsAboutToBeInserted(row, row);
    }
    FPatches.push_back(rec);
    if (FListener != nullptr && !FBulk) {
        FListener->RowsInserted();
    }
    TouchAfterChange();
    return true;
}

// An index outside the list is ignored without a word.
void TPatchLib::Remove(int index) {
    if (index < 0 || index >= Count()) {
        return;
    }
    if (FListener != nullptr) {
        FListener->RowsAboutToBeRemoved(index, index);
    }
    FPool.Release(FPatches[static_cast<size_t>(index)]);
    FPatches.erase(FPatches.begin() + index);
    if (FListener != nullptr) {
        FListener->RowsRemoved();
    }
    TouchAfterChange();
}

// The prefix built here is kept, so later TouchAfterChange captions show the file's base name.
void TPatchLib::UpdateTitle() {
    FTitlePrefix = FileBaseName(FFileName) + " : ";
    SetCaption(FTitlePrefix + std::to_string(Count()));
}

// Add sets FModified for the blank patch, so the flag has to be cleared after it.
void TPatchLib::NewLibrary() {
    Clear();
    TPatchRec blank;
    blank.MakeBlank(FCtx);
    Add(blank);
    FFileName.clear();
    // What a new library holds was put there by nobody: it is no work to save.
    FModified = false;
    UpdateTitle();
    Redraw();
}

void TPatchLib::DeselectAll() {
    for (auto& p : FPatches) {
        p->SetSelected(false);
    }
    FSelection.clear();
}

void TPatchLib::DeselectAllAndRepaint() {
    DeselectAll();
    if (FListener != nullptr) {
        FListener->Repaint();
    }
}

void TPatchLib::Repaint() {
    if (FListener != nullptr) {
        FListener->Repaint();
    }
}

// The range is clamped to the existing rows, and the listener hears nothing when no row is left,
// as with an empty library.
void TPatchLib::ShowRows(int first, int last) {
    first = std::max(first, 0);
    last = std::min(last, Count() - 1);
    if (FListener != nullptr && first <= last) {
        FListener->RowsChanged(first, last);
    }
}

// Column 0 shows the type, 1 the name, 2 to 4 notes 0 to 2, and RomsColumn the ROMs the dump
// needs; any other column is empty.
std::string TPatchLib::CellText(const TPatchRec& patch, int column) {
    switch (column) {
    case 0:
        return patch.TypePart();
    case 1:
        return patch.NamePart();
    case 2:
    case 3:
    case 4:
        return patch.Note(column - 2);
    case RomsColumn:
        return RomsText(patch);
    default:
        return {};
    }
}

std::string TPatchLib::RomsText(const TPatchRec& patch) {
    return RomNames(PresetRomsNeeded(patch.Dump()));
}

// A column outside 0..ColumnCount-1 leaves the order as it is.
void TPatchLib::Sort(int column, bool descending) {
    if (column < 0 || column >= ColumnCount) {
        return;
    }
    // Each key is turned into its collation form once, so that the sort itself compares
    // plain bytes: a full library sorts in a few milliseconds.
    const std::locale locale = UserLocale();
    const auto& collate = std::use_facet<std::collate<char>>(locale);
    std::vector<std::pair<std::string, TPatchRec*>> keyed;
    keyed.reserve(FPatches.size());
    for (TPatchRec* p : FPatches) {
        std::string key = CellText(*p, column);
        // Every key is padded with spaces or cut to SortKeyLength before collation, so only its
        // first SortKeyLength characters decide the order.
        key.resize(SortKeyLength, ' ');
        keyed.emplace_back(collate.transform(key.data(), key.data() + key.size()), p);
    }
    // A descending sort swaps the operands instead of reversing the result, so patches with equal
    // keys keep their current order in both directions.
    std::stable_sort(keyed.begin(), keyed.end(), [descending](const auto& a, const auto& b) {
        return descending ? b.first < a.first : a.first < b.first;
    });
    if (FListener != nullptr) {
        FListener->AboutToReset();
    }
    for (size_t i = 0; i < keyed.size(); ++i) {
        FPatches[i] = keyed[i].second;
    }
    // The rows have moved, so the marks would point at other patches and are cleared.
    DeselectAll();
    if (FListener != nullptr) {
        FListener->ResetDone();
    }
}

void TPatchLib::BuildSelection() {
    FSelection.clear();
    for (int i = 0; i < Count(); ++i) {
        if (FPatches[static_cast<size_t>(i)]->Selected()) {
            FSelection.push_back(i);
        }
    }
}

void TPatchLib::DeleteSelected() {
    BuildSelection();
    if (FSelection.empty()) {
        return;
    }
    // Contiguous runs go in one erase each, from the highest down, so that the grid hears
    // of every removal at the index it still has.
    for (size_t end = FSelection.size(); end > 0;) {
        // Extends the run backwards while each index is one more than the one before it. For the
        // selection {2,3,4,7}, the run 7..7 goes first, then 2..4.
        size_t begin = end - 1;
        while (begin > 0 && FSelection[begin - 1] + 1 == FSelection[begin]) {
            --begin;
        }
        const int first = FSelection[begin];
        const int last = FSelection[end - 1];
        if (FListener != nullptr) {
            FListener->RowsAboutToBeRemoved(first, last);
        }
        // The records go back to the pool before erase, which removes only the pointers.
        for (int i = first; i <= last; ++i) {
            FPool.Release(FPatches[static_cast<size_t>(i)]);
        }
        FPatches.erase(FPatches.begin() + first, FPatches.begin() + last + 1);
        if (FListener != nullptr) {
            FListener->RowsRemoved();
        }
        end = begin;
    }
    FSelection.clear();
    TouchAfterChange();
    if (FListener != nullptr) {
        FListener->Repaint();
    }
}

// Only the pointers are swapped; the marks travel with the records, so both rows stay marked.
bool TPatchLib::SwapTwo() {
    BuildSelection();
    if (FSelection.size() != 2) {
        return false;
    }
    const int a = FSelection[0];
    const int b = FSelection[1];
    std::swap(FPatches[static_cast<size_t>(a)], FPatches[static_cast<size_t>(b)]);
    if (FListener != nullptr) {
        FListener->RowsChanged(a, a);
        FListener->RowsChanged(b, b);
        FListener->Repaint();
    }
    return true;
}

// The clipboard is emptied before the selection is gathered. When Take refuses a patch the copy
// stops there, and the patches already taken stay on the clipboard.
void TPatchLib::CopySelection() {
    TClipboard* clip = FCtx.Clipboard;
    if (clip != nullptr) {
        clip->Clear();
    }
    BuildSelection();
    if (clip == nullptr) {
        return;
    }
    for (int index : FSelection) {
        if (!clip->Take(Patch(index))) {
            break;
        }
    }
}

void TPatchLib::Paste() {
    const TClipboard* clip = FCtx.Clipboard;
    if (clip == nullptr || clip->Count() <= 0) {
        return;
    }
    // Pasting inserts before the first marked row, or appends when nothing is marked.
    int at = Count();
    for (int i = 0; i < Count(); ++i) {
        if (Patch(i).Selected()) {
            at = i;
            break;
        }
    }
    DeselectAllAndRepaint();
    // A full library takes as many as still fit; nothing already in it is pushed out.
    const int n = std::min({clip->Count(), MaxPatches - Count(), TPatchBank::SlotCount});
    if (n <= 0) {
        return;
    }
    std::vector<TPatchRec*> pasted;
    pasted.reserve(static_cast<size_t>(n));
    for (int j = 0; j < n; ++j) {
        TPatchRec* rec = FPool.Acquire();
        clip->Patch(j).CopyTo(*rec);
        pasted.push_back(rec);
    }
    if (FListener != nullptr) {
        FListener->RowsAboutToBeInserted(at, at + n - 1);
    }
    // The pasted records keep whatever marks their clipboard copies carried.
    FPatches.insert(FPatches.begin() + at, pasted.begin(), pasted.end());
    if (FListener != nullptr) {
        FListener->RowsInserted();
        FListener->Repaint();
    }
    TouchAfterChange();
}

// NoLibFile is used when there are no settings or no entry. FRemembered holds the stored name so
// that RestoreFile rewrites it only when it differs.
std::string TPatchLib::LoadDefault(TLoadOutcome& loaded) {
    const std::string name =
        FCtx.Settings != nullptr ? FCtx.Settings->ReadString("PatchLib", NoLibFile) : NoLibFile;
    FRemembered = name;
    loaded = LoadFileByName(name);
    return name;
}

// Validates the whole file before the library is touched. The count is set to the stored value,
// which may exceed MaxPatches; only the first MaxPatches records are checked and later read.
TLoadOutcome TPatchLib::CheckBytes(std::span<const uint8_t> bytes, int& count) {
    auto warn = [](const std::string& text) { return TLoadOutcome::Warning(text); };
    if (bytes.empty()) {
        return warn(msg::EmptyFile);
    }
    if (bytes.size() < CountBytes) {
        return warn(msg::TruncatedFile);
    }
    const int32_t n = ReadCount(bytes);
    if (n < 0) {
        return warn(msg::LibraryCount(n));
    }
    count = n;
    // A zero count is a valid, empty library.
    if (n == 0) {
        return TLoadOutcome::Loaded();
    }

    // Every record that will be read must be whole; the first one's dump is checked as
    // every file is (framing, then the E-mu ids), so that another model's library says so.
    const size_t total = static_cast<size_t>(FCtx.Sizes.TotalSize());
    const int wanted = std::min<int>(n, MaxPatches);
    TByteReader in(bytes);
    in.Seek(CountBytes);
    for (int r = 0; r < wanted; ++r) {
        for (int note = 0; note < TPatchRec::NoteCount; ++note) {
            const auto rest = in.Rest();
            // Each note must end in a zero within MaxNoteLength+1 bytes. A window shorter than
            // that without a zero means the file ended early and is reported as a count mismatch;
            // a full window without a zero is an over-long note in record r+1.
            const size_t window = std::min(rest.size(), TPatchRec::MaxNoteLength + 1);
            const void* end = std::memchr(rest.data(), 0, window);
            if (end == nullptr) {
                return warn(window < TPatchRec::MaxNoteLength + 1 ? msg::LibraryCount(n)
                                                                  : msg::LibraryNote(r + 1));
            }
            in.Skip(static_cast<size_t>(static_cast<const uint8_t*>(end) - rest.data()) + 1);
        }
        if (r == 0) {
            // The check gets its own reader, so CheckDumpFile's reads and seeks leave the record
            // reader where it is. No rewind is asked for, because the reader already stands at the
            // first dump.
            TByteReader first(bytes);
            first.Seek(in.Position());
            const TReadResult check = FScratch.Dump().CheckDumpFile(first, false, FCtx);
            if (check != TReadResult::Ok) {
                return TPatchData::CheckOutcome(check);
            }
        }
        // The whole dump must be present before ScanDumps looks at it.
        if (in.Remaining() < total) {
            return warn(msg::LibraryCount(n));
        }
        // ScanDumps is limited to one dump here, and a BadDump of zero or more is reported as a
        // damaged preset at its 1-based record number.
        const TDumpScan scan = ScanDumps(in.Rest(), FCtx.Sizes, 1);
        if (scan.BadDump >= 0) {
            return warn(msg::DamagedPreset(r + 1));
        }
        in.Skip(total);
    }
    return TLoadOutcome::Loaded();
}

TLoadOutcome TPatchLib::LoadBytes(std::span<const uint8_t> bytes) {
    int n = 0;
    // Nothing is cleared unless CheckBytes succeeds, so a refused file leaves the library as it
    // was. A successful check also ensures each read below finds a whole record.
    TLoadOutcome checked = CheckBytes(bytes, n);
    if (!checked.Ok) {
        return checked;
    }
    if (FListener != nullptr) {
        FListener->AboutToReset();
    }
    FBulk = true;
    Clear();
    const int records = std::min(n, MaxPatches);
    FPatches.reserve(static_cast<size_t>(records));
    FPool.Reserve(static_cast<size_t>(records));
    TByteReader in(bytes);
    in.Seek(CountBytes);
    for (int r = 0; r < records; ++r) {
        // Read straight into the new record: the same as reading into the scratch patch and
        // adding a copy, without copying every dump twice. The records are fresh: unmarked,
        // and zero past every packet.
        TPatchRec* rec = FPool.Acquire();
        rec->ReadNotes(in);
        rec->ReadDump(in, FCtx);
        FPatches.push_back(rec);
    }
    FBulk = false;
    // TouchAfterChange sets FModified here, and the callers that name the file clear it
    // afterwards.
    TouchAfterChange();
    DeselectAll();
    if (FListener != nullptr) {
        FListener->ResetDone();
    }
    return TLoadOutcome::Loaded();
}

// Every dump is addressed to EditBufferNumber, so a saved patch is tied to no slot.
void TPatchLib::WriteLibrary(TByteWriter& out) {
    out.Reserve(CountBytes + FPatches.size() * (static_cast<size_t>(FCtx.Sizes.TotalSize()) + 8));
    WriteCount(out, Count());
    for (TPatchRec* p : FPatches) {
        p->WriteNotes(out);
        p->WriteAddressed(out, EditBufferNumber, EditBufferNumber, FCtx);
    }
}

// The file becomes the library's own: it sets the title, clears FModified and, when there are
// settings, is remembered for the next start.
void TPatchLib::TakeFile(const std::string& fileName) {
    FFileName = fileName;
    UpdateTitle();
    FModified = false;
    if (FCtx.Settings != nullptr) {
        FCtx.Settings->WriteString("PatchLib", FFileName);
        FRemembered = FFileName;
    }
}

// Sets the name and title but leaves FModified alone. The setting is rewritten only when a
// non-empty remembered name differs from the stored one.
void TPatchLib::RestoreFile(const std::string& fileName, const std::string& remembered) {
    FFileName = fileName;
    UpdateTitle();
    if (FCtx.Settings != nullptr && !remembered.empty() && remembered != FRemembered) {
        FCtx.Settings->WriteString("PatchLib", remembered);
        FRemembered = remembered;
    }
}

// The name is taken before the checks, so it stays even when the file is missing or unreadable;
// those cases return the default outcome without updating the title.
TLoadOutcome TPatchLib::LoadFileByName(const std::string& fileName) {
    FFileName = fileName;
    if (!FileExists(fileName)) {
        return {};
    }
    const TFileRead file = ReadFilePrefix(fileName, MaxLibraryBytes(FCtx.Sizes));
    if (!file.Ok) {
        return {};
    }
    TLoadOutcome loaded = LoadBytes(file.Bytes);
    FModified = false;
    UpdateTitle();
    return loaded;
}

// Unlike LoadFileByName, this method reports a read failure, and it changes the library's file
// only when loading succeeds.
TLoadOutcome TPatchLib::LoadFile(const std::string& fileName) {
    const TFileRead file = ReadFilePrefix(fileName, MaxLibraryBytes(FCtx.Sizes));
    if (!file.Ok) {
        return TLoadOutcome::Warning(msg::CantRead(fileName, file.Error));
    }
    TLoadOutcome loaded = LoadBytes(file.Bytes);
    if (loaded.Ok) {
        TakeFile(fileName);
    }
    return loaded;
}

// Each entry gives the patch's 1-based position and its shown name.
std::vector<std::string> TPatchLib::UnfitPatches() const {
    std::vector<std::string> unfit;
    for (int i = 0; i < Count(); ++i) {
        if (!Patch(i).FitsFile(FCtx)) {
            unfit.push_back("Library patch " + std::to_string(i + 1) + ": " + Patch(i).ShownName());
        }
    }
    return unfit;
}

TSaveOutcome TPatchLib::SaveFile(const std::string& path, bool backup) {
    TByteWriter out;
    WriteLibrary(out);
    // The path becomes the library's file only when the bytes are written.
    TSaveOutcome saved = SaveFileBytes(path, out.Bytes(), backup);
    if (saved.Ok) {
        TakeFile(path);
    }
    return saved;
}

} // namespace velcora
