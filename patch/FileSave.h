#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace velcora {

/// What writing a file came to: Ok, or the text that tells the person why not (the file
/// that was there is then unchanged).
struct TSaveOutcome {
    bool Ok = false;
    std::string Error;
};

/// The one way the patch layer writes a file: the bytes are written atomically beside the
/// target before anything is touched; with backup, the existing file then becomes its .BAK
/// and the new one takes its name. A failure leaves the existing file (and any .BAK) as they
/// were, and the old file is put back if the new one could not take its place.
TSaveOutcome SaveFileBytes(const std::string& path, std::span<const uint8_t> bytes, bool backup);

} // namespace velcora
