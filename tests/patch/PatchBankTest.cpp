// The bank: clipboard paste and delete with the hidden extension, swap, selection, and the
// bank and all-banks files.
#include "AllBanks.h"
#include "ByteStream.h"
#include "DumpBuilder.h"
#include "PatchMessages.h"
#include "Recorders.h"
#include "SafeFile.h"
#include "TempDir.h"

#include <cstring>
#include <gtest/gtest.h>

using namespace velcora;
using namespace velcora::test;

namespace {

// Every slot holds a distinct patch, named by the slot it started in ("Slt:nnn").
class BankTest : public ::testing::Test {
protected:
    // Each slot below HiddenEnd gets a distinct seed and the name of its own slot. That covers the
    // 128 shown slots and the hidden extension above them, which these tests use up to slot 255.
    // View records which shown rows the bank reports as changed.
    BankTest() {
        for (int i = 0; i < TPatchBank::HiddenEnd; ++i) {
            TMadeDump made;
            made.Seed = 100 + static_cast<uint32_t>(i);
            made.Name = Label(i);
            W.Fill(Bank.Slot(i), made);
        }
        Bank.SetListener(&View);
    }

    // The result is 16 characters, for example "Slt:007" followed by nine spaces, the width of the
    // other patch names in these tests.
    static std::string Label(int i) {
        char name[32];
        std::snprintf(name, sizeof name, "Slt:%03d", i);
        return std::string(name) + std::string(9, ' ');
    }
    // Which original slot's patch slot i now holds ("" for the blank patch).
    std::string Origin(int i) {
        // For "Slt:007         ", substr(4, 3) gives "007", the slot the patch started in.
        const std::string& n = Bank.Slot(i).Name();
        return n == W.Blank.Name() ? "blank" : n.substr(4, 3);
    }
    void Mark(std::initializer_list<int> slots) {
        for (int s : slots) {
            Bank.Slot(s).SetSelected(true);
        }
    }
    // The selection is cleared after copying, so that the next Mark starts from nothing marked.
    void ToClipboard(std::initializer_list<int> slots) {
        Mark(slots);
        Bank.CopySelection();
        Bank.DeselectAll();
    }
    // Joins each slot's dump bytes and its selected flag for slots below TotalSlots - 1, so one
    // comparison shows whether any patch or mark changed.
    std::vector<uint8_t> Snapshot() {
        std::vector<uint8_t> all;
        for (int i = 0; i < TPatchBank::TotalSlots - 1; ++i) {
            const auto b = Bank.Slot(i).Dump().Bytes();
            all.insert(all.end(), b.begin(), b.end());
            all.push_back(Bank.Slot(i).Selected());
        }
        return all;
    }

    TTestWorld W;
    TPatchBank Bank{W.Ctx, 2, "User 2", true};
    TBankRecorder View;
};

// Three digits with leading zeros, the same form Origin returns.
std::string Num(int i) {
    char s[8];
    std::snprintf(s, sizeof s, "%03d", i);
    return s;
}

} // namespace

// The clipboard follows slot order, not the order of marking: marking 40, 3 and 7 puts slot 3
// first and slot 40 last. The copies keep their selected flag.
TEST_F(BankTest, CopyTakesTheMarkedSlotsInOrder) {
    Mark({40, 3, 7});
    Bank.CopySelection();
    ASSERT_EQ(W.World.Clipboard().Count(), 3);
    EXPECT_EQ(W.Clip.Slot(0).Name(), Label(3));
    EXPECT_EQ(W.Clip.Slot(2).Name(), Label(40));
    EXPECT_TRUE(W.Clip.Slot(0).Selected());
}

// Three patches go in at 126, 127 and 128, and the old slot 126 moves to 129. Every later patch
// moves down three places, so slot 252 ends at 255 and 253 to 255 fall off. Only rows 126 and 127
// are reported, since rows past 127 are hidden.
TEST_F(BankTest, PushdownPasteAtSlot126) {
    ToClipboard({0, 1, 2});
    Mark({126});
    View.Rows.clear();
    Bank.Paste(TInsertMode::Pushdown);
    EXPECT_EQ(Origin(126), "000");
    EXPECT_EQ(Origin(127), "001");
    EXPECT_EQ(Origin(128), "002");
    EXPECT_EQ(Origin(129), "126");
    EXPECT_EQ(Origin(130), "127");
    EXPECT_EQ(Origin(255), "252") << "patches beyond slot 255 are lost";
    EXPECT_EQ(View.Rows, (std::set<int>{126, 127}));
}

// Overwrite writes the five patches into slots 10 to 14 and leaves them marked. The second mark at
// 40 is ignored, and it is cleared.
TEST_F(BankTest, OverwritePasteFromTheFirstMarkedSlot) {
    ToClipboard({60, 61, 62, 63, 64});
    Mark({10, 40});
    Bank.Paste(TInsertMode::Overwrite);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(Origin(10 + i), Num(60 + i));
        EXPECT_TRUE(Bank.Slot(10 + i).Selected());
    }
    EXPECT_EQ(Origin(15), "015");
    EXPECT_EQ(Origin(40), "040");
    EXPECT_FALSE(Bank.Slot(40).Selected());
}

// With nothing marked, the paste lands at slot 128, so no shown slot changes and no row is
// reported.
TEST_F(BankTest, PasteWithoutMarkLandsInTheHiddenExtension) {
    ToClipboard({5, 6});
    View.Rows.clear();
    Bank.Paste(TInsertMode::Overwrite);
    EXPECT_EQ(Origin(128), "005");
    EXPECT_EQ(Origin(129), "006");
    EXPECT_TRUE(View.Rows.empty());
    for (int i = 0; i < 128; ++i) {
        EXPECT_EQ(Origin(i), Num(i));
    }
}

TEST_F(BankTest, PasteWithEmptyClipboardChangesNothing) {
    Mark({3});
    const auto before = Snapshot();
    Bank.Paste(TInsertMode::Pushdown);
    EXPECT_EQ(Snapshot(), before);
}

// Every patch rises one slot, so the one from 128 becomes visible at 127 and slot 255 receives the
// blank.
TEST_F(BankTest, PullUpDeleteOfSlot0BringsBackTheHiddenPatch) {
    Mark({0});
    Bank.DeleteSelected(TDeleteMode::PullUp);
    for (int i = 0; i < 127; ++i) {
        EXPECT_EQ(Origin(i), Num(i + 1));
    }
    EXPECT_EQ(Origin(127), "128");
    EXPECT_EQ(Origin(254), "255");
    EXPECT_EQ(Origin(255), "blank");
}

// Patches between deleted slots rise by the number deleted above them: 5 to 8 rise two places
// (slot 6 holds 008), and 10 onward rise three (slot 7 holds 010). This leaves three blanks at the
// end and clears every mark.
TEST_F(BankTest, PullUpDeleteOfSeveralSlots) {
    Mark({3, 4, 9});
    Bank.DeleteSelected(TDeleteMode::PullUp);
    EXPECT_EQ(Origin(2), "002");
    EXPECT_EQ(Origin(3), "005");
    EXPECT_EQ(Origin(6), "008");
    EXPECT_EQ(Origin(7), "010");
    EXPECT_EQ(Origin(252), "255");
    for (int i : {253, 254, 255}) {
        EXPECT_EQ(Origin(i), "blank");
    }
    for (int i = 0; i < TPatchBank::HiddenEnd; ++i) {
        EXPECT_FALSE(Bank.Slot(i).Selected()) << i;
    }
}

TEST_F(BankTest, PutBlankDeleteKeepsEveryOtherSlot) {
    Mark({3, 9});
    Bank.DeleteSelected(TDeleteMode::PutBlank);
    for (int i = 0; i < TPatchBank::HiddenEnd; ++i) {
        EXPECT_EQ(Origin(i), i == 3 || i == 9 ? "blank" : Num(i)) << i;
        EXPECT_FALSE(Bank.Slot(i).Selected());
    }
}

TEST_F(BankTest, AMarkedPatchRisingFromSlot128IsDeletedInTheSamePass) {
    ToClipboard({0, 1, 2});
    Mark({127});
    Bank.Paste(TInsertMode::Overwrite); // 127, 128 and 129 hold the marked copies
    Bank.DeleteSelected(TDeleteMode::PullUp);
    // The copy from 128 rises into 127 still marked and goes too; the one from 129 passed
    // through slot 128 on the first pull and lost its mark there.
    EXPECT_EQ(Origin(126), "126");
    EXPECT_EQ(Origin(127), "002");
    EXPECT_FALSE(Bank.Slot(127).Selected());
    EXPECT_EQ(Origin(128), "130");
}

// After the swap, every shown slot's packet 3 holds 0x7F in the byte before its last.
TEST_F(BankTest, SwapExchangesTwoSlotsAndMarksEveryChecksum) {
    Mark({4, 90});
    EXPECT_TRUE(Bank.SwapTwo());
    EXPECT_EQ(Origin(4), "090");
    EXPECT_EQ(Origin(90), "004");
    for (int i = 0; i < 128; ++i) {
        const auto p = Bank.Slot(i).Dump().Packet(3, W.Ctx.Sizes);
        EXPECT_EQ(p[p.size() - 2], 0x7F) << i;
    }
}

// Zero, one or three marks make SwapTwo return false with the bank and its marks unchanged.
TEST_F(BankTest, SwapNeedsExactlyTwoMarkedSlots) {
    for (auto marks : {std::vector<int>{}, std::vector<int>{1}, std::vector<int>{1, 2, 3}}) {
        Bank.DeselectAll();
        for (int m : marks) {
            Bank.Slot(m).SetSelected(true);
        }
        const auto before = Snapshot();
        EXPECT_FALSE(Bank.SwapTwo());
        EXPECT_EQ(Snapshot(), before);
    }
}

// BuildSelection(true) lists the marked slots in ascending order; false lists all 128 shown slots.
// SelectAll counts only those 128.
TEST_F(BankTest, SelectionListAndCount) {
    Mark({9, 2});
    Bank.BuildSelection(true);
    EXPECT_EQ(Bank.Selection(), (std::vector<int>{2, 9}));
    Bank.BuildSelection(false);
    EXPECT_EQ(Bank.SelectionCount(), 128);
    Bank.SelectAll();
    EXPECT_EQ(Bank.SelectedCount(), 128);
    Bank.DeselectAll();
    EXPECT_EQ(Bank.CountSelected(), 0);
}

// Each dump in the file is 1607 bytes. The dump at 17 * 1607 carries slot 17 at byte 7, bank 2 at
// byte 8 and device id 5 at byte 3.
TEST_F(BankTest, SaveAddressesEverySlotToItself) {
    TTempDir dir;
    const std::string path = dir.File("b.syx");
    W.World.SetDeviceId(5);
    ASSERT_TRUE(Bank.SaveFile(path, false).Ok);
    EXPECT_EQ(Bank.FileName(), path);
    const auto bytes = ReadBytes(path);
    ASSERT_EQ(bytes.size(), 128u * 1607u);
    const size_t at17 = 17 * 1607;
    EXPECT_EQ(bytes[at17 + 7], 17);
    EXPECT_EQ(bytes[at17 + 8], 2);
    EXPECT_EQ(bytes[at17 + 3], 5);
    EXPECT_EQ(bytes[at17 + 33], 0);
}

// Every loaded dump takes this bank's number, 2, in byte 8. Slots 128 to 255 each receive a copy
// of the last dump, and all 128 shown rows are reported.
TEST_F(BankTest, LoadFillsTheSlotsAndTheHiddenExtension) {
    TTempDir dir;
    const std::string path = dir.File("b.syx");
    WriteBytes(path, MakeDumps(W.Ctx.Sizes, 128, 5000));
    W.World.SetCurUserBank(2);
    ASSERT_TRUE(Bank.LoadFile(path).Ok);
    EXPECT_EQ(Bank.FileName(), path);
    EXPECT_EQ(Bank.Slot(77).Name(), "Tst:Patch 077   ");
    EXPECT_EQ(Bank.Slot(77).Dump().Slot(0)[8], 2);
    for (int i = 128; i < 256; ++i) {
        EXPECT_EQ(Bank.Slot(i).Name(), "Tst:Patch 127   ") << i;
    }
    EXPECT_EQ(View.Rows.size(), 128u);
    const auto p = Bank.Slot(0).Dump().Packet(7, W.Ctx.Sizes);
    EXPECT_EQ(p[p.size() - 2], 0x7F) << "the view's refresh marks the checksums";
}

// Sixty-four whole dumps fill slots 0 to 63, and slot 64 keeps its fixture patch.
TEST_F(BankTest, AFileOfFewerWholeDumpsLoadsThoseSlots) {
    TTempDir dir;
    const std::string path = dir.File("b.syx");
    WriteBytes(path, MakeDumps(W.Ctx.Sizes, 64, 5000));
    ASSERT_TRUE(Bank.LoadFile(path).Ok);
    EXPECT_EQ(Bank.Slot(63).Name(), "Tst:Patch 063   ");
    EXPECT_EQ(Origin(64), "064");
}

TEST_F(BankTest, BadFilesAreRefusedWithAMessageAndChangeNothing) {
    TTempDir dir;
    const auto bank = MakeDumps(W.Ctx.Sizes, 128, 5000);
    auto truncated = bank;
    truncated.resize(truncated.size() - 700);
    auto damaged = bank;
    damaged[50 * 1607 + 36 + 254] = 0x00; // packet 1 of dump 51 loses its F7
    // Packet 3 of dump 52 still ends in F7 but is not a preset packet: the writers would not
    // write it back, so taking it would lose it at the next save.
    auto unframed = bank;
    unframed[51 * 1607 + 36 + 2 * 255 + 4] = 0x10;
    TMadeDump notEmu;
    notEmu.Emu = false;
    struct Case {
        const char* What;
        std::vector<uint8_t> Bytes;
        bool Error;
        std::string Message;
    };
    const Case cases[] = {
        {"empty", {}, false, msg::EmptyFile},
        {"another model", MakeDumps(TDumpSizes::ForModelClass(TModelClass::CommandStation), 128),
         false, msg::DifferentSynth},
        {"not E-mu", MakeDump(W.Ctx.Sizes, notEmu), true, msg::NotProteusFile},
        {"shorter than one dump", std::vector<uint8_t>(bank.begin(), bank.begin() + 900), false,
         msg::DifferentSynth},
        {"ends inside a dump", truncated, false, msg::TruncatedFile},
        {"a damaged dump", damaged, false, msg::DamagedPreset(51)},
        {"a packet without its preset framing", unframed, false, msg::DamagedPreset(52)},
    };
    // The marked slot shows that a refused file leaves marks as they were, along with the patches
    // and the empty file name.
    Mark({1});
    const auto before = Snapshot();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        const std::string path = dir.File("bad.syx");
        WriteBytes(path, c.Bytes);
        ExpectRefused(Bank.LoadFile(path), c.Message, c.Error);
        EXPECT_EQ(Snapshot(), before);
        EXPECT_EQ(Bank.FileName(), "");
    }
}

// A missing file is refused with CantOpenBank and changes nothing.
TEST_F(BankTest, AFileThatCannotBeOpened) {
    TTempDir dir;
    const auto before = Snapshot();
    ExpectRefused(Bank.LoadFile(dir.File("missing.syx")), msg::CantOpenBank);
    EXPECT_EQ(Snapshot(), before);
    EXPECT_EQ(Bank.FileName(), "");
    // A remembered file that is gone is passed over without a word.
    const TLoadOutcome remembered = Bank.LoadFileByName(dir.File("missing.syx"));
    EXPECT_FALSE(remembered.Ok);
    EXPECT_EQ(remembered.Message, "");
}

// Bank n reads its path from the "UserBank<n>" setting and the ROM bank from "RomBank". A bank
// without a setting returns and keeps NoBankFile. The ROM path is returned with loaded.Ok false
// and its slots stay blank. Settings are only read, never written.
TEST(BankDefaults, StartUpLoadFollowsTheSettings) {
    TTestWorld w;
    TTempDir dir;
    TMapSettings settings;
    w.World.SetSettings(&settings);
    const std::string path = dir.File("u1.syx");
    WriteBytes(path, MakeDumps(w.Ctx.Sizes, 128));
    settings.Values["UserBank1"] = path;
    settings.Values["RomBank"] = path;

    TPatchBank user0(w.Ctx, 0, "User 0", true);
    TPatchBank user1(w.Ctx, 1, "User 1", true);
    TPatchBank rom(w.Ctx, TPatchBank::RomBankNumber, "ROM", true);
    EXPECT_EQ(rom.SettingsKey(), "RomBank");
    EXPECT_EQ(user1.SettingsKey(), "UserBank1");

    TLoadOutcome loaded;
    EXPECT_EQ(user0.LoadDefaultFile(loaded), TPatchBank::NoBankFile);
    EXPECT_EQ(user0.FileName(), TPatchBank::NoBankFile);
    EXPECT_EQ(user1.LoadDefaultFile(loaded), path);
    EXPECT_TRUE(loaded.Ok);
    EXPECT_EQ(user1.Slot(5).Name(), "Tst:Patch 005   ");
    EXPECT_EQ(user1.FileName(), path);
    EXPECT_EQ(rom.LoadDefaultFile(loaded), path);
    EXPECT_FALSE(loaded.Ok);
    EXPECT_EQ(rom.Slot(5).Name(), w.Blank.Name()) << "the ROM bank file is only remembered";
    EXPECT_TRUE(settings.Written.empty());
}

TEST(BankReset, EverySlotBecomesTheBlankPatch) {
    TTestWorld w;
    TPatchBank bank(w.Ctx, 0, "User 0", true);
    w.Fill(bank.Slot(3), {});
    bank.Reset();
    EXPECT_EQ(bank.Slot(3).Name(), w.Blank.Name());
}

class AllBanksTest : public ::testing::Test {
protected:
    // Bank n, slot i is named "Bn:iii", with Low set to i and High set to n. After reading back,
    // byte 8 of each dump's first slot equals its bank number.
    AllBanksTest() {
        for (int n = 0; n < 4; ++n) {
            Users[static_cast<size_t>(n)] =
                std::make_unique<TPatchBank>(W.Ctx, n, "User " + std::to_string(n), true);
            Banks[static_cast<size_t>(n)] = Users[static_cast<size_t>(n)].get();
            for (int i = 0; i < 128; ++i) {
                TMadeDump made;
                made.Seed = static_cast<uint32_t>(n * 1000 + i);
                made.Name = "B" + std::to_string(n) + ":" + Num(i);
                made.Low = static_cast<uint8_t>(i);
                made.High = static_cast<uint8_t>(n);
                W.Fill(Banks[static_cast<size_t>(n)]->Slot(i), made);
            }
        }
    }
    TTestWorld W;
    std::array<std::unique_ptr<TPatchBank>, 4> Users;
    TUserBanks Banks{};
    // The ROM bank is not part of Banks, so it shows that reading an all-banks file leaves it
    // alone.
    TPatchBank Rom{W.Ctx, TPatchBank::RomBankNumber, "ROM", true};
    TTempDir Dir;
};

// The file holds 512 dumps of 1607 bytes, and saving records its path in Ctx.AllBanksFile. Reading
// it back restores bank 0's overwritten slot 0 and leaves CurUserBank at 1.
TEST_F(AllBanksTest, SaveThenLoadGivesEveryBankItsDumps) {
    const std::string path = Dir.File("all.syx");
    ASSERT_TRUE(SaveAllBanksFile(W.World, Banks, path, false).Ok);
    EXPECT_EQ(W.Ctx.AllBanksFile, path);
    const auto bytes = ReadBytes(path);
    ASSERT_EQ(bytes.size(), 512u * 1607u);

    // Swap the order of banks 0 and 3 in memory, then load the file back.
    W.Fill(Banks[0]->Slot(0), {});
    W.World.SetCurUserBank(1);
    const std::string romName = Rom.Slot(0).Name();
    ASSERT_TRUE(ReadAllBanksFile(W.Ctx, Banks, path).Ok);
    EXPECT_EQ(W.Ctx.CurUserBank, 1);
    for (int n = 0; n < 4; ++n) {
        EXPECT_EQ(Banks[static_cast<size_t>(n)]->Slot(0).Name().substr(0, 6),
                  "B" + std::to_string(n) + ":000");
        EXPECT_EQ(Banks[static_cast<size_t>(n)]->Slot(9).Dump().Slot(0)[8], n);
    }
    EXPECT_EQ(Rom.Slot(0).Name(), romName);
}

// A file cut short, an empty file and one of Audity-sized dumps are each refused, and bank 0 stays
// as filled. Reading the cut bytes directly through ReadAllBanks is refused the same way.
TEST_F(AllBanksTest, BadFilesChangeNoBank) {
    auto truncated = MakeDumps(W.Ctx.Sizes, 300);
    truncated.resize(truncated.size() - 10);
    const std::string path = Dir.File("bad.syx");
    const std::string before = Banks[3]->Slot(127).Name();
    for (auto [bytes, message] :
         {std::pair{truncated, msg::TruncatedFile},
          std::pair{std::vector<uint8_t>(), msg::EmptyFile},
          std::pair{MakeDumps(TDumpSizes::ForModelClass(TModelClass::Audity), 512),
                    msg::DifferentSynth}}) {
        WriteBytes(path, bytes);
        ExpectRefused(ReadAllBanksFile(W.Ctx, Banks, path), message);
        EXPECT_EQ(Banks[0]->Slot(0).Name().substr(0, 6), "B0:000");
    }
    ExpectRefused(ReadAllBanks(W.Ctx, Banks, truncated), msg::TruncatedFile);
    EXPECT_EQ(Banks[3]->Slot(127).Name(), before);
}

// The all-banks save writes the preset number a dump holds, here 9 and 9, but writes the current
// device id. A failed save reports ENOENT and keeps the previous AllBanksFile.
TEST_F(AllBanksTest, SaveWritesDumpsAsHeldAndTellsWhyNot) {
    Banks[1]->Slot(4).SetPresetNumber(9, 9);
    W.World.SetDeviceId(0x7E);
    const std::string path = Dir.File("EndBanks1.syx");
    ASSERT_TRUE(SaveAllBanksFile(W.World, Banks, path, false).Ok);
    const auto bytes = ReadBytes(path);
    const size_t at = (128 + 4) * 1607;
    EXPECT_EQ(bytes[at + 7], 9);
    EXPECT_EQ(bytes[at + 8], 9);
    EXPECT_EQ(bytes[at + 3], 0x7E);
    EXPECT_EQ(W.Ctx.AllBanksFile, path);

    const TSaveOutcome failed =
        SaveAllBanksFile(W.World, Banks, Dir.File("no/such/folder.syx"), false);
    EXPECT_FALSE(failed.Ok);
    EXPECT_EQ(failed.Error, msg::CantSave(Dir.File("no/such/folder.syx"), std::strerror(ENOENT)));
    EXPECT_EQ(W.Ctx.AllBanksFile, path);
}
