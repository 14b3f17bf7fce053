#pragma once

#include "EndBanks.h"
#include "ModelClass.h"
#include "WorkspaceStatus.h"

#include <QTimer>
#include <cstdint>
#include <functional>
#include <span>
#include <string>

namespace velcora {

class IDialogs;
class TWorkspaceViews;
class TIniFile;
class TIniSection;
class TPatchWorld;
class TSynthSession;
struct TWorkFolders;

/// What identification reaches of the rest of the run. The workspace wires every entry.
struct TIdentificationHooks {
    /// The long job under way: an answer rebuilds the workspace, so none may cross it.
    std::function<TRunning()> Running;
    /// Unsaved items, named in the question before another synth replaces them.
    std::function<TDirtyFlags()> Dirty;
    /// Makes the model's working folders and loads the blank patch from them.
    std::function<void(TModelClass modelClass)> BuildWorkFolders;
    /// Loads the blank file chosen in the setup dialog, when one is chosen and suits the
    /// synth; true when it gave the blank patch.
    std::function<bool()> LoadChosenBlank;
    /// Resets the banks and the library to the blank patch and reloads the synth's files.
    std::function<void()> ReloadWorkspace;
    /// The setup dialog takes the synth's blank file and names it.
    std::function<void()> ShowChosenBlank;
    /// The wait after each patch a timed send sends.
    std::function<void(int milliseconds)> SetSendInterval;
    /// Reads an end-of-run backup into the user banks; false when it does not suit.
    std::function<bool(const std::string& path)> LoadEndBanks;
    /// The ROM list's entry chosen as the person's choice would.
    std::function<void(int index)> ChooseRom;
    /// Runs a timer's step inside the run's error boundary.
    std::function<void(const std::function<void()>& step)> Guarded;
};

/// Finding the synth and setting the run up for it: the Device Inquiry and the edit-buffer
/// request that follows a search, and what the synth's answers about itself (identity, ROM
/// list, channel) do to the rest of the run.
class TIdentification {
public:
    /// The wait between a search's Device Inquiry and its edit-buffer request.
    static constexpr int RequestDelay = 500;

    /// folders: the working folders the BuildWorkFolders hook makes (read after it ran).
    TIdentification(TPatchWorld& world, IDialogs& dialogs, TSynthSession& session, TIniFile& ini,
                    TIniSection& section, const TWorkFolders& folders, TWorkspaceViews& views,
                    TIdentificationHooks hooks);
    TIdentification(const TIdentification&) = delete;
    TIdentification& operator=(const TIdentification&) = delete;
    ~TIdentification();

    /// The Device Inquiry reply: the synth record takes model, version and device id, then
    /// the workspace is built for that model (after the person agreed, when another synth
    /// answered while work is unsaved). False when the message is not the reply.
    bool HandleIdentity(std::span<const uint8_t> message);
    /// The ROM list; the first E-mu message uses up the expectation, reply or not.
    bool HandleHwConfig(std::span<const uint8_t> message);
    /// The synth's basic channel; used up like the ROM list's expectation.
    bool HandleChannel(std::span<const uint8_t> message);

    /// "Look for Synth": the Device Inquiry, and the edit buffer half a second later.
    /// Refused with a warning while a transfer or an import runs: the answer rebuilds the
    /// workspace.
    void bCheckIdClick();
    /// The search's edit-buffer request; nothing when a transfer started since.
    void ReqTimerTimer();
    /// The Device Inquiry alone, as the splash window's schedule sends it; not while a
    /// transfer runs, since the answer rebuilds the workspace.
    void RequestIdentity();
    /// The initial parameter message, sent once when the synth is first seen identified.
    void SendInitParam();

    /// The search's edit-buffer request waits on it.
    const QTimer& ReqTimer() const { return FReqTimer; }

    /// What "Look for Synth" says while a job runs.
    static inline const std::string SearchDuringTransfer =
        "A transfer is running.\nWait for it to end, or cancel it, before looking for the synth.";
    static inline const std::string SearchDuringImport =
        "An import is running.\nWait for it to end, or cancel it, before looking for the synth.";

private:
    TPatchWorld& FWorld;
    IDialogs& FDialogs;
    TSynthSession& FSession;
    TIniFile& FIni;
    TIniSection& FSection;
    const TWorkFolders& FFolders;
    TWorkspaceViews& FViews;
    TIdentificationHooks FHooks;
    QTimer FReqTimer;

    /// Reads the synth's pauses and send mode from its section and shows them.
    void TakeSynthSettings();
};

} // namespace velcora
