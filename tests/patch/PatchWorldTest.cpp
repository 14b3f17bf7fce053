// The patch world: what one call makes, and how records made in it follow its operations.
#include "PatchWorld.h"

#include "BuiltInBlank.h"
#include "ByteStream.h"
#include "Clipboard.h"
#include "DumpBuilder.h"
#include "Patchbank.h"
#include "Patchlib.h"

#include <algorithm>
#include <gtest/gtest.h>

using namespace velcora;
using namespace velcora::test;

namespace {

// Every model class a world is built for here, Unknown included.
const TModelClass Classes[] = {TModelClass::Unknown, TModelClass::Audity, TModelClass::Proteus,
                               TModelClass::CommandStation};

// A world built for a class has that class's sizes and points its context at its own blank patch
// and clipboard. It starts with an empty clipboard and is not creating.
TEST(PatchWorld, AWorldOfAModelClassIsWholeAtOnce) {
    for (const TModelClass modelClass : Classes) {
        SCOPED_TRACE(static_cast<int>(modelClass));
        const TPatchWorld world(modelClass);
        const TPatchContext& ctx = world.Context();
        EXPECT_EQ(ctx.Sizes, TDumpSizes::ForModelClass(modelClass));
        EXPECT_EQ(ctx.BlankPatch, &world.Blank());
        EXPECT_EQ(ctx.Clipboard, &world.Clipboard());
        EXPECT_EQ(world.Clipboard().Count(), 0);
        EXPECT_FALSE(ctx.Creating);
        const TPatchData builtIn = BuiltInBlankDump(ctx.Sizes);
        const auto blank = world.Blank().Dump().Bytes();
        // The world's blank patch holds the built-in blank dump for the class's sizes.
        EXPECT_TRUE(std::ranges::equal(blank, builtIn.Bytes()));

        // Records made in the world take its blank patch.
        TPatchBank bank(ctx, 0, "User 0", true);
        // A bank made in the world fills its slots from the world's blank, checked at the last
        // slot.
        EXPECT_EQ(bank.Slot(127).Name(), world.Blank().Name());
    }
}

// A default world has default sizes and an unframed placeholder blank. MakeBlank still gives a
// framed built-in blank named "ini:Blank Preset".
TEST(PatchWorld, AWorldBeforeIdentificationHasAClearedBlank) {
    const TPatchWorld world;
    EXPECT_EQ(world.Context().Sizes, TDumpSizes());
    EXPECT_EQ(world.Blank().Name(), TPatchRec::PlaceholderName);
    EXPECT_FALSE(world.Blank().Dump().Framed(world.Context().Sizes));
    // Until a blank is loaded, an emptied record is the built-in blank.
    TPatchRec rec;
    rec.MakeBlank(world.Context());
    EXPECT_EQ(rec.Name(), "ini:Blank Preset");
    EXPECT_TRUE(rec.Dump().Framed(world.Context().Sizes));
}

// A bank made earlier sees the world's device id, sizes, shown user bank and folders as they are
// at each call.
TEST(PatchWorld, RecordsMadeEarlierFollowTheWorldsChanges) {
    TTestWorld w(TModelClass::Proteus);
    TPatchBank bank(w.Ctx, 2, "User 2", true);
    w.Fill(bank.Slot(0), {});

    w.World.SetDeviceId(0x21);
    TByteWriter out;
    bank.WriteBank(out);
    EXPECT_EQ(out.Bytes()[3], 0x21) << "the device id of the world, not of the time it was made";

    // Sizes change at identification: a bank then writes dumps of the new sizes.
    w.World.SetModelClass(TModelClass::Audity);
    TByteWriter audity;
    bank.WriteBank(audity);
    // After identification as an Audity, a bank file is SlotCount dumps of 1605 bytes each.
    EXPECT_EQ(audity.Bytes().size(),
              static_cast<size_t>(TPatchBank::SlotCount) *
                  TDumpSizes::ForModelClass(TModelClass::Audity).TotalSize());

    w.World.SetCurUserBank(3);
    const auto bytes = MakeDump(w.Ctx.Sizes, {});
    TByteReader in(bytes);
    ASSERT_EQ(bank.Slot(1).ReadDump(in, w.Ctx), TReadResult::Ok);
    EXPECT_EQ(bank.Slot(1).Dump().Slot(0)[8], 3) << "a dump read is stamped with the bank shown";

    w.World.SetFolders({"p/", "b/", "a/", "l/"});
    w.World.SetAllBanksFile("a/x.syx");
    // The four folders are checked joined into one string, in the order they were set.
    EXPECT_EQ(w.Ctx.PatchesDir + w.Ctx.BanksDir + w.Ctx.AllBanksDir + w.Ctx.LibrariesDir,
              "p/b/a/l/");
    EXPECT_EQ(w.Ctx.AllBanksFile, "a/x.syx");
}

// A bank made while creating keeps its cleared slots after creation ends, until Reset fills them
// with the blank.
TEST(PatchWorld, RecordsMadeWhileCreatingStayCleared) {
    TTestWorld w;
    w.World.SetCreating(true);
    TPatchBank made(w.Ctx, 0, "User 0", true);
    w.World.SetCreating(false);
    EXPECT_EQ(made.Slot(0).Name(), TPatchRec::PlaceholderName);
    EXPECT_FALSE(made.Slot(0).Dump().Framed(w.Ctx.Sizes));
    made.Reset();
    EXPECT_EQ(made.Slot(0).Name(), w.Blank.Name());
}

// The clipboard takes one patch per call up to SlotCount and then refuses. Clear only sets the
// count to 0, while Reset also refills the slots with the blank.
TEST(Clipboard, TakesUpToABankAndForgetsOnClearAndReset) {
    TTestWorld w;
    TClipboard& clip = w.World.Clipboard();
    TPatchRec patch;
    TMadeDump made;
    made.Name = "Cpy:Taken       ";
    w.Fill(patch, made);
    for (int i = 0; i < TPatchBank::SlotCount; ++i) {
        ASSERT_TRUE(clip.Take(patch)) << i;
    }
    EXPECT_FALSE(clip.Take(patch)) << "a bank's worth is all it holds";
    EXPECT_EQ(clip.Count(), TPatchBank::SlotCount);
    EXPECT_EQ(clip.Patch(127).Name(), "Cpy:Taken       ");

    clip.Clear();
    EXPECT_EQ(clip.Count(), 0);
    EXPECT_EQ(clip.Patch(0).Name(), "Cpy:Taken       ") << "cleared, the slots keep their bytes";

    ASSERT_TRUE(clip.Take(patch));
    clip.Reset();
    EXPECT_EQ(clip.Count(), 0);
    EXPECT_EQ(clip.Patch(0).Name(), w.Blank.Name()) << "reset, the slots are emptied";
}

TEST(Clipboard, ABankAndTheLibraryShareTheWorldsClipboard) {
    TTestWorld w;
    TPatchBank bank(w.Ctx, 0, "User 0", true);
    for (int i = 0; i < 3; ++i) {
        TMadeDump made;
        made.Seed = 10 + static_cast<uint32_t>(i);
        made.Name = "Bnk:" + std::to_string(i);
        w.Fill(bank.Slot(i), made);
        bank.Slot(i).SetSelected(true);
    }
    // Only the three selected slots go to the world's clipboard, and a library made in the same
    // world pastes exactly those.
    bank.CopySelection();
    ASSERT_EQ(w.World.Clipboard().Count(), 3);

    TPatchLib lib(w.Ctx);
    lib.Paste();
    ASSERT_EQ(lib.Count(), 3);
    EXPECT_EQ(lib.Patch(2).Name(), bank.Slot(2).Name());

    // A copy from the library starts the clipboard anew.
    lib.DeselectAll();
    lib.Patch(1).SetSelected(true);
    lib.CopySelection();
    EXPECT_EQ(w.World.Clipboard().Count(), 1);
    EXPECT_EQ(w.World.Clipboard().Patch(0).Name(), bank.Slot(1).Name());

    // The clipboard's own bank copies nothing into itself, and forgets what it held.
    w.World.Clipboard().Bank().Slot(0).SetSelected(true);
    w.World.Clipboard().Bank().CopySelection();
    EXPECT_EQ(w.World.Clipboard().Count(), 0);
}

} // namespace
