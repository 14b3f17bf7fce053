#pragma once

#include "DumpSizes.h"
#include "Patchdata.h"
#include "PresetParams.h"

#include <array>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <vector>

// Made-up preset dumps and library files, for tests and benchmarks alike.
namespace velcora::test {

/// What a made-up preset dump looks like; the data bytes come from the seed.
struct TMadeDump {
    uint32_t Seed = 1;
    std::string Name = "Pad:Warm Strings";
    uint8_t DeviceId = 0;
    uint8_t Low = 0;
    uint8_t High = 0;
    bool Emu = true; ///< false: framed like a dump but without the E-mu and Proteus ids
};

/// One preset dump, framed for the sizes, with real checksums.
std::vector<uint8_t> MakeDump(const TDumpSizes& sizes, const TMadeDump& made = {});
/// The dump's eight messages as the synth sends them unasked (open loop, sub-header 03h).
std::vector<std::vector<uint8_t>> MakeOpenLoopPackets(const TDumpSizes& sizes,
                                                      const TMadeDump& made = {});
/// count dumps back to back, dump i with seed seedBase + i and the name "Tst:Patch nnn".
std::vector<uint8_t> MakeDumps(const TDumpSizes& sizes, int count, uint32_t seedBase = 1);
/// The 16-character name of dump i of MakeDumps, as a patch holds it: "Tst:Patch 007   ".
std::string MadeName(int i);
void Append(std::vector<uint8_t>& to, const std::vector<uint8_t>& bytes);
/// Bytes written out one by one, as the tables of messages give them.
std::vector<uint8_t> Hex(std::initializer_list<int> bytes);

/// Which bytes of one dump the program stamps when it writes or sends it: the device id and
/// the checksum of every packet, the preset number and header bytes 33-34.
std::vector<bool> StampedBytes(const TDumpSizes& sizes);

/// A preset dump with real parameters: the header counts its sections as the synth does
/// (general, arpeggiator, effects, links; per layer general, filter, LFO, envelope,
/// patchcords), and every value is zero but the layers' instruments and their ROMs.
struct TMadePreset {
    std::string Name = "Pad:Warm Strings";
    /// The preset's ROM id in the header.
    int Rom = 0;
    /// Per layer: the instrument (0 an empty layer) and the ROM it comes from.
    std::array<int, 4> Instrument{};
    std::array<int, 4> InstrumentRom{};
};
/// Framed for the sizes (a TParamDump); the counts are those of a synth whose dumps fill the
/// sizes exactly (1492 data bytes: 52 general and 18 arpeggiator parameters; 1494: 53 and 18;
/// 1502: 56 and 19).
std::vector<uint8_t> MakePresetDump(const TDumpSizes& sizes, const TMadePreset& preset);
/// A made-up preset dump told parameter by parameter: the header counts Counts, and the data
/// holds the name and then Values as 14-bit pairs, PacketData bytes per data packet (the
/// seventh takes the rest). The defaults are the shape of a Command Station's dump.
struct TParamDump {
    std::string Name = "Tst:Params      ";
    /// General, arpeggiator, effects, links, layers, then per layer general, filter, LFO,
    /// envelope and patchcord parameters.
    std::array<int, 10> Counts = {56, 19, 16, 20, 4, 31, 3, 10, 42, 72};
    /// Exactly what the data holds after the name; Fill() sizes it to the counts.
    std::vector<int> Values;
    int Rom = 0;
    /// The data byte count the header announces; -1: what the packets hold.
    long ByteCount = -1;
    size_t PacketData = 242;

    /// Values sized to what the counts announce, every one 0.
    TParamDump& Fill();
    /// The value of that id (the section's first id + its place) in the section of that
    /// layer (-1 for the preset's own), where the counts put it; Values grows to reach it.
    int& At(TParamSection section, int id, int layer = -1);
    /// The framed dump, header first.
    std::vector<uint8_t> Bytes() const;
};

/// The dump at the start of the bytes in a dump buffer, each packet (F0 to the first F7) at
/// its slot and cut to it, as a bank slot or library row holds a dump.
TPatchData DumpBuffer(std::span<const uint8_t> bytes);

/// One record of a library file.
struct TLibRecord {
    std::string Notes[3];
    std::vector<uint8_t> Dump;
};
std::vector<uint8_t> LibraryBytes(int32_t count, const std::vector<TLibRecord>& records);

} // namespace velcora::test
