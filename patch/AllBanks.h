#pragma once

#include "FileSave.h"
#include "ReadResult.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace velcora {

class TPatchBank;
class TPatchWorld;
struct TPatchContext;

/// The four user banks, bank 0 first, as the all-banks file holds them.
using TUserBanks = std::array<TPatchBank*, 4>;

/// Reads an all-banks file's bytes into the four user banks, each dump stamped with its own
/// bank number. Nothing changes unless the first dump is framed and every dump read is whole.
TLoadOutcome ReadAllBanks(const TPatchContext& ctx, const TUserBanks& banks,
                          std::span<const uint8_t> bytes);

/// Reads an all-banks file into the four user banks, as ReadAllBanks.
TLoadOutcome ReadAllBanksFile(const TPatchContext& ctx, const TUserBanks& banks,
                              const std::string& path);

/// An entry for each patch of the four user banks that does not fit a file of the current
/// sizes; the all-banks saves are refused while there is one.
std::vector<std::string> UnfitPatches(const TUserBanks& banks);

/// The bytes of an all-banks file holding the four user banks, dumps as held.
std::vector<uint8_t> AllBanksBytes(const TPatchContext& ctx, const TUserBanks& banks);

/// Saves the four user banks, dumps as held, to one file (SaveFileBytes); once written it is
/// the world's all-banks file. The caller checks UnfitPatches first.
TSaveOutcome SaveAllBanksFile(TPatchWorld& world, const TUserBanks& banks, const std::string& path,
                              bool backup);

} // namespace velcora
