#pragma once

#include "DumpMaker.h"
#include "PatchWorld.h"
#include "Patchbank.h"
#include "Patchrec.h"
#include "ScriptedDialogs.h"

#include <cstdint>
#include <string>
#include <vector>

namespace velcora::test {

/// Two runs of dumps of those sizes agree except in stamped bytes; with loopFormToo, also
/// except in each packet's sub-header byte, which tells a closed-loop dump (as the hardware
/// writes files) from an open-loop one (as a synth answers the program's requests). The
/// first differences become test failures.
void ExpectSameExceptStamped(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b,
                             const TDumpSizes& sizes, bool loopFormToo = false);

/// A load refused with this message, told as an error (or else a warning).
void ExpectRefused(const TLoadOutcome& loaded, const std::string& message, bool error = false);

/// A patch world with scripted dialogs and a made-up blank patch, and short names for what
/// the tests reach most: the context, the blank patch and the clipboard's slots.
struct TTestWorld {
    explicit TTestWorld(TModelClass modelClass = TModelClass::Proteus);

    /// Fills a record from a made-up dump as a file read would.
    void Fill(TPatchRec& rec, const TMadeDump& made);

    TScriptedDialogs Dialogs;
    TPatchWorld World;
    const TPatchContext& Ctx = World.Context();
    TPatchRec& Blank = World.Blank();
    TPatchBank& Clip = World.Clipboard().Bank();
};

} // namespace velcora::test
