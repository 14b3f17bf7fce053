#pragma once

#include "LoadMethod.h"
#include "Patchbank.h"
#include "WorkspaceStatus.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace velcora {

class IDialogs;
class TWorkspaceViews;
struct TPatchContext;
struct TSynth;

/// What the ROM tab's choices reach of the rest of the run: the transfers, the synth's
/// channel and the bank views' focus.
struct TRomChoiceHooks {
    /// Whether a transfer must not start now (an import says so in a warning).
    std::function<bool()> TransferRefused;
    /// The ROM bank list's choice: the bank a ROM fetch names.
    std::function<void(int bankNo)> ChooseRomBank;
    /// Readies the transfers for a fetch of the ROM's bank, directly or through the edit
    /// buffer; the ROM bank's view becomes the one fetched presets fill.
    std::function<void(int romIndex, int bankNo, bool viaEditBuffer)> PrepareRomGet;
    /// Starts the fetch of the whole ROM bank.
    std::function<void()> StartRomGet;
    /// The synth's basic channel, and one short message to the synth on it.
    std::function<uint8_t()> SynthChannel;
    std::function<void(uint8_t status, uint8_t data1, uint8_t data2)> SendShort;
    /// The view the focus goes back to after a click in the ROM tab.
    std::function<int()> FocusView;
};

/// The ROM tab's choices (the ROM, its bank, the fetch method), the fetch of a ROM bank they
/// name, the label naming what the ROM bank holds, and which ROM bank of the synth it holds.
class TRomChoice {
public:
    /// Which ROM bank of the synth the ROM bank holds: the ROM (an index into the synth's
    /// ROM list) and its bank, as the last whole ROM fetch took them.
    struct TRomBankOrigin {
        int RomIndex = 0;
        int Bank = 0;
    };
    /// What getting a ROM bank says before the synth told which ROMs it holds.
    static inline const std::string NoRomKnown =
        "The synth has not told which ROMs it holds yet,\nso there is no ROM bank to get.\n\n"
        "Look for the synth on the Setup Midi Page and try again.";

    /// romBank: the bank the ROM tab shows, which a ROM fetch fills.
    TRomChoice(TWorkspaceViews& views, const TPatchContext& ctx, IDialogs& dialogs,
               const TSynth& synth, TPatchBank& romBank, TRomChoiceHooks hooks);
    TRomChoice(const TRomChoice&) = delete;
    TRomChoice& operator=(const TRomChoice&) = delete;

    /// The ROM list's entry chosen by the person: its banks fill the ROM bank list, whose
    /// first entry is then selected without running RomBankListChange.
    void RomListChange(int index);
    /// The ROM bank chosen in the ROM bank list; banks 4 and up are fetched through the edit
    /// buffer, as synths that refuse them directly need.
    void RomBankListChange(int index);
    /// The ROM fetch method chosen by the person: 0 "Edit Buffer", 1 "Direct ROM"; the focus
    /// then goes back to the view it was in. The method the ROM bank choice sets reaches the
    /// window through ShowLoadMethod, which must not call this again.
    void LoadMethodClick(int item);
    /// Fetches the chosen bank of the chosen ROM into the ROM bank. Refused with a warning
    /// while the synth has not told its ROMs, silently while another transfer runs.
    void GetBankClick();

    /// Shows text as the ROM tab's label: the bank's file, or where the bank came from.
    void ShowLabel(const std::string& text);
    const std::string& Label() const { return FLabel; }

    /// A whole ROM fetch of bank bankNo ended: the ROM bank now holds that bank of the ROM
    /// chosen.
    void NoteOrigin(int bankNo);
    /// The ROM bank holds something the synth did not give it (a reset, a new workspace).
    void ForgetOrigin() { FOrigin.reset(); }
    /// Which ROM bank of the synth the ROM bank holds. None when it holds something else: a
    /// file, a fetch cut short, or names changed since (an edit, Mix or Morph, an undo),
    /// since a sequencer would then select other patches than the names say.
    std::optional<TRomBankOrigin> Origin() const;

    int RomIndex() const { return FRomIndex; }
    int RomBankListIndex() const { return FRomBankListIndex; }
    TLoadMethod LoadMethod() const { return FLoadMethod; }
    /// The fetch method and the two lists' choices.
    void FillStatus(TWorkspaceStatus& s) const;

private:
    TWorkspaceViews& FViews;
    const TPatchContext& FCtx;
    IDialogs& FDialogs;
    const TSynth& FSynth;
    TPatchBank& FRomBank;
    TRomChoiceHooks FHooks;

    int FRomIndex = 0;
    /// The ROM bank list's selected entry and the ROM fetch method (rgLoadMethod).
    int FRomBankListIndex = 0;
    TLoadMethod FLoadMethod = TLoadMethod::DirectRom;
    std::string FLabel;
    /// The ROM bank's origin and the names it had then (see Origin).
    std::optional<TRomBankOrigin> FOrigin;
    std::array<std::string, TPatchBank::SlotCount> FOriginNames;
};

} // namespace velcora
