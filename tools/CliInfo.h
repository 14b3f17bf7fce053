#pragma once

#include <iosfwd>
#include <string>
#include <string_view>

namespace velcora {

struct TCliOptions;
struct TPresetDetails;

/// velcora-cli info: every preset of the files (single-preset, bank, all-banks or library
/// files), in file order, as a readable summary or as one JSON object a line. The files are
/// read as the model class --model names, or else as the class whose presets they hold.
/// Returns 0 when every file gave its presets; 2 when the model is unknown or a file could
/// not be read, held no preset or held one that does not decode (told on err; the other
/// files are still printed).
int RunInfo(const TCliOptions& o, std::ostream& out, std::ostream& err);

/// A JSON string of UTF-8 text, in ASCII: quotes, backslashes, control characters and every
/// character past 7Fh escaped; a byte that is no part of valid UTF-8 becomes U+FFFD.
std::string JsonString(std::string_view utf8);
/// A JSON string of a preset name, one Windows-1252 byte a character, in ASCII.
std::string JsonName(std::string_view cp1252);

/// The JSON line (without its line end) of one preset of a file: {"file": ..., "index": ...,
/// "name": ..., "rom": ..., "layers": [...], "needs_roms": [...], "parameters": {...}}, the
/// parameters keyed as ParamKey names them.
std::string PresetJson(const std::string& file, int index, const TPresetDetails& details);

} // namespace velcora
