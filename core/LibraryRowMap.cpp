/*
 * Maps grid rows to library indices and back while a filter hides patches, keeping the passing
 * indices in FPatches in ascending order; unfiltered, each row is simply its patch. ToLibraryRow
 * and ToShownRow convert between shown and library grid rows through PatchAt, which also rejects
 * indices beyond count. Inserted, Removed and Reset shift or drop those indices as the library
 * changes, until ShowOnly sets them anew.
 */
#include "LibraryRowMap.h"

#include <algorithm>

namespace velcora {

void TLibraryRowMap::ShowAll() {
    FFiltered = false;
    FPatches.clear();
}

void TLibraryRowMap::ShowOnly(std::vector<int> patches) {
    FFiltered = true;
    FPatches = std::move(patches);
}

int TLibraryRowMap::RowCount(int count) const {
    return FFiltered ? static_cast<int>(FPatches.size()) : count;
}

int TLibraryRowMap::PatchAt(int modelRow, int count) const {
    if (modelRow < 0 || modelRow >= RowCount(count)) {
        return -1;
    }
    const int patch = FFiltered ? FPatches[static_cast<size_t>(modelRow)] : modelRow;
    // An index left over from a larger library names no patch, so it counts as outside the rows.
    return patch < count ? patch : -1;
}

int TLibraryRowMap::ToLibraryRow(int shownRow, int count) const {
    if (shownRow <= 0) {
        return shownRow == 0 ? 0 : -1;
    }
    const int patch = PatchAt(shownRow - 1, count);
    return patch < 0 ? -1 : patch + 1;
}

int TLibraryRowMap::ToShownRow(int libraryRow, int count) const {
    if (libraryRow <= 0) {
        return libraryRow == 0 ? 0 : -1;
    }
    const int rows = RowCount(count);
    if (rows == 0) {
        return -1;
    }
    if (!FFiltered) {
        return std::min(libraryRow, rows);
    }
    // lower_bound finds the first shown patch at or after the hidden one: with patches {2,5},
    // library row 4 (patch 3) gives index 1, so shown row 2; an index past them all is clamped to
    // the last row.
    const auto at = std::lower_bound(FPatches.begin(), FPatches.end(), libraryRow - 1);
    const int index = static_cast<int>(at - FPatches.begin());
    return std::min(index, rows - 1) + 1;
}

void TLibraryRowMap::Inserted(int first, int last) {
    const int added = last - first + 1;
    for (int& patch : FPatches) {
        if (patch >= first) {
            patch += added;
        }
    }
}

void TLibraryRowMap::Removed(int first, int last) {
    const int removed = last - first + 1;
    // Removed patches drop out and later ones move down by the number removed, so removing 2..3
    // turns 5 into 3.
    std::erase_if(FPatches, [&](int patch) { return patch >= first && patch <= last; });
    for (int& patch : FPatches) {
        if (patch > last) {
            patch -= removed;
        }
    }
}

void TLibraryRowMap::Reset(int count) {
    std::erase_if(FPatches, [count](int patch) { return patch >= count; });
}

} // namespace velcora
