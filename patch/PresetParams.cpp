#include "PresetParams.h"

#include "Patchdata.h"
#include "PresetParamTables.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstddef>
#include <tuple>

namespace velcora {

namespace {

constexpr size_t HeaderLength = TDumpSizes::HeaderSlot;
/// F0 18 0F dd 55 10 sub pp pp, then the data, the checksum and F7.
constexpr size_t DataFrame = 11;
constexpr size_t DataStart = 9;
constexpr size_t NameLength = TPatchData::NameLength;
/// Far more layers than any synth of the family plays: a header counting more is garbage, and
/// layers that hold no parameter would otherwise cost memory for nothing.
constexpr int MaxLayers = 64;

// The ids the ROM rule and the layer summaries read.
constexpr int RiffId = 928;
constexpr int RiffRomId = 929;
constexpr int ArpStatusId = 1025;
constexpr int ArpModeId = 1026;
constexpr int ArpPatternRomId = 1042;
constexpr int ArpModePattern = 7;
constexpr int LinkPresetId[2] = {1281, 1290};
constexpr int LinkRomId[2] = {1299, 1300};
constexpr int InstrumentId = 1409;
constexpr int VolumeId = 1410;
constexpr int KeyLowId = 1413;
constexpr int KeyHighId = 1415;
constexpr int VelocityLowId = 1417;
constexpr int VelocityHighId = 1419;
constexpr int InstrumentRomId = 1439;
constexpr int FilterTypeId = 1537;

using TPackets = std::array<std::span<const uint8_t>, TDumpSizes::PacketCount>;

/// What the header counts, in the order it counts it: the preset's four sections, the
/// layers, then the five sections of every layer.
enum THeaderCount : size_t {
    CountGeneral,
    CountArpeggiator,
    CountEffects,
    CountLinks,
    CountLayers,
    CountLayerGeneral,
    CountLayerFilter,
    CountLayerLfo,
    CountLayerEnvelope,
    CountLayerCords,
    CountFields,
};

struct THeader {
    uint32_t ByteCount = 0;
    std::array<int, CountFields> Counts{};
    int Rom = 0;
};

/// A 7-bit pair of the header, least significant first.
int Pair(std::span<const uint8_t> header, size_t at) {
    return header[at] | header[at + 1] << 7;
}

/// Whether every byte between F0 and F7 is a MIDI data byte.
bool SevenBitInside(std::span<const uint8_t> packet) {
    return std::all_of(packet.begin() + 1, packet.end() - 1, [](uint8_t b) { return b < 0x80; });
}

bool PresetPacket(std::span<const uint8_t> packet, size_t least, uint8_t closedLoop) {
    return packet.size() >= least && TPatchData::PacketFramed(packet) && packet[5] == 0x10 &&
           (packet[6] == closedLoop || packet[6] == closedLoop + 2) && SevenBitInside(packet);
}

/// The data bytes of the seven packets, read in place as one run.
class TData {
public:
    explicit TData(const TPackets& packets) {
        for (size_t k = 0; k < FParts.size(); ++k) {
            const auto packet = packets[k + 1];
            FParts[k] = packet.subspan(DataStart, packet.size() - DataFrame);
            FSize += FParts[k].size();
        }
    }

    size_t Size() const { return FSize; }
    uint8_t At(size_t i) const {
        for (const auto& part : FParts) {
            if (i < part.size()) {
                return part[i];
            }
            i -= part.size();
        }
        return 0;
    }

private:
    std::array<std::span<const uint8_t>, 7> FParts;
    size_t FSize = 0;
};

/// A checked preset dump: its header's fields and its data.
struct TLayout {
    THeader Header;
    TData Data;

    /// Number of whole 14-bit values after the name.
    size_t Values() const { return (Data.Size() - NameLength) / 2; }
    /// The value at a place after the name, as a signed number.
    int Value(size_t place) const {
        const size_t at = NameLength + 2 * place;
        const int raw = Data.At(at) | Data.At(at + 1) << 7;
        return raw >= 8192 ? raw - 16384 : raw;
    }
    int Layers() const { return std::min(Header.Counts[CountLayers], MaxLayers); }
    size_t PerLayer() const {
        size_t n = 0;
        for (size_t c = CountLayerGeneral; c <= CountLayerCords; ++c) {
            n += static_cast<size_t>(Header.Counts[c]);
        }
        return n;
    }
};

/// The layout of the eight packets, or none when they are no preset dump: each framed as the
/// family frames a preset dump's header or data, 7-bit inside, and data long enough for the
/// name.
std::optional<TLayout> ReadLayout(const TPackets& packets) {
    const auto header = packets[0];
    if (header.size() != HeaderLength || !PresetPacket(header, HeaderLength, 0x01)) {
        return std::nullopt;
    }
    for (size_t k = 1; k < packets.size(); ++k) {
        if (!PresetPacket(packets[k], DataFrame, 0x02)) {
            return std::nullopt;
        }
    }
    TLayout layout{{}, TData(packets)};
    if (layout.Data.Size() < NameLength) {
        return std::nullopt;
    }
    THeader& h = layout.Header;
    h.ByteCount = static_cast<uint32_t>(Pair(header, 9)) | static_cast<uint32_t>(Pair(header, 11))
                                                               << 14;
    for (size_t c = 0; c < CountFields; ++c) {
        h.Counts[c] = Pair(header, 13 + 2 * c);
    }
    h.Rom = Pair(header, 33);
    return layout;
}

std::optional<TPackets> PacketsOf(const TPatchData& dump) {
    const auto sizes = TDumpSizes::Measure(dump);
    if (!sizes) {
        return std::nullopt;
    }
    TPackets packets;
    for (int p = 0; p < TDumpSizes::PacketCount; ++p) {
        packets[static_cast<size_t>(p)] = dump.Packet(p, *sizes);
    }
    return packets;
}

/// The first eight messages of the bytes, each from its F0 to the first F7 after it; none when
/// the bytes do not start with eight such messages back to back.
std::optional<TPackets> PacketsOf(std::span<const uint8_t> bytes) {
    TPackets packets;
    size_t at = 0;
    for (auto& packet : packets) {
        if (at >= bytes.size() || bytes[at] != 0xF0) {
            return std::nullopt;
        }
        const auto end = std::find(bytes.begin() + static_cast<std::ptrdiff_t>(at) + 1, bytes.end(),
                                   uint8_t{0xF7});
        if (end == bytes.end()) {
            return std::nullopt;
        }
        const size_t length = static_cast<size_t>(end - bytes.begin()) + 1 - at;
        packet = bytes.subspan(at, length);
        at += length;
    }
    return packets;
}

/// The ROM ids a preset plays from, read through get(section, layer, id), which answers none
/// for a parameter the dump does not hold. Both the decoder and the quick look use this one
/// rule, each with its own way to find a value.
template <class TGet> std::vector<int> RomsInUse(const TGet& get, int layers) {
    std::vector<int> roms;
    auto add = [&roms](std::optional<int> rom) {
        if (rom && *rom > 0) {
            roms.push_back(*rom);
        }
    };
    for (int layer = 0; layer < layers; ++layer) {
        const auto instrument = get(TParamSection::LayerGeneral, layer, InstrumentId);
        if (instrument && *instrument != 0) {
            add(get(TParamSection::LayerGeneral, layer, InstrumentRomId));
        }
    }
    // Riff 0 is off; the negative value picks no riff either.
    const auto riff = get(TParamSection::General, -1, RiffId);
    if (riff && *riff > 0) {
        add(get(TParamSection::General, -1, RiffRomId));
    }
    // A pattern is played only by an arpeggiator that is on and set to play a pattern.
    const auto status = get(TParamSection::Arpeggiator, -1, ArpStatusId);
    const auto mode = get(TParamSection::Arpeggiator, -1, ArpModeId);
    if (status && *status != 0 && mode && *mode == ArpModePattern) {
        add(get(TParamSection::Arpeggiator, -1, ArpPatternRomId));
    }
    for (int link = 0; link < 2; ++link) {
        const auto preset = get(TParamSection::Links, -1, LinkPresetId[link]);
        if (preset && *preset >= 0) {
            add(get(TParamSection::Links, -1, LinkRomId[link]));
        }
    }
    std::sort(roms.begin(), roms.end());
    roms.erase(std::unique(roms.begin(), roms.end()), roms.end());
    return roms;
}

class TDecoder {
public:
    explicit TDecoder(const TLayout& layout) : FLayout(layout), FValues(layout.Values()) {}

    TPresetDetails Decode() {
        TPresetDetails& d = FDetails;
        for (size_t i = 0; i < NameLength; ++i) {
            d.Name.push_back(static_cast<char>(FLayout.Data.At(i)));
        }
        const THeader& h = FLayout.Header;
        d.Rom = h.Rom;
        if (h.ByteCount != FLayout.Data.Size()) {
            d.Warnings.push_back("The header announces " + std::to_string(h.ByteCount) +
                                 " data bytes; the packets hold " +
                                 std::to_string(FLayout.Data.Size()) + ".");
        }
        if (h.Counts[CountLayers] > MaxLayers) {
            d.Warnings.push_back("The header counts " + std::to_string(h.Counts[CountLayers]) +
                                 " layers; only the first " + std::to_string(MaxLayers) +
                                 " are read.");
        }
        const size_t counted = static_cast<size_t>(h.Counts[CountGeneral]) +
                               static_cast<size_t>(h.Counts[CountArpeggiator]) +
                               static_cast<size_t>(h.Counts[CountEffects]) +
                               static_cast<size_t>(h.Counts[CountLinks]) +
                               static_cast<size_t>(FLayout.Layers()) * FLayout.PerLayer();
        if (counted > FValues) {
            d.Warnings.push_back("The header counts " + std::to_string(counted) +
                                 " parameters; the data holds " + std::to_string(FValues) + ".");
        }

        bool whole = true;
        for (const auto& [section, field] : {std::pair{TParamSection::General, CountGeneral},
                                             {TParamSection::Arpeggiator, CountArpeggiator},
                                             {TParamSection::Effects, CountEffects},
                                             {TParamSection::Links, CountLinks}}) {
            whole = whole && Group(section, -1, field) == TRead::Whole;
        }
        for (int layer = 0; whole && layer < FLayout.Layers(); ++layer) {
            const TRead general = Group(TParamSection::LayerGeneral, layer, CountLayerGeneral);
            if (general == TRead::None) {
                break;
            }
            whole = general == TRead::Whole;
            for (const auto& [section, field] :
                 {std::pair{TParamSection::LayerFilter, CountLayerFilter},
                  {TParamSection::LayerLfo, CountLayerLfo},
                  {TParamSection::LayerEnvelope, CountLayerEnvelope},
                  {TParamSection::LayerCords, CountLayerCords}}) {
                whole = whole && Group(section, layer, field) == TRead::Whole;
            }
            d.Layers.push_back(Summary(layer));
        }

        const size_t left = FLayout.Data.Size() - NameLength - 2 * FPlace;
        if (counted <= FValues && left > 0) {
            d.Warnings.push_back(std::to_string(left) +
                                 " data bytes are left after the parameters the header counts.");
        }
        d.NeedsRoms = RomsInUse(
            [&d](TParamSection section, int layer, int id) -> std::optional<int> {
                const TPresetParam* p = d.Find(section, id, layer);
                return p ? std::optional<int>(p->Value) : std::nullopt;
            },
            static_cast<int>(d.Layers.size()));
        return std::move(FDetails);
    }

private:
    enum class TRead {
        None,    ///< the data ran out before the section
        Partial, ///< the data ran out inside it
        Whole,
    };

    /// Decodes the next section as far as the data goes.
    TRead Group(TParamSection section, int layer, THeaderCount field) {
        const size_t count = static_cast<size_t>(FLayout.Header.Counts[field]);
        if (count > 0 && FPlace >= FValues) {
            return TRead::None;
        }
        const TSectionTable& table = SectionTable(section);
        TParamGroup group;
        group.Section = section;
        group.Layer = layer;
        const size_t take = std::min(count, FValues - FPlace);
        group.Params.reserve(take);
        for (size_t i = 0; i < take; ++i) {
            TPresetParam p;
            p.Id = table.FirstId + static_cast<int>(i);
            p.Value = FLayout.Value(FPlace++);
            if (const TParamDef* def = table.Find(p.Id)) {
                p.Name = def->Name;
                p.Text = ValueText(*def, p.Value);
                p.OutOfRange = p.Value < def->Min || p.Value > def->Max;
            } else {
                p.Name = "parameter " + std::to_string(p.Id);
                p.Text = std::to_string(p.Value);
            }
            group.Params.push_back(std::move(p));
        }
        FDetails.Groups.push_back(std::move(group));
        return take == count ? TRead::Whole : TRead::Partial;
    }

    TPresetParam* Find(TParamSection section, int id, int layer) {
        for (TParamGroup& group : FDetails.Groups) {
            if (group.Section == section && group.Layer == layer) {
                for (TPresetParam& p : group.Params) {
                    if (p.Id == id) {
                        return &p;
                    }
                }
            }
        }
        return nullptr;
    }

    /// The layer's summary, and its instrument's text with the ROM it comes from.
    TLayerSummary Summary(int layer) {
        TLayerSummary s;
        auto take = [&](int& field, int id) {
            if (const TPresetParam* p = Find(TParamSection::LayerGeneral, id, layer)) {
                field = p->Value;
            }
        };
        take(s.Instrument, InstrumentId);
        take(s.InstrumentRom, InstrumentRomId);
        take(s.KeyLow, KeyLowId);
        take(s.KeyHigh, KeyHighId);
        take(s.VelocityLow, VelocityLowId);
        take(s.VelocityHigh, VelocityHighId);
        take(s.Volume, VolumeId);
        if (const TPresetParam* p = Find(TParamSection::LayerFilter, FilterTypeId, layer)) {
            s.FilterType = p->Value;
            s.Filter = p->Text;
        }
        TPresetParam* instrument = Find(TParamSection::LayerGeneral, InstrumentId, layer);
        if (instrument && instrument->Value != 0 &&
            Find(TParamSection::LayerGeneral, InstrumentRomId, layer)) {
            instrument->Text += " (ROM " + std::to_string(s.InstrumentRom) + ")";
        }
        return s;
    }

    const TLayout& FLayout;
    const size_t FValues;
    size_t FPlace = 0;
    TPresetDetails FDetails;
};

std::optional<TPresetDetails> Decode(const std::optional<TPackets>& packets) {
    if (!packets) {
        return std::nullopt;
    }
    const auto layout = ReadLayout(*packets);
    if (!layout) {
        return std::nullopt;
    }
    return TDecoder(*layout).Decode();
}

} // namespace

std::string_view SectionName(TParamSection section) {
    switch (section) {
    case TParamSection::General:
        return "General";
    case TParamSection::Arpeggiator:
        return "Arpeggiator";
    case TParamSection::Effects:
        return "Effects";
    case TParamSection::Links:
        return "Links";
    case TParamSection::LayerGeneral:
        return "Layer";
    case TParamSection::LayerFilter:
        return "Filter";
    case TParamSection::LayerLfo:
        return "LFOs";
    case TParamSection::LayerEnvelope:
        return "Envelopes";
    case TParamSection::LayerCords:
        return "Patchcords";
    }
    return "";
}

std::string ParamKey(const TParamGroup& group, const TPresetParam& param) {
    std::string key = group.Layer >= 0 ? "layer " + std::to_string(group.Layer + 1) + " " : "";
    // A section longer than its block of ids reaches ids of the next section: the parameters
    // no table names are told apart by their section.
    const bool named = SectionTable(group.Section).Find(param.Id) != nullptr;
    const std::string name =
        named ? param.Name : std::string(SectionName(group.Section)) + " " + param.Name;
    for (const char c : name) {
        key.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    }
    return key;
}

const TPresetParam* TPresetDetails::Find(TParamSection section, int id, int layer) const {
    for (const TParamGroup& group : Groups) {
        if (group.Section != section || group.Layer != layer) {
            continue;
        }
        const long at = static_cast<long>(id) - SectionTable(section).FirstId;
        if (at >= 0 && at < static_cast<long>(group.Params.size())) {
            return &group.Params[static_cast<size_t>(at)];
        }
        return nullptr;
    }
    return nullptr;
}

std::optional<TPresetDetails> DecodePreset(const TPatchData& dump) {
    return Decode(PacketsOf(dump));
}

std::optional<TPresetDetails> DecodePresetBytes(std::span<const uint8_t> bytes) {
    return Decode(PacketsOf(bytes));
}

std::vector<int> PresetRomsNeeded(const TPatchData& dump) {
    const auto packets = PacketsOf(dump);
    if (!packets) {
        return {};
    }
    const auto layout = ReadLayout(*packets);
    if (!layout) {
        return {};
    }
    const auto& counts = layout->Header.Counts;
    const size_t values = layout->Values();
    const size_t common =
        static_cast<size_t>(counts[CountGeneral]) + static_cast<size_t>(counts[CountArpeggiator]) +
        static_cast<size_t>(counts[CountEffects]) + static_cast<size_t>(counts[CountLinks]);
    const size_t perLayer = layout->PerLayer();
    // Where each section starts among the values: the preset's own sections one after the
    // other, then every layer's five.
    auto start = [&](TParamSection section, int layer) -> std::pair<size_t, int> {
        size_t at = layer < 0 ? 0 : common + static_cast<size_t>(layer) * perLayer;
        const size_t first = layer < 0 ? CountGeneral : CountLayerGeneral;
        const size_t field = layer < 0 ? static_cast<size_t>(section)
                                       : CountLayerGeneral + static_cast<size_t>(section) -
                                             static_cast<size_t>(TParamSection::LayerGeneral);
        for (size_t c = first; c < field; ++c) {
            at += static_cast<size_t>(counts[c]);
        }
        return {at, counts[field]};
    };
    return RomsInUse(
        [&](TParamSection section, int layer, int id) -> std::optional<int> {
            const auto [at, count] = start(section, layer);
            const int index = id - SectionTable(section).FirstId;
            if (index < 0 || index >= count || at + static_cast<size_t>(index) >= values) {
                return std::nullopt;
            }
            return layout->Value(at + static_cast<size_t>(index));
        },
        layout->Layers());
}

std::vector<TParamDifference> CompareParams(const TPresetDetails& left,
                                            const TPresetDetails& right) {
    // Dump order: the preset's own sections, then layer by layer, ids ascending within each.
    using TKey = std::tuple<int, int, int>;
    struct TEntry {
        TKey Key;
        const TParamGroup* Group;
        const TPresetParam* Param;
    };
    auto flatten = [](const TPresetDetails& details) {
        std::vector<TEntry> entries;
        for (const TParamGroup& g : details.Groups) {
            for (const TPresetParam& p : g.Params) {
                entries.push_back({{g.Layer, static_cast<int>(g.Section), p.Id}, &g, &p});
            }
        }
        std::stable_sort(entries.begin(), entries.end(),
                         [](const TEntry& a, const TEntry& b) { return a.Key < b.Key; });
        return entries;
    };
    const std::vector<TEntry> a = flatten(left);
    const std::vector<TEntry> b = flatten(right);
    std::vector<TParamDifference> out;
    auto differ = [&out](const TEntry& e, const std::string& l, const std::string& r) {
        out.push_back({e.Group->Section, e.Group->Layer, e.Param->Id, e.Param->Name, l, r});
    };
    size_t i = 0;
    size_t j = 0;
    while (i < a.size() || j < b.size()) {
        if (j == b.size() || (i < a.size() && a[i].Key < b[j].Key)) {
            differ(a[i], a[i].Param->Text, "");
            ++i;
        } else if (i == a.size() || b[j].Key < a[i].Key) {
            differ(b[j], "", b[j].Param->Text);
            ++j;
        } else {
            if (a[i].Param->Value != b[j].Param->Value) {
                differ(a[i], a[i].Param->Text, b[j].Param->Text);
            }
            ++i;
            ++j;
        }
    }
    return out;
}

} // namespace velcora
