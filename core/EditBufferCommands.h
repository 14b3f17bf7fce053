#pragma once

#include "AuditionPacer.h"
#include "OpResult.h"
#include "WorkspaceStatus.h"

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace velcora {

class IDialogs;
class TWorkspaceViews;
class TIniSection;
class TPatchRec;
struct TPatchContext;
struct TSynth;

/// What the edit buffer's commands reach of the rest of the run.
struct TEditBufferHooks {
    /// The long job under way: a transfer refuses whatever asks for the edit buffer.
    std::function<TRunning()> Running;
    /// A received message is being dispatched: an audition's next message waits.
    std::function<bool()> Dispatching;
    /// Runs an audition's timer step inside the run's error boundary.
    std::function<void(const std::function<void()>& step)> Guarded;
};

/// The edit buffer's commands: its single-patch file and the name remembered for it, a random
/// patch, a rename, the fetch and the send of the synth's edit buffer, and the audition of a
/// patch through it, paced on the event loop. The operations a program without windows calls
/// on the edit buffer are here too.
class TEditBufferCommands {
public:
    /// What asking for a random patch says while a transfer runs.
    static inline const std::string RandomDuringTransfer =
        "A transfer is running.\nWait for it to end, or cancel it, before asking for a random "
        "patch.";
    /// What renaming the edit buffer says while a transfer runs.
    static inline const std::string RenameEditBufferDuringTransfer =
        "A transfer is running.\nWait for it to end, or cancel it, before renaming the edit "
        "buffer.";
    /// What getting the edit buffer says while a transfer runs.
    static inline const std::string EditBufferDuringTransfer =
        "A transfer is running.\nWait for it to end, or cancel it, before getting the edit "
        "buffer.";

    /// section: the identified synth's section of the settings file (none before one is
    /// known, which synth.Section tells). editPatch: the program's copy of the edit buffer.
    TEditBufferCommands(TWorkspaceViews& views, const TPatchContext& ctx, IDialogs& dialogs,
                        TSynth& synth, TIniSection& section, TPatchRec& editPatch,
                        TEditBufferHooks hooks);
    TEditBufferCommands(const TEditBufferCommands&) = delete;
    TEditBufferCommands& operator=(const TEditBufferCommands&) = delete;

    // The commands; category and name are the texts of the two name fields.
    /// Loads a single-patch file into the edit buffer and remembers it under EditFile.
    void LoadClick();
    /// Saves the edit buffer, proposing "category_name.syx" beside the remembered file.
    void SaveClick(const std::string& category, const std::string& name);
    /// Asks the synth for a random patch and fetches it into the edit buffer. Refused with a
    /// warning while a transfer runs: the edit buffer's dump would take the transfer's place.
    void RandClick();
    /// Renames the synth's edit buffer and the program's copy of it. Refused with a warning
    /// while a transfer runs: a ROM preset fetched through the edit buffer would take the name.
    void RenameClick(const std::string& category, const std::string& name);
    /// Fetches the synth's edit buffer into the edit-buffer patch. Refused with a warning
    /// while a transfer runs: the edit buffer's dump would take the transfer's place.
    void GetClick();
    /// Sends the edit-buffer patch to the synth's edit buffer, after All Sound Off.
    void SendClick();
    /// Shows the edit-buffer patch's category and name in the two name fields.
    void ShowName();
    /// Where the edit-buffer dialogs start in a new workspace: the file last loaded or saved
    /// while its folder is there, else the synth's patch file in patchesDir.
    void ChooseStartFile(const std::string& patchesDir);
    /// The 16-character name the two fields give: the category padded or cut to three
    /// characters, ":", the name, spaces.
    static std::string ComposeName(const std::string& category, const std::string& name);

    /// All Sound Off, then a copy of the patch addressed to the synth's edit buffer, its
    /// messages paced on the event loop; the patch itself keeps its bytes.
    void Audition(const TPatchRec& patch);
    /// Sends at once what an audition still holds: the synth must not take another message
    /// in the middle of a preset dump. Nothing while the audition itself is sending.
    void FlushAudition();
    /// Messages of the audition not sent yet.
    size_t AuditionPending() const { return FAudition.Pending(); }

    // Operations.
    /// Asks the synth for its edit buffer; the dump fills the edit-buffer patch.
    TOpResult GetEditBuffer();
    /// Loads the first dump of single-patch file bytes into the edit-buffer patch (bytes
    /// refused leave it as it was) and sends it to the synth's edit buffer.
    TOpResult SendEditBuffer(std::span<const uint8_t> bytes);
    /// The edit-buffer patch as a single-patch file.
    std::vector<uint8_t> EditBufferBytes();

private:
    /// Writes the remembered file's name to the synth's section, once a synth is known.
    void RememberFile(const std::string& path);

    TWorkspaceViews& FViews;
    const TPatchContext& FCtx;
    IDialogs& FDialogs;
    TSynth& FSynth;
    TIniSection& FSection;
    TPatchRec& FEditPatch;
    TEditBufferHooks FHooks;
    /// The audition's messages, a pause apart; any other message to the synth first lets the
    /// rest of them go (FlushAudition).
    TAuditionPacer FAudition;
};

} // namespace velcora
