/*
 * Implements the record for one patch: a dump, a cached copy of the 16 name bytes held in slot 1
 * of that dump, three notes and a selected mark. A blank comes from the context's blank patch when
 * that is framed at the current sizes, and from the built-in blank otherwise. Writing stamps the
 * device id into the dump and puts a blank carrying this record's address bytes in place of an
 * unframed dump. Reading stamps the bank byte and refreshes the cached name. Single-patch files go
 * through a probe record so that a failed load leaves this one as it was, and notes travel as
 * 00-terminated strings.
 */
#include "Patchrec.h"

#include "BuiltInBlank.h"
#include "ByteStream.h"
#include "FileSave.h"
#include "NameText.h"
#include "PatchContext.h"
#include "PatchMessages.h"
#include "PresetNumber.h"
#include "SafeFile.h"

#include <algorithm>
#include <cstring>

namespace velcora {

// While ctx.Creating is set, MakeBlank is skipped, and with it any use of ctx.BlankPatch. The
// record then keeps the cleared dump and the placeholder name.
void TPatchRec::Init(const TPatchContext& ctx) {
    for (auto& note : FNotes) {
        note.clear();
    }
    FSelected = false;
    FDump.Clear();
    FName = PlaceholderName;
    if (!ctx.Creating) {
        MakeBlank(ctx);
    }
}

void TPatchRec::MakeBlank(const TPatchContext& ctx) {
    const TPatchRec* blank = ctx.BlankPatch;
    // The blank != this test stops the context's own blank from copying onto itself. CopyTo also
    // hands over the blank's mark and notes, so a caller that must keep a mark restores it
    // afterwards, as FrameTarget does.
    if (blank != nullptr && blank != this && blank->FDump.Framed(ctx.Sizes)) {
        blank->CopyTo(*this);
    } else {
        SetBuiltInBlank(ctx.Sizes);
    }
}

void TPatchRec::SetBuiltInBlank(const TDumpSizes& sizes) {
    for (auto& note : FNotes) {
        note.clear();
    }
    FSelected = false;
    FDump = BuiltInBlankDump(sizes);
    // The cached name is read from the new dump, so Name() and the dump's name bytes agree.
    ReadName();
}

void TPatchRec::CopyTo(TPatchRec& dest) const {
    if (&dest == this) {
        return;
    }
    dest.FSelected = FSelected;
    dest.FName = FName;
    dest.FNotes = FNotes;
    FDump.CopyTo(dest.FDump);
}

void TPatchRec::ReadName() {
    const auto slot = FDump.Slot(1);
    FName.assign(reinterpret_cast<const char*>(slot.data() + TPatchData::NameOffset),
                 TPatchData::NameLength);
}

void TPatchRec::SetName(std::string_view text, const TDumpSizes& sizes) {
    // Padding with NameLength spaces makes sure the memcpy below has at least 16 bytes to copy.
    // For example, "Bass" becomes "Bass" followed by 16 spaces (20 characters), and the dump
    // receives "Bass" followed by 12 spaces.
    FName = SevenBitName(text) + std::string(TPatchData::NameLength, ' ');
    std::memcpy(FDump.Slot(1).data() + TPatchData::NameOffset, FName.data(),
                TPatchData::NameLength);
    // The checksums are not recomputed after the edit; every packet is marked instead.
    MarkChecksums(sizes);
}

void TPatchRec::MarkChecksums(const TDumpSizes& sizes) {
    for (int p = 0; p < TDumpSizes::PacketCount; ++p) {
        auto packet = FDump.Packet(p, sizes);
        // The checksum sits in the second-to-last byte of each packet at these sizes.
        packet[packet.size() - 2] = 0x7F;
    }
}

void TPatchRec::SetDeviceId(uint8_t deviceId, const TDumpSizes& sizes) {
    for (int p = 0; p < TDumpSizes::PacketCount; ++p) {
        FDump.Packet(p, sizes)[3] = deviceId;
    }
}

void TPatchRec::SetPresetNumber(uint8_t low, uint8_t high) {
    auto header = FDump.Slot(0);
    header[7] = low;
    header[8] = high;
    header[33] = 0;
    header[34] = 0;
}

namespace {

/// Equal as dumps of these sizes apart from what every write rewrites: the device id of
/// each packet and the header's preset number bytes.
bool SameButAddress(const TPatchData& a, const TPatchData& b, const TDumpSizes& sizes) {
    for (int p = 0; p < TDumpSizes::PacketCount; ++p) {
        const auto x = a.Packet(p, sizes);
        const auto y = b.Packet(p, sizes);
        for (size_t i = 0; i < x.size(); ++i) {
            // Byte 3 of every packet and bytes 7, 8, 33 and 34 of packet 0 are skipped.
            // SetDeviceId and SetPresetNumber overwrite these bytes, so they cannot tell two
            // blanks apart.
            const bool address = i == 3 || (p == 0 && (i == 7 || i == 8 || i == 33 || i == 34));
            if (!address && x[i] != y[i]) {
                return false;
            }
        }
    }
    return true;
}

} // namespace

bool TPatchRec::FitsFile(const TPatchContext& ctx) const {
    if (FDump.Framed(ctx.Sizes)) {
        return true;
    }
    const auto bytes = FDump.Bytes();
    // An all-zero dump passes, because WriteDump writes the blank in its place.
    if (std::all_of(bytes.begin(), bytes.end(), [](uint8_t b) { return b == 0; })) {
        return true;
    }
    // A blank of the sizes the program had before it measured the synth's is still the
    // blank: it may become the blank of the new sizes. Anything else is someone's patch.
    const auto own = TDumpSizes::Measure(FDump);
    // A dump whose own sizes cannot be measured cannot be compared with any blank, so it is
    // refused.
    if (!own) {
        return false;
    }
    const TPatchRec* blank = ctx.BlankPatch;
    if (blank != nullptr && blank != this && SameButAddress(FDump, blank->FDump, *own)) {
        return true;
    }
    // The built-in blank is built at the dump's own measured sizes, so both sides are compared
    // packet by packet at the same sizes.
    return SameButAddress(FDump, BuiltInBlankDump(*own), *own);
}

std::string TPatchRec::ShownName() const {
    const size_t end = FName.find_last_not_of(' ');
    // A name of only spaces, or an empty one, gives an empty string, so substr is never called
    // with npos + 1.
    return end == std::string::npos ? std::string() : FName.substr(0, end + 1);
}

void TPatchRec::WriteDump(TByteWriter& out, const TPatchContext& ctx) {
    if (!FDump.Framed(ctx.Sizes)) {
        // Never a dump the readers refuse: one such slot would cost every patch of the file.
        TPatchRec blank;
        blank.MakeBlank(ctx);
        const auto header = FDump.Slot(0);
        auto blankHeader = blank.FDump.Slot(0);
        for (const size_t at : {size_t{7}, size_t{8}, size_t{33}, size_t{34}}) {
            blankHeader[at] = header[at];
        }
        blank.WriteDump(out, ctx);
        return;
    }
    // The device id is stamped into this record's own dump before the write, which is why
    // WriteDump is not const.
    SetDeviceId(ctx.DeviceId, ctx.Sizes);
    for (int p = 0; p < TDumpSizes::PacketCount; ++p) {
        out.Write(FDump.Packet(p, ctx.Sizes));
    }
}

void TPatchRec::WriteAddressed(TByteWriter& out, uint8_t low, uint8_t high,
                               const TPatchContext& ctx) {
    // The address stays in the record after the write, and header bytes 33 and 34 end up cleared.
    SetPresetNumber(low, high);
    WriteDump(out, ctx);
}

TReadResult TPatchRec::ReadDump(TByteReader& in, const TPatchContext& ctx) {
    const TReadResult code = FDump.ReadPackets(in, ctx.Sizes);
    if (code != TReadResult::Ok) {
        return code;
    }
    // Only after a successful read does header byte 8 become the current user bank, whatever bank
    // the dump came from.
    FDump.Slot(0)[8] = static_cast<uint8_t>(ctx.CurUserBank);
    ReadName();
    return TReadResult::Ok;
}

void TPatchRec::WriteNotes(TByteWriter& out) const {
    for (const auto& note : FNotes) {
        // The reader stops at the first 00 byte and takes at most MaxNoteLength bytes, so
        // the note is cut at either.
        const size_t len = std::min({note.size(), MaxNoteLength, note.find('\0')});
        // std::min over note.find('\0') works because npos is the largest size_t. For example, a
        // 1200-byte note without a 00 writes 999 bytes and then the 00.
        out.Write(std::span(reinterpret_cast<const uint8_t*>(note.data()), len));
        out.WriteByte(0);
    }
}

void TPatchRec::ReadNotes(TByteReader& in) {
    for (auto& note : FNotes) {
        const auto rest = in.Rest();
        // The window is one byte longer than the longest note, so the 00 after a 999-byte note is
        // found. That case gives len 999 and skips 1000 bytes.
        const size_t window = std::min(rest.size(), MaxNoteLength + 1);
        const auto* begin = reinterpret_cast<const char*>(rest.data());
        const auto* end = static_cast<const char*>(std::memchr(begin, 0, window));
        // Without a 00 in the window, the whole window becomes the note and no terminator is
        // skipped. Once the input runs out, the window is 0 and the remaining notes come out
        // empty.
        const size_t len = end != nullptr ? static_cast<size_t>(end - begin) : window;
        note.assign(begin, len);
        in.Skip(end != nullptr ? len + 1 : len);
    }
}

std::string TPatchRec::TypePart() const {
    return FName.substr(0, 3);
}

std::string TPatchRec::NamePart() const {
    // A name of four characters or fewer has no name part. Otherwise at most 12 characters are
    // taken, starting after the separator at index 3.
    return FName.size() > 4 ? FName.substr(4, 12) : "";
}

TLoadOutcome TPatchRec::LoadFile(const std::string& fileName, const TPatchContext& ctx) {
    // The read asks for TotalSize() of the current sizes, the size of one dump.
    const TFileRead file = ReadFilePrefix(fileName, ctx.Sizes.TotalSize());
    if (!file.Ok) {
        return TLoadOutcome::Warning(msg::CantRead(fileName, file.Error));
    }
    if (file.Bytes.empty()) {
        return TLoadOutcome::Warning(msg::EmptyFile);
    }
    if (!LoadEditBufferBytes(file.Bytes, ctx)) {
        return TLoadOutcome::Warning(msg::DifferentSynth);
    }
    return TLoadOutcome::Loaded();
}

bool TPatchRec::LoadFileQuiet(const std::string& fileName, const TPatchContext& ctx) {
    return LoadFile(fileName, ctx).Ok;
}

bool TPatchRec::LoadEditBufferBytes(std::span<const uint8_t> bytes, const TPatchContext& ctx) {
    // Only the framing is tested: a single patch may come from any E-mu model of the class.
    TByteReader in(bytes);
    TPatchRec probe;
    // The probe takes the first read, so this record's dump, name and notes stay as they were when
    // the bytes are refused.
    if (probe.ReadDump(in, ctx) != TReadResult::Ok || !probe.Dump().Framed(ctx.Sizes)) {
        return false;
    }
    // The same bytes are read again from the start into this record. Bytes 7 and 8 are then
    // stamped, replacing the bank byte that ReadDump set.
    in.Seek(0);
    ReadDump(in, ctx);
    SetPresetNumberBytes(EditBufferNumber, EditBufferNumber);
    return true;
}

TSaveOutcome TPatchRec::SaveFile(const std::string& path, bool backup, const TPatchContext& ctx) {
    TByteWriter out;
    WriteDump(out, ctx);
    return SaveFileBytes(path, out.Bytes(), backup);
}

void TPatchRec::SetPresetNumberBytes(uint8_t low, uint8_t high) {
    auto header = FDump.Slot(0);
    header[7] = low;
    header[8] = high;
}

} // namespace velcora
