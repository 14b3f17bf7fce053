#pragma once

#include "ViewInput.h"
#include "ViewPress.h"
#include "WorkspaceStatus.h"

#include <string>

namespace velcora {

class IDialogs;
class TWorkspaceViews;
class TLibraryFilter;
class TPatchLib;
class TPatchRec;
struct TPatchContext;

/// What the library grid's controller asks of the rest of the run.
class ILibraryGridHost {
public:
    virtual ~ILibraryGridHost() = default;
    /// The long job under way.
    virtual TRunning Running() const = 0;
    /// Sounds a copy of the patch on the synth's edit buffer (the controller decided it may).
    virtual void Audition(const TPatchRec& patch) = 0;
    /// An audition outside a transfer: no ROM fetch is left to continue.
    virtual void ForgetRomFetch() = 0;
    /// A press in the grid: the bank views lose their marks and the focus comes here.
    virtual void LeaveBanks() = 0;
    /// Shows the warning and answers true while an import adds to the library.
    virtual bool RefusedDuringImport() = 0;
    /// The filter decides anew after the library changed.
    virtual void ReapplyFilter() = 0;
    /// Records what the command changed as one step of the history.
    virtual void CommitUndoStep(const std::string& label) = 0;
    /// Ctrl+Z, Ctrl+Shift+Z or Ctrl+Y.
    virtual void HistoryKey(int key, TShiftState shift) = 0;
    /// The library's Load and Save buttons.
    virtual void LoadLibrary() = 0;
    virtual void SaveLibrary() = 0;
    /// Mix (two or more marked) and Morph (exactly two) follow a click's marks.
    virtual void SetMixMorph(bool mix, bool morph) = 0;
    /// What Compare sets beside a single marked patch.
    virtual const TPatchRec& EditBufferPatch() const = 0;
};

/// The library grid: selection by mouse and keyboard, audition, sorting by a title, the
/// in-cell editor and the popup menu's commands. Rows are the grid's: 0 the title row, row r
/// (1..) the library's patch r - 1, -1 outside the rows; a row the filter hides is out of
/// every command's reach. Columns 0 Type, 1 Name, 2..4 Note 1..3.
class TLibraryGridController {
public:
    /// views: where the grid, its rename question and the focus are shown. press: shared
    /// with the bank views.
    TLibraryGridController(ILibraryGridHost& host, TWorkspaceViews& views, const TPatchContext& ctx,
                           IDialogs& dialogs, TPatchLib& lib, const TLibraryFilter& filter,
                           TViewPress& press);

    /// A mouse press: the title row sorts; the right button auditions an unmarked row or
    /// opens the library menu over a marked one.
    void MouseDown(TMouseButton button, TShiftState shift, int column, int row);
    /// The click after a left press: selection by the press's keys.
    void Click();
    void DoubleClick(int row);
    /// A key in the grid whose current row is row; true when it was a command.
    bool KeyDown(int key, TShiftState shift, int row);
    /// The menu key: the library menu over the row, which is first marked when it is not.
    void MenuKey(int column, int row);

    // The popup menu.
    void EditClick();
    void CopyClick();
    void PasteClick();
    void DeleteClick();
    void SwapClick();
    /// The details window of the patch the menu was opened over.
    void DetailsClick();
    /// Two marked patches side by side, or the one marked beside the edit buffer.
    void CompareClick();
    /// The details window of a row (a double click with Alt held).
    void ShowDetails(int row);
    /// A key released in the cell editor holding text: Escape discards, Enter applies.
    void EditKeyUp(const std::string& text, int key);
    /// Hides the cell editor without applying its text.
    void CloseEditor();

    bool EditorShowing() const { return FEditorShowing; }
    /// The column the library was last sorted by (-1 none), and whether descending.
    int SortColumn() const { return FSortColumn; }
    bool SortDescending() const { return FSortColumn >= 0 && !FNextDescending; }

private:
    /// The library patch a row shows, or none (the title row, beyond the last, hidden).
    TPatchRec* PatchAt(int row);
    void AuditionRow(int row);
    void Sort(int column);
    void ApplyEdit(const std::string& text);

    ILibraryGridHost& FHost;
    TWorkspaceViews& FViews;
    const TPatchContext& FCtx;
    IDialogs& FDialogs;
    TPatchLib& FLib;
    const TLibraryFilter& FFilter;
    TViewPress& FPress;

    // The last press in the grid and whether its click is still to come.
    bool FPressPending = false;
    TMouseButton FPressButton = TMouseButton::Left;
    TShiftState FPressShift;
    int FPressColumn = -1;
    int FPressRow = -1;
    /// The cell editor is showing, and the column it edits: fixed when it is shown, so a
    /// press elsewhere before Enter cannot move the text to another column.
    bool FEditorShowing = false;
    int FEditColumn = -1;
    int FSortColumn = -1;
    /// How the next sort by the same column goes.
    bool FNextDescending = false;
};

} // namespace velcora
