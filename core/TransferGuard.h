#pragma once

#include <string>

namespace velcora {

class IDialogs;

/// The check of every command that would rebuild a bank's list of slots while a transfer
/// walks it: shows the warning and answers true when transferOnBank, so that the command
/// stops; answers false and shows nothing otherwise.
bool RefusedOnTransferBank(IDialogs& dialogs, bool transferOnBank, const std::string& warning);

} // namespace velcora
