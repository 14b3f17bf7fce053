/*
 * Builds byte images of made-up preset dumps for tests. MakeDump frames TDumpSizes::PacketCount
 * SysEx packets around seeded random data with checksums; MakeOpenLoopPackets, MakeDumps and
 * DumpBuffer split, repeat or slot that image. TParamDump builds a dump parameter by parameter:
 * Fill sizes Values from Counts, At finds a parameter's place in Values, and Bytes frames a header
 * packet and seven data packets. MakePresetDump chooses the counts for a size before filling.
 * StampedBytes marks the bytes that two writes of one dump may differ in, and LibraryBytes lays
 * out a library file.
 */
#include "DumpMaker.h"

#include "PresetParamTables.h"

#include <algorithm>
#include <cstdio>
#include <random>

namespace velcora::test {

std::vector<uint8_t> MakeDump(const TDumpSizes& sizes, const TMadeDump& made) {
    // Seeded from made.Seed, so the same seed always gives the same bytes; each draw is masked to
    // 7 bits, since SysEx data bytes stay below 80h.
    std::mt19937 rng(made.Seed);
    std::vector<uint8_t> out;
    out.reserve(static_cast<size_t>(sizes.TotalSize()));
    for (int p = 0; p < TDumpSizes::PacketCount; ++p) {
        const int len = sizes.PacketSize(p);
        std::vector<uint8_t> packet(static_cast<size_t>(len), 0);
        packet[0] = 0xF0;
        packet[1] = made.Emu ? 0x18 : 0x41;
        packet[2] = made.Emu ? 0x0F : 0x10;
        packet[3] = made.DeviceId;
        packet[4] = 0x55;
        packet[5] = 0x10;
        if (p == 0) {
            packet[6] = 0x01;
            packet[7] = made.Low;
            packet[8] = made.High;
            // The data byte count goes out as four 7-bit groups, low first: 1492 gives 54h, 0Bh,
            // 00h, 00h.
            int count = sizes.DataByteCount();
            for (int i = 9; i < 13; ++i) {
                packet[static_cast<size_t>(i)] = static_cast<uint8_t>(count & 0x7F);
                count >>= 7;
            }
            // Draws carry on across packets, so every packet's data depends on all earlier draws
            // of the same seed.
            for (int i = 13; i < 33; ++i) {
                packet[static_cast<size_t>(i)] = static_cast<uint8_t>(rng() & 0x7F);
            }
        } else {
            packet[6] = 0x02;
            packet[7] = static_cast<uint8_t>(p);
            packet[8] = 0x00;
            // Data fills bytes 9 to len - 3; the last two bytes are left for the checksum and F7.
            for (int i = 9; i < len - 2; ++i) {
                packet[static_cast<size_t>(i)] = static_cast<uint8_t>(rng() & 0x7F);
            }
            if (p == 1) {
                // The name is cut or padded with spaces to 16 bytes and overwrites the first
                // random data bytes of packet 1; those draws are still taken, so the later data
                // stay the same for any name.
                std::string name = made.Name;
                name.resize(16, ' ');
                for (int i = 0; i < 16; ++i) {
                    packet[static_cast<size_t>(9 + i)] =
                        static_cast<uint8_t>(name[static_cast<size_t>(i)]);
                }
            }
        }
        // The checksum covers bytes 9 to len - 3, including packet 0's byte count: for a sum of
        // 1234h the low 7 bits, 34h, complemented give 4Bh.
        unsigned sum = 0;
        for (int i = 9; i < len - 2; ++i) {
            sum += packet[static_cast<size_t>(i)];
        }
        packet[static_cast<size_t>(len - 2)] = static_cast<uint8_t>(~sum & 0x7F);
        packet[static_cast<size_t>(len - 1)] = 0xF7;
        out.insert(out.end(), packet.begin(), packet.end());
    }
    return out;
}

std::vector<std::vector<uint8_t>> MakeOpenLoopPackets(const TDumpSizes& sizes,
                                                      const TMadeDump& made) {
    // Only the first packet's sub-header byte changes; it lies outside the checksummed bytes 9 to
    // len - 3, so every checksum stays valid.
    const std::vector<uint8_t> dump = MakeDump(sizes, made);
    std::vector<std::vector<uint8_t>> packets;
    size_t at = 0;
    for (int p = 0; p < TDumpSizes::PacketCount; ++p) {
        const size_t len = static_cast<size_t>(sizes.PacketSize(p));
        packets.emplace_back(dump.begin() + static_cast<long>(at),
                             dump.begin() + static_cast<long>(at + len));
        at += len;
    }
    packets[0][6] = 0x03;
    return packets;
}

std::vector<uint8_t> MakePresetDump(const TDumpSizes& sizes, const TMadePreset& preset) {
    const int bytes = sizes.DataByteCount();
    TParamDump dump;
    dump.Name = preset.Name;
    dump.Rom = preset.Rom;
    // More than 1494 data bytes give 56 and 19, 1493 or 1494 give 53 and 18, and anything less
    // gives 52 and 18.
    dump.Counts[0] = bytes > 1494 ? 56 : bytes > 1492 ? 53 : 52;
    dump.Counts[1] = bytes > 1494 ? 19 : 18;
    // Eleven bytes of a data packet are framing: nine header bytes, the checksum and F7, as Framed
    // adds them.
    dump.PacketData = static_cast<size_t>(sizes.BlockSize(1) - 11);
    dump.Fill();
    // Parameter ids in the layer general section; At turns each into a place by subtracting the
    // section's first id.
    constexpr int Instrument = 1409;
    constexpr int InstrumentRom = 1439;
    for (size_t layer = 0; layer < 4; ++layer) {
        const int l = static_cast<int>(layer);
        dump.At(TParamSection::LayerGeneral, Instrument, l) = preset.Instrument[layer];
        dump.At(TParamSection::LayerGeneral, InstrumentRom, l) = preset.InstrumentRom[layer];
    }
    return dump.Bytes();
}

std::vector<uint8_t> MakeDumps(const TDumpSizes& sizes, int count, uint32_t seedBase) {
    std::vector<uint8_t> out;
    for (int i = 0; i < count; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "Tst:Patch %03d", i);
        TMadeDump made;
        made.Seed = seedBase + static_cast<uint32_t>(i);
        made.Name = name;
        // Kept below 128 so the preset number fits a 7-bit data byte.
        made.Low = static_cast<uint8_t>(i % 128);
        Append(out, MakeDump(sizes, made));
    }
    return out;
}

std::string MadeName(int i) {
    char name[32];
    // The same 13 characters as MakeDumps writes, plus the three spaces MakeDump pads them with to
    // reach 16.
    std::snprintf(name, sizeof name, "Tst:Patch %03d   ", i);
    return name;
}

void Append(std::vector<uint8_t>& to, const std::vector<uint8_t>& bytes) {
    to.insert(to.end(), bytes.begin(), bytes.end());
}

std::vector<uint8_t> Hex(std::initializer_list<int> bytes) {
    std::vector<uint8_t> out;
    for (int b : bytes) {
        // Each value is cut to its low 8 bits by the cast.
        out.push_back(static_cast<uint8_t>(b));
    }
    return out;
}

std::vector<uint8_t> LibraryBytes(int32_t count, const std::vector<TLibRecord>& records) {
    std::vector<uint8_t> out;
    // The count is written as four bytes, low first, whatever records.size() is: 2 gives 02 00 00
    // 00.
    const auto u = static_cast<uint32_t>(count);
    for (int i = 0; i < 4; ++i) {
        out.push_back(static_cast<uint8_t>(u >> (8 * i)));
    }
    for (const auto& r : records) {
        // Each record holds its three notes, each followed by a zero byte, and then its dump
        // bytes.
        for (const auto& note : r.Notes) {
            out.insert(out.end(), note.begin(), note.end());
            out.push_back(0);
        }
        Append(out, r.Dump);
    }
    return out;
}

std::vector<bool> StampedBytes(const TDumpSizes& sizes) {
    // Sized for one dump; packet starts come from adding up the packet sizes.
    std::vector<bool> stamped(static_cast<size_t>(sizes.TotalSize()), false);
    size_t start = 0;
    for (int p = 0; p < TDumpSizes::PacketCount; ++p) {
        const size_t len = static_cast<size_t>(sizes.PacketSize(p));
        stamped[start + 3] = true;
        stamped[start + len - 2] = true;
        start += len;
    }
    // Offsets within the first packet, which starts at 0.
    for (size_t at : {7, 8, 33, 34}) {
        stamped[at] = true;
    }
    return stamped;
}

namespace {

/// A packet of a preset dump: its sub-command, the two bytes after it, the data and (in a data
/// packet) the checksum.
std::vector<uint8_t> Framed(uint8_t sub, uint8_t low, uint8_t high,
                            const std::vector<uint8_t>& data, bool checksum) {
    std::vector<uint8_t> packet;
    // Nine header bytes plus the data, the checksum and F7.
    packet.reserve(data.size() + 11);
    for (const uint8_t b : {uint8_t{0xF0}, uint8_t{0x18}, uint8_t{0x0F}, uint8_t{0x00},
                            uint8_t{0x55}, uint8_t{0x10}, sub, low, high}) {
        packet.push_back(b);
    }
    Append(packet, data);
    // Only the data are summed, not the sub-command or the two bytes after it; without a checksum
    // (the header packet) the packet is one byte shorter.
    if (checksum) {
        unsigned sum = 0;
        for (uint8_t b : data) {
            sum += b;
        }
        packet.push_back(static_cast<uint8_t>(~sum & 0x7F));
    }
    packet.push_back(0xF7);
    return packet;
}

void Pair(std::vector<uint8_t>& to, long value) {
    // A 14-bit value as two 7-bit bytes, low first: 300 gives 2Ch, 02h; higher bits are dropped.
    to.push_back(static_cast<uint8_t>(value & 0x7F));
    to.push_back(static_cast<uint8_t>((value >> 7) & 0x7F));
}

} // namespace

TParamDump& TParamDump::Fill() {
    size_t total = 0;
    for (size_t c = 0; c < 4; ++c) {
        total += static_cast<size_t>(Counts[c]);
    }
    size_t perLayer = 0;
    for (size_t c = 5; c < 10; ++c) {
        perLayer += static_cast<size_t>(Counts[c]);
    }
    // With the default counts: 56 + 19 + 16 + 20 = 111, plus 4 layers of 31 + 3 + 10 + 42 + 72 =
    // 158, making 743 values.
    total += static_cast<size_t>(Counts[4]) * perLayer;
    Values.assign(total, 0);
    return *this;
}

int& TParamDump::At(TParamSection section, int id, int layer) {
    const auto s = static_cast<size_t>(section);
    size_t place = 0;
    // A preset section sits after the counts of the sections before it.
    if (layer < 0) {
        for (size_t c = 0; c < s; ++c) {
            place += static_cast<size_t>(Counts[c]);
        }
    } else {
        // A layer section sits after the four preset sections and the earlier layers' blocks: with
        // default counts, layer 2 starts at 111 + 2 × 158 = 427. The next loop then adds Counts[5]
        // through Counts[s].
        for (size_t c = 0; c < 4; ++c) {
            place += static_cast<size_t>(Counts[c]);
        }
        size_t perLayer = 0;
        for (size_t c = 5; c < 10; ++c) {
            perLayer += static_cast<size_t>(Counts[c]);
        }
        place += static_cast<size_t>(layer) * perLayer;
        for (size_t c = 5; c < s + 1; ++c) {
            place += static_cast<size_t>(Counts[c]);
        }
    }
    place += static_cast<size_t>(id - SectionTable(section).FirstId);
    // An id past the counts grows Values instead of failing; the resize can invalidate references
    // that At returned earlier.
    if (place >= Values.size()) {
        Values.resize(place + 1, 0);
    }
    return Values[place];
}

TPatchData DumpBuffer(std::span<const uint8_t> bytes) {
    TPatchData dump;
    size_t at = 0;
    // Each packet runs from the current byte to the next F7, inclusive, and is cut to its slot's
    // size. Without a further F7 the rest of the buffer forms the packet and the loop ends. Bytes
    // after PacketCount packets are ignored.
    for (int p = 0; p < TDumpSizes::PacketCount && at < bytes.size(); ++p) {
        const auto end = std::find(bytes.begin() + static_cast<long>(at), bytes.end(), 0xF7);
        const size_t length =
            static_cast<size_t>(end - bytes.begin()) + (end == bytes.end() ? 0 : 1) - at;
        const auto slot = dump.Slot(p);
        std::copy_n(bytes.begin() + static_cast<long>(at), std::min(length, slot.size()),
                    slot.begin());
        at += length;
    }
    return dump;
}

std::vector<uint8_t> TParamDump::Bytes() const {
    std::vector<uint8_t> data;
    std::string name = Name;
    name.resize(16, ' ');
    data.insert(data.end(), name.begin(), name.end());
    for (int v : Values) {
        // Negative values wrap into 14 bits: -1 becomes 16383, sent as 7Fh, 7Fh.
        Pair(data, v < 0 ? v + 16384 : v);
    }
    std::vector<uint8_t> header;
    // With the default counts and a filled dump the data hold 16 + 2 × 743 = 1502 bytes, sent as
    // pairs for 1502 and 0.
    const long count = ByteCount >= 0 ? ByteCount : static_cast<long>(data.size());
    Pair(header, count & 0x3FFF);
    Pair(header, count >> 14);
    for (int c : Counts) {
        Pair(header, c);
    }
    Pair(header, Rom);
    std::vector<uint8_t> out = Framed(0x01, 0x00, 0x00, header, false);
    size_t at = 0;
    // Packets 1-6 take up to PacketData bytes each and packet 7 takes whatever is left, so no data
    // byte is dropped; if the data run out early, the later packets are empty.
    for (int k = 1; k <= 7; ++k) {
        const size_t n = k == 7 ? data.size() - at : std::min(PacketData, data.size() - at);
        const std::vector<uint8_t> part(data.begin() + static_cast<long>(at),
                                        data.begin() + static_cast<long>(at + n));
        Append(out, Framed(0x02, static_cast<uint8_t>(k), 0x00, part, true));
        at += n;
    }
    return out;
}

} // namespace velcora::test
