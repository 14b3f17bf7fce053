#include "LibraryFilter.h"

#include "Patchlib.h"
#include "Patchrec.h"

#include <algorithm>
#include <optional>
#include <string_view>

namespace velcora {

namespace {

/// Names and notes are Windows-1252 bytes: only the ASCII letters have a case to fold, and
/// folding byte by byte leaves the other characters (accented ones included) as they are.
char FoldCase(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

} // namespace

bool HoldsWord(std::string_view text, std::string_view word) {
    if (word.size() > text.size()) {
        return false;
    }
    const auto at = std::search(text.begin(), text.end(), word.begin(), word.end(),
                                [](char t, char w) { return FoldCase(t) == w; });
    return at != text.end();
}

std::vector<std::string> FilterWords(const std::string& text) {
    std::vector<std::string> words;
    std::string word;
    for (const char c : text + ' ') {
        if (c == ' ' || c == '\t') {
            if (!word.empty()) {
                words.push_back(std::move(word));
                word.clear();
            }
        } else {
            word.push_back(FoldCase(c));
        }
    }
    return words;
}

TLibraryFilter::TLibraryFilter(TPatchLib& lib) : FLib(lib) {
    FLib.SetListener(this);
}

TLibraryFilter::~TLibraryFilter() {
    FLib.SetListener(nullptr);
}

void TLibraryFilter::SetText(const std::string& text) {
    FText = text;
    FWords = FilterWords(text);
}

bool TLibraryFilter::Matches(const TPatchRec& patch, std::optional<std::string>* cached) const {
    // The cells as the grid shows them: type (three characters), the name proper after the
    // colon (twelve), the notes, the ROMs. A word must lie within one cell. The ROMs are
    // decoded from the dump, so only for a word no other cell holds.
    const std::string_view name = patch.Name();
    const std::string_view type = name.substr(0, 3);
    const std::string_view proper = name.size() > 4 ? name.substr(4, 12) : std::string_view();
    std::optional<std::string> own;
    std::optional<std::string>& roms = cached != nullptr ? *cached : own;
    for (const std::string& word : FWords) {
        if (HoldsWord(type, word) || HoldsWord(proper, word) || HoldsWord(patch.Note(0), word) ||
            HoldsWord(patch.Note(1), word) || HoldsWord(patch.Note(2), word)) {
            continue;
        }
        if (!roms) {
            roms = TPatchLib::RomsText(patch);
        }
        if (!HoldsWord(*roms, word)) {
            return false;
        }
    }
    return true;
}

bool TLibraryFilter::Apply() {
    const int count = FLib.Count();
    FVisibleCount = 0;
    FPassed.assign(static_cast<size_t>(count), 0);
    FRoms.resize(static_cast<size_t>(count));
    std::vector<int> shown;
    bool unmarked = false;
    for (int i = 0; i < count; ++i) {
        TPatchRec& patch = FLib.Patch(i);
        if (Matches(patch, &FRoms[static_cast<size_t>(i)])) {
            ++FVisibleCount;
            FPassed[static_cast<size_t>(i)] = 1;
            shown.push_back(i);
        } else if (patch.Selected()) {
            patch.SetSelected(false);
            unmarked = true;
        }
    }
    // The grid takes every patch as a row of its own while none is hidden, so that patches
    // added later come as rows of their own rather than as a reset.
    const bool hides = FVisibleCount != count;
    if (hides ? FRows.Filtered() && FRows.Patches() == shown : !FRows.Filtered()) {
        return unmarked;
    }
    if (FListener != nullptr) {
        FListener->ShownRowsAboutToChange();
    }
    if (hides) {
        FRows.ShowOnly(std::move(shown));
    } else {
        FRows.ShowAll();
    }
    if (FListener != nullptr) {
        FListener->ShownRowsChanged();
    }
    return unmarked;
}

int TLibraryFilter::VisibleCount() const {
    return Active() ? FVisibleCount : FLib.Count();
}

bool TLibraryFilter::RowVisible(int row) const {
    if (row == 0) {
        return true;
    }
    if (row < 1 || row > FLib.Count()) {
        return false;
    }
    if (!Active()) {
        return true;
    }
    const auto index = static_cast<size_t>(row - 1);
    return index < FPassed.size() && FPassed[index] != 0;
}

int TLibraryFilter::NextVisibleRow(int row, int step) const {
    for (int r = row; r >= 1 && r <= FLib.Count(); r += step) {
        if (RowVisible(r)) {
            return r;
        }
    }
    return -1;
}

// The flags and the rows follow the patches they name until the next Apply decides anew; a
// patch that came meanwhile has not passed yet.
void TLibraryFilter::RowsAboutToBeInserted(int first, int last) {
    FPendingFirst = first;
    FPendingLast = last;
    if (FListener != nullptr) {
        FListener->RowsAboutToBeInserted(first, last);
    }
}

void TLibraryFilter::RowsInserted() {
    const auto at =
        static_cast<size_t>(std::clamp(FPendingFirst, 0, static_cast<int>(FPassed.size())));
    FPassed.insert(FPassed.begin() + static_cast<std::ptrdiff_t>(at),
                   static_cast<size_t>(FPendingLast - FPendingFirst + 1), 0);
    if (at <= FRoms.size()) {
        FRoms.insert(FRoms.begin() + static_cast<std::ptrdiff_t>(at),
                     static_cast<size_t>(FPendingLast - FPendingFirst + 1), std::nullopt);
    }
    FRows.Inserted(FPendingFirst, FPendingLast);
    if (FListener != nullptr) {
        FListener->RowsInserted();
    }
}

void TLibraryFilter::RowsAboutToBeRemoved(int first, int last) {
    FPendingFirst = first;
    FPendingLast = last;
    if (FListener != nullptr) {
        FListener->RowsAboutToBeRemoved(first, last);
    }
}

void TLibraryFilter::RowsRemoved() {
    const int size = static_cast<int>(FPassed.size());
    const int first = std::clamp(FPendingFirst, 0, size);
    const int last = std::clamp(FPendingLast + 1, first, size);
    FPassed.erase(FPassed.begin() + first, FPassed.begin() + last);
    FRoms.erase(FRoms.begin() + std::min(first, static_cast<int>(FRoms.size())),
                FRoms.begin() + std::min(last, static_cast<int>(FRoms.size())));
    FRows.Removed(FPendingFirst, FPendingLast);
    if (FListener != nullptr) {
        FListener->RowsRemoved();
    }
}

void TLibraryFilter::RowsChanged(int first, int last) {
    for (int i = std::max(first, 0); i <= last && i < static_cast<int>(FRoms.size()); ++i) {
        FRoms[static_cast<size_t>(i)].reset();
    }
    if (FListener != nullptr) {
        FListener->RowsChanged(first, last);
    }
}

void TLibraryFilter::AboutToReset() {
    if (FListener != nullptr) {
        FListener->AboutToReset();
    }
}

void TLibraryFilter::ResetDone() {
    FPassed.resize(static_cast<size_t>(FLib.Count()), 0);
    FRoms.assign(static_cast<size_t>(FLib.Count()), std::nullopt);
    FRows.Reset(FLib.Count());
    if (FListener != nullptr) {
        FListener->ResetDone();
    }
}

void TLibraryFilter::Repaint() {
    if (FListener != nullptr) {
        FListener->Repaint();
    }
}

void TLibraryFilter::CaptionChanged(const std::string& caption) {
    if (FListener != nullptr) {
        FListener->CaptionChanged(caption);
    }
}

} // namespace velcora
