// The patch record and the preset dump layout: names, checksum marks, addressing,
// comparison ignoring names, notes and the single-patch file.
#include "ByteStream.h"
#include "DumpBuilder.h"
#include "PatchMessages.h"
#include "SafeFile.h"
#include "TempDir.h"

#include <cstring>
#include <gtest/gtest.h>

using namespace velcora;
using namespace velcora::test;

namespace {

// Writes the record's dump into a fresh writer using the context's sizes and device id, giving the
// file-order bytes that the offset checks index into.
std::vector<uint8_t> DumpBytes(TPatchRec& rec, const TPatchContext& ctx) {
    TByteWriter out;
    rec.WriteDump(out, ctx);
    return out.Bytes();
}

// Offsets of the checksum byte of every packet within a file-order dump.
std::vector<size_t> ChecksumOffsets(const TDumpSizes& sizes) {
    std::vector<size_t> at;
    size_t start = 0;
    for (int p = 0; p < TDumpSizes::PacketCount; ++p) {
        start += static_cast<size_t>(sizes.PacketSize(p));
        // A checksum sits two bytes before its packet's end, just ahead of the closing F7. With
        // Proteus sizes the header's checksum is at 36 - 2 = 34 and packet 1's at 36 + 255 - 2 =
        // 289.
        at.push_back(start - 2);
    }
    return at;
}

} // namespace

// Each row gives the data packet size, the last packet's size, the file size and the data byte
// count. The numbers imply 11 bytes beyond the data in each of the seven data packets: Audity's
// 1605 = 36 + 6 x 255 + 39, and 1605 - 36 - 7 x 11 = 1492.
TEST(DumpSizes, ModelClassTable) {
    struct {
        TModelClass ModelClass;
        int Block;
        int Last;
        int Total;
        int DataBytes;
    } cases[] = {{TModelClass::Audity, 255, 39, 1605, 1492},
                 {TModelClass::Proteus, 255, 41, 1607, 1494},
                 {TModelClass::CommandStation, 253, 61, 1615, 1502},
                 {TModelClass::Unknown, 255, 41, 1607, 1494}};
    for (const auto& c : cases) {
        const TDumpSizes s = TDumpSizes::ForModelClass(c.ModelClass);
        EXPECT_EQ(s.HeadSize(), 36);
        for (int k = 1; k <= 6; ++k) {
            EXPECT_EQ(s.BlockSize(k), c.Block) << "class " << static_cast<int>(c.ModelClass);
        }
        EXPECT_EQ(s.BlockSize(7), c.Last);
        EXPECT_EQ(s.TotalSize(), c.Total);
        EXPECT_EQ(s.DataByteCount(), c.DataBytes);
    }
    // An unidentified synth gets the Proteus layout.
    EXPECT_EQ(TDumpSizes::ForModelClass(TModelClass::Unknown),
              TDumpSizes::ForModelClass(TModelClass::Proteus));
}

// Each refused row breaks one bound: a 37-byte header, a 256-byte packet, a 62-byte last packet, a
// 26-byte first packet and an empty last packet. The 26-byte packet fails because the name at
// 9..24, its checksum at 25 and F7 at 26 need 27 bytes.
TEST(DumpSizes, MeasuredSizesMustFitTheBuffer) {
    EXPECT_TRUE(TDumpSizes::Make(36, {255, 255, 255, 255, 255, 255, 61}));
    EXPECT_FALSE(TDumpSizes::Make(37, {255, 255, 255, 255, 255, 255, 41}));
    EXPECT_FALSE(TDumpSizes::Make(36, {256, 255, 255, 255, 255, 255, 41}));
    EXPECT_FALSE(TDumpSizes::Make(36, {255, 255, 255, 255, 255, 255, 62}));
    EXPECT_FALSE(TDumpSizes::Make(36, {26, 255, 255, 255, 255, 255, 41}));
    EXPECT_FALSE(TDumpSizes::Make(36, {255, 255, 255, 255, 255, 255, 0}));
}

// Measure finds each packet's F7, so a filled record of every class gives back that class's sizes.
TEST(DumpSizes, MeasuredFromAStoredDump) {
    for (TModelClass modelClass :
         {TModelClass::Audity, TModelClass::Proteus, TModelClass::CommandStation}) {
        TTestWorld w(modelClass);
        TPatchRec rec;
        w.Fill(rec, {});
        EXPECT_EQ(TDumpSizes::Measure(rec.Dump()), w.Ctx.Sizes) << static_cast<int>(modelClass);
    }
    TPatchRec empty;
    // A default record holds no F7 bytes, so there is nothing to measure.
    EXPECT_FALSE(TDumpSizes::Measure(empty.Dump())) << "packets without F7";
    TTestWorld w;
    TPatchRec shortFirst;
    w.Fill(shortFirst, {});
    // An F7 at offset 20 ends packet 1 inside the name field 9..24, so the measured first packet
    // is too short and Measure refuses it.
    shortFirst.Dump().Slot(1)[20] = 0xF7; // too short to hold the name
    EXPECT_FALSE(TDumpSizes::Measure(shortFirst.Dump()));
}

// The header's data byte count decides the last packet's size while the other packets keep theirs.
// 1492 gives 39, and 1502 gives 61 with 255-byte packets kept. 1500 matches nothing and changes
// nothing, and 1494 turns Audity's sizes into Proteus's.
TEST(DumpSizes, TheHeaderByteCountSetsTheLastPacket) {
    const TDumpSizes proteus = TDumpSizes::ForModelClass(TModelClass::Proteus);
    EXPECT_EQ(proteus.WithByteCount(1492).BlockSize(7), 39);
    EXPECT_EQ(proteus.WithByteCount(1502).BlockSize(7), 61);
    EXPECT_EQ(proteus.WithByteCount(1502).BlockSize(1), 255);
    EXPECT_EQ(proteus.WithByteCount(1500), proteus);
    EXPECT_EQ(TDumpSizes::ForModelClass(TModelClass::Audity).WithByteCount(1494), proteus);
}

// For each class, SetName writes the name at offset 9 of packet 1, which is file offset 36 + 9 =
// 45. It pads the name to 16 bytes with spaces and sets the checksum byte of every packet to 7F.
TEST(PatchRec, SetNamePadsAndMarksEveryChecksum) {
    for (TModelClass modelClass :
         {TModelClass::Audity, TModelClass::Proteus, TModelClass::CommandStation}) {
        TTestWorld w(modelClass);
        TPatchRec rec;
        w.Fill(rec, {});
        rec.SetName("Pad:Warm", w.Ctx.Sizes);
        const auto bytes = DumpBytes(rec, w.Ctx);
        const size_t name = 36 + 9;
        EXPECT_EQ(std::string(bytes.begin() + name, bytes.begin() + name + 16), "Pad:Warm        ");
        for (size_t at : ChecksumOffsets(w.Ctx.Sizes)) {
            EXPECT_EQ(bytes[at], 0x7F)
                << "class " << static_cast<int>(modelClass) << " offset " << at;
        }
        // Before ReadName, the cached name is the typed text followed by 16 spaces, not cut to 16;
        // ReadName then takes it back from the dump.
        EXPECT_EQ(rec.Name(), "Pad:Warm" + std::string(16, ' '));
        rec.ReadName();
        // ReadName splits at the colon: "Pad" before it, and after it the remaining 12 of the 16
        // stored characters.
        EXPECT_EQ(rec.TypePart(), "Pad");
        EXPECT_EQ(rec.NamePart(), "Warm        ");
    }
}

// Each row pairs typed bytes with the 7-bit text the dump stores. Control bytes, 7F, F7 and high
// bytes without a plain letter become '?', while accented letters keep their base letter.
TEST(PatchRec, NamesInTheDumpArePrintableSevenBitText) {
    struct Case {
        std::string Typed;
        std::string Stored;
    };
    const Case cases[] = {
        {"Pad:Warm ~{}", "Pad:Warm ~{}"},
        {std::string("A\x00"
                     "B",
                     3),
         "A?B"},
        {"A\x1F"
         "B\x7F"
         "C",
         "A?B?C"},
        {"Caf\xE9 \xC0"
         "b\xFF",
         "Cafe Aby"}, // accented letters lose the accent
        {"1\xF7"
         "2\x80"
         "3\x81",
         "1?2?3?"}, // F7 would end the message on the wire
        {"\xA0"
         "x\xE6"
         "y\xDF",
         " x?y?"}, // no-break space; letters without one
    };
    for (const auto& c : cases) {
        TTestWorld w;
        TPatchRec rec;
        w.Fill(rec, {});
        rec.SetName(c.Typed, w.Ctx.Sizes);
        // The stored text is padded with spaces and cut to 16 bytes, the width of the name field
        // at file offsets 45 to 60.
        const std::string expected = (c.Stored + std::string(16, ' ')).substr(0, 16);
        const auto bytes = DumpBytes(rec, w.Ctx);
        EXPECT_EQ(std::string(bytes.begin() + 36 + 9, bytes.begin() + 36 + 25), expected)
            << c.Stored;
        EXPECT_EQ(rec.Name().substr(0, 16), expected) << "the cached name is what the dump holds";
    }
}

// A typed name longer than 16 is cut to the field, so reading it back gives its first 16
// characters.
TEST(PatchRec, LongNameKeepsSixteenCharactersInTheDump) {
    TTestWorld w;
    TPatchRec rec;
    w.Fill(rec, {});
    rec.SetName("Pad:Warm Strings Extra", w.Ctx.Sizes);
    rec.ReadName();
    EXPECT_EQ(rec.Name(), "Pad:Warm Strings");
}

TEST(PatchRec, AddressingAndDeviceId) {
    TTestWorld w;
    TPatchRec rec;
    TMadeDump made;
    made.Low = 5;
    made.High = 2;
    w.Fill(rec, made);
    // Nonzero values at header bytes 33 and 34 make it visible when SetPresetNumber clears them.
    rec.Dump().Slot(0)[33] = 0x04;
    rec.Dump().Slot(0)[34] = 0x11;

    // The address 127, 127 replaces the 5 and 2 the dump was made with, in header bytes 7 and 8.
    rec.SetPresetNumber(127, 127);
    EXPECT_EQ(rec.Dump().Slot(0)[7], 127);
    EXPECT_EQ(rec.Dump().Slot(0)[8], 127);
    EXPECT_EQ(rec.Dump().Slot(0)[33], 0);
    EXPECT_EQ(rec.Dump().Slot(0)[34], 0);

    // The device id is taken from the world when the dump is written, not when it was filled, and
    // lands in byte 3 of every packet, header included.
    w.World.SetDeviceId(0x10);
    const auto bytes = DumpBytes(rec, w.Ctx);
    size_t start = 0;
    for (int p = 0; p < TDumpSizes::PacketCount; ++p) {
        EXPECT_EQ(bytes[start + 3], 0x10) << "packet " << p;
        start += static_cast<size_t>(w.Ctx.Sizes.PacketSize(p));
    }

    // WriteAddressed puts the given address into bytes 7 and 8 of the header it writes; only the
    // output bytes are checked here.
    TByteWriter out;
    rec.WriteAddressed(out, 17, 2, w.Ctx);
    EXPECT_EQ(out.Bytes()[7], 17);
    EXPECT_EQ(out.Bytes()[8], 2);
}

// A dump made with 3 in header byte 8 is read while user bank 1 is shown, so byte 8 then holds 1;
// the name is read at the same time.
TEST(PatchRec, ReadDumpStampsTheCurrentUserBank) {
    TTestWorld w;
    TMadeDump made;
    made.High = 3;
    const auto bytes = MakeDump(w.Ctx.Sizes, made);
    w.World.SetCurUserBank(1);
    TPatchRec rec;
    TByteReader in(bytes);
    ASSERT_EQ(rec.ReadDump(in, w.Ctx), TReadResult::Ok);
    EXPECT_EQ(rec.Dump().Slot(0)[8], 1);
    EXPECT_EQ(rec.Name(), "Pad:Warm Strings");
}

// ends[p] is the index of packet p's last byte, the F7 that frames it. With Proteus sizes that is
// 35 for the header and 35 + 255 = 290 for packet 1.
TEST(PatchData, ReadPacketsNamesTheFirstUnframedPacket) {
    TTestWorld w;
    const auto good = MakeDump(w.Ctx.Sizes);
    size_t ends[8];
    size_t start = 0;
    for (int p = 0; p < 8; ++p) {
        start += static_cast<size_t>(w.Ctx.Sizes.PacketSize(p));
        ends[p] = start - 1;
    }
    for (int p = 0; p < 8; ++p) {
        auto bad = good;
        bad[ends[p]] = 0x00;
        TPatchData data;
        TByteReader in(bad);
        // Zeroing that F7 makes ReadPackets return minus one plus the packet index: -1 for the
        // header down to -8 for packet 7.
        EXPECT_EQ(static_cast<int>(data.ReadPackets(in, w.Ctx.Sizes)), -(p + 1)) << "packet " << p;
    }
    // Cut inside packet 7: the packet cannot be read whole, whatever the buffer held.
    TPatchData data;
    // Reading the good dump first leaves a framed packet 7 in the buffer. The cut read must still
    // fail, so the result depends on the bytes read and not on what the buffer already held.
    TByteReader whole(good);
    ASSERT_EQ(data.ReadPackets(whole, w.Ctx.Sizes), TReadResult::Ok);
    std::vector<uint8_t> cut(good.begin(), good.end() - 1);
    TByteReader in(cut);
    EXPECT_EQ(data.ReadPackets(in, w.Ctx.Sizes), TReadResult::Packet7Unframed);
}

// The rows show what counts as data. The header, the 16 name bytes 9..24 of packet 1, every
// checksum and each packet's last data byte are left out; bytes 9 through size - 4 of each data
// packet count.
TEST(PatchData, SameIgnoringNameComparesExactlyTheDataRanges) {
    struct Case {
        const char* What;
        TModelClass ModelClass;
        int Packet;
        int Offset; // -1: the checksum byte, -2: the last data byte
        bool Same;
    };
    const Case cases[] = {
        {"name byte", TModelClass::Proteus, 1, 9, true},
        {"last name byte", TModelClass::Proteus, 1, 24, true},
        {"first byte after the name", TModelClass::Proteus, 1, 25, false},
        {"header preset number", TModelClass::Proteus, 0, 7, true},
        {"header byte count", TModelClass::Proteus, 0, 10, true},
        {"packet 2 first data byte", TModelClass::Proteus, 2, 9, false},
        {"packet 3 offset 251", TModelClass::Proteus, 3, 251, false},
        {"packet 4 last data byte (252)", TModelClass::Proteus, 4, -2, true},
        {"packet 6 checksum", TModelClass::Proteus, 6, -1, true},
        {"packet 7 last data byte", TModelClass::Proteus, 7, -2, true},
        {"packet 7 byte before the last data byte", TModelClass::Proteus, 7, 37, false},
        {"Audity packet 7 offset 35", TModelClass::Audity, 7, 35, false},
        {"Audity packet 7 last data byte", TModelClass::Audity, 7, 36, true},
        {"253-byte packet 2 checksum (offset 251)", TModelClass::CommandStation, 2, -1, true},
        {"253-byte packet 1 checksum", TModelClass::CommandStation, 1, -1, true},
        {"253-byte packet 5 last data byte (250)", TModelClass::CommandStation, 5, -2, true},
        {"253-byte packet 5 offset 249", TModelClass::CommandStation, 5, 249, false},
        {"253-byte packet 7 offset 57", TModelClass::CommandStation, 7, 57, false},
        {"253-byte packet 7 last data byte", TModelClass::CommandStation, 7, -2, true},
    };
    for (const auto& c : cases) {
        TTestWorld w(c.ModelClass);
        TPatchRec a;
        TPatchRec b;
        w.Fill(a, {});
        w.Fill(b, {});
        auto packet = b.Dump().Packet(c.Packet, w.Ctx.Sizes);
        // Offset -1 becomes size - 2 and -2 becomes size - 3. For Proteus's 41-byte packet 7, byte
        // 38 is skipped while 37 is compared.
        const size_t at = c.Offset == -1   ? packet.size() - 2
                          : c.Offset == -2 ? packet.size() - 3
                                           : static_cast<size_t>(c.Offset);
        // Flipping the lowest bit gives a one-byte difference at exactly the chosen place.
        packet[at] ^= 0x01;
        EXPECT_EQ(a.Dump().SameIgnoringName(b.Dump(), w.Ctx.Sizes), c.Same) << c.What;
        // Dumps that compare equal must also hash equal, so the hash may cover no byte the
        // comparison skips.
        if (c.Same) {
            EXPECT_EQ(a.Dump().CompareHash(w.Ctx.Sizes), b.Dump().CompareHash(w.Ctx.Sizes))
                << c.What;
        }
    }
}

// MarkChecksums overwrites only bytes the comparison skips, so for each class a marked copy still
// compares equal to an unmarked one.
TEST(PatchData, MarkedChecksumsNeverCount) {
    for (TModelClass modelClass :
         {TModelClass::Audity, TModelClass::Proteus, TModelClass::CommandStation}) {
        TTestWorld w(modelClass);
        TPatchRec a;
        TPatchRec b;
        w.Fill(a, {});
        w.Fill(b, {});
        b.MarkChecksums(w.Ctx.Sizes);
        EXPECT_TRUE(a.Dump().SameIgnoringName(b.Dump(), w.Ctx.Sizes))
            << static_cast<int>(modelClass);
    }
}

TEST(PatchData, ShortestMeasuredPacketsCompareWithinThemselves) {
    // A first packet of 27 bytes ends right after the name: only the other packets count.
    const auto sizes = TDumpSizes::Make(36, {27, 13, 13, 13, 13, 13, 13});
    ASSERT_TRUE(sizes);
    TPatchData a;
    TPatchData b;
    // Offset 9 of a 27-byte packet 1 is the name's first byte.
    b.Slot(1)[9] = 'X';
    b.Slot(1)[25] = 1; // checksum of packet 1
    EXPECT_TRUE(a.SameIgnoringName(b, *sizes));
    // A 13-byte packet holds data at 9 and 10. Byte 10 is its last data byte and is skipped, but
    // byte 9 counts.
    b.Slot(2)[9] = 1;
    EXPECT_FALSE(a.SameIgnoringName(b, *sizes));
}

// Each row gives the three notes written and what reading them back yields.
TEST(PatchRec, NotesRoundTripAndStayReadable) {
    struct Case {
        std::string Notes[3];
        std::string Read[3];
    };
    const std::string long999(999, 'a');
    const std::string long1500(1500, 'b');
    const Case cases[] = {
        {{"", "", ""}, {"", "", ""}},
        {{"bright", "", "from 1999"}, {"bright", "", "from 1999"}},
        {{long999, "x", ""}, {long999, "x", ""}},
        // Longer notes are cut so that the file reads back; the other notes stay in place.
        {{long1500, "after", "end"}, {long1500.substr(0, 999), "after", "end"}},
        // A 00 byte inside a note would end it early on reading: it is cut there on writing.
        {{std::string("ab\0cd", 5), "z", ""}, {"ab", "z", ""}},
    };
    for (const auto& c : cases) {
        TPatchRec rec;
        for (int i = 0; i < 3; ++i) {
            rec.SetNote(i, c.Notes[i]);
        }
        TByteWriter out;
        rec.WriteNotes(out);
        out.WriteByte(0x55); // what follows the notes must stay where it is
        TByteReader in(out.Bytes());
        TPatchRec back;
        // ReadNotes must stop right after the third note's end, leaving the 55 byte unread.
        back.ReadNotes(in);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(back.Note(i), c.Read[i]);
        }
        ASSERT_EQ(in.Remaining(), 1u);
        EXPECT_EQ(in.Rest()[0], 0x55);
    }
}

// Each empty note is written as a lone 00, the same byte that ends a note when reading.
TEST(PatchRec, EmptyNotesAreSingleZeroBytes) {
    TPatchRec rec;
    TByteWriter out;
    rec.WriteNotes(out);
    EXPECT_EQ(out.Bytes(), (std::vector<uint8_t>{0, 0, 0}));
}

// While the world is creating, Init leaves the record cleared, with the placeholder name and zero
// dump bytes. Once creation ends, Init copies the blank patch's name and dump and also clears
// notes and the selection.
TEST(PatchRec, InitCopiesTheBlankPatchOnceTheWorkspaceExists) {
    TTestWorld w;
    TPatchRec rec;
    w.World.SetCreating(true);
    rec.Init(w.Ctx);
    EXPECT_EQ(rec.Name(), TPatchRec::PlaceholderName);
    EXPECT_EQ(rec.Dump().Slot(1)[0], 0);
    w.World.SetCreating(false);
    rec.SetNote(0, "x");
    rec.Init(w.Ctx);
    EXPECT_EQ(rec.Name(), w.Blank.Name());
    EXPECT_TRUE(rec.Dump().SameIgnoringName(w.Blank.Dump(), w.Ctx.Sizes));
    EXPECT_EQ(rec.Note(0), "");
    EXPECT_FALSE(rec.Selected());
}

// CheckDumpFile returns a result code, and CheckOutcome turns a code into an outcome carrying a
// message and an error flag.
TEST(CheckDumpFile, TellsWhatIsWrong) {
    TTestWorld w;
    const auto good = MakeDump(w.Ctx.Sizes);
    TMadeDump other;
    other.Emu = false;
    const auto notEmu = MakeDump(w.Ctx.Sizes, other);
    // Read with Proteus sizes, an Audity dump matches packet for packet through packet 6, 36 + 6 x
    // 255 = 1566 bytes. Only 39 bytes then remain for packet 7's expected 41, so packet 7 is the
    // first one unframed.
    const auto audity = MakeDump(TDumpSizes::ForModelClass(TModelClass::Audity));
    struct Case {
        const char* What;
        std::vector<uint8_t> Bytes;
        TReadResult Code;
        std::string Message;
        bool Error;
    };
    const Case cases[] = {
        {"a dump of this synth", good, TReadResult::Ok, "", false},
        {"another model", audity, TReadResult::Packet7Unframed, msg::DifferentSynth, false},
        {"not E-mu", notEmu, TReadResult::NotEmu, msg::NotProteusFile, true},
        {"empty", {}, TReadResult::HeaderUnframed, msg::DifferentSynth, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        TPatchData data;
        TByteReader in(c.Bytes);
        const TReadResult code = data.CheckDumpFile(in, true, w.Ctx);
        EXPECT_EQ(code, c.Code);
        if (c.Code == TReadResult::Ok) {
            // A good file is only checked: the reader is left at its start so the dump can be read
            // afterwards.
            EXPECT_EQ(in.Position(), 0u);
            EXPECT_TRUE(TPatchData::CheckOutcome(code).Ok);
        } else {
            ExpectRefused(TPatchData::CheckOutcome(code), c.Message, c.Error);
        }
    }
}

// Each case gets a fresh world, a temporary folder for its files, and an edit record to load into.
class SinglePatchFile : public ::testing::Test {
protected:
    TTestWorld W;
    TTempDir Dir;
    TPatchRec Edit;
};

// The file holds 128 dumps and only the first is taken. The edit buffer address 127, 127 is
// written into header bytes 7 and 8, and the name keeps its 16 bytes.
TEST_F(SinglePatchFile, LoadStampsTheEditBufferAndTakesTheFirstDumpOfABank) {
    const std::string path = Dir.File("bank.syx");
    WriteBytes(path, MakeDumps(W.Ctx.Sizes, 128, 40));
    EXPECT_TRUE(Edit.LoadFile(path, W.Ctx).Ok);
    EXPECT_EQ(Edit.Name(), "Tst:Patch 000   ");
    EXPECT_EQ(Edit.Name().size(), 16u);
    EXPECT_EQ(Edit.Dump().Slot(0)[7], 127);
    EXPECT_EQ(Edit.Dump().Slot(0)[8], 127);
}

// Every refused load must leave the record as it was; the name is compared after the last attempt.
TEST_F(SinglePatchFile, LoadRefusedLeavesTheRecord) {
    W.Fill(Edit, {});
    const std::string before = Edit.Name();
    const std::string other = Dir.File("audity.syx");
    WriteBytes(other, MakeDump(TDumpSizes::ForModelClass(TModelClass::Audity)));
    ExpectRefused(Edit.LoadFile(other, W.Ctx), msg::DifferentSynth);

    // Ends every packet in F7, but packet 5 is no preset packet: saved again, it would be
    // written as the blank patch.
    auto unframed = MakeDump(W.Ctx.Sizes);
    // Packets 1 to 4 take 4 x 255 bytes after the 36-byte header, so packet 5 starts at file
    // offset 1056 and this changes its byte 1.
    unframed[36 + 4 * 255 + 1] = 0x7E;
    const std::string odd = Dir.File("odd.syx");
    WriteBytes(odd, unframed);
    ExpectRefused(Edit.LoadFile(odd, W.Ctx), msg::DifferentSynth);

    const std::string empty = Dir.File("empty.syx");
    WriteBytes(empty, {});
    ExpectRefused(Edit.LoadFile(empty, W.Ctx), msg::EmptyFile);
    const std::string missing = Dir.File("missing.syx");
    // The message for a missing file carries its path and the system's text for ENOENT.
    ExpectRefused(Edit.LoadFile(missing, W.Ctx), msg::CantRead(missing, std::strerror(ENOENT)));
    EXPECT_EQ(Edit.Name(), before);
}

// A quiet load reports only success or failure. On failure the record keeps the placeholder name
// it never lost; a good file is loaded and stamped with 127, 127 over the Low of 3 it was made
// with.
TEST_F(SinglePatchFile, QuietLoadTakesOnlyAGoodFile) {
    const std::string good = Dir.File("Default.syx");
    TMadeDump made;
    made.Name = "Bla:Blank Preset";
    made.Low = 3;
    WriteBytes(good, MakeDump(W.Ctx.Sizes, made));
    const std::string bad = Dir.File("bad.syx");
    // A Command Station dump has 253-byte packets, so it cannot fit this world's layout.
    WriteBytes(bad, MakeDump(TDumpSizes::ForModelClass(TModelClass::CommandStation)));

    for (const std::string& path : {bad, Dir.File("missing.syx")}) {
        EXPECT_FALSE(Edit.LoadFileQuiet(path, W.Ctx));
        EXPECT_EQ(Edit.Name(), TPatchRec::PlaceholderName);
    }
    EXPECT_TRUE(Edit.LoadFileQuiet(good, W.Ctx));
    EXPECT_EQ(Edit.Name(), "Bla:Blank Preset");
    EXPECT_EQ(Edit.Dump().Slot(0)[7], 127);
    EXPECT_EQ(Edit.Dump().Slot(0)[8], 127);
}

// The saved file is one dump of exactly 1607 bytes, this world's size. It holds the world's device
// id in byte 3 and the record's address in byte 7.
TEST_F(SinglePatchFile, SaveWritesTheDumpAsHeldWithTheDeviceId) {
    W.Fill(Edit, {});
    Edit.SetPresetNumber(127, 127);
    W.World.SetDeviceId(3);
    const std::string path = Dir.File("p.syx");
    ASSERT_TRUE(Edit.SaveFile(path, false, W.Ctx).Ok);
    const auto bytes = ReadBytes(path);
    ASSERT_EQ(bytes.size(), 1607u);
    EXPECT_EQ(bytes[3], 3);
    EXPECT_EQ(bytes[7], 127);
}

TEST_F(SinglePatchFile, SaveOverAnExistingFileKeepsItAsBackupWhenAsked) {
    W.Fill(Edit, {});
    const std::vector<uint8_t> old = {1, 2, 3};
    // Each round uses its own folder, so a backup left by the first round cannot appear in the
    // second.
    for (const bool backup : {true, false}) {
        TTempDir dir;
        const std::string path = dir.File("p.syx");
        WriteBytes(path, old);
        EXPECT_TRUE(Edit.SaveFile(path, backup, W.Ctx).Ok);
        EXPECT_EQ(ReadBytes(path).size(), 1607u);
        // The backup keeps the file's stem with the extension BAK and holds the old three bytes
        // unchanged.
        EXPECT_EQ(FileExists(dir.File("p.BAK")), backup);
        if (backup) {
            EXPECT_EQ(ReadBytes(dir.File("p.BAK")), old);
        }
    }
}
