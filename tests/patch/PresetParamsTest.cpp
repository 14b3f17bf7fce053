// A preset's parameters read from its dump: real dumps of the hardware, made-up dumps at the
// edges (counts the tables do not expect, data that runs short or long, bytes that are no
// preset dump), the ROMs a preset plays from and the differences between two presets.
#include "PresetParams.h"

#include "DumpMaker.h"
#include "Patchdata.h"
#include "PresetParamTables.h"
#include "TempDir.h"

#include <algorithm>
#include <gtest/gtest.h>

using namespace velcora;
using namespace velcora::test;

namespace {

using S = TParamSection;

// Declares path as the fixture's location and skips the test when RealFixture returns an empty
// path.
#define REQUIRE_FIXTURE(path, name)                                                                \
    const std::string path = RealFixture(name);                                                    \
    if (path.empty()) {                                                                            \
        GTEST_SKIP() << "real dump " << name << " not found beside the project";                   \
    }

// Copies the bytes from index from up to but not including to.
std::vector<uint8_t> Piece(const std::vector<uint8_t>& bytes, size_t from, size_t to) {
    return std::vector<uint8_t>(bytes.begin() + static_cast<long>(from),
                                bytes.begin() + static_cast<long>(to));
}

// Gives a's bytes followed by b's.
std::vector<uint8_t> Joined(std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
    Append(a, b);
    return a;
}

/// Every parameter is flagged exactly when the table gives it a range it leaves.
void ExpectFlagsFollowTheTables(const TPresetDetails& d) {
    for (const TParamGroup& g : d.Groups) {
        for (const TPresetParam& p : g.Params) {
            const TParamDef* def = SectionTable(g.Section).Find(p.Id);
            // A parameter without a table entry is never flagged, and a value equal to Min or Max
            // is inside its range.
            const bool outside = def != nullptr && (p.Value < def->Min || p.Value > def->Max);
            EXPECT_EQ(p.OutOfRange, outside) << ParamKey(g, p) << " = " << p.Value;
        }
    }
}

/// The sections as the header counts them: the preset's four, then five per layer.
void ExpectSectionsOfCounts(const TPresetDetails& d, const std::array<int, 10>& counts) {
    // counts[0..3] are the four preset sections' sizes, counts[4] the layer count and counts[5..9]
    // the five layer sections' sizes. Four layers give 4 + 5 x 4 = 24 groups.
    ASSERT_EQ(d.Groups.size(), 4u + 5u * static_cast<size_t>(counts[4]));
    for (size_t i = 0; i < d.Groups.size(); ++i) {
        const TParamGroup& g = d.Groups[i];
        // For i = 9, the second layer's first group, the section is 4 + (5 % 5) = 4, the layer is
        // 1 and the count is counts[5].
        const size_t section = i < 4 ? i : 4 + (i - 4) % 5;
        EXPECT_EQ(static_cast<size_t>(g.Section), section) << i;
        EXPECT_EQ(g.Layer, i < 4 ? -1 : static_cast<int>((i - 4) / 5)) << i;
        const size_t field = i < 4 ? i : section + 1;
        EXPECT_EQ(g.Params.size(), static_cast<size_t>(counts[field])) << i;
    }
}

std::string Text(const TPresetDetails& d, S section, int id, int layer = -1) {
    const TPresetParam* p = d.Find(section, id, layer);
    // A parameter that is not found shows as "(missing)" instead of a null dereference, so the
    // failure names what was absent.
    return p ? p->Text : "(missing)";
}

TPresetDetails Decoded(const TParamDump& made) {
    // A failed decode is reported and an empty result returned, so the caller's later checks still
    // run.
    const auto d = DecodePresetBytes(made.Bytes());
    EXPECT_TRUE(d.has_value());
    return d.value_or(TPresetDetails{});
}

/// A preset whose four layers play instruments 1..4 of ROM 4.
TParamDump FourLayers() {
    TParamDump made;
    made.Fill();
    for (int layer = 0; layer < 4; ++layer) {
        // Ids 1409 and 1439 hold a layer's instrument and that instrument's ROM, as the texts such
        // as "32 (ROM 15)" below show.
        made.At(S::LayerGeneral, 1409, layer) = layer + 1;
        made.At(S::LayerGeneral, 1439, layer) = 4;
    }
    return made;
}

} // namespace

// Each row names a captured dump and gives its preset name and ROM field. It also gives each
// layer's instrument (0 for an empty one), the ROMs needed, and one parameter's text.
TEST(PresetParams, RealSinglePresets) {
    struct {
        const char* File;
        const char* Name;
        int Rom;
        std::vector<int> Instruments;
        std::vector<int> NeedsRoms;
        // One value read through its place, as its text.
        S Section;
        int Id;
        int Layer;
        const char* Text;
    } cases[] = {
        {"cs-composer-0000.syx",
         "brs:SforzadoSect",
         4,
         {237, 237, 237, 0},
         {4},
         S::LayerFilter,
         1537,
         0,
         "Steeper 6 LPF"},
        // Its first link plays preset 370 of the B3 ROM.
        {"cs-b3-0000.syx", "org:888000000 2 ", 6, {1, 3, 0, 0}, {6}, S::Links, 1281, -1, "370"},
        {"cs-mp7-0000.syx",
         "kit:Becky Boise ",
         15,
         {487, 483, 32, 306},
         {15},
         S::LayerGeneral,
         1409,
         2,
         "32 (ROM 15)"},
        // Its arpeggiator plays a pattern.
        {"cs-p2500-0000.syx",
         "arp:Guitartar   ",
         17,
         {178, 192, 0, 0},
         {17},
         S::Arpeggiator,
         1026,
         -1,
         "pattern"},
        // A user preset made of the Composer's instruments.
        {"cs-composer-editbuffer.syx",
         "kb1:DynamicGrand",
         0,
         {1, 505, 1, 0},
         {4},
         S::General,
         915,
         -1,
         "90"},
        {"audity2000-rom-0000.syx",
         "cmp:Nordica Comp",
         0,
         {44, 0, 0, 0},
         {3},
         S::Effects,
         1153,
         -1,
         "Warm Room"},
    };
    // The ROM field and the ROMs needed can differ. The Composer's edit buffer has ROM 0 yet needs
    // 4 for its instruments, and the Audity's preset has ROM 0 and needs 3.
    for (const auto& c : cases) {
        REQUIRE_FIXTURE(path, c.File);
        SCOPED_TRACE(c.File);
        const auto bytes = ReadBytes(path);
        const auto d = DecodePresetBytes(bytes);
        ASSERT_TRUE(d.has_value());
        EXPECT_EQ(d->Name, c.Name);
        EXPECT_EQ(d->Rom, c.Rom);
        // The streamed message is built only when the check fails, so front() is read only from a
        // non-empty list.
        EXPECT_TRUE(d->Warnings.empty()) << d->Warnings.front();
        std::vector<int> instruments;
        for (const TLayerSummary& l : d->Layers) {
            instruments.push_back(l.Instrument);
            EXPECT_EQ(l.Empty(), l.Instrument == 0);
            EXPECT_LE(l.KeyLow, l.KeyHigh);
        }
        EXPECT_EQ(instruments, c.Instruments);
        EXPECT_EQ(d->NeedsRoms, c.NeedsRoms);
        EXPECT_EQ(Text(*d, c.Section, c.Id, c.Layer), c.Text);
        ExpectFlagsFollowTheTables(*d);

        // The buffer of a bank slot decodes alike and the quick look finds the same ROMs.
        const TPatchData dump = DumpBuffer(bytes);
        const auto fromBuffer = DecodePreset(dump);
        ASSERT_TRUE(fromBuffer.has_value());
        // CompareParams lists differences, so an empty list means both decodes agree on every
        // parameter.
        EXPECT_TRUE(CompareParams(*d, *fromBuffer).empty());
        EXPECT_EQ(PresetRomsNeeded(dump), c.NeedsRoms);
    }
}

// Each pair gives a dump file and the ten header counts of its sections; both files hold four
// layers.
TEST(PresetParams, RealDumpsHoldEverySectionTheHeaderCounts) {
    const std::pair<const char*, std::array<int, 10>> files[] = {
        {"cs-composer-0000.syx", {56, 19, 16, 20, 4, 31, 3, 10, 42, 72}},
        {"audity2000-rom-0000.syx", {52, 18, 16, 20, 4, 31, 3, 10, 42, 72}},
    };
    for (const auto& [file, counts] : files) {
        REQUIRE_FIXTURE(path, file);
        SCOPED_TRACE(file);
        const auto d = DecodePresetBytes(ReadBytes(path));
        ASSERT_TRUE(d.has_value());
        // For the Command Station the counts give 56 + 19 + 16 + 20 = 111 preset values and 31 + 3
        // + 10 + 42 + 72 = 158 per layer, 743 in all.
        ExpectSectionsOfCounts(*d, counts);
        // The place the synth skips in the envelopes keeps its own id.
        const TPresetParam* skipped = d->Find(S::LayerEnvelope, 1832, 0);
        ASSERT_NE(skipped, nullptr);
        // The skipped place has no table name, so it reads "parameter 1832", while 1833 after it
        // keeps its own name.
        EXPECT_EQ(skipped->Name, "parameter 1832");
        EXPECT_EQ(d->Find(S::LayerEnvelope, 1833, 0)->Name, "Filter env repeat");
    }
}

TEST(PresetParams, EveryPresetOfARealUserBank) {
    REQUIRE_FIXTURE(path, "audity2000-user-bank0.syx");
    const auto bytes = ReadBytes(path);
    constexpr size_t DumpLength = 1605;
    // 128 Audity dumps of 1605 bytes lie end to end in the file.
    ASSERT_EQ(bytes.size(), 128 * DumpLength);
    for (size_t i = 0; i < 128; ++i) {
        SCOPED_TRACE(i);
        const auto one = std::span<const uint8_t>(bytes).subspan(i * DumpLength, DumpLength);
        const auto d = DecodePresetBytes(one);
        ASSERT_TRUE(d.has_value());
        // The name is read from file offsets 45 to 60, offset 9 of packet 1.
        EXPECT_EQ(d->Name, std::string(one.begin() + 45, one.begin() + 61));
        EXPECT_TRUE(d->Warnings.empty());
        ASSERT_EQ(d->Layers.size(), 4u);
        EXPECT_FALSE(d->Layers[0].Empty());
        // An Audity plays its own ROM alone.
        EXPECT_EQ(d->NeedsRoms, std::vector<int>{3});
        EXPECT_EQ(PresetRomsNeeded(DumpBuffer(one)), d->NeedsRoms);
        ExpectFlagsFollowTheTables(*d);
    }
}

TEST(PresetParams, WhatIsNoPresetDumpIsRefused) {
    // A setup dump and an arpeggiator pattern dump are both refused, and the quick look then finds
    // no ROMs.
    for (const char* file : {"audity2000-setup-dump.syx", "cs-arp-pattern.syx"}) {
        REQUIRE_FIXTURE(path, file);
        SCOPED_TRACE(file);
        const auto bytes = ReadBytes(path);
        EXPECT_FALSE(DecodePresetBytes(bytes).has_value());
        EXPECT_TRUE(PresetRomsNeeded(DumpBuffer(bytes)).empty());
    }

    const std::vector<uint8_t> good = FourLayers().Bytes();
    ASSERT_TRUE(DecodePresetBytes(good).has_value());
    auto changed = [&](size_t at, uint8_t value) {
        auto bytes = good;
        bytes.at(at) = value;
        return bytes;
    };
    // Packet 1 starts here, after the 36-byte header.
    const size_t firstData = 36;
    const struct {
        const char* What;
        std::vector<uint8_t> Bytes;
    } cases[] = {
        {"nothing", {}},
        {"cut inside the last packet", Piece(good, 0, good.size() - 5)},
        {"cut after the header", Piece(good, 0, 36)},
        {"another maker", changed(1, 0x41)},
        {"a setup dump's header", changed(5, 0x1C)},
        {"a header sub-command of data", changed(6, 0x02)},
        {"a data packet's sub-command of a header", changed(firstData + 6, 0x01)},
        {"a status byte inside the header", changed(20, 0x90)},
        {"a status byte inside the data", changed(firstData + 100, 0x80)},
        {"a header one byte short", Joined(Piece(good, 0, 30), Piece(good, 31, good.size()))},
        {"stray bytes before the dump", Joined({0x00}, good)},
    };
    // Each row damages a good four-layer dump in one way. It changes the length, byte 1, byte 5 or
    // 6 of a packet, a 7-bit byte made into one with its high bit set, a header byte removed, or a
    // byte added in front.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        EXPECT_FALSE(DecodePresetBytes(c.Bytes).has_value());
    }

    // Data too short to hold the name.
    TParamDump tiny;
    // With every count zero, the data needs to hold nothing but the 16 name bytes.
    tiny.Counts = {};
    tiny.PacketData = 2;
    tiny.Name = "Short";
    const auto bytes = tiny.Bytes();
    EXPECT_TRUE(DecodePresetBytes(bytes).has_value()) << "16 name bytes are enough";
    // Without the last two data bytes the name is cut.
    EXPECT_FALSE(DecodePresetBytes(Joined(Piece(bytes, 0, bytes.size() - 4),
                                          Piece(bytes, bytes.size() - 2, bytes.size())))
                     .has_value());

    // Open-loop dumps are preset dumps too.
    auto open = good;
    // Header byte 6, set to 03 here, is still taken as a preset dump.
    open[6] = 0x03;
    EXPECT_TRUE(DecodePresetBytes(open).has_value());
}

TEST(PresetParams, CountsTheTablesDoNotExpect) {
    // Newer firmware: two parameters past the general table's end, an envelope section one
    // longer. Older firmware: a layer general section of five.
    TParamDump made;
    // Compared with the Command Station's counts, general is two longer, there are two layers,
    // layer general holds five and envelopes one more.
    made.Counts = {58, 19, 16, 20, 2, 5, 3, 10, 43, 72};
    made.Fill();
    made.At(S::General, 971) = 1234;
    made.At(S::General, 972) = -5;
    made.At(S::LayerGeneral, 1409, 1) = 12;
    made.At(S::LayerGeneral, 1413, 1) = 36;
    made.At(S::LayerEnvelope, 1835, 1) = 77;
    const TPresetDetails d = Decoded(made);
    EXPECT_TRUE(d.Warnings.empty());
    ExpectSectionsOfCounts(d, made.Counts);

    // General ids run from 915, so the 57th and 58th places are 971 and 972. Having no table
    // entry, 972 gets a generic name, its signed value as plain text and no range flag.
    const TPresetParam* extra = d.Find(S::General, 972);
    ASSERT_NE(extra, nullptr);
    EXPECT_EQ(extra->Name, "parameter 972");
    EXPECT_EQ(extra->Value, -5);
    EXPECT_EQ(extra->Text, "-5");
    EXPECT_FALSE(extra->OutOfRange);
    EXPECT_EQ(d.Find(S::General, 971)->Value, 1234);
    EXPECT_EQ(d.Find(S::LayerEnvelope, 1835, 1)->Value, 77);

    // What a short section leaves out keeps the summary's defaults; the instrument's ROM is
    // unknown, so it needs none.
    ASSERT_EQ(d.Layers.size(), 2u);
    const TLayerSummary& l = d.Layers[1];
    EXPECT_EQ(l.Instrument, 12);
    EXPECT_EQ(l.KeyLow, 36);
    EXPECT_EQ(l.KeyHigh, 127);
    EXPECT_EQ(l.InstrumentRom, 0);
    EXPECT_EQ(d.Find(S::LayerGeneral, 1415, 1), nullptr);
    EXPECT_EQ(Text(d, S::LayerGeneral, 1409, 1), "12");
    EXPECT_TRUE(d.NeedsRoms.empty());
}

TEST(PresetParams, ValuesOutsideTheirRangeAreKeptAndFlagged) {
    TParamDump made = FourLayers();
    made.At(S::LayerGeneral, 1410, 0) = 200;   // volume, up to +10
    made.At(S::LayerGeneral, 1411, 0) = -8192; // pan, the lowest 14-bit value
    made.At(S::LayerGeneral, 1436, 0) = 8191;  // start offset, the highest
    made.At(S::LayerGeneral, 1413, 0) = 127;   // key low at its top: in range
    // Decoding keeps each value beyond its range as read and only flags it; the layer summary
    // keeps the volume too.
    const TPresetDetails d = Decoded(made);
    const struct {
        int Id;
        int Value;
        bool OutOfRange;
    } cases[] = {{1410, 200, true}, {1411, -8192, true}, {1436, 8191, true}, {1413, 127, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Id);
        const TPresetParam* p = d.Find(S::LayerGeneral, c.Id, 0);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->Value, c.Value);
        EXPECT_EQ(p->OutOfRange, c.OutOfRange);
    }
    EXPECT_EQ(d.Layers[0].Volume, 200);
}

TEST(PresetParams, EmptyLayersAreKept) {
    TParamDump made = FourLayers();
    made.At(S::LayerGeneral, 1409, 1) = 0;
    made.At(S::LayerGeneral, 1439, 1) = 9; // the ROM of an empty layer plays nothing
    made.At(S::LayerFilter, 1537, 1) = 127;
    // Layer 1 plays instrument 0: it stays in the list as empty and keeps its ROM 9 in the
    // summary. That ROM is not needed, and the filter value 127 reads "Off".
    const TPresetDetails d = Decoded(made);
    ASSERT_EQ(d.Layers.size(), 4u);
    EXPECT_TRUE(d.Layers[1].Empty());
    EXPECT_EQ(d.Layers[1].InstrumentRom, 9);
    EXPECT_EQ(d.Layers[1].Filter, "Off");
    EXPECT_EQ(Text(d, S::LayerGeneral, 1409, 1), "none");
    EXPECT_EQ(Text(d, S::LayerGeneral, 1409, 2), "3 (ROM 4)");
    EXPECT_EQ(d.NeedsRoms, std::vector<int>{4});
}

TEST(PresetParams, HeadersThatDoNotMatchTheirData) {
    struct TCase {
        const char* What;
        TParamDump Made;
        std::vector<std::string> Warnings;
        size_t Groups;
        size_t Layers;
    };
    // Builds a FourLayers dump and applies one change to it.
    auto made = [](auto change) {
        TParamDump m = FourLayers();
        change(m);
        return m;
    };
    const TCase cases[] = {
        {"zero layers",
         made([](TParamDump& m) {
             m.Counts[4] = 0;
             m.Fill();
             m.PacketData = 34;
         }),
         {},
         4,
         0},
        // The data ends inside layer 3's filter section.
        {"counts that run past the data",
         made([](TParamDump& m) {
             // 111 preset values, two layers of 158, then 32 values of the third layer give 459.
             // Those 32 are its 31 general values and the first filter value, against 111 + 4 x
             // 158 = 743 counted.
             m.Values.resize(111 + 2 * 158 + 31 + 1);
             m.PacketData = 148;
         }),
         {"The header counts 743 parameters; the data holds 459."},
         4 + 2 * 5 + 2,
         3},
        {"data left over",
         made([](TParamDump& m) {
             // One value more than counted leaves 2 bytes, so each value takes two bytes.
             m.Values.push_back(5);
             m.PacketData = 244;
         }),
         {"2 data bytes are left after the parameters the header counts."},
         24,
         4},
        {"a byte count that is not the data's",
         made([](TParamDump& m) { m.ByteCount = 1500; }),
         {"The header announces 1500 data bytes; the packets hold 1502."},
         24,
         4},
        {"layers without parameters, more than any synth has",
         made([](TParamDump& m) {
             m.Counts = {56, 19, 16, 20, 16383, 0, 0, 0, 0, 0};
             m.Fill();
             m.PacketData = 34;
         }),
         {"The header counts 16383 layers; only the first 64 are read."},
         4 + 64 * 5,
         64},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.What);
        const TPresetDetails d = Decoded(c.Made);
        EXPECT_EQ(d.Warnings, c.Warnings);
        EXPECT_EQ(d.Groups.size(), c.Groups);
        EXPECT_EQ(d.Layers.size(), c.Layers);
        EXPECT_EQ(d.Name, "Tst:Params      ");
        // The quick look agrees with the full decode in every row, even when the data runs short
        // or long.
        EXPECT_EQ(PresetRomsNeeded(DumpBuffer(c.Made.Bytes())), d.NeedsRoms);
    }
    // The layer cut short keeps the values it holds.
    const TPresetDetails cut = Decoded(cases[1].Made);
    EXPECT_EQ(cut.Groups.back().Section, S::LayerFilter);
    EXPECT_EQ(cut.Groups.back().Params.size(), 1u);
    EXPECT_EQ(cut.Layers[2].Instrument, 3);
    EXPECT_EQ(cut.NeedsRoms, std::vector<int>{4});
}

// Each row changes FourLayers and lists the ROMs needed in ascending order, each once. ROM 0 adds
// nothing, nor do an empty layer, riff 0 or -1, an arpeggiator that is off or plays no pattern, or
// a link set to -1.
TEST(PresetParams, TheRomsAPresetNeeds) {
    // Instruments of ROM 4 in every layer but for the changes.
    struct TCase {
        const char* What;
        std::vector<std::tuple<S, int, int, int>> Set; // section, id, layer, value
        std::vector<int> Needs;
    };
    const TCase cases[] = {
        {"only the layers' ROM", {}, {4}},
        {"layers of several ROMs, each once",
         {{S::LayerGeneral, 1439, 0, 9},
          {S::LayerGeneral, 1439, 2, 9},
          {S::LayerGeneral, 1439, 3, 2}},
         {2, 4, 9}},
        {"an empty layer's ROM",
         {{S::LayerGeneral, 1409, 3, 0}, {S::LayerGeneral, 1439, 3, 7}},
         {4}},
        {"no layer plays",
         {{S::LayerGeneral, 1409, 0, 0},
          {S::LayerGeneral, 1409, 1, 0},
          {S::LayerGeneral, 1409, 2, 0},
          {S::LayerGeneral, 1409, 3, 0}},
         {}},
        {"a layer of ROM 0", {{S::LayerGeneral, 1439, 0, 0}}, {4}},
        {"a riff", {{S::General, 928, -1, 12}, {S::General, 929, -1, 15}}, {4, 15}},
        {"riff off", {{S::General, 928, -1, 0}, {S::General, 929, -1, 15}}, {4}},
        {"no riff chosen", {{S::General, 928, -1, -1}, {S::General, 929, -1, 15}}, {4}},
        {"an arpeggiator pattern",
         {{S::Arpeggiator, 1025, -1, 1},
          {S::Arpeggiator, 1026, -1, 7},
          {S::Arpeggiator, 1042, -1, 17}},
         {4, 17}},
        {"the arpeggiator off",
         {{S::Arpeggiator, 1025, -1, 0},
          {S::Arpeggiator, 1026, -1, 7},
          {S::Arpeggiator, 1042, -1, 17}},
         {4}},
        {"the arpeggiator on, playing no pattern",
         {{S::Arpeggiator, 1025, -1, 1},
          {S::Arpeggiator, 1026, -1, 2},
          {S::Arpeggiator, 1042, -1, 17}},
         {4}},
        {"two linked presets",
         {{S::Links, 1281, -1, 0},
          {S::Links, 1299, -1, 6},
          {S::Links, 1290, -1, 300},
          {S::Links, 1300, -1, 19}},
         {4, 6, 19}},
        {"links off",
         {{S::Links, 1281, -1, -1},
          {S::Links, 1299, -1, 6},
          {S::Links, 1290, -1, -1},
          {S::Links, 1300, -1, 19}},
         {4}},
        {"a linked user preset", {{S::Links, 1281, -1, 5}, {S::Links, 1299, -1, 0}}, {4}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.What);
        TParamDump made = FourLayers();
        // Both links start off, so only rows that set a link preset add its ROM.
        made.At(S::Links, 1281) = -1;
        made.At(S::Links, 1290) = -1;
        for (const auto& [section, id, layer, value] : c.Set) {
            made.At(section, id, layer) = value;
        }
        const auto bytes = made.Bytes();
        EXPECT_EQ(Decoded(made).NeedsRoms, c.Needs);
        EXPECT_EQ(PresetRomsNeeded(DumpBuffer(bytes)), c.Needs);
    }

    // Sections too short to hold the ROM ids: nothing is guessed.
    TParamDump old = FourLayers();
    old.Counts = {14, 17, 16, 18, 4, 31, 3, 10, 42, 72};
    old.Fill();
    old.PacketData = 228; // every packet holds data, as in a bank slot
    old.At(S::General, 928) = 3;
    old.At(S::Arpeggiator, 1025) = 1;
    old.At(S::Arpeggiator, 1026) = 7;
    old.At(S::Links, 1281) = 3;
    old.At(S::LayerGeneral, 1409, 0) = 1;
    old.At(S::LayerGeneral, 1439, 0) = 5;
    EXPECT_EQ(Decoded(old).NeedsRoms, std::vector<int>{5});
    EXPECT_EQ(PresetRomsNeeded(DumpBuffer(old.Bytes())), std::vector<int>{5});
}

TEST(PresetParams, QuickLookOfABufferThatHoldsNoPreset) {
    TPatchData empty;
    // A default buffer holds no preset: the quick look finds no ROMs and the decode gives nothing.
    EXPECT_TRUE(PresetRomsNeeded(empty).empty());
    EXPECT_FALSE(DecodePreset(empty).has_value());
}

// Each row gives a parameter, a raw value and its text. Keys read 0 as C-2 and 60 as C3, so 127 =
// 10 x 12 + 7 is G8. Values past the named ones, such as key 128, filter 3 or cord source 192,
// fall back to the number.
TEST(PresetParams, ValuesReadAsAPersonReadsThem) {
    const struct {
        S Section;
        int Id;
        int Value;
        const char* Text;
    } cases[] = {
        {S::LayerGeneral, 1413, 0, "C-2"},
        {S::LayerGeneral, 1413, 60, "C3"},
        {S::LayerGeneral, 1415, 127, "G8"},
        {S::LayerGeneral, 1415, 128, "128"},
        {S::LayerGeneral, 1435, -25, "8/1"},
        {S::LayerGeneral, 1435, -1, "1/32"},
        {S::LayerGeneral, 1435, 0, "0"},
        {S::LayerGeneral, 1437, 8, "fingered glide"},
        {S::LayerGeneral, 1437, 9, "9"},
        {S::LayerLfo, 1666, -1, "random"},
        {S::LayerLfo, 1666, 15, "hemiquaver"},
        {S::LayerFilter, 1537, 0, "Classic 4 LPF"},
        {S::LayerFilter, 1537, 163, "KlangKling 12 SFX"},
        {S::LayerFilter, 1537, 3, "3"},
        {S::LayerCords, 1922, 168, "cord 1 amount"},
        {S::LayerCords, 1922, 191, "cord 24 amount"},
        {S::LayerCords, 1922, 192, "192"},
        {S::LayerCords, 1921, 96, "LFO 1+-"},
        {S::LayerCords, 1923, -100, "-100%"},
        {S::General, 915, -1, "current"},
        {S::General, 929, 0, "none"},
        {S::General, 929, 4, "ROM 4"},
        {S::General, 932, 131, "preset ramp rate"},
        {S::Arpeggiator, 1041, -2, "4x"},
        {S::Arpeggiator, 1041, 2, "1/4x"},
        {S::Effects, 1153, 0, "master"},
        {S::Effects, 1153, 44, "DelayVerb 9"},
        {S::Effects, 1160, 32, "Distorted Double"},
        {S::Links, 1281, -1, "off"},
        {S::LayerEnvelope, 1806, 1, "time"},
    };
    for (const auto& c : cases) {
        const TParamDef* def = SectionTable(c.Section).Find(c.Id);
        ASSERT_NE(def, nullptr) << c.Id;
        EXPECT_EQ(ValueText(*def, c.Value), c.Text) << c.Id << " = " << c.Value;
    }
}

TEST(PresetParams, KeysAreUniqueAcrossThePreset) {
    // Places the tables do not know; an LFO section so long that its last place has the id
    // of the envelopes' unknown place 1832.
    TParamDump made;
    made.Counts = {60, 19, 16, 20, 2, 31, 3, 168, 42, 72};
    made.Fill();
    made.PacketData = 244;
    const TPresetDetails d = Decoded(made);
    ASSERT_EQ(d.Find(S::LayerLfo, 1832, 0)->Name, "parameter 1832");
    ASSERT_EQ(d.Find(S::LayerEnvelope, 1832, 0)->Name, "parameter 1832");
    // ParamKey joins layer, section and name into one text. After sorting, any duplicate sits next
    // to its twin, where adjacent_find would find it.
    std::vector<std::string> keys;
    for (const TParamGroup& g : d.Groups) {
        for (const TPresetParam& p : g.Params) {
            keys.push_back(ParamKey(g, p));
        }
    }
    EXPECT_EQ(keys.front(), "initial controller a");
    EXPECT_NE(std::find(keys.begin(), keys.end(), "layer 2 filter type"), keys.end());
    EXPECT_NE(std::find(keys.begin(), keys.end(), "general parameter 974"), keys.end());
    EXPECT_NE(std::find(keys.begin(), keys.end(), "layer 1 lfos parameter 1832"), keys.end());
    std::sort(keys.begin(), keys.end());
    EXPECT_EQ(std::adjacent_find(keys.begin(), keys.end()), keys.end());
}

TEST(PresetParams, DifferencesBetweenTwoPresetsInDumpOrder) {
    TParamDump a = FourLayers();
    TParamDump b = a;
    b.Name = "Other name      ";
    b.At(S::LayerFilter, 1537, 1) = 1;   // layer 2's filter
    b.At(S::Arpeggiator, 1026) = 7;      // arp mode
    b.At(S::LayerGeneral, 1410, 0) = -6; // layer 1's volume
    const TPresetDetails left = Decoded(a);
    const TPresetDetails right = Decoded(b);

    // The name differs too but is not reported. The three changed values come back in dump order:
    // arpeggiator, then layer 1's general, then layer 2's filter.
    const auto diff = CompareParams(left, right);
    ASSERT_EQ(diff.size(), 3u);
    EXPECT_EQ(diff[0].Section, S::Arpeggiator);
    EXPECT_EQ(diff[0].Layer, -1);
    EXPECT_EQ(diff[0].Name, "Arp mode");
    EXPECT_EQ(diff[0].Left, "up");
    EXPECT_EQ(diff[0].Right, "pattern");
    EXPECT_EQ(diff[1].Section, S::LayerGeneral);
    EXPECT_EQ(diff[1].Layer, 0);
    EXPECT_EQ(diff[1].Id, 1410);
    EXPECT_EQ(diff[1].Right, "-6");
    EXPECT_EQ(diff[2].Section, S::LayerFilter);
    EXPECT_EQ(diff[2].Layer, 1);
    EXPECT_EQ(diff[2].Left, "Classic 4 LPF");
    EXPECT_EQ(diff[2].Right, "Smooth 2 LPF");
    EXPECT_TRUE(CompareParams(left, left).empty());

    // A preset of newer firmware has a parameter more; an older one a layer less.
    TParamDump newer = a;
    // One more general value gives id 971, which the left preset lacks, so its left text is empty.
    newer.Counts[0] = 57;
    newer.Fill();
    const auto extra = CompareParams(left, Decoded(newer));
    ASSERT_FALSE(extra.empty());
    EXPECT_EQ(extra[0].Id, 971);
    EXPECT_EQ(extra[0].Left, "");
    EXPECT_EQ(extra[0].Right, "0");

    // Three layers against four: every one of the fourth layer's 158 places differs, shown with
    // layer 3 and an empty right side.
    TParamDump fewer = a;
    fewer.Counts[4] = 3;
    fewer.Fill();
    for (int layer = 0; layer < 3; ++layer) {
        fewer.At(S::LayerGeneral, 1409, layer) = layer + 1;
        fewer.At(S::LayerGeneral, 1439, layer) = 4;
    }
    const auto missing = CompareParams(left, Decoded(fewer));
    ASSERT_EQ(missing.size(), 158u);
    EXPECT_EQ(missing.front().Layer, 3);
    EXPECT_EQ(missing.front().Name, "Instrument");
    EXPECT_EQ(missing.front().Left, "4 (ROM 4)");
    EXPECT_EQ(missing.front().Right, "");
}
