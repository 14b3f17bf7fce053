#pragma once

#include "PresetParams.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace velcora {

/// How a parameter's value reads to a person.
enum class TValueKind : uint8_t {
    Number,     ///< the number itself
    Percent,    ///< the number and "%"
    OnOff,      ///< 0 off, 1 on
    Words,      ///< one word per value, from the row's WordsFrom on
    Key,        ///< a key name: 0 is C-2, 127 is G8
    Controller, ///< -1 leaves the controller where it is, else the value it starts at
    RomId,      ///< a sound ROM by its id; 0 is none
    Instrument, ///< 0 is none (the layer is empty); the decoder adds the layer's ROM
    LinkedPreset,
    Riff,      ///< 0 is off
    TempoTime, ///< below 0 a note length that follows the tempo, else the number
    FilterType,
    PresetCordSource,
    PresetCordDestination,
    LayerCordSource,
    LayerCordDestination,
};

/// One row of a section's table.
struct TParamDef {
    int Id = 0;
    std::string Name;
    int Min = 0;
    int Max = 0;
    TValueKind Kind = TValueKind::Number;
    /// For Words: the word of value WordsFrom + i.
    std::span<const std::string_view> Words;
    int WordsFrom = 0;
};

/// The parameters one section of a preset dump holds, as far as we know them.
struct TSectionTable {
    TParamSection Section = TParamSection::General;
    /// The id of the first parameter the dump holds in this section: place i holds the id
    /// FirstId + i, also for places past the end of the table.
    int FirstId = 0;
    /// Ascending ids; an id the synth skips has no row.
    std::vector<TParamDef> Params;

    /// The row of that id, or null.
    const TParamDef* Find(int id) const;
};

/// The nine sections in dump order.
inline constexpr TParamSection AllSections[] = {
    TParamSection::General,  TParamSection::Arpeggiator,   TParamSection::Effects,
    TParamSection::Links,    TParamSection::LayerGeneral,  TParamSection::LayerFilter,
    TParamSection::LayerLfo, TParamSection::LayerEnvelope, TParamSection::LayerCords,
};

/// The table of a section (built once, on first use; safe from any thread).
const TSectionTable& SectionTable(TParamSection section);

/// The value as the row's kind reads it; the number itself where the kind has no word for it.
/// An instrument reads without its ROM here.
std::string ValueText(const TParamDef& def, int value);

/// "C-2" .. "G8"; the number for a value outside 0..127.
std::string KeyName(int key);
/// The filter type's name ("Classic 4 LPF"); the number for a value no filter has.
std::string FilterTypeName(int type);

} // namespace velcora
