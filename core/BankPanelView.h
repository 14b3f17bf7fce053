#pragma once

#include "LoadMethod.h"

#include <string>
#include <vector>

namespace velcora {

/// What the workspace shows on the bank panel: the bank tabs, the ROM tab's lists and file,
/// the load method, the bank views' cursors, the bank menu and the rename box.
class IBankPanelView {
public:
    virtual ~IBankPanelView() = default;

    /// Tab 0..3 the user banks, 4 the ROM bank.
    virtual void SetBankTabCaption(int tab, const std::string& caption) = 0;
    /// Shows a user bank's tab as if the person had chosen it.
    virtual void ShowUserTab(int bank) = 0;
    /// The ROM tab's label with the ROM bank file's name.
    virtual void ShowRomBankFile(const std::string& fileName) = 0;
    /// The ROM list and the ROM bank list, with the selected entry. A selection made here
    /// is the program's: it must not run the person's choice (cbROMListChange,
    /// cbROMBankListChange) again.
    virtual void SetRomList(const std::vector<std::string>& items, int selected) = 0;
    virtual void SetRomBankList(const std::vector<std::string>& items, int selected) = 0;
    /// The ROM fetch method group. Shown only: the person's click (rgLoadMethodClick) is not
    /// run for it.
    virtual void ShowLoadMethod(TLoadMethod method) = 0;
    /// Moves a bank view's cursor to a slot's row.
    virtual void ShowCursor(int bankNumber, int slot) = 0;
    /// Opens the bank popup menu at the pointer, with "Swap" listed or not.
    virtual void ShowBankMenu(bool swapVisible) = 0;
    /// Prepares the rename box, still hidden, over the name cell of a slot of a bank view
    /// (bankNumber 0..3, or 99 the ROM bank), holding text.
    virtual void PrepareRenameBox(int bankNumber, int slot, const std::string& text) = 0;
    /// Shows the prepared rename box with its whole text selected, and gives it the focus.
    virtual void ShowRenameBox() = 0;
    virtual void HideRenameBox() = 0;
    /// Gives the showing rename box the focus back.
    virtual void FocusRenameBox() = 0;
    /// Re-reads the status: the enabled states of the bank commands, the selection commands
    /// and the ROM lists, and the bank menu's undo and redo items.
    virtual void Stabilize() = 0;
};

/// No bank panel: for runs without windows, which override what they want to show.
class TSilentBankPanelView : public IBankPanelView {
public:
    void SetBankTabCaption(int, const std::string&) override {}
    void ShowUserTab(int) override {}
    void ShowRomBankFile(const std::string&) override {}
    void SetRomList(const std::vector<std::string>&, int) override {}
    void SetRomBankList(const std::vector<std::string>&, int) override {}
    void ShowLoadMethod(TLoadMethod) override {}
    void ShowCursor(int, int) override {}
    void ShowBankMenu(bool) override {}
    void PrepareRenameBox(int, int, const std::string&) override {}
    void ShowRenameBox() override {}
    void HideRenameBox() override {}
    void FocusRenameBox() override {}
    void Stabilize() override {}
};

} // namespace velcora
