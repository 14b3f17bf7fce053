#pragma once

// What every patch-file fuzz target needs: the patch layer's surroundings, with dialogs that
// answer at once, and the model class taken from the input's first byte.
#include "PatchWorld.h"
#include "Patchbank.h"
#include "Patchrec.h"
#include "QuietDialogs.h"

#include <cstdint>
#include <cstdlib>
#include <span>

namespace velcora::fuzz {

struct TFuzzWorld {
    explicit TFuzzWorld(uint8_t selector) : World(Dialogs, static_cast<TModelClass>(selector % 4)) {
        World.SetCurUserBank((selector >> 2) % 4);
        World.SetDeviceId(selector);
    }
    TQuietDialogs Dialogs;
    TPatchWorld World;
    const TPatchContext& Ctx = World.Context();
};

/// A property of the code broke: stop the fuzzer with a crash it reports.
inline void Require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

} // namespace velcora::fuzz
