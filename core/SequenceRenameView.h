#pragma once

#include <string>

namespace velcora {

/// The sequence rename question the library grid's rename of several patches asks.
class ISequenceRenameView {
public:
    virtual ~ISequenceRenameView() = default;

    /// The sequence rename dialog, modal, for count patches named baseName (at most 12
    /// characters). True when the person answered Yes, with the first number and the width
    /// of the numbers; false for No or a closed window.
    virtual bool AskSequenceRename(const std::string& baseName, int count, int& start,
                                   int& width) = 0;
};

/// No dialog: the answer is always No, so the patches keep the one name.
class TSilentSequenceRenameView : public ISequenceRenameView {
public:
    bool AskSequenceRename(const std::string&, int, int&, int&) override { return false; }
};

} // namespace velcora
