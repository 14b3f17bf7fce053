/*
 * Builds, once, the parameter tables of nine preset sections and turns parameter values into
 * display text. Each table is a list of TParamDef rows in ascending id order, written through
 * TTableBuilder. The builder gives every row its range and, for worded rows, the word list and the
 * value its first word stands for. Tables() builds all the tables on first use, SectionTable
 * indexes them by the TParamSection value, and TSectionTable::Find looks up a row by id. ValueText
 * picks a rendering by the row's kind, using the word lists, the sparse name tables searched by
 * Named, KeyName and the tempo note lengths, and falls back to the plain number.
 */
#include "PresetParamTables.h"

#include <algorithm>
#include <array>
#include <utility>

namespace velcora {

namespace {

using TWords = std::span<const std::string_view>;

// Value words, each list starting at the value its table row gives.
constexpr std::string_view TuningWords[] = {
    "equal",        "just C",  "Vallotti",         "19-tone",    "gamelan",   "just C2",
    "just C minor", "just C3", "Werckmeister III", "Kirnberger", "Scarlatti", "repeating octave",
    "user 1",       "user 2",  "user 3",           "user 4",     "user 5",    "user 6",
    "user 7",       "user 8",  "user 9",           "user 10",    "user 11",   "user 12"};
// Each word list is indexed from its row's first value. Tempo offset starts at 0, so value 2 shows
// "x1".
constexpr std::string_view TempoOffsetWords[] = {"x1/4", "x1/2", "x1", "x2", "x4"};
// Arp mode starts at 0: "up" is 0 and "pattern" is 7.
constexpr std::string_view ArpModeWords[] = {
    "up",     "down",   "up/down", "forward assign", "backward assign", "forward/backward assign",
    "random", "pattern"};
constexpr std::string_view SyncWords[] = {"key sync", "quantized"};
// Arp pattern speed uses this list from -2, so "4x" is -2, "1x" is 0 and "1/4x" is 2.
constexpr std::string_view PatternSpeedWords[] = {"4x", "2x", "1x", "1/2x", "1/4x"};
// A row's range follows from its list's length: 45 words make FX A algorithm 0..44, and FX B's 33
// words make 0..32. Adding a word widens the row's range.
constexpr std::string_view FxAWords[] = {
    "master",          "Room 1",          "Room 2",         "Room 3",        "Hall 1",
    "Hall 2",          "Plate",           "Delay",          "Panning Delay", "Multitap 1",
    "Multitap Pan",    "3 Tap",           "3 Tap Pan",      "Soft Room",     "Warm Room",
    "Perfect Room",    "Tiled Room",      "Hard Plate",     "Warm Hall",     "Spacious Hall",
    "Bright Hall",     "Bright Hall Pan", "Bright Plate",   "BBall Court",   "Gymnasium",
    "Cavern",          "Concert 9",       "Concert 10 Pan", "Reverse Gate",  "Gate 2",
    "Gate Pan",        "Concert 11",      "Medium Concert", "Large Concert", "Large Concert Pan",
    "Canyon",          "DelayVerb 1",     "DelayVerb 2",    "DelayVerb 3",   "DelayVerb 4 Pan",
    "DelayVerb 5 Pan", "DelayVerb 6",     "DelayVerb 7",    "DelayVerb 8",   "DelayVerb 9"};
constexpr std::string_view FxBWords[] = {"master",
                                         "Chorus 1",
                                         "Chorus 2",
                                         "Chorus 3",
                                         "Chorus 4",
                                         "Chorus 5",
                                         "Doubling",
                                         "Slapback",
                                         "Flange 1",
                                         "Flange 2",
                                         "Flange 3",
                                         "Flange 4",
                                         "Flange 5",
                                         "Flange 6",
                                         "Flange 7",
                                         "Big Chorus",
                                         "Symphonic",
                                         "Ensemble",
                                         "Delay",
                                         "Delay Stereo",
                                         "Delay Stereo 2",
                                         "Panning Delay",
                                         "Delay Chorus",
                                         "Pan Delay Chorus 1",
                                         "Pan Delay Chorus 2",
                                         "Dual Tap 1/3",
                                         "Dual Tap 1/4",
                                         "Vibrato",
                                         "Distortion 1",
                                         "Distortion 2",
                                         "Distorted Flange",
                                         "Distorted Chorus",
                                         "Distorted Double"};
constexpr std::string_view SubmixWords[] = {"main", "sub 1", "sub 2"};
constexpr std::string_view GlideCurveWords[] = {"linear",        "exponential 1", "exponential 2",
                                                "exponential 3", "exponential 4", "exponential 5",
                                                "exponential 6", "exponential 7", "exponential 8"};
// Solo mode's nine words cover values 0..8, and the 24 voice-group words below cover 0..23.
constexpr std::string_view SoloWords[] = {"off",          "multiple trigger", "melody (last)",
                                          "melody (low)", "melody (high)",    "synth (last)",
                                          "synth (low)",  "synth (high)",     "fingered glide"};
constexpr std::string_view GroupWords[] = {
    "poly all", "poly 16 A", "poly 16 B", "poly 8 A", "poly 8 B", "poly 8 C",
    "poly 8 D", "poly 4 A",  "poly 4 B",  "poly 4 C", "poly 4 D", "poly 2 A",
    "poly 2 B", "poly 2 C",  "poly 2 D",  "mono A",   "mono B",   "mono C",
    "mono D",   "mono E",    "mono F",    "mono G",   "mono H",   "mono I"};
// LFO shape starts at -1, so "random" is -1 and "triangle" is 0; the 17 words cover -1..15.
constexpr std::string_view LfoShapeWords[] = {"random",
                                              "triangle",
                                              "sine",
                                              "sawtooth",
                                              "square",
                                              "33% pulse",
                                              "25% pulse",
                                              "16% pulse",
                                              "12% pulse",
                                              "octaves pattern",
                                              "fifth+octave pattern",
                                              "sus4 triplet pattern",
                                              "neener pattern",
                                              "sine 1+2",
                                              "sine 1+3+5",
                                              "sine+noise",
                                              "hemiquaver"};
constexpr std::string_view LfoSyncWords[] = {"key sync", "free run"};
// The volume envelope's mode starts at 0 with three words. The filter and aux envelopes start at
// 1, so "time" is 1 and "tempo" is 2.
constexpr std::string_view VolumeEnvModeWords[] = {"factory", "time", "tempo"};
constexpr std::string_view EnvModeWords[] = {"time", "tempo"};
constexpr std::string_view RepeatWords[] = {"normal", "repeat"};

// Note lengths that follow the tempo, for the values -25..-1 ("d" dotted, "t" triplet).
constexpr std::string_view TempoTimeWords[] = {
    "8/1", "4/1d",  "8/1t", "4/1",  "2/1d",  "4/1t",  "2/1", "1/1d", "2/1t",
    "1/1", "1/2d",  "1/1t", "1/2",  "1/4d",  "1/2t",  "1/4", "1/8d", "1/4t",
    "1/8", "1/16d", "1/8t", "1/16", "1/32d", "1/16t", "1/32"};

// KeyName indexes this list by key % 12.
constexpr std::string_view NoteNames[] = {"C",  "C#", "D",  "D#", "E",  "F",
                                          "F#", "G",  "G#", "A",  "A#", "B"};

using TNamedValue = std::pair<int, std::string_view>;

// The filter types are numbered with gaps, a block per kind of filter.
constexpr TNamedValue FilterTypes[] = {
    {0, "Classic 4 LPF"},        {1, "Smooth 2 LPF"},         {2, "Steeper 6 LPF"},
    {8, "Shallow 2 HPF"},        {9, "Deeper 4 HPF"},         {16, "Band-pass1 2 BPF"},
    {17, "Band-pass2 4 BPF"},    {18, "ContraBand 6 BPF"},    {32, "Swept1oct 6 EQ+"},
    {33, "Swept2>1oct 6 EQ+"},   {34, "Swept3>1oct 6 EQ+"},   {64, "PhazeShift1 6 PHA"},
    {65, "PhazeShift2 6 PHA"},   {66, "BlissBatz 6 PHA"},     {72, "FlangerLite 6 FLG"},
    {80, "Aah-Ay-Eeh 6 VOW"},    {81, "Ooh-To-Aah 6 VOW"},    {127, "Off"},
    {131, "AceOfBass 12 EQ+"},   {132, "MegaSweepz 12 LPF"},  {133, "EarlyRizer 12 LPF"},
    {134, "Millennium 12 LPF"},  {135, "MeatyGizmo 12 REZ"},  {136, "KlubKlassik 12 LPF"},
    {137, "BassBox-303 12 LPF"}, {138, "FuzziFace 12 DST"},   {139, "DeadRinger 12 REZ"},
    {140, "TB-OrNot-TB 12 EQ+"}, {141, "Ooh-To-Eee 12 VOW"},  {142, "BolandBass 12 EQ+"},
    {143, "MultiQVox 12 VOW"},   {144, "TalkingHedz 12 VOW"}, {145, "ZoomPeaks 12 REZ"},
    {146, "DJAlkaline 12 EQ+"},  {147, "BassTracer 12 EQ+"},  {148, "RogueHertz 12 EQ+"},
    {149, "RazorBlades 12 EQ-"}, {150, "RadioCraze 12 EQ-"},  {151, "Eeh-To-Aah 12 VOW"},
    {152, "UbuOrator 12 VOW"},   {153, "DeepBouche 12 VOW"},  {154, "FreakShifta 12 PHA"},
    {155, "CruzPusher 12 PHA"},  {156, "AngelzHairz 12 FLG"}, {157, "DreamWeava 12 FLG"},
    {158, "AcidRavage 12 REZ"},  {159, "BassOMatic 12 REZ"},  {160, "LucifersQ 12 REZ"},
    {161, "ToothComb 12 REZ"},   {162, "EarBender 12 WAH"},   {163, "KlangKling 12 SFX"},
};

// What a layer's patchcords can take their signal from and send it to; numbered with gaps.
constexpr TNamedValue LayerCordSources[] = {
    {0, "off"},
    {4, "crossfade random"},
    {8, "key+"},
    {9, "key+-"},
    {10, "velocity+"},
    {11, "velocity+-"},
    {12, "velocity<"},
    {13, "release velocity"},
    {14, "gate"},
    {16, "pitch wheel"},
    {17, "mod wheel"},
    {18, "pressure"},
    {19, "pedal"},
    {20, "MIDI A"},
    {21, "MIDI B"},
    {22, "footswitch 1"},
    {23, "footswitch 2"},
    {24, "footswitch 1 flip-flop"},
    {25, "footswitch 2 flip-flop"},
    {26, "MIDI volume"},
    {27, "MIDI pan"},
    {32, "MIDI C"},
    {33, "MIDI D"},
    {34, "MIDI E"},
    {35, "MIDI F"},
    {36, "MIDI G"},
    {37, "MIDI H"},
    {38, "thumb"},
    {39, "thumb flip-flop"},
    {40, "MIDI I"},
    {41, "MIDI J"},
    {42, "MIDI K"},
    {43, "MIDI L"},
    {48, "key glide"},
    {72, "volume env+"},
    {73, "volume env+-"},
    {74, "volume env<"},
    {80, "filter env+"},
    {81, "filter env+-"},
    {82, "filter env<"},
    {88, "aux env+"},
    {89, "aux env+-"},
    {90, "aux env<"},
    {96, "LFO 1+-"},
    {97, "LFO 1+"},
    {98, "white noise"},
    {99, "pink noise"},
    {100, "key random 1"},
    {101, "key random 2"},
    {104, "LFO 2+-"},
    {105, "LFO 2+"},
    {106, "lag 0 in"},
    {107, "lag 0"},
    {108, "lag 1 in"},
    {109, "lag 1"},
    {128, "preset lag out"},
    {129, "preset ramp out"},
    {144, "clock double whole"},
    {145, "clock whole"},
    {146, "clock half"},
    {147, "clock quarter"},
    {148, "clock 8th"},
    {149, "clock 16th"},
    {150, "clock octal whole"},
    {151, "clock quad whole"},
    {160, "DC"},
    {161, "summing amp"},
    {162, "switch"},
    {163, "absolute value"},
    {164, "diode"},
    {165, "flip-flop"},
    {166, "quantizer"},
    {167, "gain 4x"},
};

// Like every named-value table here, the entries must stay in ascending order of their number,
// because Named searches them with lower_bound.
constexpr TNamedValue LayerCordDestinations[] = {
    {0, "off"},
    {8, "key sustain"},
    {47, "fine pitch"},
    {48, "pitch"},
    {49, "glide"},
    {50, "chorus amount"},
    {51, "chorus position"},
    {52, "sample start"},
    {53, "sample loop"},
    {54, "sample retrigger"},
    {56, "filter frequency"},
    {57, "filter resonance"},
    {64, "amp volume"},
    {65, "amp pan"},
    {66, "amp crossfade"},
    {72, "volume env rates"},
    {73, "volume env attack"},
    {74, "volume env decay"},
    {75, "volume env release"},
    {80, "filter env rates"},
    {81, "filter env attack"},
    {82, "filter env decay"},
    {83, "filter env release"},
    {86, "filter env trigger"},
    {88, "aux env rates"},
    {89, "aux env attack"},
    {90, "aux env decay"},
    {91, "aux env release"},
    {94, "aux env trigger"},
    {96, "LFO 1 rate"},
    {97, "LFO 1 trigger"},
    {104, "LFO 2 rate"},
    {105, "LFO 2 trigger"},
    {106, "lag 0 in"},
    {108, "lag 1 in"},
    {161, "summing amp"},
    {162, "switch"},
    {163, "absolute value"},
    {164, "diode"},
    {165, "flip-flop"},
    {166, "quantizer"},
    {167, "gain 4x"},
    // 168.. are the amounts of the layer's own cords 1..24.
};
// Destinations 168..191 name the amounts of cords 1..24. ValueText handles them before calling
// Named, since this table ends at 167.
constexpr int CordAmountDestination = 168;
// This is also how many cords LayerCordsTable builds, so the amount destinations and the cord rows
// cover the same cords.
constexpr int LayerCordCount = 24;

// Only the values listed here get names; any other preset cord source shows as its number.
constexpr TNamedValue PresetCordSources[] = {
    {0, "off"},
    {16, "pitch wheel"},
    {17, "mod wheel"},
    {18, "pressure"},
    {19, "pedal"},
    {20, "MIDI A"},
    {21, "MIDI B"},
    {22, "footswitch 1"},
    {23, "footswitch 2"},
    {24, "footswitch 1 flip-flop"},
    {25, "footswitch 2 flip-flop"},
    {26, "MIDI volume"},
    {27, "MIDI pan"},
    {32, "MIDI C"},
    {33, "MIDI D"},
    {34, "MIDI E"},
    {35, "MIDI F"},
    {36, "MIDI G"},
    {37, "MIDI H"},
    {40, "MIDI I"},
    {41, "MIDI J"},
    {42, "MIDI K"},
    {43, "MIDI L"},
    {160, "DC"},
};

// Gaps between numbers, such as 9..95, have no name and show as numbers.
constexpr TNamedValue PresetCordDestinations[] = {
    {0, "off"},
    {1, "FX A send 1"},
    {2, "FX A send 2"},
    {3, "FX A send 3"},
    {4, "FX A send 4"},
    {5, "FX B send 1"},
    {6, "FX B send 2"},
    {7, "FX B send 3"},
    {8, "FX B send 4"},
    {96, "arp rate"},
    {97, "arp extension"},
    {98, "arp velocity"},
    {99, "arp gate"},
    {100, "arp interval"},
    {112, "beats velocity group 1"},
    {113, "beats velocity group 2"},
    {114, "beats velocity group 3"},
    {115, "beats velocity group 4"},
    {116, "beats transpose group 1"},
    {117, "beats transpose group 2"},
    {118, "beats transpose group 3"},
    {119, "beats transpose group 4"},
    {120, "beats busy"},
    {121, "beats variation"},
    {128, "preset lag in"},
    {129, "preset lag amount"},
    {131, "preset ramp rate"},
};

// A binary search for the exact number. For example, Named(FilterTypes, 8) gives "Shallow 2 HPF",
// while 3 falls between 2 and 8 and comes back as "3".
std::string Named(std::span<const TNamedValue> names, int value) {
    const auto it = std::lower_bound(names.begin(), names.end(), value,
                                     [](const TNamedValue& n, int v) { return n.first < v; });
    // lower_bound returns the first entry not below the value, so the equality test is what tells
    // a named value from a gap.
    if (it != names.end() && it->first == value) {
        return std::string(it->second);
    }
    return std::to_string(value);
}

/// Writes a section's table row by row.
class TTableBuilder {
public:
    // FirstId is where Find first tries the direct index, so it should be the id of the first row.
    TTableBuilder(TParamSection section, int firstId) {
        FTable.Section = section;
        FTable.FirstId = firstId;
    }

    TTableBuilder& Row(int id, std::string name, int min, int max,
                       TValueKind kind = TValueKind::Number) {
        // Plain rows carry no words and 0 as the value of the first word. Only rows built by Words
        // fill those last two fields.
        FTable.Params.push_back({id, std::move(name), min, max, kind, {}, 0});
        return *this;
    }
    /// A row whose values are the words, from the value first on.
    TTableBuilder& Words(int id, std::string name, TWords words, int first = 0) {
        // min is first and max is first + count - 1. For example, Arp pattern speed, with five
        // words from -2, spans -2..2.
        FTable.Params.push_back({id, std::move(name), first,
                                 first + static_cast<int>(words.size()) - 1, TValueKind::Words,
                                 words, first});
        return *this;
    }

    TSectionTable Done() { return std::move(FTable); }

private:
    TSectionTable FTable;
};

// Letter(0) is "A". The sixteen initial controllers A..P are named across three separate loops of
// GeneralTable.
std::string Letter(int i) {
    return std::string(1, static_cast<char>('A' + i));
}

// The preset's own settings. The sixteen name characters come before them in a dump, as
// bytes, and are no part of this table.
TSectionTable GeneralTable() {
    // The ids run without gaps from 915 to 970: controllers A-H, tuning at 923, controllers I-L,
    // riff, riff ROM and tempo offset at 928..930, twelve cords at 931..966, and controllers M-P.
    TTableBuilder t(TParamSection::General, 915);
    for (int i = 0; i < 8; ++i) {
        // The lowest value, -1, shows as "current" under the Controller kind.
        t.Row(915 + i, "Initial controller " + Letter(i), -1, 127, TValueKind::Controller);
    }
    t.Words(923, "Keyboard tuning", TuningWords);
    for (int i = 8; i < 12; ++i) {
        t.Row(924 + i - 8, "Initial controller " + Letter(i), -1, 127, TValueKind::Controller);
    }
    // The riff numbers grow with the ROMs; no upper end is known.
    t.Row(928, "Riff", -1, 8191, TValueKind::Riff);
    t.Row(929, "Riff ROM", -1, 255, TValueKind::RomId);
    t.Words(930, "Tempo offset", TempoOffsetWords);
    for (int c = 0; c < 12; ++c) {
        // Each cord takes three consecutive ids; cord 12 (c = 11) uses 964, 965 and 966.
        const int id = 931 + 3 * c;
        const std::string cord = "Preset cord " + std::to_string(c + 1);
        t.Row(id, cord + " source", 0, 255, TValueKind::PresetCordSource);
        t.Row(id + 1, cord + " destination", 0, 255, TValueKind::PresetCordDestination);
        t.Row(id + 2, cord + " amount", -100, 100, TValueKind::Percent);
    }
    for (int i = 12; i < 16; ++i) {
        // Controllers M..P take 967..970, right after the last cord's amount at 966.
        t.Row(967 + i - 12, "Initial controller " + Letter(i), -1, 127, TValueKind::Controller);
    }
    return t.Done();
}

TSectionTable ArpeggiatorTable() {
    // Ids 1025..1043 have no gaps, so Find's direct index hits for every row of this section.
    TTableBuilder t(TParamSection::Arpeggiator, 1025);
    t.Row(1025, "Arp status", 0, 1, TValueKind::OnOff);
    t.Words(1026, "Arp mode", ArpModeWords);
    t.Row(1027, "Arp pattern", 0, 299);
    t.Row(1028, "Arp note value", 0, 19);
    t.Row(1029, "Arp velocity", 0, 127);
    t.Row(1030, "Arp gate time", 1, 100, TValueKind::Percent);
    t.Row(1031, "Arp extension count", 0, 15);
    t.Row(1032, "Arp extension interval", 1, 16);
    t.Words(1033, "Arp sync", SyncWords);
    t.Row(1034, "Arp pre-delay", 0, 19);
    t.Row(1035, "Arp duration", 0, 19);
    t.Row(1036, "Arp recycle", 0, 1, TValueKind::OnOff);
    t.Row(1037, "Arp keyboard thru", 0, 1, TValueKind::OnOff);
    t.Row(1038, "Arp latch", 0, 1, TValueKind::OnOff);
    t.Row(1039, "Arp key low", 0, 127, TValueKind::Key);
    t.Row(1040, "Arp key high", 0, 127, TValueKind::Key);
    // Starts at -2 so that value 0 is "1x".
    t.Words(1041, "Arp pattern speed", PatternSpeedWords, -2);
    t.Row(1042, "Arp pattern ROM", 0, 255, TValueKind::RomId);
    t.Row(1043, "Arp post-delay", 0, 19);
    return t.Done();
}

TSectionTable EffectsTable() {
    TTableBuilder t(TParamSection::Effects, 1153);
    t.Words(1153, "FX A algorithm", FxAWords);
    t.Row(1154, "FX A decay", 0, 90);
    t.Row(1155, "FX A high damping", 0, 127);
    t.Row(1156, "FX A to FX B", 0, 127);
    t.Row(1157, "FX A main mix", 0, 100, TValueKind::Percent);
    t.Row(1158, "FX A sub 1 mix", 0, 100, TValueKind::Percent);
    t.Row(1159, "FX A sub 2 mix", 0, 100, TValueKind::Percent);
    t.Words(1160, "FX B algorithm", FxBWords);
    t.Row(1161, "FX B feedback", 0, 127);
    t.Row(1162, "FX B LFO rate", 0, 127);
    t.Row(1163, "FX B delay", 0, 127);
    t.Row(1164, "FX B main mix", 0, 100, TValueKind::Percent);
    t.Row(1165, "FX B sub 1 mix", 0, 100, TValueKind::Percent);
    t.Row(1166, "FX B sub 2 mix", 0, 100, TValueKind::Percent);
    // The sub 3 mixes come last because they have the highest ids. Rows must stay in id order for
    // Find's binary search.
    t.Row(1167, "FX A sub 3 mix", 0, 100, TValueKind::Percent);
    t.Row(1168, "FX B sub 3 mix", 0, 100, TValueKind::Percent);
    return t.Done();
}

TSectionTable LinksTable() {
    TTableBuilder t(TParamSection::Links, 1281);
    for (int link = 0; link < 2; ++link) {
        // Each link takes nine ids: link 1 uses 1281..1289 and link 2 uses 1290..1298. The two ROM
        // rows follow at 1299 and 1300.
        const int id = 1281 + 9 * link;
        const std::string name = "Link " + std::to_string(link + 1);
        // -1 shows as "off" under the LinkedPreset kind; 0..895 show as numbers.
        t.Row(id, name + " preset", -1, 895, TValueKind::LinkedPreset);
        t.Row(id + 1, name + " volume", -96, 10);
        t.Row(id + 2, name + " pan", -64, 64);
        t.Row(id + 3, name + " transpose", -24, 24);
        t.Row(id + 4, name + " delay", -19, 127);
        t.Row(id + 5, name + " key low", 0, 127, TValueKind::Key);
        t.Row(id + 6, name + " key high", 0, 127, TValueKind::Key);
        t.Row(id + 7, name + " velocity low", 0, 127);
        t.Row(id + 8, name + " velocity high", 0, 127);
    }
    t.Row(1299, "Link 1 preset ROM", 0, 255, TValueKind::RomId);
    t.Row(1300, "Link 2 preset ROM", 0, 255, TValueKind::RomId);
    return t.Done();
}

TSectionTable LayerGeneralTable() {
    // Ids 1409..1439 have no gaps.
    TTableBuilder t(TParamSection::LayerGeneral, 1409);
    // The number of instruments depends on the ROM; no upper end is known.
    t.Row(1409, "Instrument", 0, 8191, TValueKind::Instrument);
    t.Row(1410, "Volume", -96, 10);
    t.Row(1411, "Pan", -64, 63);
    t.Words(1412, "Submix", SubmixWords);
    t.Row(1413, "Key low", 0, 127, TValueKind::Key);
    t.Row(1414, "Key low fade", 0, 127);
    t.Row(1415, "Key high", 0, 127, TValueKind::Key);
    t.Row(1416, "Key high fade", 0, 127);
    t.Row(1417, "Velocity low", 0, 127);
    t.Row(1418, "Velocity low fade", 0, 127);
    t.Row(1419, "Velocity high", 0, 127);
    t.Row(1420, "Velocity high fade", 0, 127);
    t.Row(1421, "Realtime low", 0, 127);
    t.Row(1422, "Realtime low fade", 0, 127);
    t.Row(1423, "Realtime high", 0, 127);
    t.Row(1424, "Realtime high fade", 0, 127);
    t.Row(1425, "Coarse tune", -36, 36);
    t.Row(1426, "Fine tune", -64, 64);
    t.Row(1427, "Chorus", 0, 100, TValueKind::Percent);
    t.Row(1428, "Chorus width", 0, 100, TValueKind::Percent);
    t.Row(1429, "Transpose", -36, 36);
    t.Row(1430, "Non-transpose", 0, 1, TValueKind::OnOff);
    t.Row(1431, "Bend range", -1, 12);
    t.Row(1432, "Glide rate", 0, 127);
    t.Words(1433, "Glide curve", GlideCurveWords);
    t.Row(1434, "Loop", 0, 1, TValueKind::OnOff);
    // Values -25..-1 show as tempo note lengths and 0..127 as plain numbers.
    t.Row(1435, "Start delay", -25, 127, TValueKind::TempoTime);
    t.Row(1436, "Start offset", 0, 127);
    t.Words(1437, "Solo mode", SoloWords);
    t.Words(1438, "Voice group", GroupWords);
    t.Row(1439, "Instrument ROM", 0, 255, TValueKind::RomId);
    return t.Done();
}

TSectionTable LayerFilterTable() {
    TTableBuilder t(TParamSection::LayerFilter, 1537);
    // The row admits 0..255, but only the values listed in FilterTypes show a name.
    t.Row(1537, "Filter type", 0, 255, TValueKind::FilterType);
    t.Row(1538, "Filter frequency", 0, 255);
    t.Row(1539, "Filter Q", 0, 127);
    return t.Done();
}

TSectionTable LayerLfoTable() {
    TTableBuilder t(TParamSection::LayerLfo, 1665);
    for (int lfo = 0; lfo < 2; ++lfo) {
        // LFO 2 starts five ids later and takes 1670..1674.
        const int id = 1665 + 5 * lfo;
        const std::string name = "LFO " + std::to_string(lfo + 1);
        t.Row(id, name + " rate", -25, 127, TValueKind::TempoTime);
        // Starts at -1, so a shape of -1 shows "random".
        t.Words(id + 1, name + " shape", LfoShapeWords, -1);
        t.Row(id + 2, name + " delay", -25, 127, TValueKind::TempoTime);
        t.Row(id + 3, name + " variation", 0, 100, TValueKind::Percent);
        t.Words(id + 4, name + " sync", LfoSyncWords);
    }
    return t.Done();
}

TSectionTable LayerEnvelopeTable() {
    TTableBuilder t(TParamSection::LayerEnvelope, 1793);
    static constexpr std::string_view Stages[] = {"attack 1", "decay 1", "release 1",
                                                  "attack 2", "decay 2", "release 2"};
    // Mode is the id of the envelope's mode row, and its twelve stage rows follow it. ModeFirst is
    // the value of the first mode word.
    struct TEnvelope {
        const char* Name;
        int Mode;
        TWords ModeWords;
        int ModeFirst;
        int LevelMin;
    };
    // The volume envelope's levels are positive; the others swing both ways.
    const TEnvelope envelopes[] = {
        {"Volume env", 1793, VolumeEnvModeWords, 0, 0},
        {"Filter env", 1806, EnvModeWords, 1, -100},
        {"Aux env", 1819, EnvModeWords, 1, -100},
    };
    // Each envelope takes 13 ids: the mode, then a rate and a level for each of six stages. The
    // filter envelope, for example, is 1806, with stage rows at 1807..1818.
    for (const TEnvelope& e : envelopes) {
        const std::string name = e.Name;
        t.Words(e.Mode, name + " mode", e.ModeWords, e.ModeFirst);
        for (int s = 0; s < 6; ++s) {
            const std::string stage = name + " " + std::string(Stages[s]);
            // Stage s uses mode + 1 + 2s for its rate and mode + 2 + 2s for its level. For
            // example, the volume envelope's release 2 (s = 5) has its rate at 1804 and its level
            // at 1805.
            t.Row(e.Mode + 1 + 2 * s, stage + " rate", 0, 127);
            t.Row(e.Mode + 2 + 2 * s, stage + " level", e.LevelMin, 100, TValueKind::Percent);
        }
    }
    // 1832 is a place the dumps hold without a known meaning.
    t.Words(1833, "Filter env repeat", RepeatWords);
    // With 1832 skipped, the 41 rows no longer line up with their ids. 1833 - 1793 = 40 points at
    // the row of 1834, and 41 is past the end, so Find reaches both repeat rows by binary search.
    t.Words(1834, "Aux env repeat", RepeatWords);
    return t.Done();
}

TSectionTable LayerCordsTable() {
    TTableBuilder t(TParamSection::LayerCords, 1921);
    for (int c = 0; c < LayerCordCount; ++c) {
        // Cord c uses ids 1921 + 3c to 1921 + 3c + 2, so cord 24 ends at 1992.
        const int id = 1921 + 3 * c;
        const std::string cord = "Cord " + std::to_string(c + 1);
        t.Row(id, cord + " source", 0, 255, TValueKind::LayerCordSource);
        t.Row(id + 1, cord + " destination", 0, 255, TValueKind::LayerCordDestination);
        t.Row(id + 2, cord + " amount", -100, 100, TValueKind::Percent);
    }
    return t.Done();
}

const std::array<TSectionTable, std::size(AllSections)>& Tables() {
    // A function-local static, built on the first call and shared afterwards. The initializer
    // order must match the numbering of TParamSection, because SectionTable indexes by it.
    static const std::array<TSectionTable, std::size(AllSections)> tables = {
        GeneralTable(),  ArpeggiatorTable(),   EffectsTable(),
        LinksTable(),    LayerGeneralTable(),  LayerFilterTable(),
        LayerLfoTable(), LayerEnvelopeTable(), LayerCordsTable(),
    };
    return tables;
}

} // namespace

const TParamDef* TSectionTable::Find(int id) const {
    // Most sections are gapless: the place of an id is where to look first.
    const long at = static_cast<long>(id) - FirstId;
    if (at >= 0 && at < static_cast<long>(Params.size()) &&
        Params[static_cast<size_t>(at)].Id == id) {
        return &Params[static_cast<size_t>(at)];
    }
    // The binary search needs Params ascending by id, which every builder keeps by appending rows
    // in id order. An id that is not present gives nullptr.
    const auto it = std::lower_bound(Params.begin(), Params.end(), id,
                                     [](const TParamDef& d, int v) { return d.Id < v; });
    return it != Params.end() && it->Id == id ? &*it : nullptr;
}

const TSectionTable& SectionTable(TParamSection section) {
    // Indexes by the enum's numeric value, so General must be 0 and the remaining values must
    // follow the order of Tables().
    return Tables()[static_cast<size_t>(section)];
}

// Key 60 gives "C3", 0 gives "C-2" and 127 gives "G8" (127 % 12 = 7, and 127 / 12 - 2 = 8).
// Outside 0..127, only the number shows.
std::string KeyName(int key) {
    if (key < 0 || key > 127) {
        return std::to_string(key);
    }
    return std::string(NoteNames[key % 12]) + std::to_string(key / 12 - 2);
}

std::string FilterTypeName(int type) {
    return Named(FilterTypes, type);
}

std::string ValueText(const TParamDef& def, int value) {
    // The number is built up front because most kinds either return it or add to it.
    const std::string number = std::to_string(value);
    switch (def.Kind) {
    case TValueKind::Number:
        break;
    case TValueKind::Percent:
        return number + "%";
    case TValueKind::OnOff:
        // Values other than 0 and 1 show as numbers.
        return value == 0 ? "off" : value == 1 ? "on" : number;
    case TValueKind::Words: {
        // For example, Arp pattern speed 0 with WordsFrom -2 gives at = 2 and "1x". Values outside
        // the list fall through to the number.
        const long at = static_cast<long>(value) - def.WordsFrom;
        if (at >= 0 && at < static_cast<long>(def.Words.size())) {
            return std::string(def.Words[static_cast<size_t>(at)]);
        }
        break;
    }
    case TValueKind::Key:
        return KeyName(value);
    case TValueKind::Controller:
        return value == -1 ? "current" : number;
    case TValueKind::RomId:
        // -1, the lowest Riff ROM value, shows as the bare number; positive ids get the "ROM"
        // prefix.
        return value == 0 ? "none" : value > 0 ? "ROM " + number : number;
    case TValueKind::Instrument:
        return value == 0 ? "none" : number;
    case TValueKind::LinkedPreset:
        return value == -1 ? "off" : number;
    case TValueKind::Riff:
        return value == 0 ? "off" : number;
    case TValueKind::TempoTime: {
        // Values -25..-1 map to indexes 0..24, so -25 gives "8/1" and -1 gives "1/32". Zero and
        // above, and anything below -25, show as numbers.
        const int at = value + static_cast<int>(std::size(TempoTimeWords));
        if (value < 0 && at >= 0) {
            return std::string(TempoTimeWords[at]);
        }
        break;
    }
    case TValueKind::FilterType:
        return FilterTypeName(value);
    case TValueKind::PresetCordSource:
        return Named(PresetCordSources, value);
    case TValueKind::PresetCordDestination:
        return Named(PresetCordDestinations, value);
    case TValueKind::LayerCordSource:
        return Named(LayerCordSources, value);
    case TValueKind::LayerCordDestination:
        // Checked before the table: 170 gives "cord 3 amount" (170 - 168 + 1).
        if (value >= CordAmountDestination && value < CordAmountDestination + LayerCordCount) {
            return "cord " + std::to_string(value - CordAmountDestination + 1) + " amount";
        }
        return Named(LayerCordDestinations, value);
    }
    // Reached by Number, and by Words or TempoTime values outside their lists.
    return number;
}

} // namespace velcora
