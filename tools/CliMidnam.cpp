/*
 * Turns bank files of one synth model into a MIDNAM document. CliModelByName resolves a model name
 * to its name and class, and RunMidnam loads the files into four user banks of that class, then
 * writes the names of the loaded banks. Each file is either one bank tagged with its user bank
 * number or a single all-banks file, and the size read decides which. Any failure prints one line
 * on err and returns 2 before anything is written; success writes the document atomically and
 * returns 0.
 */
#include "CliMidnam.h"

#include "AllBanks.h"
#include "CliRunner.h"
#include "ConsoleDialogs.h"
#include "Dialogs.h"
#include "FileQuestions.h"
#include "Midnam.h"
#include "MidnamBanks.h"
#include "PatchWorld.h"
#include "Patchbank.h"
#include "Patchrec.h"
#include "SafeFile.h"
#include "Simid.h"
#include "SynthModel.h"

#include <QString>
#include <array>
#include <memory>
#include <ostream>

namespace velcora {

namespace {

// Exit code 2 is the one RunCli documents for bad input such as unreadable or mismatched files.
int Refuse(std::ostream& err, const std::string& text) {
    err << text << "\n";
    return 2;
}

} // namespace

std::optional<TCliModel> CliModelByName(const std::string& name) {
    const emu::TSynthModel* model = emu::FindSynthModel(name);
    // An unknown name yields no model, which RunCli reports as an unknown model with exit code 2.
    if (model == nullptr) {
        return std::nullopt;
    }
    return TCliModel{model->Name, static_cast<TModelClass>(model->Class)};
}

int RunMidnam(const TCliOptions& o, const TCliModel& model, std::ostream& err) {
    TConsoleDialogs dialogs(err);
    TPatchWorld world(model.Class);
    const TPatchContext& ctx = world.Context();
    // With a zero size, any non-empty file would count as more than one bank, so such a model is
    // refused before any file is read.
    const size_t bankSize = static_cast<size_t>(TPatchBank::SlotCount) * ctx.Sizes.TotalSize();
    if (bankSize == 0) {
        return Refuse(err, "The model " + model.Name + " has no known preset size.");
    }

    std::array<std::unique_ptr<TPatchBank>, 4> banks;
    for (int n = 0; n < 4; ++n) {
        banks[static_cast<size_t>(n)] =
            std::make_unique<TPatchBank>(ctx, n, "User " + std::to_string(n), false);
    }
    std::array<bool, 4> loaded{};
    for (size_t i = 0; i < o.BankFiles.size(); ++i) {
        const std::string& file = o.BankFiles[i];
        // -1 marks a file given without @N; such a file is accepted only as the sole all-banks
        // file.
        const int bank = i < o.BankNumbers.size() ? o.BankNumbers[i] : -1;
        // One byte past an all-banks file tells a longer file from one that fits.
        const TFileRead read = ReadFilePrefix(file, 4 * bankSize + 1);
        if (!read.Ok) {
            return Refuse(err, "Can't read the file " + file + ": " + read.Error);
        }
        // Anything larger than one bank is taken as all four banks; a file of bankSize bytes or
        // fewer goes on as a single bank.
        const bool allBanks = read.Bytes.size() > bankSize;
        if (allBanks && (o.BankFiles.size() > 1 || bank >= 0)) {
            return Refuse(err, file + " holds more than one bank: give an all-banks file alone.");
        }
        if (allBanks) {
            // Having read 4 * bankSize + 1 bytes means the file is longer than four banks, so it
            // is refused without being decoded.
            if (read.Bytes.size() > 4 * bankSize ||
                !ShowLoadOutcome(dialogs, ReadAllBanks(ctx,
                                                       {banks[0].get(), banks[1].get(),
                                                        banks[2].get(), banks[3].get()},
                                                       read.Bytes))) {
                return Refuse(err, file + " is not an all-banks file of the " + model.Name + ".");
            }
            loaded.fill(true);
            // The checks above made this file the only one given, so no further file can follow.
            break;
        }
        // The bank select written for these names must be the bank the file holds.
        if (bank < 0) {
            return Refuse(err, file + " holds one bank: say which user bank, as " + file +
                                   "@N (N = 0..3).");
        }
        world.SetCurUserBank(bank);
        if (!ShowLoadOutcome(dialogs, banks[static_cast<size_t>(bank)]->LoadBytes(read.Bytes))) {
            return Refuse(err, file + " is not a bank file of the " + model.Name + ".");
        }
        loaded[static_cast<size_t>(bank)] = true;
    }

    // Only banks that a file filled are named, in order 0 to 3, whatever order the files came in.
    std::vector<TMidnamBank> named;
    for (int n = 0; n < 4; ++n) {
        if (loaded[static_cast<size_t>(n)]) {
            named.push_back(UserMidnamBank(*banks[static_cast<size_t>(n)], n));
        }
    }
    const std::string text = MidnamDocument(model.Name, named);
    const TFileWrite w =
        WriteFileAtomically(o.File, std::vector<uint8_t>(text.begin(), text.end()));
    if (!w.Ok) {
        return Refuse(err, "Can't save the file " + o.File + ": " + w.Error);
    }
    return 0;
}

} // namespace velcora
