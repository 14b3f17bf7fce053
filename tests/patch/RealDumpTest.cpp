// Dumps made by the hardware: what only real data shows. Skipped where the folder of real
// dumps is not beside the project.
#include "ByteStream.h"
#include "DumpBuilder.h"
#include "PatchMessages.h"
#include "Patchlib.h"
#include "SafeFile.h"
#include "TempDir.h"

#include <gtest/gtest.h>

using namespace velcora;
using namespace velcora::test;

namespace {

// Returns an empty path when the real dump is not beside the project, which REQUIRE_FIXTURE turns
// into a skip.
std::string Fixture(const std::string& name) {
    const std::string path = RealFixture(name);
    return path;
}

// GTEST_SKIP returns from the test body, so inside a loop one missing file skips the rest of the
// test, not just that file.
#define REQUIRE_FIXTURE(path, name)                                                                \
    const std::string path = Fixture(name);                                                        \
    if (path.empty()) {                                                                            \
        GTEST_SKIP() << "real dump " << name << " not found beside the project";                   \
    }

} // namespace

TEST(RealDumps, AudityBankLoadsSlotBySlotWithItsOwnSizes) {
    REQUIRE_FIXTURE(path, "audity2000-user-bank0.syx");
    TTestWorld w(TModelClass::Audity);
    TPatchBank bank(w.Ctx, 0, "User 0", true);
    ASSERT_TRUE(bank.LoadFile(path).Ok);
    const auto raw = ReadBytes(path);
    // The bank file is 128 dumps of 1605 bytes, back to back, with no other bytes.
    ASSERT_EQ(raw.size(), 128u * 1605u);
    EXPECT_EQ(bank.Slot(0).Name(), "pad:HOUSE       ");
    for (int i = 0; i < 128; ++i) {
        // A slot's name lies 9 bytes into packet 1, which starts right after the 36-byte header.
        const size_t at = static_cast<size_t>(i) * 1605 + 36 + 9;
        EXPECT_EQ(bank.Slot(i).Name(), std::string(raw.begin() + at, raw.begin() + at + 16)) << i;
        // Each slot holds its own dump: the data of packet 4 matches the file.
        const auto p4 = bank.Slot(i).Dump().Packet(4, w.Ctx.Sizes);
        // Packet 4 starts after the header and three 255-byte packets; the comparison leaves out
        // its last two bytes, the checksum and the closing F7, so only the data must match.
        const size_t p4at = static_cast<size_t>(i) * 1605 + 36 + 3 * 255;
        EXPECT_TRUE(std::equal(p4.begin(), p4.end() - 2, raw.begin() + p4at)) << i;
    }
}

TEST(RealDumps, AudityBankIsRefusedUnderTheProteusSizes) {
    REQUIRE_FIXTURE(path, "audity2000-user-bank0.syx");
    TTestWorld w(TModelClass::Proteus);
    TPatchBank bank(w.Ctx, 0, "User 0", true);
    ExpectRefused(bank.LoadFile(path), msg::DifferentSynth);
    // A refused load leaves slot 0 blank, so a wrong-size file fills no slot partway.
    EXPECT_EQ(bank.Slot(0).Name(), w.Blank.Name());
}

TEST(RealDumps, SinglesOf253BytePacketModelsLoadWithTheirNames) {
    const std::pair<const char*, const char*> files[] = {
        {"cs-composer-0000.syx", "brs:SforzadoSect"},       {"cs-mp7-0000.syx", "kit:Becky Boise "},
        {"cs-p2500-0000.syx", "arp:Guitartar   "},          {"cs-b3-0000.syx", "org:888000000 2 "},
        {"cs-composer-editbuffer.syx", "kb1:DynamicGrand"},
    };
    // Each file holds one dump of the CommandStation sizes; the expected names are the 16-byte
    // names held in the files.
    for (const auto& [name, patchName] : files) {
        REQUIRE_FIXTURE(path, name);
        SCOPED_TRACE(name);
        TTestWorld w(TModelClass::CommandStation);
        TPatchRec edit;
        ASSERT_TRUE(edit.LoadFile(path, w.Ctx).Ok);
        EXPECT_EQ(edit.Name(), patchName);

        // Saved as held: only the edit-buffer address and the device id are stamped.
        TTempDir dir;
        // The device id is set before saving because the save writes it into the file at byte 3.
        w.World.SetDeviceId(0x22);
        ASSERT_TRUE(edit.SaveFile(dir.File("out.syx"), false, w.Ctx).Ok);
        const auto raw = ReadBytes(path);
        const auto saved = ReadBytes(dir.File("out.syx"));
        ExpectSameExceptStamped(raw, saved, w.Ctx.Sizes);
        EXPECT_EQ(saved[33], raw[33]) << "the ROM id stays in a single-patch file";
        EXPECT_EQ(saved[7], 127);
        EXPECT_EQ(saved[3], 0x22);
    }
}

TEST(RealDumps, RenamedCopyOfA253BytePacketDumpIsADuplicate) {
    REQUIRE_FIXTURE(path, "cs-p2500-0000.syx");
    TTestWorld w(TModelClass::CommandStation);
    TPatchRec rec;
    const auto bytes = ReadBytes(path);
    TByteReader in(bytes);
    ASSERT_EQ(rec.ReadDump(in, w.Ctx), TReadResult::Ok);
    TPatchLib lib(w.Ctx);
    lib.Add(rec);
    // Changing only the name still leaves the second copy a duplicate of the first, so DeDup
    // removes one of the two and the selection is left at index 1.
    rec.SetName("arp:My Copy", w.Ctx.Sizes);
    lib.Add(rec);
    EXPECT_EQ(lib.DeDup(), 1);
    EXPECT_EQ(lib.Selection(), (std::vector<int>{1}));
}

TEST(RealDumps, SinglesOf253BytePacketModelsAreRefusedUnderOtherSizes) {
    REQUIRE_FIXTURE(path, "cs-composer-0000.syx");
    // These are the two classes whose sizes differ from the CommandStation ones, and both must
    // refuse the file.
    for (TModelClass modelClass : {TModelClass::Audity, TModelClass::Proteus}) {
        TTestWorld w(modelClass);
        TPatchBank bank(w.Ctx, 0, "User 0", true);
        ExpectRefused(bank.LoadFile(path), msg::DifferentSynth);
    }
}

TEST(RealDumps, SetupAndArpeggiatorDumpsAreRefusedByEveryLoader) {
    for (const char* name : {"audity2000-setup-dump.syx", "cs-arp-pattern.syx"}) {
        REQUIRE_FIXTURE(path, name);
        for (TModelClass modelClass :
             {TModelClass::Audity, TModelClass::Proteus, TModelClass::CommandStation}) {
            SCOPED_TRACE(std::string(name) + " class " +
                         std::to_string(static_cast<int>(modelClass)));
            TTestWorld w(modelClass);
            TPatchBank bank(w.Ctx, 0, "User 0", true);
            ExpectRefused(bank.LoadFile(path), msg::DifferentSynth);

            TPatchRec edit;
            ExpectRefused(edit.LoadFile(path, w.Ctx), msg::DifferentSynth);
            // The quiet load fails too and leaves the record's placeholder name, so a refused file
            // changes nothing.
            EXPECT_FALSE(edit.LoadFileQuiet(path, w.Ctx));
            EXPECT_EQ(edit.Name(), TPatchRec::PlaceholderName);

            TPatchLib lib(w.Ctx);
            // The file's bytes are wrapped as the dump of a one-record library with empty notes,
            // so the library loader meets them in its own format and must still refuse them.
            ExpectRefused(lib.LoadBytes(LibraryBytes(1, {{{"", "", ""}, ReadBytes(path)}})),
                          msg::DifferentSynth);
        }
    }
}

TEST(RealDumps, BankSaveAndReloadChangeOnlyTheStampedBytes) {
    REQUIRE_FIXTURE(path, "audity2000-user-bank0.syx");
    TTestWorld w(TModelClass::Audity);
    // A device id and a bank index of 2 differ from those in the file, so the stamped bytes change
    // on save and show up in the comparison below.
    w.World.SetDeviceId(0x10);
    TPatchBank bank(w.Ctx, 2, "User 2", true);
    ASSERT_TRUE(bank.LoadFile(path).Ok);
    TTempDir dir;
    const std::string out = dir.File("again.syx");
    ASSERT_TRUE(bank.SaveFile(out, false).Ok);
    const auto raw = ReadBytes(path);
    const auto saved = ReadBytes(out);
    ExpectSameExceptStamped(raw, saved, w.Ctx.Sizes);
    // Byte 8 of the sixth dump's header must read 2, the bank index given to the bank.
    EXPECT_EQ(saved[1605 * 5 + 8], 2);

    TPatchBank again(w.Ctx, 2, "User 2", true);
    ASSERT_TRUE(again.LoadFile(out).Ok);
    const std::string out2 = dir.File("twice.syx");
    ASSERT_TRUE(again.SaveFile(out2, false).Ok);
    // Once stamped, a file read back and saved again is identical byte for byte, so load and save
    // lose nothing.
    EXPECT_EQ(ReadBytes(out2), saved) << "a second round trip changes nothing";
}

TEST(RealDumps, LibraryRoundTripOfRealPatches) {
    REQUIRE_FIXTURE(path, "audity2000-user-bank0.syx");
    TTestWorld w(TModelClass::Audity);
    TPatchBank bank(w.Ctx, 0, "User 0", false);
    const auto raw = ReadBytes(path);
    // The bank is loaded from bytes in memory, not from the file, and the last constructor
    // argument is false here.
    ASSERT_TRUE(bank.LoadBytes(raw).Ok);
    TPatchLib lib(w.Ctx);
    for (int i = 0; i < 128; ++i) {
        lib.Add(bank.Slot(i));
    }
    TByteWriter first;
    lib.WriteLibrary(first);
    TPatchLib back(w.Ctx);
    ASSERT_TRUE(back.LoadBytes(first.Bytes()).Ok);
    ASSERT_EQ(back.Count(), 128);
    TByteWriter second;
    back.WriteLibrary(second);
    // Two writes, one from the library built from the bank and one from the library read back,
    // must be identical, so reading a library keeps every record and note.
    EXPECT_EQ(second.Bytes(), first.Bytes());
    EXPECT_EQ(back.Patch(0).Name(), "pad:HOUSE       ");
}
