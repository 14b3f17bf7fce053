// The Qt models over the bank and the library: every change the stores announce keeps the
// model consistent (checked by Qt's own model tester), and only the rows that changed are
// announced.
#include "BankModel.h"
#include "Cp1252.h"
#include "DumpBuilder.h"
#include "LibraryModel.h"
#include "Patchlib.h"
#include "TestApp.h"

#include <QAbstractItemModelTester>
#include <QCoreApplication>
#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace velcora;
using namespace velcora::test;

namespace {

// Each test gets a fresh fixture. Members are built in declaration order, so W exists before Lib
// takes W.Ctx, and Lib exists before Rows is built over it.
class ModelsTest : public ::testing::Test {
protected:
    // Runs once before the first test of the suite, so EnsureApp is called before any model or spy
    // is built.
    static void SetUpTestSuite() { EnsureApp(); }
    // Adds n patches through Lib.Add. Patch i is named "Lib:i" with note 1 "ni", so row 2 shows
    // type "Lib", name "2" and note "n2", as the first test checks. Seeds restart at 1 on each
    // call, so a second call repeats the first patches.
    void AddPatches(int n) {
        for (int i = 0; i < n; ++i) {
            TPatchRec rec;
            TMadeDump made;
            made.Seed = static_cast<uint32_t>(i + 1);
            made.Name = "Lib:" + std::to_string(i);
            W.Fill(rec, made);
            rec.SetNote(1, "n" + std::to_string(i));
            Lib.Add(rec);
        }
    }
    TTestWorld W;
    TPatchLib Lib{W.Ctx};
    /// The library's listener, between it and the model.
    TLibraryFilter Rows{Lib};
};

} // namespace

TEST_F(ModelsTest, LibraryModelFollowsEveryOperation) {
    TLibraryModel model(Rows);
    // Fatal mode aborts at the first inconsistency the tester sees in any signal the model emits
    // during the test.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QSignalSpy inserts(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removes(&model, &QAbstractItemModel::rowsRemoved);

    AddPatches(6);
    EXPECT_EQ(model.rowCount(), 6);
    // One rowsInserted for each Add: six adds, six signals, not one batch.
    EXPECT_EQ(inserts.count(), 6);
    EXPECT_EQ(model.data(model.index(2, 0)).toString(), "Lib");
    // The name column pads the name to 12 characters, so "2" reads as "2" followed by eleven
    // spaces.
    EXPECT_EQ(model.data(model.index(2, 1)).toString(), "2           ");
    EXPECT_EQ(model.data(model.index(2, 3)).toString(), "n2");
    EXPECT_EQ(model.headerData(2, Qt::Horizontal).toString(), "Note 1");

    Lib.DeselectAll();
    Lib.Patch(1).SetSelected(true);
    Lib.Patch(2).SetSelected(true);
    // Patches 1 and 2 are copied, then only patch 4 is selected, so the paste lands at row 4 and
    // the library grows from 6 to 8.
    Lib.CopySelection();
    Lib.DeselectAll();
    Lib.Patch(4).SetSelected(true);
    Lib.Paste();
    EXPECT_EQ(model.rowCount(), 8);
    EXPECT_EQ(resets.count(), 0) << "a paste announces its rows, not a reset";
    // After the paste, row 4 reports itself selected through the custom role.
    EXPECT_TRUE(model.data(model.index(4, 0), TLibraryModel::SelectedRole).toBool());

    // The delete drops two rows, 8 to 6, and the model announces them with a single rowsRemoved.
    Lib.DeleteSelected();
    EXPECT_EQ(model.rowCount(), 6);
    EXPECT_EQ(removes.count(), 1);

    Lib.Patch(0).SetSelected(true);
    Lib.Patch(5).SetSelected(true);
    // With rows 0 and 5 selected, SwapTwo exchanges them, so row 0 then carries the note of the
    // patch that was in row 5.
    Lib.SwapTwo();
    EXPECT_EQ(model.data(model.index(0, 3)).toString(), "n5");

    Lib.DeDup();
    // Whatever DeDup left, NewLibrary leaves exactly one row, which the last delete empties.
    Lib.NewLibrary();
    EXPECT_EQ(model.rowCount(), 1);
    Lib.Patch(0).SetSelected(true);
    Lib.DeleteSelected();
    EXPECT_EQ(model.rowCount(), 0);
}

TEST_F(ModelsTest, LibraryModelAfterAFileIsRead) {
    TLibraryModel model(Rows);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QSignalSpy captions(&model, &TLibraryModel::captionChanged);
    AddPatches(3);
    const auto dump = MakeDump(W.Ctx.Sizes);
    std::vector<TLibRecord> records(5, TLibRecord{{"a", "b", "c"}, dump});
    // Loading five records replaces the three patches added before, so the count is 5, not 8.
    ASSERT_TRUE(Lib.LoadBytes(LibraryBytes(5, records)).Ok);
    EXPECT_EQ(model.rowCount(), 5);
    // Column 4 shows the record's third note, "c".
    EXPECT_EQ(model.data(model.index(4, 4)).toString(), "c");
    EXPECT_FALSE(captions.isEmpty());
}

TEST_F(ModelsTest, LibraryModelShowsTheRowsOfItsFilter) {
    TLibraryModel model(Rows);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    AddPatches(6); // names "0" to "5"
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QSignalSpy before(&model, &TLibraryModel::shownRowsAboutToChange);
    QSignalSpy after(&model, &TLibraryModel::shownRowsChanged);
    const auto names = [&] {
        QStringList shown;
        for (int r = 0; r < model.rowCount(); ++r) {
            shown << model.data(model.index(r, 1)).toString().trimmed();
        }
        return shown;
    };

    // Filtering on "3" shows one row and is announced as one reset, framed by one
    // shownRowsAboutToChange and one shownRowsChanged.
    Rows.SetText("3");
    Rows.Apply();
    EXPECT_EQ(names(), QStringList{"3"});
    EXPECT_EQ(resets.count(), 1);
    EXPECT_EQ(before.count(), 1);
    EXPECT_EQ(after.count(), 1);
    // Applying the same text again yields the same rows and emits no further reset.
    Rows.Apply();
    EXPECT_EQ(resets.count(), 1) << "the same rows again: no reset";

    // The library changes under the filter: the rows keep naming their patches.
    Lib.DeselectAll();
    // Deleting patch "0" under the filter leaves the shown row on patch "3"; the row follows its
    // patch, not its index.
    Lib.Patch(0).SetSelected(true);
    Lib.DeleteSelected();
    EXPECT_EQ(names(), QStringList{"3"});
    // A patch added under an applied filter stays hidden until the next Apply.
    AddPatches(1); // another "0", not yet filtered
    EXPECT_EQ(names(), QStringList{"3"});

    // An empty filter shows every patch: five left after the delete plus the one added, six in
    // all.
    Rows.SetText("");
    Rows.Apply();
    EXPECT_EQ(model.rowCount(), 6);
    EXPECT_EQ(after.count(), 2);
}

TEST_F(ModelsTest, BankModelAnnouncesTheRowsThatChanged) {
    TPatchBank bank(W.Ctx, 1, "User 1", true);
    TBankModel model(bank);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    // A bank model always shows 128 rows, one for each slot.
    EXPECT_EQ(model.rowCount(), 128);
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), "Patch (Type : Name)");

    TPatchRec copied;
    W.Fill(copied, {});
    // The clipboard holds one filled patch; overwriting at the selected slot 9 should change only
    // row 9's display.
    W.World.Clipboard().Take(copied);
    bank.Slot(9).SetSelected(true);
    bank.Paste(TInsertMode::Overwrite);
    bool sawRow9 = false;
    // Only dataChanged signals that carry DisplayRole must cover exactly row 9. Signals for other
    // roles may span other rows.
    for (const auto& args : changed) {
        const auto top = args.at(0).value<QModelIndex>();
        const auto bottom = args.at(1).value<QModelIndex>();
        if (args.at(2).value<QList<int>>().contains(Qt::DisplayRole)) {
            EXPECT_EQ(top.row(), 9);
            EXPECT_EQ(bottom.row(), 9);
            sawRow9 = true;
        }
    }
    EXPECT_TRUE(sawRow9);
    // W.Fill with a default TMadeDump gives the patch "Pad:Warm Strings", shown as type and name
    // together in column 1.
    EXPECT_EQ(model.data(model.index(9, 1)).toString(), "Pad:Warm Strings");
    EXPECT_EQ(model.data(model.index(9, 0)).toInt(), 9);
}

// Bytes 1 to 255 are placed in order, so byte b sits at index b - 1 in both the string and the
// decoded text.
TEST(Cp1252, RoundTripOfEveryByte) {
    std::string all;
    for (int b = 1; b < 256; ++b) {
        all.push_back(static_cast<char>(b));
    }
    const QString text = FromCp1252(all);
    // Windows-1252 maps byte 0x80 to the euro sign U+20AC, and byte 0xE9 to the same code point as
    // Latin-1.
    EXPECT_EQ(text.at(0x80 - 1), QChar(0x20AC));
    EXPECT_EQ(text.at(0xE9 - 1), QChar(0xE9));
    EXPECT_EQ(ToCp1252(text), all);
    // A character that Windows-1252 cannot hold becomes "?".
    EXPECT_EQ(ToCp1252(QString::fromUtf8("Pad\u4e2d")), "Pad?");
}
