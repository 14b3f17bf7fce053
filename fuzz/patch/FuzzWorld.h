#pragma once

// What every patch-file fuzz target needs: the patch layer's surroundings, with the model class
// taken from the input's first byte.
#include "PatchWorld.h"
#include "Patchbank.h"
#include "Patchrec.h"

#include <cstdint>
#include <cstdlib>
#include <span>

namespace velcora::fuzz {

struct TFuzzWorld {
    explicit TFuzzWorld(uint8_t selector) : World(static_cast<TModelClass>(selector % 4)) {
        World.SetCurUserBank((selector >> 2) % 4);
        World.SetDeviceId(selector);
    }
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
