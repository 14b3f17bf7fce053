/*
 * Turns decoded presets into the pages of the details and comparison windows, and checks before a
 * send for ROMs the synth lacks. ShowPresetDetails and ShowPresetComparison decode each dump with
 * DecodePreset, show an error box when that fails, and otherwise hand a page from MakeDetailsPage
 * or MakeComparisonPage to the dialogs. MissingRoms compares a preset's needed ROMs with the ones
 * the synth reports; MissingRomsQuestion gathers these across patches into one question, which
 * ConfirmRomsForSend asks.
 */
#include "PresetOverview.h"

#include "Dialogs.h"
#include "LibraryFilter.h"
#include "PatchContext.h"
#include "Patchrec.h"
#include "PresetParamTables.h"
#include "RecordMessages.h"
#include "RomNames.h"
#include "Synth.h"

#include <algorithm>

namespace velcora {

namespace {

/// How many patches the question before a send names; the rest are counted.
constexpr size_t NamedInQuestion = 8;

// Drops trailing spaces only, so "Piano  " becomes "Piano" and a name of spaces alone becomes
// empty.
std::string TrimmedName(const std::string& name) {
    const size_t end = name.find_last_not_of(' ');
    return end == std::string::npos ? std::string() : name.substr(0, end + 1);
}

/// "Effects", "Layer 2: Filter": a layer's own settings read as its general section.
std::string GroupTitle(TParamSection section, int layer) {
    // A negative layer marks a section of the whole preset, titled by its section name alone.
    if (layer < 0) {
        return std::string(SectionName(section));
    }
    const std::string name =
        section == TParamSection::LayerGeneral ? "General" : std::string(SectionName(section));
    // Layers are numbered from 1 for display, so layer 0 reads "Layer 1: " followed by its
    // section's name.
    return "Layer " + std::to_string(layer + 1) + ": " + name;
}

std::string ShownValue(const TPresetParam& param) {
    // A parameter without text shows its number instead.
    std::string text = param.Text.empty() ? std::to_string(param.Value) : param.Text;
    if (param.OutOfRange) {
        text += " (out of range)";
    }
    return text;
}

} // namespace

bool DetailsRowMatches(const TDetailsSection& section, const TDetailsRow& row,
                       const std::string& search) {
    // The id is matched as decimal text, so a search for a parameter's number finds its row.
    const std::string id = std::to_string(row.Id);
    // Each word must appear in the section title, name, value or id; a search with no words never
    // enters the loop and matches every row.
    for (const std::string& word : FilterWords(search)) {
        if (!HoldsWord(section.Title, word) && !HoldsWord(row.Name, word) &&
            !HoldsWord(row.Value, word) && !HoldsWord(id, word)) {
            return false;
        }
    }
    return true;
}

TDetailsPage MakeDetailsPage(const TPresetDetails& details, const std::string& where) {
    TDetailsPage page;
    const std::string name = TrimmedName(details.Name);
    page.Title = "Details: " + name;
    page.Facts = {{"Name", name},
                  {"Place", where},
                  {"Preset ROM", RomName(details.Rom)},
                  {"Needs ROMs", details.NeedsRoms.empty() ? "none" : RomNames(details.NeedsRoms)}};
    page.LayerColumns = {"Layer",    "Instrument", "Instrument ROM", "Keys",
                         "Velocity", "Volume",     "Filter"};
    for (size_t i = 0; i < details.Layers.size(); ++i) {
        const TLayerSummary& layer = details.Layers[i];
        std::vector<std::string> row{std::to_string(i + 1)};
        if (layer.Empty()) {
            // An empty layer keeps its number and fills the six other columns with "(empty)" and
            // blanks, so every row has as many cells as LayerColumns.
            row.insert(row.end(), {"(empty)", "", "", "", "", ""});
        } else {
            row.insert(row.end(), {std::to_string(layer.Instrument), RomName(layer.InstrumentRom),
                                   KeyName(layer.KeyLow) + " - " + KeyName(layer.KeyHigh),
                                   std::to_string(layer.VelocityLow) + " - " +
                                       std::to_string(layer.VelocityHigh),
                                   std::to_string(layer.Volume) + " dB", layer.Filter});
        }
        page.Layers.push_back(std::move(row));
    }
    for (const TParamGroup& group : details.Groups) {
        TDetailsSection section{GroupTitle(group.Section, group.Layer), {}};
        for (const TPresetParam& param : group.Params) {
            section.Rows.push_back({param.Id, param.Name, ShownValue(param)});
        }
        page.Sections.push_back(std::move(section));
    }
    page.Warnings = details.Warnings;
    return page;
}

TComparisonPage MakeComparisonPage(const TPresetDetails& left, const std::string& leftTitle,
                                   const TPresetDetails& right, const std::string& rightTitle) {
    TComparisonPage page;
    page.Title = "Compare: " + TrimmedName(left.Name) + " / " + TrimmedName(right.Name);
    page.LeftTitle = leftTitle;
    page.RightTitle = rightTitle;
    // The names are compared untrimmed: the name row appears only when the stored names differ.
    if (left.Name != right.Name) {
        page.Rows.push_back({"Name", TrimmedName(left.Name), TrimmedName(right.Name)});
    }
    for (const TParamDifference& difference : CompareParams(left, right)) {
        page.Rows.push_back(
            {GroupTitle(difference.Section, difference.Layer) + ": " + difference.Name,
             difference.Left, difference.Right});
    }
    return page;
}

void ShowPresetDetails(IDialogs& dialogs, const TPatchRec& patch, const std::string& where) {
    const std::optional<TPresetDetails> details = DecodePreset(patch.Dump());
    if (!details) {
        dialogs.MessageBox(TMessageKind::Error, msg::NotAReadablePreset, TButtons::Ok);
        return;
    }
    dialogs.ShowDetails(MakeDetailsPage(*details, where));
}

void ShowPresetComparison(IDialogs& dialogs, const TPatchRec& left, const std::string& leftTitle,
                          const TPatchRec& right, const std::string& rightTitle) {
    const std::optional<TPresetDetails> a = DecodePreset(left.Dump());
    const std::optional<TPresetDetails> b = DecodePreset(right.Dump());
    // When either dump fails to decode, a single error box is shown and no partial comparison is
    // made.
    if (!a || !b) {
        dialogs.MessageBox(TMessageKind::Error, msg::NotAReadablePreset, TButtons::Ok);
        return;
    }
    dialogs.ShowComparison(MakeComparisonPage(*a, leftTitle, *b, rightTitle));
}

std::vector<int> MissingRoms(const TPatchRec& patch, const TSynth& synth) {
    // A synth that has not reported its ROMs yields no missing ROMs, so no question is asked.
    if (synth.RomCount <= 0) {
        return {};
    }
    // Only the first RomCount entries, at most MaxRoms, count as held.
    const auto held =
        std::span(synth.Roms).first(static_cast<size_t>(std::min(synth.RomCount, TSynth::MaxRoms)));
    // Only a dump whose header accounts for its data says which ROMs it plays from: the
    // values of another (made by a tool, cut short) may name any ROM, and a question about
    // those would be a false alarm.
    const std::optional<TPresetDetails> details = DecodePreset(patch.Dump());
    if (!details || !details->Warnings.empty()) {
        return {};
    }
    std::vector<int> missing;
    // A ROM id is added once for each time it appears in NeedsRoms.
    for (int rom : details->NeedsRoms) {
        if (std::none_of(held.begin(), held.end(),
                         [rom](const TRomRec& have) { return have.Id == rom; })) {
            missing.push_back(rom);
        }
    }
    return missing;
}

std::string MissingRomsQuestion(std::span<const TPatchRec* const> patches, const TSynth& synth,
                                const TPatchContext& ctx) {
    size_t count = 0;
    std::string named;
    const TPatchRec* blank = ctx.BlankPatch;
    for (const TPatchRec* patch : patches) {
        // Null entries are skipped, and so are patches equal to the blank patch apart from their
        // name; that comparison is only tried on a framed dump.
        if (patch == nullptr || (blank != nullptr && patch->Dump().Framed(ctx.Sizes) &&
                                 patch->Dump().SameIgnoringName(blank->Dump(), ctx.Sizes))) {
            continue;
        }
        const std::vector<int> missing = MissingRoms(*patch, synth);
        if (missing.empty()) {
            continue;
        }
        // Only the first eight patches are named, each on its own line with the ROMs it misses,
        // while count keeps going: 11 such patches name 8 and end with "and 3 more".
        if (count < NamedInQuestion) {
            named += "\n" + patch->ShownName() + " (" + RomNames(missing) + ")";
        }
        ++count;
    }
    if (count == 0) {
        return {};
    }
    if (count > NamedInQuestion) {
        named += "\nand " + std::to_string(count - NamedInQuestion) + " more";
    }
    // A single patch gets the singular wording; any other count is spelled out.
    const std::string head =
        count == 1 ? "1 preset needs ROMs this synth does not have:"
                   : std::to_string(count) + " presets need ROMs this synth does not have:";
    return head + named + "\nSend anyway?";
}

bool ConfirmRomsForSend(IDialogs& dialogs, std::span<const TPatchRec* const> patches,
                        const TSynth& synth, const TPatchContext& ctx) {
    const std::string question = MissingRomsQuestion(patches, synth, ctx);
    // An empty question means there is nothing to ask, so the send goes on without a box;
    // otherwise only a Yes answer lets it proceed.
    return question.empty() || dialogs.MessageBox(TMessageKind::Confirmation, question,
                                                  TButtons::YesNo) == TAnswer::Yes;
}

} // namespace velcora
