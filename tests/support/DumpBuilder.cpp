/*
 * Test helpers for a patch world: it builds a blank patch from a made-up dump, Fill reads made-up
 * dumps into records, and the checks cover refused loads and byte runs compared while skipping
 * stamped bytes.
 */
#include "DumpBuilder.h"

#include "ByteStream.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <random>

namespace velcora::test {

TTestWorld::TTestWorld(TModelClass modelClass) : World(modelClass) {
    TMadeDump blank;
    blank.Seed = 999;
    blank.Name = "---:Blank       ";
    blank.Low = 127;
    blank.High = 127;
    Fill(Blank, blank);
}

void TTestWorld::Fill(TPatchRec& rec, const TMadeDump& made) {
    const auto bytes = MakeDump(Ctx.Sizes, made);
    TByteReader in(bytes);
    if (rec.ReadDump(in, Ctx) == TReadResult::Ok) {
        // Done only when the read succeeded: byte 8 of the first packet then holds made.High,
        // whatever ReadDump stored there.
        rec.Dump().Slot(0)[8] = made.High;
    }
}

void ExpectRefused(const TLoadOutcome& loaded, const std::string& message, bool error) {
    EXPECT_FALSE(loaded.Ok);
    EXPECT_EQ(loaded.Message, message);
    EXPECT_EQ(loaded.Error, error) << (error ? "told as an error" : "told as a warning");
}

void ExpectSameExceptStamped(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b,
                             const TDumpSizes& sizes, bool loopFormToo) {
    ASSERT_EQ(a.size(), b.size());
    auto skipped = StampedBytes(sizes);
    if (loopFormToo) {
        size_t start = 0;
        for (int p = 0; p < TDumpSizes::PacketCount; ++p) {
            skipped[start + 6] = true;
            start += static_cast<size_t>(sizes.PacketSize(p));
        }
    }
    const size_t total = skipped.size();
    size_t differences = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        // skipped covers one dump, so i % total is the offset within dump i / total: with
        // 1500-byte dumps, byte 3003 is offset 3 of dump 2.
        if (a[i] != b[i] && !skipped[i % total]) {
            ADD_FAILURE() << "byte " << i << " (dump " << i / total << ", offset " << i % total
                          << "): " << int(a[i]) << " vs " << int(b[i]);
            // Returns after the sixth reported difference.
            if (++differences > 5) {
                return;
            }
        }
    }
}

} // namespace velcora::test
