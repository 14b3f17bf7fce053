/*
 * Implements the info command. Each named file is read up to a size limit. Each candidate model
 * class is tried in order until its dump sizes find at least one preset. Every preset is then
 * decoded again and printed either as a text block or as one JSON line. The JSON helpers decode
 * UTF-8 or Windows-1252 text into code points and write them escaped, using surrogate pairs above
 * U+FFFF. A file that cannot be read, is too large or holds no preset is reported on the error
 * stream and skipped. Such a file, or a preset that cannot be decoded, makes the exit code 2, but
 * the remaining files are still shown.
 */
#include "CliInfo.h"

#include "CliMidnam.h"
#include "CliRunner.h"
#include "Cp1252Table.h"
#include "LibraryImport.h"
#include "Midnam.h"
#include "Patchdata.h"
#include "PresetParamTables.h"
#include "PresetParams.h"
#include "PresetScan.h"
#include "SafeFile.h"
#include "Simid.h"

#include <cstring>
#include <functional>
#include <ostream>

namespace velcora {

namespace {

void AppendEscaped(std::string& out, char32_t c) {
    static constexpr char Hex[] = "0123456789abcdef";
    auto unit = [&out](uint32_t u) {
        out += "\\u";
        // Writes four hex digits, most significant nibble first.
        for (int shift = 12; shift >= 0; shift -= 4) {
            out += Hex[(u >> shift) & 0xF];
        }
    };
    switch (c) {
    case U'"':
        out += "\\\"";
        return;
    case U'\\':
        out += "\\\\";
        return;
    case U'\n':
        out += "\\n";
        return;
    case U'\r':
        out += "\\r";
        return;
    case U'\t':
        out += "\\t";
        return;
    default:
        break;
    }
    if (c >= 0x20 && c < 0x7F) {
        out += static_cast<char>(c);
    } else if (c < 0x10000) {
        unit(c);
    } else {
        // Above U+FFFF a surrogate pair is written. For U+1F600, v = 0xF600, so the high unit is
        // 0xD800 + 0x3D = 0xD83D and the low unit is 0xDC00 + 0x200 = 0xDE00.
        const uint32_t v = c - 0x10000;
        unit(0xD800 + (v >> 10));
        unit(0xDC00 + (v & 0x3FF));
    }
}

/// The code point of the UTF-8 sequence at i, moving i past it; U+FFFD (and one byte on) for
/// a byte that starts no valid sequence.
char32_t NextCodePoint(std::string_view s, size_t& i) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    size_t length = 0;
    char32_t c = 0;
    char32_t least = 0;
    if (b0 < 0x80) {
        ++i;
        return b0;
    } else if ((b0 & 0xE0) == 0xC0) {
        length = 2;
        c = b0 & 0x1F;
        least = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        length = 3;
        c = b0 & 0x0F;
        least = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        length = 4;
        c = b0 & 0x07;
        least = 0x10000;
    }
    // An invalid lead byte or a sequence cut short by the end yields U+FFFD and moves on only one
    // byte, so the following bytes are read afresh.
    if (length == 0 || i + length > s.size()) {
        ++i;
        return 0xFFFD;
    }
    for (size_t k = 1; k < length; ++k) {
        const auto b = static_cast<unsigned char>(s[i + k]);
        if ((b & 0xC0) != 0x80) {
            ++i;
            return 0xFFFD;
        }
        // Each continuation byte adds six bits. For E2 82 AC, c goes 0x2 → 0x82 → 0x20AC, which is
        // above the 0x800 minimum, so the result is U+20AC.
        c = (c << 6) | (b & 0x3F);
    }
    // Overlong forms, surrogates and code points past Unicode are no valid UTF-8.
    if (c < least || c > 0x10FFFF || (c >= 0xD800 && c < 0xE000)) {
        ++i;
        return 0xFFFD;
    }
    i += length;
    return c;
}

/// Hands every preset dump of the bytes, read with the sizes, to found in file order: a
/// library file's records one by one, else the dumps of a SysEx file. Returns their number.
int ForEachPreset(std::span<const uint8_t> bytes, const TDumpSizes& sizes,
                  const std::function<void(const TPatchData&)>& found) {
    // One dump is reused for every preset and cleared before each fill, so the callback must copy
    // anything it keeps.
    TPatchData dump;
    auto take = [&](const TFoundDump& packets) {
        dump.Clear();
        // Copies each found packet into the dump slot of the same number.
        for (int p = 0; p < TDumpSizes::PacketCount; ++p) {
            const auto packet = packets[static_cast<size_t>(p)];
            std::memcpy(dump.Slot(p).data(), packet.data(), packet.size());
        }
        // A null callback turns the call into a pure count, which RunInfo uses to probe sizes.
        if (found) {
            found(dump);
        }
    };
    // Bytes that parse as a library file are scanned record by record and the counts are summed.
    // Otherwise the bytes are scanned as plain SysEx.
    if (const auto records = LibraryRecords(bytes, sizes)) {
        int count = 0;
        for (const TLibraryRecord& record : *records) {
            count += ScanPresets(record.Dump, sizes, take).Presets;
        }
        return count;
    }
    return ScanPresets(bytes, sizes, take).Presets;
}

/// "Composer (4)"; "ROM 66" for an id without a name.
std::string RomLabel(int rom) {
    const std::string name = RomName(rom);
    // A name starting with "Id # " is treated as having no real name and shown by number only.
    if (name.rfind("Id # ", 0) == 0) {
        return "ROM " + std::to_string(rom);
    }
    return name + " (" + std::to_string(rom) + ")";
}

// Prints one block for each preset: name, ROM, needed ROMs, one line for each layer, then
// warnings, followed by a blank line.
void PrintSummary(std::ostream& out, const std::string& file, int index, const TPresetDetails& d) {
    out << file << ", preset " << index << ": " << MidnamName(d.Name) << "\n";
    out << "  ROM: " << RomLabel(d.Rom) << "\n";
    out << "  Needs:";
    if (d.NeedsRoms.empty()) {
        out << " no ROM";
    }
    for (size_t i = 0; i < d.NeedsRoms.size(); ++i) {
        out << (i == 0 ? " " : ", ") << RomLabel(d.NeedsRoms[i]);
    }
    out << "\n";
    for (size_t i = 0; i < d.Layers.size(); ++i) {
        const TLayerSummary& l = d.Layers[i];
        out << "  Layer " << i + 1 << ": ";
        if (l.Empty()) {
            out << "empty\n";
            continue;
        }
        out << "instrument " << l.Instrument << " of " << RomLabel(l.InstrumentRom) << ", keys "
            << KeyName(l.KeyLow) << ".." << KeyName(l.KeyHigh) << ", velocities " << l.VelocityLow
            << ".." << l.VelocityHigh << ", volume " << l.Volume;
        if (!l.Filter.empty()) {
            out << ", filter " << l.Filter;
        }
        out << "\n";
    }
    for (const std::string& w : d.Warnings) {
        out << "  Warning: " << w << "\n";
    }
    out << "\n";
}

} // namespace

std::string JsonString(std::string_view utf8) {
    std::string out = "\"";
    for (size_t i = 0; i < utf8.size();) {
        AppendEscaped(out, NextCodePoint(utf8, i));
    }
    return out + "\"";
}

// Bytes from 0xA0 upward, and below 0x80, equal their Unicode code points, so only 0x80..0x9F need
// the table.
std::string JsonName(std::string_view cp1252) {
    std::string out = "\"";
    for (const char ch : cp1252) {
        const auto b = static_cast<unsigned char>(ch);
        char32_t c = b;
        // The five bytes Windows-1252 leaves unassigned keep their Latin-1 code points.
        if (b >= 0x80 && b < 0xA0 && Cp1252High[b - 0x80] != 0) {
            c = Cp1252High[b - 0x80];
        }
        AppendEscaped(out, c);
    }
    return out + "\"";
}

// Builds one JSON object on a single line. The file name is escaped as UTF-8 and the preset name
// as Windows-1252. Parameters from all groups are flattened into one object keyed by ParamKey.
std::string PresetJson(const std::string& file, int index, const TPresetDetails& d) {
    std::string s = "{\"file\": " + JsonString(file) + ", \"index\": " + std::to_string(index) +
                    ", \"name\": " + JsonName(d.Name) + ", \"rom\": " + std::to_string(d.Rom) +
                    ", \"layers\": [";
    for (size_t i = 0; i < d.Layers.size(); ++i) {
        s += (i == 0 ? "" : ", ");
        s += "{\"instrument\": " + std::to_string(d.Layers[i].Instrument) +
             ", \"instrument_rom\": " + std::to_string(d.Layers[i].InstrumentRom) + "}";
    }
    s += "], \"needs_roms\": [";
    for (size_t i = 0; i < d.NeedsRoms.size(); ++i) {
        s += (i == 0 ? "" : ", ") + std::to_string(d.NeedsRoms[i]);
    }
    s += "], \"parameters\": {";
    bool first = true;
    for (const TParamGroup& g : d.Groups) {
        for (const TPresetParam& p : g.Params) {
            s += (first ? "" : ", ") + JsonString(ParamKey(g, p)) + ": " + std::to_string(p.Value);
            first = false;
        }
    }
    return s + "}}";
}

// Without --model, the three model classes are tried in this order. --model narrows the list to
// the named model's class.
int RunInfo(const TCliOptions& o, std::ostream& out, std::ostream& err) {
    std::vector<TModelClass> classes = {TModelClass::Proteus, TModelClass::Audity,
                                        TModelClass::CommandStation};
    std::string ofModel;
    if (!o.Model.empty()) {
        const auto model = CliModelByName(o.Model);
        if (!model) {
            err << "unknown model " << o.Model
                << "; velcora-virtual-synth --list-models lists them\n";
            return 2;
        }
        classes = {model->Class};
        ofModel = " of the " + model->Name;
    }
    int code = 0;
    for (const std::string& file : o.InfoFiles) {
        // Reads one byte more than the limit, so an oversized file is detected without reading all
        // of it.
        const TFileRead read = ReadFilePrefix(file, TLibraryImport::MaxFileBytes + 1);
        if (!read.Ok) {
            err << "Can't read the file " << file << ": " << read.Error << "\n";
            code = 2;
            continue;
        }
        if (read.Bytes.size() > TLibraryImport::MaxFileBytes) {
            err << file << " is too large to be a preset collection.\n";
            code = 2;
            continue;
        }
        std::optional<TDumpSizes> sizes;
        // The first class whose sizes find at least one preset wins. This counting pass decodes
        // nothing.
        for (const TModelClass c : classes) {
            const TDumpSizes s = TDumpSizes::ForModelClass(c);
            if (ForEachPreset(read.Bytes, s, nullptr) > 0) {
                sizes = s;
                break;
            }
        }
        if (!sizes) {
            err << file << " holds no preset dump" << ofModel << ".\n";
            code = 2;
            continue;
        }
        int index = 0;
        // index counts every preset, including unreadable ones, so the numbers match the presets'
        // order in the file.
        ForEachPreset(read.Bytes, *sizes, [&](const TPatchData& dump) {
            const auto details = DecodePreset(dump);
            if (!details) {
                err << file << ", preset " << index << ": not a preset dump that can be read.\n";
                code = 2;
            } else if (o.Json) {
                out << PresetJson(file, index, *details) << "\n";
                // In JSON mode, warnings go to the error stream so that standard output holds only
                // JSON lines.
                for (const std::string& w : details->Warnings) {
                    err << file << ", preset " << index << ": " << w << "\n";
                }
            } else {
                PrintSummary(out, file, index, *details);
            }
            ++index;
        });
    }
    // Returns 2 if any file or preset failed, otherwise 0.
    return code;
}

} // namespace velcora
