/*
 * Stops a bank-rebuilding command while a transfer walks that bank, after warning the person once.
 */
#include "TransferGuard.h"

#include "Dialogs.h"

namespace velcora {

bool RefusedOnTransferBank(IDialogs& dialogs, bool transferOnBank, const std::string& warning) {
    if (!transferOnBank) {
        return false;
    }
    dialogs.MessageBox(TMessageKind::Warning, warning, TButtons::Ok);
    return true;
}

} // namespace velcora
