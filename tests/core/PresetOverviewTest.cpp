// What the program tells of a preset's insides: the ROMs a send would miss on this synth, the
// details page and the comparison of two presets, the ROMs column's text, and the filter and
// sort over it.
#include "PresetOverview.h"

#include "ByteStream.h"
#include "DumpBuilder.h"
#include "LibraryFilter.h"
#include "Patchlib.h"
#include "RecordingSynthLink.h"
#include "Synth.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

using namespace velcora;
using namespace velcora::test;

namespace {

// Each test makes presets as made dumps and reads them back through ReadDump, so the code under
// test sees records just as a load leaves them. W gives the context, the scripted dialogs and the
// blank patch, and Synth is the record whose ROM list a send is checked against.
class PresetOverviewTest : public ::testing::Test {
protected:
    /// A patch named name whose layers play the instruments from those ROMs (0: an empty
    /// layer).
    std::unique_ptr<TPatchRec> Patch(const std::string& name, std::vector<int> roms) {
        // Only the first four entries of roms become layers, and further entries are ignored. A
        // played layer's instrument is 10 plus its layer index, and an empty one gets 0. For
        // example, {4, 0, 14} gives instruments 10, 0 and 12, which is why the details page shows
        // "10" for layer 1.
        TMadePreset made;
        made.Name = name;
        for (size_t layer = 0; layer < roms.size() && layer < 4; ++layer) {
            made.Instrument[layer] = roms[layer] == 0 ? 0 : static_cast<int>(10 + layer);
            made.InstrumentRom[layer] = roms[layer];
        }
        auto rec = std::make_unique<TPatchRec>();
        const auto bytes = MakePresetDump(W.Ctx.Sizes, made);
        TByteReader in(bytes);
        // EXPECT rather than ASSERT, since a helper that returns a value cannot use ASSERT. A
        // failed read is reported, but the record is still handed back.
        EXPECT_EQ(rec->ReadDump(in, W.Ctx), TReadResult::Ok);
        return rec;
    }

    // Sets the told ROM count to the list's size and writes the ids of the first entries in order.
    // An empty list leaves the count at 0, the synth not yet identified. at() throws when the list
    // is longer than the record's ROM array.
    void SynthHolds(std::vector<int> roms) {
        Synth.RomCount = static_cast<int>(roms.size());
        for (size_t i = 0; i < roms.size(); ++i) {
            Synth.Roms.at(i).Id = roms[i];
        }
    }

    TTestWorld W;
    TRecordingSynthLink Link;
    TSynth Synth{Link};
};

} // namespace

TEST_F(PresetOverviewTest, TheRomsOfAPresetAreItsLayersInstrumentsRoms) {
    const struct {
        const char* What;
        std::vector<int> Layers;
        std::vector<int> Needs;
        const char* Column;
    } cases[] = {
        {"one layer", {4}, {4}, "Composer"},
        {"two ROMs, each once, by id", {14, 4, 14}, {4, 14}, "Composer, XL-2"},
        {"empty layers need nothing", {0, 6, 0, 0}, {6}, "B3"},
        {"the user ROM is none", {0, 0, 0, 0}, {}, ""},
        {"a ROM without a name", {66}, {66}, "Id # 66"},
    };
    // Needs is sorted by id with duplicates dropped: {14, 4, 14} gives {4, 14}. The column joins
    // the ROM names in that order with ", ". ROM 0 counts as no ROM at all. An id with no known
    // name is shown as "Id # " followed by its number.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        const auto patch = Patch("Pad:Test", c.Layers);
        EXPECT_EQ(PresetRomsNeeded(patch->Dump()), c.Needs);
        EXPECT_EQ(TPatchLib::CellText(*patch, TPatchLib::RomsColumn), c.Column);
    }
}

TEST_F(PresetOverviewTest, ASendAsksOnlyAboutRomsTheSynthLacks) {
    std::vector<std::unique_ptr<TPatchRec>> owned;
    owned.push_back(Patch("Pad:Composer", {4}));
    owned.push_back(Patch("Str:Orchestra", {10, 11}));
    owned.push_back(Patch("Bas:Mixed", {4, 14}));
    std::vector<const TPatchRec*> patches;
    for (const auto& p : owned) {
        patches.push_back(p.get());
    }
    const struct {
        const char* What;
        std::vector<int> Holds;
        std::string Question;
    } cases[] = {
        {"not identified yet: nothing is known", {}, ""},
        {"every ROM there", {4, 10, 11, 14}, ""},
        {"one preset misses one",
         {4, 10, 11},
         "1 preset needs ROMs this synth does not have:\nBas:Mixed (XL-2)\nSend anyway?"},
        {"each preset named with what it misses",
         {14},
         "3 presets need ROMs this synth does not have:\nPad:Composer (Composer)\n"
         "Str:Orchestra (Orch 1, Orch 2)\nBas:Mixed (Composer)\nSend anyway?"},
    };
    // With no ROMs held the count is 0, so nothing is known and no question is asked, rather than
    // every ROM being called missing. In the last case only 14 is held, so each preset lists just
    // the ROMs it lacks: Bas:Mixed lacks only Composer.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        Synth.RomCount = 0;
        SynthHolds(c.Holds);
        EXPECT_EQ(MissingRomsQuestion(patches, Synth, W.Ctx), c.Question);
    }
}

TEST_F(PresetOverviewTest, AQuestionAboutManyPresetsNamesTheFirstAndCountsTheRest) {
    std::vector<std::unique_ptr<TPatchRec>> owned;
    std::vector<const TPatchRec*> patches;
    // Eleven presets all need ROM 14 (XL-2), while the synth holds only ROM 4.
    for (int i = 0; i < 11; ++i) {
        owned.push_back(Patch("Pad:P" + std::to_string(i), {14}));
        patches.push_back(owned.back().get());
    }
    SynthHolds({4});
    const std::string question = MissingRomsQuestion(patches, Synth, W.Ctx);
    // rfind with a start of 0 only matches at position 0, so this tests that the question begins
    // with the count and the first preset.
    EXPECT_EQ(question.rfind("11 presets need ROMs this synth does not have:\nPad:P0 (XL-2)\n", 0),
              0u)
        << question;
    // The first eight presets, P0 to P7, are named, and the other 11 - 8 = 3 are counted in one
    // line before the closing question.
    EXPECT_NE(question.find("\nPad:P7 (XL-2)\nand 3 more\nSend anyway?"), std::string::npos)
        << question;
    EXPECT_EQ(question.find("Pad:P8"), std::string::npos);
}

TEST_F(PresetOverviewTest, TheAnswerDecidesTheSend) {
    const auto patch = Patch("Pad:Composer", {4});
    const TPatchRec* const patches[] = {patch.get()};
    SynthHolds({3});
    const std::string question =
        "1 preset needs ROMs this synth does not have:\nPad:Composer (Composer)\nSend anyway?";
    // Scripts the next message: its kind, its exact text and the answer to give.
    // ConfirmRomsForSend returns true only for Yes.
    W.Dialogs.ExpectMessage(TMessageKind::Confirmation, question, TAnswer::No);
    EXPECT_FALSE(ConfirmRomsForSend(W.Dialogs, patches, Synth, W.Ctx));
    W.Dialogs.ExpectMessage(TMessageKind::Confirmation, question, TAnswer::Yes);
    EXPECT_TRUE(ConfirmRomsForSend(W.Dialogs, patches, Synth, W.Ctx));
    SynthHolds({3, 4});
    // Once the synth holds ROM 4, nothing is missing and nothing is scripted, yet the send is
    // allowed.
    EXPECT_TRUE(ConfirmRomsForSend(W.Dialogs, patches, Synth, W.Ctx)); // no question at all
}

TEST_F(PresetOverviewTest, TheDetailsPageShowsEveryLayerAndSection) {
    // Layers 2 and 4 are empty, so the needed ROMs come only from layers 1 and 3.
    const auto patch = Patch("Pad:Two Layers", {4, 0, 14, 0});
    W.Dialogs.Details.clear();
    // The place text is passed through to the page's Place fact unchanged.
    ShowPresetDetails(W.Dialogs, *patch, "User bank 1, slot 5");
    ASSERT_EQ(W.Dialogs.Details.size(), 1u);
    const TDetailsPage& page = W.Dialogs.Details[0];
    EXPECT_EQ(page.Title, "Details: Pad:Two Layers");
    const std::vector<std::pair<std::string, std::string>> facts = {
        {"Name", "Pad:Two Layers"},
        {"Place", "User bank 1, slot 5"},
        {"Preset ROM", "User"},
        {"Needs ROMs", "Composer, XL-2"}};
    EXPECT_EQ(page.Facts, facts);
    // One row per layer, including empty ones. Column 1 is the instrument ("(empty)" for an empty
    // layer) and column 2 is its ROM's name.
    ASSERT_EQ(page.Layers.size(), 4u);
    EXPECT_EQ(page.Layers[0].at(1), "10");
    EXPECT_EQ(page.Layers[0].at(2), "Composer");
    EXPECT_EQ(page.Layers[1].at(1), "(empty)");
    EXPECT_EQ(page.Layers[2].at(2), "XL-2");
    for (const auto& row : page.Layers) {
        EXPECT_EQ(row.size(), page.LayerColumns.size());
    }
    // The preset's own four sections, then five for each of the four layers.
    ASSERT_EQ(page.Sections.size(), 4u + 4u * 5u);
    EXPECT_EQ(page.Sections[0].Title, "General");
    EXPECT_EQ(page.Sections[4].Title, "Layer 1: General");
    EXPECT_EQ(page.Sections[5].Title, "Layer 1: Filter");
    EXPECT_EQ(page.Sections.back().Title, "Layer 4: Patchcords");
    EXPECT_TRUE(page.Warnings.empty());
}

TEST_F(PresetOverviewTest, APatchThatIsNoPresetGetsAnErrorNotAWindow) {
    TPatchRec cleared; // no dump at all
    W.Dialogs.ExpectMessage(TMessageKind::Error,
                            "This patch holds no preset the program can read.");
    // A record with no dump gets the error message and no details page.
    ShowPresetDetails(W.Dialogs, cleared, "Edit buffer");
    const auto patch = Patch("Pad:Fine", {4});
    W.Dialogs.ExpectMessage(TMessageKind::Error,
                            "This patch holds no preset the program can read.");
    // A comparison fails the same way when just one side is unreadable, here the right one.
    ShowPresetComparison(W.Dialogs, *patch, "Library row 1", cleared, "Edit buffer");
    EXPECT_TRUE(W.Dialogs.Details.empty());
    EXPECT_TRUE(W.Dialogs.Comparisons.empty());
}

TEST_F(PresetOverviewTest, AComparisonListsWhatDiffersAndNothingElse) {
    // Both presets get the same instruments, since Patch sets them by layer index. So they differ
    // only in their names and in layer 2's ROM, 14 against 11.
    const auto a = Patch("Pad:Left", {4, 14});
    const auto b = Patch("Pad:Right", {4, 11});
    ShowPresetComparison(W.Dialogs, *a, "Library row 1", *b, "Edit buffer");
    ASSERT_EQ(W.Dialogs.Comparisons.size(), 1u);
    const TComparisonPage& page = W.Dialogs.Comparisons[0];
    EXPECT_EQ(page.Title, "Compare: Pad:Left / Pad:Right");
    EXPECT_EQ(page.LeftTitle, "Library row 1");
    EXPECT_EQ(page.RightTitle, "Edit buffer");
    ASSERT_EQ(page.Rows.size(), 2u); // the name, the ROM of the second layer's instrument
    // Each row holds the field's label, the left value and the right value.
    EXPECT_EQ(page.Rows[0], (std::array<std::string, 3>{"Name", "Pad:Left", "Pad:Right"}));
    EXPECT_EQ(page.Rows[1][0], "Layer 2: General: Instrument ROM");

    // Comparing a preset with itself still records a page, but one with no rows.
    ShowPresetComparison(W.Dialogs, *a, "Library row 1", *a, "Library row 1");
    EXPECT_TRUE(W.Dialogs.Comparisons.back().Rows.empty());
}

TEST_F(PresetOverviewTest, TheSearchKeepsRowsHoldingEveryWord) {
    const TDetailsSection section{"Layer 2: Filter", {}};
    const TDetailsRow row{42, "Filter type", "Classic 12dB"};
    const struct {
        const char* Search;
        bool Matches;
    } cases[] = {
        {"", true},
        {"   ", true},
        {"filter", true},
        {"TYPE classic", true},
        {"layer 2 12db", true},
        {"42", true},
        {"cutoff", false},
        {"filter cutoff", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Search);
        EXPECT_EQ(DetailsRowMatches(section, row, c.Search), c.Matches);
    }
}

TEST_F(PresetOverviewTest, TheFilterAndTheSortReachTheRomsColumn) {
    TPatchLib lib{W.Ctx};
    for (const auto& [name, roms] : std::vector<std::pair<std::string, std::vector<int>>>{
             {"Pad:One", {14}}, {"Bas:Two", {4}}, {"Str:Three", {10, 4}}, {"Led:Four", {}}}) {
        ASSERT_TRUE(lib.Add(*Patch(name, roms)));
    }
    TLibraryFilter filter{lib};
    // Sets the filter text, applies it and lists the visible rows' names in library order.
    // RowVisible takes a 1-based row, hence i + 1. Each name is cut at its first space, so a
    // padded name compares as "One".
    const auto shown = [&](const std::string& text) {
        filter.SetText(text);
        filter.Apply();
        std::vector<std::string> names;
        for (int i = 0; i < lib.Count(); ++i) {
            if (filter.RowVisible(i + 1)) {
                names.push_back(
                    lib.Patch(i).NamePart().substr(0, lib.Patch(i).NamePart().find(' ')));
            }
        }
        return names;
    };
    EXPECT_EQ(shown("composer"), (std::vector<std::string>{"Two", "Three"}));
    // Both words must match, and only Three holds both Orch 1 and Composer.
    EXPECT_EQ(shown("orch composer"), (std::vector<std::string>{"Three"}));
    EXPECT_EQ(shown("xl-2"), (std::vector<std::string>{"One"}));
    // Words may match different columns: "pad" the name and "xl" the ROMs text.
    EXPECT_EQ(shown("pad xl"), (std::vector<std::string>{"One"}));

    lib.Sort(TPatchLib::RomsColumn, false);
    std::vector<std::string> order;
    for (int i = 0; i < lib.Count(); ++i) {
        order.push_back(TPatchLib::RomsText(lib.Patch(i)));
    }
    // The rows ascend by their ROMs text, with the empty text first. So the order is now Four,
    // Two, Three, One, with One at index 3.
    EXPECT_EQ(order, (std::vector<std::string>{"", "Composer", "Composer, Orch 1", "XL-2"}));

    // The cells the filter decoded follow their patches when rows move, come and go.
    EXPECT_EQ(shown("xl-2"), (std::vector<std::string>{"One"}));
    lib.DeselectAll();
    lib.Patch(3).SetSelected(true); // One, on XL-2
    lib.CopySelection();
    lib.DeselectAll();
    lib.Patch(0).SetSelected(true);
    lib.Paste(); // before Four, the first row
    // After the paste the rows are One, Four, Two, Three, One. Both copies of One match, so the
    // decoded cells moved down with their rows rather than staying at the old indexes.
    EXPECT_EQ(shown("xl-2"), (std::vector<std::string>{"One", "One"}));
    EXPECT_EQ(shown("composer"), (std::vector<std::string>{"Two", "Three"}));
    lib.DeselectAll();
    lib.Patch(0).SetSelected(true);
    // Deletes the pasted copy at row 0, going back to four rows.
    lib.DeleteSelected();
    EXPECT_EQ(shown("xl-2"), (std::vector<std::string>{"One"}));
    EXPECT_EQ(shown("orch"), (std::vector<std::string>{"Three"}));
}

// Values of a dump whose header does not account for its data (a tool's, one cut short) may
// name any ROM: no question is asked about them.
TEST_F(PresetOverviewTest, ADumpWhoseHeaderDoesNotFitItsDataRaisesNoQuestion) {
    TPatchRec madeUp;
    // The default made dump goes through W.Fill, with no layers set by this test.
    W.Fill(madeUp, TMadeDump{}); // framed, but its header's counts are noise
    SynthHolds({4});
    const TPatchRec* const patches[] = {&madeUp};
    EXPECT_EQ(MissingRomsQuestion(patches, Synth, W.Ctx), "");
    // MissingRoms on that record is empty too, not just the question.
    EXPECT_TRUE(MissingRoms(madeUp, Synth).empty());
}

// Empty slots hold the blank patch: whatever ROM an old blank names, it raises no question.
TEST_F(PresetOverviewTest, TheBlankPatchRaisesNoQuestion) {
    const auto blank = Patch("ini:Blank Preset", {14});
    // Makes this preset the world's blank patch.
    blank->CopyTo(W.Blank);
    // The slot differs from the blank only in its name and is still taken as blank. So only
    // Other's missing XL-2 is asked about, even though both need ROM 14.
    const auto slot = Patch("Pad:Renamed Blank", {14}); // the blank renamed is still blank
    const auto other = Patch("Pad:Other", {14, 4});
    SynthHolds({4});
    const TPatchRec* const patches[] = {slot.get(), other.get()};
    EXPECT_EQ(MissingRomsQuestion(patches, Synth, W.Ctx),
              "1 preset needs ROMs this synth does not have:\nPad:Other (XL-2)\nSend anyway?");
}
