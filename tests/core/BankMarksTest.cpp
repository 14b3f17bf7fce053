// The banks' modified marks on their own: what each tab's caption says, the order of the
// unsaved items, and that a bank marked saved is no longer half-fetched.
#include "BankPartsRig.h"

#include <gtest/gtest.h>

using namespace velcora;
using namespace velcora::test;

namespace {

// The rig builds the ROM bank at this index of its five banks, after user tabs 0 to 3, so it
// serves as both tab index and array index.
constexpr int Rom = TBankPartsRig::Rom;

TEST(BankMarksTest, EachTabShowsItsOwnMark) {
    const struct {
        int Tab;
        const char* Dirty;
        const char* Clean;
        size_t Flag; ///< its place among the unsaved items
    } cases[] = {{0, "*User 0", "User 0", 2},
                 {1, "*User 1", "User 1", 3},
                 {3, "*User 3", "User 3", 5},
                 {Rom, "*ROM", "ROM", 1}};
    // The expected flag index is tab + 2 for a user tab (tab 3 gives 5) and 1 for the ROM tab;
    // index 0 is unset in every case.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Tab);
        TBankPartsRig rig;
        // All four are set so the loop below can see which one MarkClean clears; the rig's
        // ForgetHalfFetched hook skips indexes outside 0 to 3, so the ROM case keeps all four.
        rig.Half = {true, true, true, true};
        rig.Marks.MarkDirty(rig.Bank(c.Tab));
        EXPECT_EQ(rig.Captions[c.Tab], c.Dirty);
        // Captions gains entries only through the ShowTabCaption hook, so a single entry means no
        // other tab was repainted.
        EXPECT_EQ(rig.Captions.size(), 1u) << "no other tab is touched";
        TDirtyFlags expected{};
        expected[c.Flag] = true;
        EXPECT_EQ(rig.Marks.Dirty(), expected);
        EXPECT_TRUE(rig.Dirty(c.Tab));
        EXPECT_EQ(rig.Half, (std::array<bool, 4>{true, true, true, true}))
            << "a change leaves a half fetch as it was";

        rig.Marks.MarkClean(rig.Bank(c.Tab));
        EXPECT_EQ(rig.Captions[c.Tab], c.Clean);
        EXPECT_EQ(rig.Marks.Dirty(), TDirtyFlags{});
        for (int n = 0; n < 4; ++n) {
            EXPECT_EQ(rig.Half[static_cast<size_t>(n)], n != c.Tab)
                << "a bank marked saved is whole again; bank " << n;
        }
    }
}

TEST(BankMarksTest, ABankWithoutATabHasNoMark) {
    TBankPartsRig rig;
    rig.Marks.MarkDirty(rig.W.Clip);
    rig.Marks.MarkClean(rig.W.Clip);
    EXPECT_TRUE(rig.Captions.empty());
    EXPECT_EQ(rig.Marks.Dirty(), TDirtyFlags{});
    // Indexes below 0 or past the ROM tab read as not dirty.
    EXPECT_FALSE(rig.Marks.TabDirty(-1));
    EXPECT_FALSE(rig.Marks.TabDirty(Rom + 1));
}

TEST(BankMarksTest, TheUserBanksAreMarkedSavedTogetherAndTheRomBankIsLeft) {
    TBankPartsRig rig;
    for (int tab : {0, 2, Rom}) {
        rig.Marks.MarkDirty(rig.Bank(tab));
    }
    rig.Half = {false, false, true, false};
    rig.LibModified = true;
    // LibModified is raised just before this call. The expected flags keep index 0 set beside
    // ROM's index 1 while every user flag clears, and Half loses bank 2's entry too.
    rig.Marks.MarkUserBanksClean();
    EXPECT_EQ(rig.Marks.Dirty(), (TDirtyFlags{true, true, false, false, false, false}));
    EXPECT_EQ(rig.Half, (std::array<bool, 4>{}));
    EXPECT_EQ(rig.Captions[0], "User 0");
    // Tab 1 was never marked, yet its caption is still shown.
    EXPECT_EQ(rig.Captions[1], "User 1") << "every user tab is shown saved";
    EXPECT_EQ(rig.Captions[Rom], "*ROM");
}

} // namespace
