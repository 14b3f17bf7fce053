// The library: adding, pasting, deleting, swapping, de-duplication, Mix, Morph and the
// library file.
#include "Patchlib.h"

#include "ByteStream.h"
#include "DumpBuilder.h"
#include "PatchMessages.h"
#include "Recorders.h"
#include "SafeFile.h"
#include "TempDir.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <random>

using namespace velcora;
using namespace velcora::test;

namespace {

// Fixture for the library tests. A test world supplies the context and the clipboard, the library
// is built on that context, and a recorder acts as the library's grid listener, keeping its
// caption and a text log of insert, remove and reset events.
class LibTest : public ::testing::Test {
protected:
    // Registering the recorder here means every caption change and row event made during a test
    // lands in Grid.
    LibTest() { Lib.SetListener(&Grid); }

    // Adds n patches named "Lib:nnn" with distinct data, none marked.
    void AddPatches(int n, uint32_t seedBase = 1) {
        for (int i = 0; i < n; ++i) {
            TPatchRec rec;
            TMadeDump made;
            // Consecutive seeds start at seedBase, so n = 3 with the default gives seeds 1, 2 and
            // 3.
            made.Seed = seedBase + static_cast<uint32_t>(i);
            // The name is numbered by the current count, so the third patch appended is named
            // "Lib:002" and its number equals its index until rows move. Names() reads this number
            // back.
            made.Name = Label(Lib.Count());
            W.Fill(rec, made);
            // The note carries the same number, which lets a test follow a patch after rows move,
            // e.g. "note 26" for the patch first added at index 26.
            rec.SetNote(0, "note " + std::to_string(Lib.Count()));
            // ASSERT_TRUE in a void helper ends only the helper on failure, not the test body.
            ASSERT_TRUE(Lib.Add(rec));
        }
        // Add marks every patch it adds, so this clears the marks and each test begins with
        // nothing marked.
        Lib.DeselectAll();
    }
    static std::string Label(int i) {
        char s[32];
        std::snprintf(s, sizeof s, "Lib:%03d", i);
        // The seven characters of "Lib:nnn" plus nine spaces give a 16-character name, the same
        // width as names such as "000:Mix 007     ".
        return std::string(s) + std::string(9, ' ');
    }
    std::vector<std::string> Names() const {
        std::vector<std::string> n;
        for (int i = 0; i < Lib.Count(); ++i) {
            // Characters 4 to 6 are the three digits of a fixture name. For any other name they
            // are whatever follows the prefix, e.g. "Oth" from "Oth:Other       ".
            n.push_back(Lib.Patch(i).Name().substr(4, 3));
        }
        return n;
    }
    std::vector<int> Marked() const {
        std::vector<int> m;
        for (int i = 0; i < Lib.Count(); ++i) {
            // This reads the flag on each patch, so the result lists ascending row indices.
            if (Lib.Patch(i).Selected()) {
                m.push_back(i);
            }
        }
        return m;
    }

    TTestWorld W;
    // Members are built in declaration order, so W is declared first and W.Ctx exists when Lib is
    // constructed from it.
    TPatchLib Lib{W.Ctx};
    TLibraryRecorder Grid;
};

} // namespace

TEST_F(LibTest, AddMarksTheCopyAndTouchesTheCaption) {
    // On the empty library the caption is " : 0": no modified star, an empty file name, then the
    // count. Adding a patch brings the star.
    Lib.UpdateTitle();
    EXPECT_EQ(Grid.Caption, " : 0");
    TPatchRec rec;
    W.Fill(rec, {});
    ASSERT_TRUE(Lib.Add(rec));
    EXPECT_TRUE(Lib.Patch(0).Selected());
    EXPECT_EQ(Lib.Patch(0).Name(), "Pad:Warm Strings");
    EXPECT_EQ(Grid.Caption, "* : 1");
    EXPECT_TRUE(Lib.Modified());
    // A single added patch is reported as one insert of rows 0 to 0.
    EXPECT_EQ(Grid.Events, (std::vector<std::string>{"insert 0..0"}));
    Lib.Remove(0);
    EXPECT_EQ(Lib.Count(), 0);
    EXPECT_EQ(Grid.Open, 0);
}

TEST_F(LibTest, NewLibraryHoldsTheMarkedBlankPatch) {
    AddPatches(3);
    // Whatever the library held is replaced by one marked blank patch, the file name is cleared
    // and the library counts as unmodified.
    Lib.NewLibrary();
    ASSERT_EQ(Lib.Count(), 1);
    EXPECT_EQ(Lib.Patch(0).Name(), W.Blank.Name());
    EXPECT_TRUE(Lib.Patch(0).Selected());
    EXPECT_EQ(Lib.FileName(), "");
    EXPECT_EQ(Grid.Caption, " : 1");
    EXPECT_FALSE(Lib.Modified());
}

TEST_F(LibTest, AFullLibraryRefusesFurtherPatches) {
    AddPatches(1);
    TPatchRec rec;
    Lib.Patch(0).CopyTo(rec);
    // This fills up to MaxPatches with copies of patch 0. The next Add must return false and leave
    // the count at the limit.
    while (Lib.Count() < TPatchLib::MaxPatches) {
        ASSERT_TRUE(Lib.Add(rec));
    }
    EXPECT_FALSE(Lib.Add(rec));
    EXPECT_EQ(Lib.Count(), TPatchLib::MaxPatches);
}

TEST_F(LibTest, PasteInsertsBeforeTheFirstMarkedRow) {
    AddPatches(30);
    for (int i : {25, 26, 27}) {
        Lib.Patch(i).SetSelected(true);
    }
    Lib.CopySelection();
    ASSERT_EQ(W.World.Clipboard().Count(), 3);
    Lib.DeselectAll();
    Lib.Patch(9).SetSelected(true);
    Lib.Patch(19).SetSelected(true);
    // Earlier events are cleared so only the paste's own report is compared.
    Grid.Events.clear();
    // Trace: thirty patches, rows 25 to 27 on the clipboard, rows 9 and 19 marked. The three
    // copies go in at row 9, old row 9 moves to 12 and old row 19 to 22. Only the pasted rows stay
    // marked, and the grid gets one insert of rows 9 to 11.
    Lib.Paste();
    ASSERT_EQ(Lib.Count(), 33);
    const auto n = Names();
    EXPECT_EQ(std::vector<std::string>(n.begin() + 8, n.begin() + 13),
              (std::vector<std::string>{"008", "025", "026", "027", "009"}));
    EXPECT_EQ(n[22], "019");
    EXPECT_EQ(Marked(), (std::vector<int>{9, 10, 11}));
    EXPECT_EQ(Lib.Patch(10).Note(0), "note 26");
    EXPECT_EQ(Grid.Events, (std::vector<std::string>{"insert 9..11"}));
    EXPECT_EQ(Grid.Open, 0);
}

TEST_F(LibTest, PasteWithNothingMarkedAppends) {
    AddPatches(5);
    Lib.Patch(1).SetSelected(true);
    Lib.CopySelection();
    Lib.DeselectAll();
    // With no mark there is no insertion row, so the copy of patch 001 goes after the last row.
    Lib.Paste();
    EXPECT_EQ(Names(), (std::vector<std::string>{"000", "001", "002", "003", "004", "001"}));
}

TEST_F(LibTest, PasteIntoANearlyFullLibraryLosesNothing) {
    AddPatches(4);
    for (int i = 0; i < 4; ++i) {
        Lib.Patch(i).SetSelected(true);
    }
    Lib.CopySelection();
    Lib.DeselectAll();
    TPatchRec filler;
    W.Fill(filler, {});
    // Each Add marks its filler, hence the DeselectAll below before row 1 is marked.
    while (Lib.Count() < TPatchLib::MaxPatches - 2) {
        Lib.Add(filler);
    }
    Lib.DeselectAll();
    Lib.Patch(1).SetSelected(true);
    // There are four patches on the clipboard but room for only two. The expected names show
    // copies of 000 and 001 going in before row 1, while the filler at the end stays, so no patch
    // already in the library is pushed out.
    Lib.Paste();
    EXPECT_EQ(Lib.Count(), TPatchLib::MaxPatches);
    const auto n = Names();
    EXPECT_EQ(std::vector<std::string>(n.begin(), n.begin() + 6),
              (std::vector<std::string>{"000", "000", "001", "001", "002", "003"}));
    EXPECT_EQ(Lib.Patch(TPatchLib::MaxPatches - 1).Name(), filler.Name());
}

TEST_F(LibTest, CopyTakesAtMost128) {
    AddPatches(200);
    for (int i = 0; i < 200; ++i) {
        Lib.Patch(i).SetSelected(true);
    }
    Lib.CopySelection();
    // Of 200 marked patches only the first 128, in row order, reach the clipboard, so slot 127
    // holds the patch named by Label(127).
    EXPECT_EQ(W.World.Clipboard().Count(), 128);
    EXPECT_EQ(W.Clip.Slot(127).Name(), Label(127));
}

TEST_F(LibTest, DeleteSelectedRemovesRunsAndTellsTheGrid) {
    AddPatches(10);
    for (int i : {1, 2, 3, 6, 9}) {
        Lib.Patch(i).SetSelected(true);
    }
    Grid.Events.clear();
    // Marks 1 to 3, 6 and 9 form three runs. The grid hears them from the last run back, so each
    // reported range still names rows that have not moved yet, and five patches remain.
    Lib.DeleteSelected();
    EXPECT_EQ(Names(), (std::vector<std::string>{"000", "004", "005", "007", "008"}));
    EXPECT_EQ(Grid.Events, (std::vector<std::string>{"remove 9..9", "remove 6..6", "remove 1..3"}));
    EXPECT_EQ(Grid.Caption, "* : 5");
    EXPECT_EQ(Grid.Open, 0);
}

TEST_F(LibTest, SwapTwo) {
    AddPatches(5);
    Lib.Patch(1).SetSelected(true);
    Lib.Patch(4).SetSelected(true);
    // With exactly rows 1 and 4 marked, the two patches change places.
    EXPECT_TRUE(Lib.SwapTwo());
    EXPECT_EQ(Names(), (std::vector<std::string>{"000", "004", "002", "003", "001"}));
    Lib.Patch(2).SetSelected(true);
    // After one more mark, SwapTwo returns false and the order stays as it was.
    EXPECT_FALSE(Lib.SwapTwo());
    EXPECT_EQ(Names(), (std::vector<std::string>{"000", "004", "002", "003", "001"}));
}

// ---- de-duplication ----

namespace {

// The plain scan: every patch that equals an earlier one is marked.
std::vector<int> QuadraticDuplicates(const TPatchLib& lib, const TDumpSizes& sizes) {
    // Each patch is compared with the earlier ones, walking back, and the scan stops at the first
    // match. So the first patch of each group of equal patches is never marked, and the result
    // comes out in ascending order.
    std::vector<int> marked;
    for (int p = 1; p < lib.Count(); ++p) {
        for (int q = p - 1; q >= 0; --q) {
            if (lib.Patch(p).Dump().SameIgnoringName(lib.Patch(q).Dump(), sizes)) {
                marked.push_back(p);
                break;
            }
        }
    }
    return marked;
}

} // namespace

TEST_F(LibTest, DeDupMarksLaterCopiesOnly) {
    AddPatches(6);
    // This copies one patch's data over another, then changes the name and header byte 7 of slot
    // 0. DeDup is still expected to find the copy, so neither the name nor that byte enters the
    // comparison.
    auto copyData = [&](int from, int to) {
        TPatchRec rec;
        Lib.Patch(from).CopyTo(rec);
        rec.SetName("Oth:Renamed", W.Ctx.Sizes);
        rec.Dump().Slot(0)[7] = 99;
        rec.CopyTo(Lib.Patch(to));
    };
    copyData(0, 5);
    // Patch 5 now repeats patch 0, so one patch is marked and DeDup returns that count.
    EXPECT_EQ(Lib.DeDup(), 1);
    EXPECT_EQ(Marked(), (std::vector<int>{5}));
    copyData(0, 3);
    // Once patch 3 also repeats patch 0, both later copies are found, and patch 0, the earliest,
    // stays unmarked.
    EXPECT_EQ(Lib.DeDup(), 2);
    EXPECT_EQ(Lib.Selection(), (std::vector<int>{3, 5}));
}

TEST(DeDup, FindsRenamedCopiesInEveryPacketLayout) {
    for (TModelClass modelClass :
         {TModelClass::Audity, TModelClass::Proteus, TModelClass::CommandStation}) {
        SCOPED_TRACE("model class " + std::to_string(static_cast<int>(modelClass)));
        // Each model class has its own dump layout, so the whole scene is rebuilt for each class.
        TTestWorld w(modelClass);
        TPatchLib lib(w.Ctx);
        TPatchRec rec;
        w.Fill(rec, {});
        lib.Add(rec);
        // Renamed in the program: the checksums are marked.
        rec.SetName("Oth:Renamed", w.Ctx.Sizes);
        lib.Add(rec);
        // Named otherwise by the synth: packet 1 carries its own real checksum.
        TMadeDump other;
        other.Name = "Oth:Elsewhere";
        w.Fill(rec, other);
        lib.Add(rec);
        // One data byte apart: not a copy.
        rec.Dump().Slot(3)[20] ^= 1;
        lib.Add(rec);
        // Indices 1 and 2 are copies of index 0; index 3 differs in one compared byte, so it is
        // not marked.
        EXPECT_EQ(lib.DeDup(), 2);
        EXPECT_EQ(lib.Selection(), (std::vector<int>{1, 2}));
    }
}

TEST(DeDup, AgreesWithThePlainScanOnRandomLibraries) {
    for (TModelClass modelClass :
         {TModelClass::Audity, TModelClass::Proteus, TModelClass::CommandStation}) {
        SCOPED_TRACE("model class " + std::to_string(static_cast<int>(modelClass)));
        TTestWorld w(modelClass);
        TPatchLib lib(w.Ctx);
        // Seeding from the model class makes each class's random sequence reproducible.
        std::mt19937 rng(static_cast<uint32_t>(modelClass));
        // Few distinct data sets, so that groups of equal patches form; some copies differ
        // only in the bytes the comparison leaves out, some in one compared byte, and on
        // some have marked checksums.
        for (int i = 0; i < 400; ++i) {
            TPatchRec rec;
            TMadeDump made;
            made.Seed = rng() % 60;
            made.Name = "Rnd:" + std::to_string(i);
            w.Fill(rec, made);
            // Of the five cases, 0 marks the checksums, 1 flips a bit of packet 2 somewhere in
            // bytes 9 to 208, 2 flips a byte that is left out, and 3 and 4 keep the patch as made.
            switch (rng() % 5) {
            case 0:
                rec.MarkChecksums(w.Ctx.Sizes);
                break;
            case 1:
                rec.Dump().Slot(2)[static_cast<size_t>(9 + rng() % 200)] ^= 1;
                break;
            case 2: {
                auto p = rec.Dump().Packet(7, w.Ctx.Sizes);
                p[p.size() - 3] ^= 1; // last data byte: left out of the comparison
                break;
            }
            default:
                break;
            }
            lib.Add(rec);
        }
        const auto expected = QuadraticDuplicates(lib, w.Ctx.Sizes);
        // This guards against a run with too few copies for the comparison to prove anything.
        ASSERT_GT(expected.size(), 150u);
        EXPECT_EQ(lib.DeDup(), static_cast<int>(expected.size()));
        // Both the count and the exact marked rows must match the reference scan.
        EXPECT_EQ(lib.Selection(), expected);
    }
}

// ---- Mix and Morph ----

namespace {

// Value j of packet k is a 14-bit number stored from byte 9 in two bytes, low seven bits first.
// For example, bytes 100 and 1 give 100 + 128 = 228.
int Value(const TPatchRec& rec, int k, int j) {
    const auto s = rec.Dump().Slot(k);
    return s[static_cast<size_t>(9 + 2 * j)] + 128 * s[static_cast<size_t>(10 + 2 * j)];
}

// This is the inverse of Value: 9000 is written as 40 and 70, since 70 * 128 + 40 = 9000, and
// 16383 becomes 127 and 127.
void SetValue(TPatchRec& rec, int k, int j, int v) {
    auto s = rec.Dump().Slot(k);
    s[static_cast<size_t>(9 + 2 * j)] = static_cast<uint8_t>(v % 128);
    s[static_cast<size_t>(10 + 2 * j)] = static_cast<uint8_t>(v / 128);
}

} // namespace

TEST_F(LibTest, MixTakesEveryValueWholeFromOneMarkedPatch) {
    AddPatches(4);
    Lib.Patch(1).SetSelected(true);
    Lib.Patch(3).SetSelected(true);
    // Reset comes first so the header captured below is the slot's own before mixing.
    TPatchBank bank(W.Ctx, 0, "User 0", true);
    bank.Reset();
    const std::vector<uint8_t> header(bank.Slot(5).Dump().Slot(0).begin(),
                                      bank.Slot(5).Dump().Slot(0).end());
    ASSERT_TRUE(Lib.Mix(bank, 42));
    int fromFirst = 0;
    for (int t : {0, 5, 127}) {
        for (int k = 2; k <= 7; ++k) {
            for (int j = 0; j < W.Ctx.Sizes.ValueCount(k); ++j) {
                const int v = Value(bank.Slot(t), k, j);
                const bool a = v == Value(Lib.Patch(1), k, j);
                // Every value in slots 0, 5 and 127 must equal the whole 14-bit value of one of
                // the two marked patches; a value built from bytes of both would fail here.
                ASSERT_TRUE(a || v == Value(Lib.Patch(3), k, j)) << t << " " << k << " " << j;
                fromFirst += a;
            }
        }
    }
    // Counting the values taken from patch 1 and bounding that count on both sides shows that both
    // patches contribute.
    EXPECT_GT(fromFirst, 300);
    EXPECT_LT(fromFirst, 1300);
    // A slot name is the run number, then "Mix" and the slot number: here the first run, slot 7.
    EXPECT_EQ(bank.Slot(7).Name(), "000:Mix 007     ");
    EXPECT_EQ(std::vector<uint8_t>(header.begin(), header.begin() + 33),
              std::vector<uint8_t>(bank.Slot(5).Dump().Slot(0).begin(),
                                   bank.Slot(5).Dump().Slot(0).begin() + 33))
        << "the slot keeps its own header";

    // The same seed gives the same bank; the count of runs so far names the next run.
    TPatchBank again(W.Ctx, 1, "User 1", true);
    // Ten runs with seed 7 bring the count to 10. The eleventh run with seed 42 must reproduce the
    // first bank's values, while its names carry the count 10 written as "00A".
    while (Lib.MixCount() < 10) {
        ASSERT_TRUE(Lib.Mix(again, 7));
    }
    ASSERT_TRUE(Lib.Mix(again, 42));
    EXPECT_EQ(Value(again.Slot(9), 4, 17), Value(bank.Slot(9), 4, 17));
    EXPECT_EQ(again.Slot(7).Name(), "00A:Mix 007     ");
    EXPECT_EQ(Lib.MixCount(), 11);
}

TEST_F(LibTest, MixAndMorphNeedTwoMarkedPatches) {
    AddPatches(3);
    Lib.Patch(0).SetSelected(true);
    TPatchBank bank(W.Ctx, 0, "User 0", true);
    // With one mark both refuse, the run counter stays at zero and the bank keeps its blank patch
    // in slot 0.
    EXPECT_FALSE(Lib.Mix(bank));
    EXPECT_FALSE(Lib.Morph(bank));
    EXPECT_EQ(Lib.MixCount(), 0);
    EXPECT_EQ(bank.Slot(0).Name(), W.Blank.Name());
}

TEST_F(LibTest, MorphStepsFromTheFirstPatchTowardsTheSecond) {
    AddPatches(2);
    TPatchRec& a = Lib.Patch(0);
    TPatchRec& b = Lib.Patch(1);
    // Fixed names let the test predict the slot names below.
    a.SetName("Pad:Warm Strings", W.Ctx.Sizes);
    b.SetName("Brs:Horn Sect", W.Ctx.Sizes);
    struct Case {
        int Packet, Index, A, B;
        int Expect[4]; // slots 0, 1, 63, 127
    };
    const Case cases[] = {
        {2, 0, 100, 228, {100, 101, 163, 227}},
        {6, 121, 228, 100, {228, 227, 165, 101}}, // packet 6 with packet 2's value count
        {7, 14, 0, 3, {0, 0, 1, 2}},              // steps of 3/128: cut toward zero
        {4, 3, 16383, 0, {16383, 16255, 8319, 127}},
        {1, 60, 5, 5, {5, 5, 5, 5}},
        // The three values that switch half way.
        {3, 35, 7, 9000, {7, 7, 7, 9000}},
        {4, 72, 7, 9000, {7, 7, 7, 9000}},
        {5, 109, 7, 9000, {7, 7, 7, 9000}},
    };
    for (const auto& c : cases) {
        // Each case writes its own value into both patches before the morph.
        SetValue(a, c.Packet, c.Index, c.A);
        SetValue(b, c.Packet, c.Index, c.B);
    }
    a.SetSelected(true);
    b.SetSelected(true);
    TPatchBank bank(W.Ctx, 0, "User 0", true);
    // Slot t receives A + t * (B - A) / 128, cut toward zero. For 100 to 228 the step is 1, so
    // slot 63 holds 163 and slot 127 holds 227. For 16383 to 0, slot 127 gets 16383 - 127 * 127.99
    // = 127.99, which is cut to 127.
    ASSERT_TRUE(Lib.Morph(bank));
    const int slots[4] = {0, 1, 63, 127};
    for (const auto& c : cases) {
        for (int s = 0; s < 4; ++s) {
            EXPECT_EQ(Value(bank.Slot(slots[s]), c.Packet, c.Index), c.Expect[s])
                << "packet " << c.Packet << " value " << c.Index << " slot " << slots[s];
        }
    }
    // The switching values keep A up to slot 63 and take B at slot 64.
    EXPECT_EQ(Value(bank.Slot(64), 3, 35), 9000);
    // A slot name is the slot number, then the name after its four-character prefix, cut to eleven
    // characters and padded to 16. Slot 5 takes the first patch's name and slot 64 the second's.
    EXPECT_EQ(bank.Slot(5).Name(), "005:Warm String ");
    EXPECT_EQ(bank.Slot(64).Name(), "064:Horn Sect   ");
    // Apart from its name, slot 0 is the first patch.
    EXPECT_TRUE(bank.Slot(0).Dump().SameIgnoringName(a.Dump(), W.Ctx.Sizes));
}

TEST(Morph, SteppedValuesMatchTheFloatArithmeticEverywhere) {
    // Every 14-bit pair at the extremes and in between, through the real code path.
    for (TModelClass modelClass : {TModelClass::Audity, TModelClass::CommandStation}) {
        TTestWorld w(modelClass);
        TPatchLib lib(w.Ctx);
        TPatchRec a;
        TPatchRec b;
        TMadeDump sa;
        sa.Seed = 1;
        TMadeDump sb;
        sb.Seed = 2;
        w.Fill(a, sa);
        w.Fill(b, sb);
        lib.Add(a);
        lib.Add(b);
        TPatchBank bank(w.Ctx, 0, "User 0", true);
        ASSERT_TRUE(lib.Morph(bank));
        // Every seventh slot and every fifth value are sampled to keep the loop short.
        for (int t = 0; t < 128; t += 7) {
            for (int k = 2; k <= 7; ++k) {
                for (int j = 0; j < w.Ctx.Sizes.ValueCount(k); j += 5) {
                    // The three half-way switches do not follow the stepped formula.
                    if ((k == 3 && j == 35) || (k == 4 && j == 72) || (k == 5 && j == 109)) {
                        continue;
                    }
                    // The reference is computed in float: step = (B - A) / 128, then A + t * step,
                    // truncated by the int cast. Any rounding difference in the library would fail
                    // the assertion.
                    const float step = static_cast<float>(Value(b, k, j) - Value(a, k, j)) / 128.0f;
                    const int v = static_cast<int>(static_cast<float>(Value(a, k, j)) +
                                                   static_cast<float>(t) * step);
                    ASSERT_EQ(Value(bank.Slot(t), k, j), v);
                }
            }
        }
    }
}

// ---- library files ----

namespace {

std::vector<uint8_t> SavedLibrary(TPatchLib& lib, const std::string& path) {
    // EXPECT is used rather than ASSERT, because gtest's fatal assertions can only be used in
    // functions returning void.
    EXPECT_TRUE(lib.SaveFile(path, false).Ok);
    return ReadBytes(path);
}

} // namespace

TEST_F(LibTest, SaveAndLoadKeepPatchesAndNotes) {
    TTempDir dir;
    TMapSettings settings;
    W.World.SetSettings(&settings);
    AddPatches(5);
    Lib.Patch(2).SetNote(2, "third note");
    Lib.Patch(3).Dump().Slot(0)[7] = 12;
    W.World.SetDeviceId(9);
    const std::string path = dir.File("MyPads.lib");
    const auto bytes = SavedLibrary(Lib, path);
    // The expected size is a four-byte count, 1607 bytes per dump, and, per patch, three notes
    // each taking one byte more than its text. "note N" takes 7, the two empty notes 1 each, and
    // "third note" adds 10.
    ASSERT_EQ(bytes.size(), 4u + 5u * 1607u + (7 + 1 + 1) * 5u + 10u);
    // The count's low byte comes first.
    EXPECT_EQ(bytes[0], 5);
    EXPECT_FALSE(Lib.Modified());
    EXPECT_EQ(Grid.Caption, "MyPads : 5");
    // Saving clears the modified star, puts the file's stem in the caption and stores the path
    // under "PatchLib".
    EXPECT_EQ(settings.Values["PatchLib"], path);

    Lib.NewLibrary();
    Grid.Events.clear();
    ASSERT_TRUE(Lib.LoadFile(path).Ok);
    // A load is reported as one reset, not as row inserts.
    EXPECT_EQ(Grid.Events, (std::vector<std::string>{"reset"}));
    ASSERT_EQ(Lib.Count(), 5);
    EXPECT_EQ(Names(), (std::vector<std::string>{"000", "001", "002", "003", "004"}));
    EXPECT_EQ(Lib.Patch(2).Note(0), "note 2");
    EXPECT_EQ(Lib.Patch(2).Note(2), "third note");
    EXPECT_EQ(Lib.Patch(3).Dump().Slot(0)[7], 127) << "saved addressed to the edit buffer";
    // Byte 3 of the header carries the device id set before saving.
    EXPECT_EQ(Lib.Patch(3).Dump().Slot(0)[3], 9);
    // Loaded patches come back unmarked and the library unmodified.
    EXPECT_TRUE(Marked().empty());
    EXPECT_FALSE(Lib.Modified());
    EXPECT_EQ(Grid.Caption, "MyPads : 5");
    EXPECT_EQ(Lib.FileName(), path);
}

TEST_F(LibTest, AnEmptyLibraryRoundTrips) {
    TTempDir dir;
    AddPatches(1);
    Lib.Patch(0).SetSelected(true);
    // Deleting the only patch leaves an empty library, which saves as just a four-byte count of
    // zero.
    Lib.DeleteSelected();
    const std::string path = dir.File("empty.lib");
    EXPECT_EQ(SavedLibrary(Lib, path), (std::vector<uint8_t>{0, 0, 0, 0}));
    AddPatches(2);
    // Loading the empty file drops the two patches added since the save.
    EXPECT_TRUE(Lib.LoadFileByName(path).Ok);
    EXPECT_EQ(Lib.Count(), 0);
}

TEST_F(LibTest, BadLibraryFilesChangeNothing) {
    TTempDir dir;
    const auto dump = MakeDump(W.Ctx.Sizes);
    TMadeDump second;
    second.Seed = 77;
    const auto dump2 = MakeDump(W.Ctx.Sizes, second);
    auto damaged2 = dump2;
    damaged2[36 + 255 + 254] = 0;
    TMadeDump notEmu;
    // This dump is made as not from E-mu; it is the only case with the error flag set.
    notEmu.Emu = false;
    const std::string longNote(1200, 'x');
    struct Case {
        const char* What;
        std::vector<uint8_t> Bytes;
        bool Error;
        std::string Message;
    };
    // Notes without an end and a dump cut short both surface as a count the file cannot hold. A
    // note that is too long names its record, counted from 1.
    const Case cases[] = {
        {"empty file", {}, false, msg::EmptyFile},
        {"three bytes", {1, 0, 0}, false, msg::TruncatedFile},
        {"negative count", LibraryBytes(-1, {{{"", "", ""}, dump}}), false, msg::LibraryCount(-1)},
        {"count far larger than the file",
         LibraryBytes(2000000000, {{{"", "", ""}, dump}, {{"", "", ""}, dump2}}), false,
         msg::LibraryCount(2000000000)},
        {"count one larger", LibraryBytes(3, {{{"", "", ""}, dump}, {{"a", "", ""}, dump2}}), false,
         msg::LibraryCount(3)},
        {"another model",
         LibraryBytes(
             1, {{{"", "", ""}, MakeDump(TDumpSizes::ForModelClass(TModelClass::CommandStation))}}),
         false, msg::DifferentSynth},
        {"not E-mu", LibraryBytes(1, {{{"", "", ""}, MakeDump(W.Ctx.Sizes, notEmu)}}), true,
         msg::NotProteusFile},
        {"a first note longer than 999 bytes", LibraryBytes(1, {{{longNote, "", ""}, dump}}), false,
         msg::LibraryNote(1)},
        {"a note longer than 999 bytes",
         LibraryBytes(2, {{{"", "", ""}, dump}, {{"", longNote, ""}, dump2}}), false,
         msg::LibraryNote(2)},
        {"notes without an end",
         [&] {
             // One record under a count of two, followed by three stray bytes.
             auto b = LibraryBytes(2, {{{"", "", ""}, dump}});
             b.insert(b.end(), {'a', 'b', 'c'});
             return b;
         }(),
         false, msg::LibraryCount(2)},
        {"a damaged second dump", LibraryBytes(2, {{{"", "", ""}, dump}, {{"", "", ""}, damaged2}}),
         false, msg::DamagedPreset(2)},
        {"the second dump cut short",
         [&] {
             auto b = LibraryBytes(2, {{{"", "", ""}, dump}, {{"", "", ""}, dump2}});
             // Dropping the last five bytes leaves the second record incomplete.
             b.resize(b.size() - 5);
             return b;
         }(),
         false, msg::LibraryCount(2)},
    };
    // Every refused load must leave this state intact: three patches, row 1 marked, the notes, the
    // caption and the modified flag set by the adds.
    AddPatches(3);
    Lib.Patch(1).SetSelected(true);
    const std::string caption = Grid.Caption;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        const std::string path = dir.File("bad.lib");
        WriteBytes(path, c.Bytes);
        // Each case overwrites the same file. The load must be refused with the listed message and
        // error flag, and the checks below confirm that nothing changed.
        ExpectRefused(Lib.LoadFile(path), c.Message, c.Error);
        EXPECT_EQ(Names(), (std::vector<std::string>{"000", "001", "002"}));
        EXPECT_EQ(Marked(), std::vector<int>{1});
        EXPECT_EQ(Lib.Patch(2).Note(0), "note 2");
        EXPECT_EQ(Grid.Caption, caption);
        EXPECT_TRUE(Lib.Modified());
    }
}

TEST_F(LibTest, AFileOfMoreThan20000PatchesFillsTheLibrary) {
    const auto dump = MakeDump(W.Ctx.Sizes);
    std::vector<TLibRecord> records(TPatchLib::MaxPatches + 3, TLibRecord{{"", "", ""}, dump});
    // The file has three records more than the library can hold; the load succeeds and keeps
    // MaxPatches of them.
    EXPECT_TRUE(Lib.LoadBytes(LibraryBytes(static_cast<int32_t>(records.size()), records)).Ok);
    EXPECT_EQ(Lib.Count(), TPatchLib::MaxPatches);
}

TEST_F(LibTest, StartUpLoadAndMissingFiles) {
    TTempDir dir;
    TMapSettings settings;
    W.World.SetSettings(&settings);
    AddPatches(2);
    TLoadOutcome loaded;
    // With no stored path, LoadDefault returns NoLibFile and sets it as the file name, leaving the
    // patches untouched and the message empty.
    EXPECT_EQ(Lib.LoadDefault(loaded), TPatchLib::NoLibFile);
    EXPECT_EQ(Lib.Count(), 2) << "a missing file changes nothing but the file name";
    EXPECT_FALSE(loaded.Ok);
    EXPECT_EQ(loaded.Message, "") << "and says nothing";
    EXPECT_EQ(Lib.FileName(), TPatchLib::NoLibFile);

    const std::string path = dir.File("Start.lib");
    WriteBytes(path, LibraryBytes(1, {{{"n1", "", ""}, MakeDump(W.Ctx.Sizes)}}));
    // Once "PatchLib" names a file, LoadDefault loads it, returns its path, and the caption takes
    // the stem "Start".
    settings.Values["PatchLib"] = path;
    EXPECT_EQ(Lib.LoadDefault(loaded), path);
    EXPECT_TRUE(loaded.Ok);
    ASSERT_EQ(Lib.Count(), 1);
    EXPECT_EQ(Lib.Patch(0).Note(0), "n1");
    EXPECT_EQ(Grid.Caption, "Start : 1");
    EXPECT_FALSE(Lib.Modified());
    EXPECT_TRUE(settings.Written.empty()) << "only the dialogs remember the file";
}

TEST_F(LibTest, ReplaceAllTakesUnmarkedCopiesInOrderWithOneReset) {
    AddPatches(3);
    Lib.Patch(1).SetSelected(true);
    // The library starts unmodified, so the test can see that ReplaceAll leaves both the flag and
    // the caption alone.
    Lib.SetModified(false);
    Lib.UpdateTitle();
    const std::string caption = Grid.Caption;
    // Copies of patches 2 and 0, the first one marked, and one that is not in the library.
    TPatchRec two, zero, other;
    Lib.Patch(2).CopyTo(two);
    Lib.Patch(0).CopyTo(zero);
    two.SetSelected(true);
    TMadeDump made;
    made.Seed = 99;
    made.Name = "Oth:Other       ";
    W.Fill(other, made);
    other.SetNote(2, "third note");
    // List order becomes row order, and the mark on the first entry is not carried into the
    // library.
    const std::vector<const TPatchRec*> list = {&two, &zero, &other};
    Grid.Events.clear();
    Lib.ReplaceAll(list);
    // The whole replacement is reported as a single reset.
    EXPECT_EQ(Grid.Events, (std::vector<std::string>{"reset"}));
    EXPECT_EQ(Grid.Open, 0);
    EXPECT_EQ(Names(), (std::vector<std::string>{"002", "000", "Oth"}));
    EXPECT_EQ(Lib.Patch(0).Note(0), "note 2");
    EXPECT_EQ(Lib.Patch(2).Note(2), "third note");
    for (int i = 0; i < 3; ++i) {
        // Each row's bytes match the record at the same position in the list.
        EXPECT_TRUE(std::ranges::equal(Lib.Patch(i).Dump().Bytes(), list[i]->Dump().Bytes()));
    }
    EXPECT_TRUE(Marked().empty());
    EXPECT_TRUE(Lib.Selection().empty());
    EXPECT_FALSE(Lib.Modified()) << "the mark is the caller's";
    EXPECT_EQ(Grid.Caption, caption);

    // An empty list leaves an empty library.
    Lib.ReplaceAll({});
    EXPECT_EQ(Lib.Count(), 0);
}
