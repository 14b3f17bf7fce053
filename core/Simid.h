#pragma once

#include "ModelClass.h"
#include "RomNames.h"

#include <string>

namespace velcora {

/// A model of the family by its identity-reply member code.
struct TModel {
    std::string ModelName; ///< "UNKNOWN" for a code not in the table
    TModelClass ModelClass = TModelClass::Unknown;
};

TModel ModelFromCode(int memberCode);

} // namespace velcora
