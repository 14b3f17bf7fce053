#pragma once

#include "PresetPages.h"
#include "PresetParams.h"

#include <span>
#include <string>
#include <vector>

namespace velcora {

class IDialogs;
class TPatchRec;
struct TPatchContext;
struct TSynth;

/// The details window's page of a decoded preset; where says where it lies ("User bank 1,
/// slot 5", "Library row 12", "Edit buffer").
TDetailsPage MakeDetailsPage(const TPresetDetails& details, const std::string& where);

/// The parameters that differ between two decoded presets, as the comparison shows them.
TComparisonPage MakeComparisonPage(const TPresetDetails& left, const std::string& leftTitle,
                                   const TPresetDetails& right, const std::string& rightTitle);

/// Decodes the patch and shows its details window; a patch that holds no readable preset
/// gets an error box instead.
void ShowPresetDetails(IDialogs& dialogs, const TPatchRec& patch, const std::string& where);

/// Decodes both patches and shows what differs; an error box when one cannot be read.
void ShowPresetComparison(IDialogs& dialogs, const TPatchRec& left, const std::string& leftTitle,
                          const TPatchRec& right, const std::string& rightTitle);

/// The ROMs a patch needs that the synth does not hold, by id. Nothing while the synth has
/// not told its ROMs (no identification yet), nor for a dump whose header does not account
/// for its data: the program cannot know.
std::vector<int> MissingRoms(const TPatchRec& patch, const TSynth& synth);

/// The question before a send when some of the patches need ROMs the synth does not hold,
/// or empty when none does. Names the first few patches with the ROMs they miss. The
/// context's blank patch, what empty slots hold, is never asked about.
std::string MissingRomsQuestion(std::span<const TPatchRec* const> patches, const TSynth& synth,
                                const TPatchContext& ctx);

/// Asks that question where there is one; true when the send may go on.
bool ConfirmRomsForSend(IDialogs& dialogs, std::span<const TPatchRec* const> patches,
                        const TSynth& synth, const TPatchContext& ctx);

} // namespace velcora
