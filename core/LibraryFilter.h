#pragma once

#include "LibraryListener.h"
#include "LibraryRowMap.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velcora {

class TPatchLib;
class TPatchRec;

/// The words of a search text: separated by blanks (spaces and tabs), letters folded to lower
/// case (only the ASCII letters of the Windows-1252 bytes have a case).
std::vector<std::string> FilterWords(const std::string& text);
/// Whether text holds word, whose letters are already folded, letter case ignored.
bool HoldsWord(std::string_view text, std::string_view word);

/// What the grid that shows the library hears: the library's changes, passed on once the
/// filter has followed them, and the filter's own changes of the rows that show.
class ILibraryRowsListener : public ILibraryListener {
public:
    /// The rows that show are about to be others (a new filter text, or the library changed
    /// under it): one reset of the grid's rows follows.
    virtual void ShownRowsAboutToChange() = 0;
    virtual void ShownRowsChanged() = 0;
};

/// The library filter: which of the library's patches pass the words typed in the filter
/// field, and the grid rows they take. The one record of it: the workspace asks it which grid
/// rows show, and the grid's model reads its rows from it. It stands between the library and
/// the grid as the library's listener, so that between a change of the library and the next
/// Apply every row still names the patch it named. Rows at this interface are grid rows: 0
/// the title row, row r (1..) the library's patch r - 1, -1 outside the rows.
class TLibraryFilter final : public ILibraryListener {
public:
    /// Becomes the library's listener for as long as it lives.
    explicit TLibraryFilter(TPatchLib& lib);
    TLibraryFilter(const TLibraryFilter&) = delete;
    TLibraryFilter& operator=(const TLibraryFilter&) = delete;
    ~TLibraryFilter() override;

    /// The grid's model, or none.
    void SetListener(ILibraryRowsListener* listener) { FListener = listener; }
    const TPatchLib& Library() const { return FLib; }

    /// The text as typed: its words (separated by blanks and tabs) are what a patch must
    /// hold, letter case ignored. Takes effect at the next Apply.
    void SetText(const std::string& text);
    const std::string& Text() const { return FText; }
    /// Whether the text holds any word: without one every patch passes.
    bool Active() const { return !FWords.empty(); }
    /// Whether a patch holds every word, each within one of its cells (type, the name proper,
    /// the three notes, the ROMs it needs).
    bool Passes(const TPatchRec& patch) const { return Matches(patch, nullptr); }

    /// Decides anew which patches pass, and clears the marks of those that do not: no
    /// command may act on a patch the person cannot see. The grid's rows are reset only when
    /// they change. True when marks were cleared.
    bool Apply();
    /// How many patches show: all of them without words, else those that passed at the last
    /// Apply.
    int VisibleCount() const;
    /// Whether a grid row shows (the title row always does).
    bool RowVisible(int row) const;
    /// The next grid row at or beyond row (step +1) or at or before it (step -1) that shows;
    /// -1 when none.
    int NextVisibleRow(int row, int step) const;
    /// The grid's rows as shown: which patch each shows, both ways.
    const TLibraryRowMap& Rows() const { return FRows; }

    // The library's notifications, followed and passed on to the listener.
    void RowsAboutToBeInserted(int first, int last) override;
    void RowsInserted() override;
    void RowsAboutToBeRemoved(int first, int last) override;
    void RowsRemoved() override;
    void RowsChanged(int first, int last) override;
    void AboutToReset() override;
    void ResetDone() override;
    void Repaint() override;
    void CaptionChanged(const std::string& caption) override;

private:
    /// Passes, with the ROMs cell taken from roms when it holds it, else decoded (into roms
    /// when given).
    bool Matches(const TPatchRec& patch, std::optional<std::string>* roms) const;

    TPatchLib& FLib;
    ILibraryRowsListener* FListener = nullptr;
    std::string FText;
    /// The words of the text, letters folded to lower case.
    std::vector<std::string> FWords;
    /// A flag per library index: the patch passed at the last Apply (a patch added since has
    /// not).
    std::vector<char> FPassed;
    /// The ROMs cell of each library index once decoded, so that keystrokes after the first
    /// do not decode the library again; an entry goes when its patch changes or moves.
    std::vector<std::optional<std::string>> FRoms;
    int FVisibleCount = 0;
    /// The grid's rows: all patches when none was hidden at the last Apply.
    TLibraryRowMap FRows;
    /// The patches an insertion or removal announced, until it is done.
    int FPendingFirst = 0;
    int FPendingLast = -1;
};

} // namespace velcora
