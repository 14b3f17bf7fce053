/*
 * Reads and writes the all-banks file, which holds the dumps of the four user banks back to back:
 * bank 0 first, then each bank's slots in order. A read is checked in full (the first dump's
 * framing, then damage across every dump) before any bank changes. After that the dumps are read
 * in sequence, each is stamped with the bank it lands in, and the names are refreshed. A save
 * writes the dumps as held through SaveFileBytes and, only on success, makes the path the world's
 * all-banks file.
 */
#include "AllBanks.h"

#include "ByteStream.h"
#include "DumpFile.h"
#include "PatchContext.h"
#include "PatchMessages.h"
#include "PatchWorld.h"
#include "Patchbank.h"
#include "SafeFile.h"

namespace velcora {

namespace {

// Four banks times SlotCount dumps.
constexpr int DumpsInFile = 4 * TPatchBank::SlotCount;

void WriteBanks(const TPatchContext& ctx, const TUserBanks& banks, TByteWriter& out) {
    // Reserving assumes every dump is TotalSize bytes long.
    out.Reserve(static_cast<size_t>(DumpsInFile) * ctx.Sizes.TotalSize());
    for (TPatchBank* bank : banks) {
        for (int i = 0; i < TPatchBank::SlotCount; ++i) {
            bank->Slot(i).WriteDump(out, ctx);
        }
    }
}

} // namespace

TLoadOutcome ReadAllBanks(const TPatchContext& ctx, const TUserBanks& banks,
                          std::span<const uint8_t> bytes) {
    TByteReader in(bytes);
    TPatchRec probe;
    // The probe reads the first dump into a spare record, so a file for another synth changes no
    // bank. Short-circuiting means an empty file never reaches ReadDump.
    if (bytes.empty() || probe.ReadDump(in, ctx) != TReadResult::Ok) {
        return TLoadOutcome::Warning(bytes.empty() ? msg::EmptyFile : msg::DifferentSynth);
    }
    // Any damaged dump among the first DumpsInFile refuses the whole file.
    if (auto damage = DamageMessage(ScanDumps(bytes, ctx.Sizes, DumpsInFile))) {
        return TLoadOutcome::Warning(*damage);
    }
    // The probe has consumed the first dump, so reading restarts at byte 0.
    in.Seek(0);
    for (size_t n = 0; n < banks.size(); ++n) {
        for (int i = 0; i < TPatchBank::SlotCount; ++i) {
            TPatchRec& slot = banks[n]->Slot(i);
            // Every dump read carries the bank it lands in, not the one showing.
            if (slot.ReadDump(in, ctx) == TReadResult::Ok) {
                // A dump saved from bank 3 and read into bank 1 gets 1 in byte 8 of its first
                // part. A slot whose read fails is not stamped.
                slot.Dump().Slot(0)[8] = static_cast<uint8_t>(n);
            }
        }
    }
    for (TPatchBank* bank : banks) {
        bank->ShowNames();
    }
    return TLoadOutcome::Loaded();
}

// Reading stops at DumpsInFile dumps' worth of bytes.
TLoadOutcome ReadAllBanksFile(const TPatchContext& ctx, const TUserBanks& banks,
                              const std::string& path) {
    // Nothing past the 512 dumps is read, however long the file.
    const TFileRead file =
        ReadFilePrefix(path, static_cast<size_t>(DumpsInFile) * ctx.Sizes.TotalSize());
    if (!file.Ok) {
        return TLoadOutcome::Warning(msg::CantRead(path, file.Error));
    }
    return ReadAllBanks(ctx, banks, file.Bytes);
}

// Entries come bank 0 first, each bank in the order ListUnfit gives them.
std::vector<std::string> UnfitPatches(const TUserBanks& banks) {
    std::vector<std::string> unfit;
    for (const TPatchBank* bank : banks) {
        bank->ListUnfit(unfit);
    }
    return unfit;
}

std::vector<uint8_t> AllBanksBytes(const TPatchContext& ctx, const TUserBanks& banks) {
    TByteWriter out;
    WriteBanks(ctx, banks, out);
    return out.Bytes();
}

// The world's all-banks file changes only after a successful write, so a failed save keeps the
// previous path.
TSaveOutcome SaveAllBanksFile(TPatchWorld& world, const TUserBanks& banks, const std::string& path,
                              bool backup) {
    TSaveOutcome saved = SaveFileBytes(path, AllBanksBytes(world.Context(), banks), backup);
    if (saved.Ok) {
        world.SetAllBanksFile(path);
    }
    return saved;
}

} // namespace velcora
