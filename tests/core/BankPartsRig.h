/*
 * Builds the bank marks, change history and bank files over four user banks, a ROM bank and a
 * library of its own, and wires each part's hooks to lambdas that record into plain fields. Marks
 * reports captions and half-fetch resets into Captions and Half. History reads Runs, Filled and
 * RomLabel and logs its requests to Calls. Files logs each undo request to Calls and then forwards
 * it to History, so Calls shows both parts' requests in order. Members are built in declaration
 * order, so Banks, Lib and Marks exist before History and Files are given them, and the
 * constructor then clears the history and Calls so each test starts from an empty record.
 */
#pragma once

// The bank parts (marks, history, files) over five banks and a library of their own, wired
// to each other as the workspace wires them; the rest of the run is a recording stand-in.
#include "BankFiles.h"
#include "BankMarks.h"
#include "ChangeHistory.h"
#include "DumpBuilder.h"
#include "Patchbank.h"
#include "Patchlib.h"
#include "Recorders.h"
#include "TempDir.h"
#include "WorkFolders.h"

#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace velcora::test {

struct TBankPartsRig {
    static constexpr int Rom = RomTab;

    // This body runs after every member is built, so anything the hooks pushed to Calls or
    // committed to History during construction is dropped.
    TBankPartsRig() {
        World.SetSettings(&Section);
        History.ClearUndoHistory();
        Calls.clear();
    }

    // It is static because it runs in Banks' default member initializer; Ctx is declared earlier,
    // so it is already bound when this is called.
    static std::array<std::unique_ptr<TPatchBank>, 5> MakeBanks(const TPatchContext& ctx) {
        std::array<std::unique_ptr<TPatchBank>, 5> banks;
        for (int n = 0; n < 4; ++n) {
            banks[static_cast<size_t>(n)] =
                std::make_unique<TPatchBank>(ctx, n, "User " + std::to_string(n), true);
        }
        // The ROM bank takes TPatchBank::RomBankNumber as its number rather than its tab index.
        banks[Rom] = std::make_unique<TPatchBank>(ctx, TPatchBank::RomBankNumber, "ROM", true);
        return banks;
    }
    TPatchBank& Bank(int tab) { return *Banks[static_cast<size_t>(tab)]; }
    TUserBanks UserBanks() {
        return {Banks[0].get(), Banks[1].get(), Banks[2].get(), Banks[3].get()};
    }
    /// Renames slot of the bank's tab, as an edit would, and marks the bank.
    void Rename(int tab, int slot, const std::string& name) {
        std::string padded = name;
        // resize pads short names with spaces and cuts long ones: "Pad" becomes "Pad" and 13
        // spaces, and a 20-character name loses its last 4.
        padded.resize(16, ' ');
        Bank(tab).Slot(slot).SetName(padded, Ctx.Sizes);
        Marks.MarkDirty(Bank(tab));
    }
    /// The slot's 16-character name (an edit leaves more in the cached name).
    std::string Name(int tab, int slot) { return Bank(tab).Slot(slot).Name().substr(0, 16); }
    bool Dirty(int tab) const { return Marks.TabDirty(tab); }

    TTestWorld W;
    TPatchWorld& World = W.World;
    const TPatchContext& Ctx = W.Ctx;
    TScriptedDialogs& Dialogs = W.Dialogs;
    TMapSettings Section;
    TWorkFolders Folders;
    TTempDir Dir;
    std::array<std::unique_ptr<TPatchBank>, 5> Banks = MakeBanks(Ctx);
    TPatchLib Lib{Ctx};

    // The rest of the run as the parts see it.
    TRunning Runs = TRunning::None;
    // Filling compares addresses, so only this bank object counts, never an equal copy.
    const TPatchBank* Filled = nullptr; ///< the bank a fetch fills
    bool LibModified = false;
    std::string RomLabel = "NoBank.syx";
    // There is one entry per user bank 0 to 3. ForgetHalfFetched skips any other index, while
    // HalfFetched and SetHalfFetched use at, which throws std::out_of_range for one.
    std::array<bool, 4> Half{};
    std::map<int, std::string> Captions;
    /// What the parts asked of the run, in order.
    std::vector<std::string> Calls;

    // LibraryModified reports LibModified or the library's own flag, so a test can raise the
    // library mark without editing Lib.
    TBankMarks Marks{TBankMarksHooks{
        .ShowTabCaption = [this](int tab, const std::string& caption) { Captions[tab] = caption; },
        .ForgetHalfFetched =
            [this](int n) {
                if (n >= 0 && n < 4) {
                    Half[static_cast<size_t>(n)] = false;
                }
            },
        .LibraryModified = [this] { return LibModified || Lib.Modified(); }}};

    TChangeHistory History{
        TChangeRecords{Ctx, UserBanks(), Bank(Rom), Lib, Marks, Dialogs},
        TChangeHooks{.Running = [this] { return Runs; },
                     .Filling = [this](const TPatchBank& bank) { return &bank == Filled; },
                     .CloseEditors = [this] { Calls.push_back("close editors"); },
                     .RomBankLabel = [this] { return RomLabel; },
                     .ShowRomBankLabel =
                         [this](const std::string& text) {
                             // Stores the text so that the RomBankLabel hook reads back whatever
                             // was last shown.
                             RomLabel = text;
                             Calls.push_back("rom label " + text);
                         },
                     .ReapplyLibraryFilter = [this] { Calls.push_back("filter"); },
                     .UpdateSelectionButtons = [this] { Calls.push_back("selection buttons"); },
                     .Changed = [this] { Calls.push_back("changed"); }}};

    TBankFiles Files{
        TBankFileRecords{World, UserBanks(), Bank(Rom), Marks, Section, Folders, Dialogs},
        TBankFileHooks{
            .CommitUndoStep =
                [this](const std::string& label) {
                    // It is logged before forwarding, so Calls shows this request ahead of
                    // anything History asks for in turn.
                    Calls.push_back("step " + label);
                    History.CommitUndoStep(label);
                },
            .AbsorbUndoState =
                [this] {
                    Calls.push_back("absorb");
                    History.AbsorbUndoState();
                },
            .ClearUndoHistory =
                [this] {
                    Calls.push_back("clear history");
                    History.ClearUndoHistory();
                },
            .SelectRxView = [this](int n) { Calls.push_back("rx view " + std::to_string(n)); },
            .ShowRomBankLabel =
                [this](const std::string& text) {
                    RomLabel = text;
                    Calls.push_back("rom label " + text);
                },
            .HalfFetched = [this](int n) { return Half.at(static_cast<size_t>(n)); },
            .SetHalfFetched = [this](int n,
                                     bool half) { Half.at(static_cast<size_t>(n)) = half; }}};
};

} // namespace velcora::test
