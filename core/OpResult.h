#pragma once

namespace velcora {

/// What an operation answers (the calls a program without windows makes).
enum class TOpResult {
    Started,  ///< done, or started: a transfer then runs until the status says it ended (one
              ///< that failed at once has ended already, its error box shown)
    BadBank,  ///< no user bank of that number (0..3)
    BadBytes, ///< the bytes are not a bank file or a single-patch file of the synth's
    Refused   ///< another transfer or an import runs (an import says so in a warning)
};

} // namespace velcora
