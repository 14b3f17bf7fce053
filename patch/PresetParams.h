#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace velcora {

class TPatchData;

/// The sections of a preset's parameters, in the order a dump holds them: the preset's own
/// (general, arpeggiator, effects, links), then for each layer its general, filter, LFO,
/// envelope and patchcord parameters.
enum class TParamSection {
    General,
    Arpeggiator,
    Effects,
    Links,
    LayerGeneral,
    LayerFilter,
    LayerLfo,
    LayerEnvelope,
    LayerCords,
};

/// The section's name as the details window and `velcora-cli info` show it.
std::string_view SectionName(TParamSection section);

/// One parameter as a dump holds it.
struct TPresetParam {
    /// The synth's parameter id: the table's, or for a place the table does not know (newer
    /// firmware) the id its place implies.
    int Id = 0;
    /// Our name for it; "parameter N" (N the id) for one the table does not know.
    std::string Name;
    /// The 14-bit two's-complement value as a signed number.
    int Value = 0;
    /// The value as a person reads it: an enumeration's word, a key name, an instrument with
    /// its ROM; the number itself where there is nothing better.
    std::string Text;
    /// Outside the range the table gives (kept as it is, never clamped).
    bool OutOfRange = false;
};

struct TParamGroup {
    TParamSection Section = TParamSection::General;
    /// The layer (from 0) for the layer sections, -1 for the preset's own.
    int Layer = -1;
    std::vector<TPresetParam> Params;
};

/// A key for the parameter that no other parameter of the preset shares: its name in lower
/// case, after "layer N " (N from 1) in the layer sections ("arp mode", "layer 2 filter type");
/// one the tables do not know has its section's name before it ("layer 1 envelopes parameter
/// 1832").
std::string ParamKey(const TParamGroup& group, const TPresetParam& param);

/// What a list of layers shows of one layer.
struct TLayerSummary {
    /// Instrument 0 is an empty layer.
    int Instrument = 0;
    int InstrumentRom = 0;
    int KeyLow = 0;
    int KeyHigh = 127;
    int VelocityLow = 0;
    int VelocityHigh = 127;
    int Volume = 0;
    int FilterType = 0;
    /// The filter type as a person reads it.
    std::string Filter;

    bool Empty() const { return Instrument == 0; }
};

/// Everything a preset dump holds beyond its name, decoded.
struct TPresetDetails {
    /// The 16 name characters as they stand.
    std::string Name;
    /// The preset's ROM id from the dump header (0 for a user preset).
    int Rom = 0;
    /// Every section in dump order: the preset's own, then layer by layer.
    std::vector<TParamGroup> Groups;
    /// Every layer the header counts, empty ones included.
    std::vector<TLayerSummary> Layers;
    /// The ROM ids the preset plays from, ascending and each once: the instruments of its
    /// non-empty layers, and its riff, arpeggiator pattern and linked presets where in use.
    /// 0 (no ROM) is never among them.
    std::vector<int> NeedsRoms;
    /// What did not match the header (counts that run past the data, data left over): the
    /// decoding goes on with what is there and says so here.
    std::vector<std::string> Warnings;

    /// The parameter of that id in the section (and layer), or null.
    const TPresetParam* Find(TParamSection section, int id, int layer = -1) const;
};

/// Decodes a preset held in a dump buffer (header and seven data packets at their slots);
/// empty when the buffer holds no framed preset dump.
std::optional<TPresetDetails> DecodePreset(const TPatchData& dump);

/// Decodes one preset dump given as its bytes, header first (as a single-preset file holds
/// it); empty when the bytes are no preset dump.
std::optional<TPresetDetails> DecodePresetBytes(std::span<const uint8_t> bytes);

/// The ROM ids a preset needs (as TPresetDetails::NeedsRoms), read straight from the buffer
/// without naming anything: what a column over a whole library can afford.
std::vector<int> PresetRomsNeeded(const TPatchData& dump);

/// One parameter whose values differ between two presets (or that only one of them has).
struct TParamDifference {
    TParamSection Section = TParamSection::General;
    int Layer = -1;
    int Id = 0;
    std::string Name;
    /// The readable values; empty on the side that lacks the parameter.
    std::string Left;
    std::string Right;
};

/// The parameters that differ, in dump order; the names are not compared.
std::vector<TParamDifference> CompareParams(const TPresetDetails& left,
                                            const TPresetDetails& right);

} // namespace velcora
