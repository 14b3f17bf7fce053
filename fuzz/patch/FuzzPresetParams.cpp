// Any bytes as a preset dump to decode: nothing is read outside the bytes, what is decoded
// holds together (ids in place, keys unique, ROMs sorted, each once and above 0), the quick look
// at the ROMs agrees with the decoder, and the differences of two presets are in dump order.
#include "FuzzWorld.h"
#include "PresetParamTables.h"
#include "PresetParams.h"

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <tuple>

using namespace velcora;
using namespace velcora::fuzz;

namespace {

/// The first eight messages of the bytes (F0 to the first F7 after it), each cut to its slot,
/// as a bank slot would hold them; where the first message ends.
size_t FillBuffer(std::span<const uint8_t> bytes, TPatchData& dump) {
    size_t at = 0;
    for (int p = 0; p < TDumpSizes::PacketCount && at < bytes.size(); ++p) {
        const auto end = std::find(bytes.begin() + static_cast<long>(at), bytes.end(), 0xF7);
        const size_t length = end == bytes.end()
                                  ? bytes.size() - at
                                  : static_cast<size_t>(end - bytes.begin()) + 1 - at;
        const auto slot = dump.Slot(p);
        std::memcpy(slot.data(), bytes.data() + at, std::min(length, slot.size()));
        at += length;
    }
    return at;
}

void CheckDetails(const TPresetDetails& d) {
    Require(d.Name.size() == 16);
    Require(std::is_sorted(d.NeedsRoms.begin(), d.NeedsRoms.end()));
    Require(std::adjacent_find(d.NeedsRoms.begin(), d.NeedsRoms.end()) == d.NeedsRoms.end());
    Require(d.NeedsRoms.empty() || d.NeedsRoms.front() > 0);
    std::set<std::string> keys;
    size_t layerGroups = 0;
    for (const TParamGroup& g : d.Groups) {
        const TSectionTable& table = SectionTable(g.Section);
        Require((g.Layer >= 0) == (g.Section >= TParamSection::LayerGeneral));
        layerGroups += g.Layer >= 0 ? 1 : 0;
        for (size_t i = 0; i < g.Params.size(); ++i) {
            const TPresetParam& p = g.Params[i];
            Require(p.Id == table.FirstId + static_cast<int>(i));
            Require(d.Find(g.Section, p.Id, g.Layer) == &p);
            Require(p.Value >= -8192 && p.Value <= 8191);
            Require(!p.Name.empty() && !p.Text.empty());
            Require(keys.insert(ParamKey(g, p)).second);
        }
    }
    Require(d.Layers.size() <= 64);
    Require(layerGroups >= d.Layers.size() && layerGroups <= 5 * d.Layers.size());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::span<const uint8_t> bytes(data, size);
    const auto left = DecodePresetBytes(bytes);
    if (left) {
        CheckDetails(*left);
        Require(CompareParams(*left, *left).empty());
    }

    // The same bytes in a dump buffer: the decoder and the quick look agree on the ROMs.
    TPatchData dump;
    const size_t used = FillBuffer(bytes, dump);
    const auto buffered = DecodePreset(dump);
    const std::vector<int> roms = PresetRomsNeeded(dump);
    if (buffered) {
        CheckDetails(*buffered);
        Require(roms == buffered->NeedsRoms);
    } else {
        Require(roms.empty());
    }

    // What follows the first dump, as a second preset to compare with.
    const auto right = DecodePresetBytes(bytes.subspan(used));
    if (left && right) {
        CheckDetails(*right);
        const auto diff = CompareParams(*left, *right);
        size_t total = 0;
        for (const auto* d : {&*left, &*right}) {
            for (const TParamGroup& g : d->Groups) {
                total += g.Params.size();
            }
        }
        Require(diff.size() <= total);
        for (size_t i = 0; i < diff.size(); ++i) {
            Require(!diff[i].Left.empty() || !diff[i].Right.empty());
            if (i > 0) {
                const auto& a = diff[i - 1];
                const auto& b = diff[i];
                Require(std::tuple(a.Layer, a.Section, a.Id) <
                        std::tuple(b.Layer, b.Section, b.Id));
            }
        }
    }
    return 0;
}
