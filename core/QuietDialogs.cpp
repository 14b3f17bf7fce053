/*
 * Answers every dialog at once without showing it. Each message box is appended to FShown and gets
 * the answer that changes nothing. Each file or path dialog returns without a choice.
 */
#include "QuietDialogs.h"

namespace velcora {

TAnswer TQuietDialogs::MessageBox(TMessageKind kind, const std::string& text, TButtons buttons) {
    // The box is kept before it is answered, whatever its buttons, so Shown lists the boxes in the
    // order they were asked.
    FShown.emplace_back(kind, text);
    switch (buttons) {
    case TButtons::Ok:
        return TAnswer::Ok;
    case TButtons::YesNo:
        // A Yes/No box answers No. A box with a Cancel button, or any button set the switch does
        // not name, falls through to Cancel below.
        return TAnswer::No;
    case TButtons::YesNoCancel:
    case TButtons::OkCancel:
        break;
    }
    return TAnswer::Cancel;
}

TFileChoice TQuietDialogs::OpenFile(const std::string&, const std::string&, const std::string&,
                                    const std::string& fileName) {
    // The dialog is not accepted, and the suggested file name is handed back as it came.
    return {false, fileName};
}

TFileChoice TQuietDialogs::SaveFile(const std::string&, const std::string&, const std::string&,
                                    const std::string& fileName) {
    return {false, fileName};
}

TPathsChoice TQuietDialogs::OpenPaths(const std::string&, const std::string&, const std::string&,
                                      bool) {
    // A value-initialised choice, with every argument ignored.
    return {};
}

} // namespace velcora
