// A bank file: refused whole or loaded whole; a saved bank loads again.
#include "ByteStream.h"
#include "FuzzWorld.h"

using namespace velcora;
using namespace velcora::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) {
        return 0;
    }
    TFuzzWorld w(data[0]);
    TPatchBank bank(w.Ctx, w.Ctx.CurUserBank, "User", true);
    // Refused input ends the run: only accepted banks are checked for a round trip.
    if (!bank.LoadBytes(std::span<const uint8_t>(data + 1, size - 1)).Ok) {
        return 0;
    }
    TByteWriter out;
    // The loaded bank is written out and read into a fresh bank, and that second load must
    // succeed.
    bank.WriteBank(out);
    TPatchBank again(w.Ctx, w.Ctx.CurUserBank, "User", true);
    Require(again.LoadBytes(out.Bytes()).Ok);
    for (int i = 0; i < TPatchBank::SlotCount; ++i) {
        // Every slot's name must survive the round trip.
        Require(again.Slot(i).Name() == bank.Slot(i).Name());
    }
    return 0;
}
