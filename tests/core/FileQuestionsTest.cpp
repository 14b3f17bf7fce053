// The questions every save asks in the core and how a refused load is told: patches that do
// not fit, the backup question, the save dialog, and the boxes of what failed.
#include "FileQuestions.h"

#include "PatchMessages.h"
#include "RecordMessages.h"
#include "SafeFile.h"
#include "ScriptedDialogs.h"
#include "TempDir.h"

#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>

using namespace velcora;
using namespace velcora::test;

namespace {

// Old and New differ in content and size, so reading the file back shows which one was written.
const std::vector<uint8_t> Old = {'o', 'l', 'd'};
const std::vector<uint8_t> New(5000, 'n');

/// Saves New as a record does, noting whether the backup was asked for.
struct TRecordedSave {
    // Stands for a record's save: it counts calls, keeps the backup flag it was given and writes
    // New.
    TSaveOutcome operator()(const std::string& path, bool backup) {
        ++Saves;
        Backup = backup;
        return SaveFileBytes(path, New, backup);
    }
    int Saves = 0;
    bool Backup = false;
};

} // namespace

TEST(SaveWithBackupQuestion, TheAnswerDecidesBackupOverwriteOrNothing) {
    const struct {
        const char* What;
        bool Exists;
        TAnswer Answer; // to the backup question, asked only over an existing file
        TSaveResult Result;
        std::vector<uint8_t> After;
        bool Backup;
    } cases[] = {
        {"new file: no question", false, TAnswer::Ok, TSaveResult::Saved, New, false},
        {"Yes keeps a backup", true, TAnswer::Yes, TSaveResult::Saved, New, true},
        {"No overwrites", true, TAnswer::No, TSaveResult::Saved, New, false},
        {"Cancel writes nothing", true, TAnswer::Cancel, TSaveResult::Cancelled, Old, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        TScriptedDialogs dialogs;
        TTempDir dir;
        const std::string path = dir.File("bank.syx");
        if (c.Exists) {
            WriteBytes(path, Old);
            dialogs.ExpectMessage(TMessageKind::Confirmation, msg::BackupQuestion, c.Answer);
        }
        // Passed through std::ref below, so the Saves and Backup read afterwards are this
        // object's.
        TRecordedSave save;
        EXPECT_EQ(SaveWithBackupQuestion(dialogs, path, msg::BackupQuestion, std::ref(save)),
                  c.Result);
        // A cancelled question must not even build the bytes, so the save callable runs zero times
        // then.
        EXPECT_EQ(save.Saves, c.Result == TSaveResult::Cancelled ? 0 : 1)
            << "the bytes are made only once the save goes ahead";
        EXPECT_EQ(ReadBytes(path), c.After);
        // The backup sits beside the file under the same stem with the .BAK extension.
        EXPECT_EQ(FileExists(dir.File("bank.BAK")), c.Backup);
        if (c.Backup) {
            EXPECT_EQ(ReadBytes(dir.File("bank.BAK")), Old);
        }
        EXPECT_TRUE(dialogs.ScriptDone());
    }
}

TEST(SaveWithBackupQuestion, AFailedSaveIsShownAndLeavesTheOldFile) {
    for (TAnswer answer : {TAnswer::No, TAnswer::Yes}) {
        TScriptedDialogs dialogs;
        TTempDir dir;
        const std::string path = dir.File("bank.syx");
        WriteBytes(path, Old);
        // New is 5000 bytes, so a write limit of 1000 makes the save fail part-way, with the
        // out-of-space error text.
        test_hooks::FailWritesAfter(1000);
        dialogs.ExpectMessage(TMessageKind::Confirmation, msg::BackupQuestion, answer);
        dialogs.ExpectMessage(TMessageKind::Error, msg::CantSave(path, std::strerror(ENOSPC)));
        TRecordedSave save;
        EXPECT_EQ(SaveWithBackupQuestion(dialogs, path, msg::BackupQuestion, std::ref(save)),
                  TSaveResult::Failed);
        // Lifted before the checks so the hook cannot reach writes outside this case.
        test_hooks::FailWritesAfter(std::nullopt);
        // Whether the answer was Yes or No, a failed save leaves the old content in place.
        EXPECT_EQ(ReadBytes(path), Old);
        EXPECT_TRUE(dialogs.ScriptDone());
    }
}

TEST(SaveThroughDialog, SavesWhereChosenAndNothingWhenCancelled) {
    struct TCase {
        const char* What;
        std::string Choose; // empty: the dialog is cancelled
        TAnswer Backup;     // the answer to the backup question over the old file
        bool Chosen;
        TSaveResult Result;
        std::vector<uint8_t> After;
    };
    const TCase cases[] = {
        {"dialog cancelled", "", TAnswer::Yes, false, TSaveResult::Cancelled, Old},
        {"question cancelled", "f.syx", TAnswer::Cancel, true, TSaveResult::Cancelled, Old},
        {"saved", "f.syx", TAnswer::No, true, TSaveResult::Saved, New},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.What);
        TScriptedDialogs dialogs;
        TTempDir dir;
        const std::string path = dir.File("f.syx");
        WriteBytes(path, Old);
        // An empty path scripts the save dialog as cancelled.
        dialogs.ExpectSave("Save", c.Choose.empty() ? "" : path);
        if (!c.Choose.empty()) {
            dialogs.ExpectMessage(TMessageKind::Confirmation, "Backup?", c.Backup);
        }
        TRecordedSave save;
        const TDialogSave saved =
            SaveThroughDialog(dialogs, "Save", "Sysex (*.syx)|*.SYX", dir.Path(), "proposed.syx",
                              "Backup?", std::ref(save));
        EXPECT_EQ(saved.Chosen, c.Chosen);
        EXPECT_EQ(saved.Result, c.Result);
        // When nothing is chosen, the result still carries the proposed name.
        EXPECT_EQ(saved.FileName, c.Chosen ? path : "proposed.syx");
        EXPECT_EQ(ReadBytes(path), c.After);
        EXPECT_TRUE(dialogs.ScriptDone());
    }
}

TEST(RefuseUnfitPatches, NamesThePatchesOrLetsTheSaveGoOn) {
    TScriptedDialogs dialogs;
    // An empty list shows no box and returns false, letting the save go on.
    EXPECT_FALSE(RefuseUnfitPatches(dialogs, {}));
    const std::vector<std::string> unfit = {"User 1 slot 5: Pad:Warm"};
    dialogs.ExpectMessage(TMessageKind::Error, msg::PatchesDoNotFit(unfit));
    EXPECT_TRUE(RefuseUnfitPatches(dialogs, unfit));
    EXPECT_TRUE(dialogs.ScriptDone());
}

TEST(ShowLoadOutcome, ARefusalIsToldAsItsKindAndNothingElseIs) {
    const struct {
        const char* What;
        TLoadOutcome Outcome;
        bool Shown;
        TMessageKind Kind;
    } cases[] = {
        {"loaded", TLoadOutcome::Loaded(), false, TMessageKind::Warning},
        {"a file that is not there", TLoadOutcome{}, false, TMessageKind::Warning},
        {"a warning", TLoadOutcome::Warning("Warned"), true, TMessageKind::Warning},
        {"an error", TLoadOutcome::Refused("Refused"), true, TMessageKind::Error},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        TScriptedDialogs dialogs;
        if (c.Shown) {
            dialogs.ExpectMessage(c.Kind, c.Outcome.Message);
        }
        // The returned value is the outcome's Ok flag in every case, shown or not.
        EXPECT_EQ(ShowLoadOutcome(dialogs, c.Outcome), c.Outcome.Ok);
        EXPECT_TRUE(dialogs.ScriptDone());
        // Loaded and missing-file outcomes show nothing, so their Kind is never looked at.
        EXPECT_EQ(dialogs.Shown().size(), c.Shown ? 1u : 0u);
    }
}
