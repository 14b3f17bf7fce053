#include "EditBufferCommands.h"

#include "ByteStream.h"
#include "Dialogs.h"
#include "FileQuestions.h"
#include "IniSection.h"
#include "NameText.h"
#include "PatchContext.h"
#include "Patchrec.h"
#include "PresetNumber.h"
#include "PresetOverview.h"
#include "RecordMessages.h"
#include "SafeFile.h"
#include "Synth.h"
#include "SysexMessages.h"
#include "WorkspaceViews.h"

#include <filesystem>

namespace velcora {

namespace {

constexpr size_t CategoryLength = 3;
constexpr size_t NameLength = 16;

std::string Trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) {
        return "";
    }
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

} // namespace

TEditBufferCommands::TEditBufferCommands(TWorkspaceViews& views, const TPatchContext& ctx,
                                         IDialogs& dialogs, TSynth& synth, TIniSection& section,
                                         TPatchRec& editPatch, TEditBufferHooks hooks)
    : FViews(views), FCtx(ctx), FDialogs(dialogs), FSynth(synth), FSection(section),
      FEditPatch(editPatch), FHooks(std::move(hooks)),
      FAudition([this](std::span<const uint8_t> message) { return FSynth.SendUnpaused(message); },
                [this] { return !FHooks.Dispatching(); },
                [this](const std::function<void()>& step) { FHooks.Guarded(step); }) {}

std::string TEditBufferCommands::ComposeName(const std::string& category, const std::string& name) {
    std::string composed = category;
    composed.resize(CategoryLength, ' ');
    composed += ":" + name;
    composed.resize(NameLength, ' ');
    return composed;
}

void TEditBufferCommands::RememberFile(const std::string& path) {
    FSynth.FileNames[TSynth::EditFile] = path;
    // The key belongs to the identified synth's section; there is none before.
    if (!FSynth.Section.empty()) {
        FSection.WriteString("EditFile", path);
    }
}

void TEditBufferCommands::LoadClick() {
    const std::string remembered = FSynth.FileNames[TSynth::EditFile];
    const TFileChoice choice =
        FDialogs.OpenFile(msg::LoadPatchTitle, msg::SysexFilter, FCtx.PatchesDir, remembered);
    std::string chosen = choice.FileName;
    if (choice.Accepted && !ShowLoadOutcome(FDialogs, FEditPatch.LoadFile(chosen, FCtx))) {
        chosen.clear();
    }
    // A cancelled dialog still writes the name remembered.
    RememberFile(chosen.empty() ? remembered : chosen);
    ShowName();
}

void TEditBufferCommands::SaveClick(const std::string& category, const std::string& name) {
    const std::string& remembered = FSynth.FileNames[TSynth::EditFile];
    const size_t sep = remembered.find_last_of("/\\");
    const std::string folder = sep == std::string::npos ? "" : remembered.substr(0, sep + 1);
    const std::string proposed = folder + category + "_" + Trimmed(name) + ".syx";
    if (RefuseUnfitPatches(FDialogs, FEditPatch.FitsFile(FCtx)
                                         ? std::vector<std::string>{}
                                         : std::vector<std::string>{FEditPatch.ShownName()})) {
        return;
    }
    const TDialogSave save = SaveThroughDialog(FDialogs, msg::SavePatchTitle, msg::SysexFilter,
                                               FCtx.PatchesDir, proposed, msg::BackupQuestion,
                                               [this](const std::string& path, bool backup) {
                                                   return FEditPatch.SaveFile(path, backup, FCtx);
                                               });
    // A cancelled dialog still remembers the name it proposed.
    if ((!save.Chosen || save.Result == TSaveResult::Saved) && !save.FileName.empty()) {
        RememberFile(save.FileName);
    }
}

void TEditBufferCommands::RandClick() {
    if (FHooks.Running() == TRunning::Transfer) {
        FDialogs.MessageBox(TMessageKind::Warning, RandomDuringTransfer, TButtons::Ok);
        return;
    }
    FSynth.SendSysex(sysex::Randomize(FCtx.DeviceId));
    FSynth.RequestEditBuffer(FCtx.DeviceId);
}

void TEditBufferCommands::RenameClick(const std::string& category, const std::string& name) {
    // Enter in a name field renames too, so the disabled button alone does not stop it; the
    // name edit would land between the transfer's requests and dumps.
    if (FHooks.Running() == TRunning::Transfer) {
        FDialogs.MessageBox(TMessageKind::Warning, RenameEditBufferDuringTransfer, TButtons::Ok);
        return;
    }
    // The synth and the program's copy get the same name, and only what a dump can hold.
    const std::string composed = SevenBitName(ComposeName(category, name));
    FSynth.SendSysex(sysex::PresetNameEdit(FCtx.DeviceId, composed));
    FEditPatch.SetName(composed, FCtx.Sizes);
}

void TEditBufferCommands::GetClick() {
    // The request makes the edit buffer the receive target: the running fetch's dumps would
    // land in it, or the edit buffer's dump in the bank.
    if (FHooks.Running() == TRunning::Transfer) {
        FDialogs.MessageBox(TMessageKind::Warning, EditBufferDuringTransfer, TButtons::Ok);
        return;
    }
    FSynth.RequestEditBuffer(FCtx.DeviceId);
}

void TEditBufferCommands::SendClick() {
    const TPatchRec* const patches[] = {&FEditPatch};
    if (!ConfirmRomsForSend(FDialogs, patches, FSynth, FCtx)) {
        return;
    }
    // The edit buffer sent replaces whatever an audition still had to send.
    FAudition.Stop();
    FSynth.Audition(FEditPatch, FCtx.DeviceId, FCtx.Sizes);
}

void TEditBufferCommands::ShowName() {
    FViews.MainWindow().ShowEditBufferName(FEditPatch.TypePart(), FEditPatch.NamePart());
}

void TEditBufferCommands::ChooseStartFile(const std::string& patchesDir) {
    // The program's own folder may be read-only or have no Patches folder: the work
    // folder's is the fallback.
    const std::string editFile = FSection.ReadString("EditFile", "");
    std::error_code error;
    if (!editFile.empty() &&
        std::filesystem::is_directory(std::filesystem::path(editFile).parent_path(), error)) {
        FSynth.FileNames[TSynth::EditFile] = editFile;
    } else {
        const std::string patchFile = FSection.ReadString("PatchFile", "Patch.syx");
        FSynth.FileNames[TSynth::EditFile] = patchesDir + FileNameOnly(patchFile);
    }
}

void TEditBufferCommands::Audition(const TPatchRec& patch) {
    // The stored record keeps its own address: rewritten, it would count as a change of its
    // bank or library in the history and the modified marks.
    TPatchRec copy;
    patch.CopyTo(copy);
    copy.SetPresetNumber(EditBufferNumber, EditBufferNumber);
    copy.SetDeviceId(FCtx.DeviceId, FCtx.Sizes);
    std::vector<std::vector<uint8_t>> messages;
    for (int p = 0; p < TDumpSizes::PacketCount; ++p) {
        const auto slot = copy.Dump().Slot(p);
        messages.emplace_back(slot.begin(), slot.end());
    }
    // Silence first, at once: the patch still sounding is the one the person left.
    FAudition.Stop();
    FSynth.AllSoundOff();
    FAudition.Start(std::move(messages), FSynth.TimeBetweenSysex);
}

void TEditBufferCommands::FlushAudition() {
    if (!FAudition.Sending()) {
        FAudition.Flush(FSynth.Pause);
    }
}

TOpResult TEditBufferCommands::GetEditBuffer() {
    const bool refused = FHooks.Running() == TRunning::Transfer;
    GetClick(); // refused with its warning while a transfer runs
    return refused ? TOpResult::Refused : TOpResult::Started;
}

TOpResult TEditBufferCommands::SendEditBuffer(std::span<const uint8_t> bytes) {
    // The send would cross the replies the transfer awaits, and a ROM fetch through the edit
    // buffer reads it back as a ROM preset.
    if (FHooks.Running() == TRunning::Transfer) {
        return TOpResult::Refused;
    }
    if (!FEditPatch.LoadEditBufferBytes(bytes, FCtx)) {
        return TOpResult::BadBytes;
    }
    ShowName();
    SendClick();
    return TOpResult::Started;
}

std::vector<uint8_t> TEditBufferCommands::EditBufferBytes() {
    TByteWriter bytes;
    FEditPatch.WriteDump(bytes, FCtx);
    return bytes.Bytes();
}

} // namespace velcora
