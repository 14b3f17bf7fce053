// What the program does with the synth's answers about itself, and the requests that ask
// for them.
#include "Identification.h"

#include "Dialogs.h"
#include "IniFile.h"
#include "IniSection.h"
#include "PatchWorld.h"
#include "Synth.h"
#include "SynthSession.h"
#include "SysexMessages.h"
#include "WorkFolders.h"
#include "WorkspaceViews.h"

namespace velcora {

namespace {

const std::string BlankFileWarning =
    "You may have an incompatable 'Blank' file.\n This is used to fill in the holes \nwhen "
    "you delete patches.\nSelect something on the synth and press the 'Get Edit Buffer' "
    "button\nto get the patch and save it as 'Default.syx'\nLoad the Velcora.INI file into a "
    "text editor and change the line ...\nBlankFile=.\\Patches\\Blank Preset.SYX\nso that it "
    "has the correct path.  ";

std::string OtherSynthQuestion(const std::string& synth, const TDirtyFlags& dirty) {
    return "Another synth has answered: " + synth +
           ".\nSwitching to it reloads the banks, the library and the edit buffer of that "
           "synth.\n\nSwitch to the other synth?\n\n" +
           UnsavedList(dirty);
}

} // namespace

TIdentification::TIdentification(TPatchWorld& world, IDialogs& dialogs, TSynthSession& session,
                                 TIniFile& ini, TIniSection& section, const TWorkFolders& folders,
                                 TWorkspaceViews& views, TIdentificationHooks hooks)
    : FWorld(world), FDialogs(dialogs), FSession(session), FIni(ini), FSection(section),
      FFolders(folders), FViews(views), FHooks(std::move(hooks)) {
    FReqTimer.setInterval(RequestDelay);
    QObject::connect(&FReqTimer, &QTimer::timeout, &FReqTimer,
                     [this] { FHooks.Guarded([this] { ReqTimerTimer(); }); });
}

TIdentification::~TIdentification() = default;

bool TIdentification::HandleIdentity(std::span<const uint8_t> message) {
    const auto identity = TSynth::ReadIdentity(message);
    if (!identity) {
        return false;
    }
    TSynth& synth = FSession.Record();
    const TPatchContext& ctx = FWorld.Context();
    const std::string section = identity->Section();
    // The same synth answers again after the second inquiry at start-up and after "Look for
    // Synth": what was fetched, edited or loaded since must not be thrown away for it. Another
    // synth brings its own workspace, which replaces unsaved work only when the person agrees.
    // Before the first identification there is no synth to stay with: a refusal would leave
    // the program neither searching nor set up for any synth.
    const bool sameSynth = section == synth.Section;
    const bool identifiedBefore = !synth.Section.empty();
    const TDirtyFlags dirty = FHooks.Dirty();
    if (!sameSynth && identifiedBefore && dirty != TDirtyFlags{} &&
        FDialogs.MessageBox(TMessageKind::Confirmation,
                            OtherSynthQuestion(identity->ModelName + " (" +
                                                   std::to_string(identity->DeviceId) + ")",
                                               dirty),
                            TButtons::YesNo) != TAnswer::Yes) {
        // The workspace stays with the synth it was made for; the setup dialog names it again.
        FViews.Setup().ShowSetupSynth(synth.ModelName + " (" + std::to_string(ctx.DeviceId) + ")");
        return true;
    }
    FWorld.SetDeviceId(identity->DeviceId);
    FSession.NoteFound();
    FSession.LetRequestsLeave(); // so that the request below can leave from inside the dispatcher
    synth.RequestHwConfig(ctx.DeviceId);
    synth.TakeIdentity(*identity);

    FViews.MainWindow().SetCaption(synth.Caption() + " Library");
    FViews.Splash().ShowSplashModel(synth.ModelName);
    bool chosenBlankLoaded = false;
    if (!sameSynth) {
        // The patches held keep the sizes they came with, so only a new workspace gets new ones.
        const TDumpSizes before = ctx.Sizes;
        FWorld.SetModelClass(synth.ModelClass);
        synth.SaveSizes(FIni, ctx.Sizes);
        FHooks.BuildWorkFolders(synth.ModelClass);
        // The blank file chosen in the setup dialog stays the blank patch from run to run,
        // while it suits the synth; the banks are filled from it next.
        chosenBlankLoaded = FHooks.LoadChosenBlank();
        FHooks.ReloadWorkspace();
        if (ctx.Sizes != before) {
            // Copied dumps of the old sizes would be pasted, sent and saved as patches of the
            // new ones.
            FWorld.Clipboard().Reset();
        }
    }

    FHooks.ShowChosenBlank();
    TakeSynthSettings();
    FViews.Setup().ShowSetupSynth(synth.ModelName + " (" + std::to_string(ctx.DeviceId) + ")");
    FViews.Setup().ShowSetupTimes(synth.TimeBetweenSysex, synth.TimeBetweenPatches);
    FHooks.SetSendInterval(synth.TimeBetweenPatches);
    if (!sameSynth) {
        FHooks.LoadEndBanks(FFolders.EndBanksBase + "1.syx");
    }
    // Only when neither the chosen blank file nor Default.syx gave a blank patch (the built-in
    // one then fills the holes), and once per synth rather than at every answer of the same one.
    if (!sameSynth && !FFolders.BlankLoaded && !chosenBlankLoaded) {
        FDialogs.MessageBox(TMessageKind::Warning, BlankFileWarning, TButtons::Ok);
    }
    return true;
}

void TIdentification::TakeSynthSettings() {
    TSynth& synth = FSession.Record();
    const std::string& s = synth.Section;
    synth.TimeBetweenSysex = TSynth::ClampPause(FIni.ReadInteger(s, "TimeBetweenSysex", 40));
    synth.TimeBetweenPatches = TSynth::ClampPause(FIni.ReadInteger(s, "TimeBetweenPatches", 400));
    synth.CheckedSends = FIni.ReadInteger(s, "CheckedSends", 0) == 1;
}

bool TIdentification::HandleHwConfig(std::span<const uint8_t> message) {
    const auto config = sysex::ParseHardwareConfig(message);
    if (!config) {
        return false;
    }
    TSynth& synth = FSession.Record();
    synth.TakeRoms(*config);
    std::vector<std::string> list;
    for (int i = 0; i < synth.RomCount; ++i) {
        list.push_back("ROM " + std::to_string(i) + " : " +
                       synth.Roms[static_cast<size_t>(i)].Name);
    }
    FViews.BankPanel().SetRomList(list, list.empty() ? -1 : 0);
    FViews.BankPanel().SetRomBankList({}, -1);
    FSession.LetRequestsLeave();
    synth.RequestChannel(FWorld.Context().DeviceId);
    if (synth.RomCount > 0) {
        FHooks.ChooseRom(0);
    }
    return true;
}

bool TIdentification::HandleChannel(std::span<const uint8_t> message) {
    return FSession.HandleChannel(message);
}

void TIdentification::bCheckIdClick() {
    // The answer rebuilds the workspace and the edit-buffer request takes over the receive
    // target: either would wreck the bank being fetched or sent.
    // An answer reloads the library under an import, too.
    const TRunning running = FHooks.Running();
    if (running != TRunning::None) {
        FDialogs.MessageBox(TMessageKind::Warning,
                            running == TRunning::Import ? SearchDuringImport : SearchDuringTransfer,
                            TButtons::Ok);
        return;
    }
    FViews.Setup().ShowSetupSynth("");
    FSession.Record().RequestIdentity();
    FReqTimer.start();
}

void TIdentification::ReqTimerTimer() {
    FReqTimer.stop();
    if (FHooks.Running() == TRunning::Transfer) {
        return; // a transfer started since the search: its replies are not the edit buffer
    }
    FSession.Record().RequestEditBuffer(FWorld.Context().DeviceId);
}

void TIdentification::RequestIdentity() {
    // The answer rebuilds the workspace: never under a transfer or an import.
    if (FHooks.Running() != TRunning::None) {
        return;
    }
    FSession.Record().RequestIdentity();
}

void TIdentification::SendInitParam() {
    FSession.Record().SendInitParam(FWorld.Context().DeviceId);
}

} // namespace velcora
