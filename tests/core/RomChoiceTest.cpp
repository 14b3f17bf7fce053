// The ROM tab's choices on their own: the transfers, the synth's channel and the focus are
// recording hooks, the synth record says which ROMs it holds, the dialogs are scripted.
#include "RomChoice.h"

#include "DumpBuilder.h"
#include "RecordingSynthLink.h"
#include "RecordingView.h"
#include "Synth.h"
#include "SysexMessages.h"

#include <gtest/gtest.h>
#include <vector>

using namespace velcora;
using namespace velcora::test;

namespace {

using TBytes = std::vector<uint8_t>;

/// What the ROM tab asked of the transfers.
struct TRomGet {
    // The -1 defaults and false mark nothing asked. The defaulted == lets whole vectors of
    // requests be compared in EXPECT_EQ.
    int RomIndex = -1;
    int BankNo = -1;
    bool ViaEditBuffer = false;
    bool operator==(const TRomGet&) const = default;
};

struct TRig {
    // Wires each hook to a recorder on the rig. The channel is fixed at 5 and the view to focus at
    // 3, so tests can look for those values.
    TRig() {
        // Two ROMs: the first with eight banks, the second with two.
        Synth.RomCount = 2;
        Synth.Roms[0] = TRomRec{0x0A01, 8, 0, "Composer"};
        Synth.Roms[1] = TRomRec{0x0B02, 2, 0, "Orchestral"};
        TRomChoiceHooks h;
        // Returns the rig's Refused flag, so a test can act as if another transfer job were
        // running.
        h.TransferRefused = [this] { return Refused; };
        h.ChooseRomBank = [this](int bankNo) { Chosen.push_back(bankNo); };
        h.PrepareRomGet = [this](int romIndex, int bankNo, bool viaEditBuffer) {
            Prepared.push_back({romIndex, bankNo, viaEditBuffer});
        };
        h.StartRomGet = [this] { ++Started; };
        h.SynthChannel = [] { return uint8_t{5}; };
        h.SendShort = [this](uint8_t status, uint8_t data1, uint8_t data2) {
            Short.push_back({status, data1, data2});
        };
        h.FocusView = [] { return 3; };
        // Built last, since it takes references to the views, the context, the dialogs, the synth
        // record and the ROM bank, all set up above.
        Choice = std::make_unique<TRomChoice>(Views, W.Ctx, W.Dialogs, Synth, Rom, std::move(h));
    }
    /// The ROM bank as a fetch leaves it: every slot named.
    void FillRom() {
        for (int slot = 0; slot < TPatchBank::SlotCount; ++slot) {
            TMadeDump made;
            // Seed slot + 1 makes each slot's dump differ, and MadeName gives each slot its own
            // name.
            made.Seed = static_cast<uint32_t>(slot + 1);
            made.Name = MadeName(slot);
            W.Fill(Rom.Slot(slot), made);
        }
    }

    TTestWorld W;
    TRecordingSynthLink Link;
    TSynth Synth{Link};
    TRecordingView View;
    TRecordedViews Views{View};
    TPatchBank Rom{W.Ctx, TPatchBank::RomBankNumber, "ROM", true};
    bool Refused = false;
    std::vector<int> Chosen;
    std::vector<TRomGet> Prepared;
    int Started = 0;
    std::vector<TBytes> Short;
    std::unique_ptr<TRomChoice> Choice;
};

} // namespace

TEST(RomChoice, TheRomListFillsTheBankListAndStartsAtItsFirstBank) {
    const struct {
        int Rom;
        size_t Banks;
        int Selected;
    } cases[] = {{0, 8, 0}, {1, 2, 0}, {2, 0, -1}, {-1, 0, -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Rom);
        TRig rig;
        // Chooses bank 5 first, to show that a ROM change resets the bank index to 0.
        rig.Choice->RomBankListChange(5);
        rig.Choice->RomListChange(c.Rom);
        EXPECT_EQ(rig.Choice->RomIndex(), c.Rom);
        EXPECT_EQ(rig.Choice->RomBankListIndex(), 0);
        EXPECT_EQ(rig.View.RomBankList.size(), c.Banks);
        EXPECT_EQ(rig.View.RomBankSelected, c.Selected);
        if (c.Banks > 0) {
            EXPECT_EQ(rig.View.RomBankList.front(), "Bank 0");
        }
        // The bank list's first entry is selected without choosing it again.
        EXPECT_EQ(rig.Chosen, std::vector<int>{5});
    }
}

// Banks 0 to 3 are fetched directly, while 4 and higher, and -1, go through the edit buffer. Every
// bank change is passed on to ChooseRomBank and shown in the view.
TEST(RomChoice, TheBankChosenSetsTheMethodAndReachesTheTransfers) {
    TRig rig;
    const struct {
        int Bank;
        TLoadMethod Method;
    } banks[] = {{0, TLoadMethod::DirectRom},  {3, TLoadMethod::DirectRom},
                 {4, TLoadMethod::EditBuffer}, {7, TLoadMethod::EditBuffer},
                 {2, TLoadMethod::DirectRom},  {-1, TLoadMethod::EditBuffer}};
    std::vector<int> chosen;
    for (const auto& b : banks) {
        rig.Choice->RomBankListChange(b.Bank);
        chosen.push_back(b.Bank);
        EXPECT_EQ(rig.Choice->LoadMethod(), b.Method) << b.Bank;
        EXPECT_EQ(rig.View.LoadMethod, b.Method) << b.Bank;
        EXPECT_EQ(rig.Choice->RomBankListIndex(), b.Bank);
    }
    EXPECT_EQ(rig.Chosen, chosen);
}

TEST(RomChoice, TheMethodClickTakesOnlyItsTwoItemsAndGivesTheFocusBack) {
    const struct {
        int Item;
        TLoadMethod Method;
    } cases[] = {{0, TLoadMethod::EditBuffer},
                 {1, TLoadMethod::DirectRom},
                 {2, TLoadMethod::DirectRom},
                 {-1, TLoadMethod::DirectRom}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Item);
        TRig rig;
        // Item 0 is the edit buffer, and any other item, including 2 and -1, means direct. The
        // focus goes back to the view given by the FocusView hook.
        rig.Choice->LoadMethodClick(c.Item);
        EXPECT_EQ(rig.Choice->LoadMethod(), c.Method);
        EXPECT_EQ(rig.View.FocusedView, 3);
        EXPECT_FALSE(rig.View.LoadMethod) << "the window already shows what was clicked";
    }
}

TEST(RomChoice, GettingARomBankNeedsAKnownRomAndNoOtherJob) {
    const struct {
        const char* What;
        int RomCount;
        int Rom;
        bool Refused;
        bool Warned;
    } cases[] = {
        {"no ROM told yet", 0, 0, false, true},  {"a ROM beyond the list", 2, 2, false, true},
        {"no ROM chosen", 2, -1, false, true},   {"more ROMs told than held", 9, 4, false, true},
        {"another job runs", 2, 1, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        TRig rig;
        rig.Synth.RomCount = c.RomCount;
        rig.Choice->RomListChange(c.Rom);
        rig.Choice->ShowLabel("Rom.syx");
        rig.Rom.Slot(9).SetSelected(true);
        rig.Refused = c.Refused;
        if (c.Warned) {
            rig.W.Dialogs.ExpectMessage(TMessageKind::Warning, TRomChoice::NoRomKnown);
        }
        rig.Choice->GetBankClick();
        // ScriptDone holds when the scripted warning was shown, and, in the refused case, when no
        // message at all was asked.
        EXPECT_TRUE(rig.W.Dialogs.ScriptDone());
        EXPECT_TRUE(rig.Prepared.empty());
        EXPECT_EQ(rig.Started, 0);
        EXPECT_TRUE(rig.Short.empty());
        EXPECT_EQ(rig.Choice->Label(), "Rom.syx");
        EXPECT_TRUE(rig.Rom.Slot(9).Selected());
    }
}

TEST(RomChoice, ARomBankIsFetchedDirectlyOrThroughTheEditBuffer) {
    const struct {
        const char* What;
        int Rom;
        int Bank;
        std::optional<int> MethodClick;
        // Without a click the method follows the bank: bank 2 is fetched directly and bank 6
        // through the edit buffer. A click overrides that in either direction.
        bool ViaEditBuffer;
    } cases[] = {
        {"a low bank, directly", 0, 2, std::nullopt, false},
        {"a high bank, through the edit buffer", 0, 6, std::nullopt, true},
        {"a low bank, through the edit buffer as chosen", 1, 1, 0, true},
        {"a high bank, directly as chosen", 0, 5, 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        TRig rig;
        rig.Choice->RomListChange(c.Rom);
        rig.Choice->RomBankListChange(c.Bank);
        if (c.MethodClick) {
            rig.Choice->LoadMethodClick(*c.MethodClick);
        }
        rig.Rom.Slot(9).SetSelected(true);
        rig.Choice->GetBankClick();
        EXPECT_EQ(rig.Prepared, (std::vector<TRomGet>{{c.Rom, c.Bank, c.ViaEditBuffer}}));
        EXPECT_EQ(rig.Started, 1);
        EXPECT_EQ(rig.Choice->Label(), "From synth");
        EXPECT_EQ(rig.View.RomFile, "From synth");
        // Starting a fetch clears the slot selection, and the label turns to "From synth".
        EXPECT_FALSE(rig.Rom.Slot(9).Selected()) << "the whole bank is fetched";
        std::vector<TBytes> select;
        // Only the edit-buffer path sends anything at once. RomBankSelect turns the ROM's id and
        // the bank into MSB and LSB values, and BankSelect puts them on channel 5. Each message is
        // compared as its three bytes.
        if (c.ViaEditBuffer) {
            // The bank select names the ROM and its bank, on the synth's channel.
            const auto values =
                sysex::RomBankSelect(rig.Synth.Roms[static_cast<size_t>(c.Rom)].Id, c.Bank);
            for (const auto& m : sysex::BankSelect(5, values.Msb, values.Lsb)) {
                select.push_back({m[0], m[1], m[2]});
            }
        }
        EXPECT_EQ(rig.Short, select);
    }
}

TEST(RomChoice, TheOriginHoldsWhileTheNamesAreThoseTheFetchLeft) {
    TRig rig;
    EXPECT_FALSE(rig.Choice->Origin()) << "nothing fetched yet";
    rig.Choice->RomListChange(1);
    rig.FillRom();
    // The bank is the argument, and the ROM index is the one chosen at this moment, 1.
    rig.Choice->NoteOrigin(1);
    ASSERT_TRUE(rig.Choice->Origin());
    EXPECT_EQ(rig.Choice->Origin()->RomIndex, 1);
    EXPECT_EQ(rig.Choice->Origin()->Bank, 1);

    // Another ROM chosen since does not change what the bank holds.
    rig.Choice->RomListChange(0);
    ASSERT_TRUE(rig.Choice->Origin());
    EXPECT_EQ(rig.Choice->Origin()->RomIndex, 1);

    TPatchRec fetched;
    rig.Rom.Slot(127).CopyTo(fetched);
    // A single renamed slot is enough to make the origin no longer hold.
    rig.Rom.Slot(127).SetName("Ren:Renamed     ", rig.W.Ctx.Sizes);
    EXPECT_FALSE(rig.Choice->Origin()) << "a name changed";
    fetched.CopyTo(rig.Rom.Slot(127));
    // The origin is checked against the slots' current names each time, so restoring the fetched
    // name brings it back.
    EXPECT_TRUE(rig.Choice->Origin()) << "the names are those fetched again (an undo)";

    // ForgetOrigin clears the origin even though the names still match.
    rig.Choice->ForgetOrigin();
    EXPECT_FALSE(rig.Choice->Origin());
}
