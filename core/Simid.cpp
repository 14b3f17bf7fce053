/*
 * Maps the member code of an identity reply to a model name and class, through a table built once
 * on the first call.
 */
#include "Simid.h"

#include <array>
#include <utility>

namespace velcora {

TModel ModelFromCode(int memberCode) {
    // Entry i belongs to code i + 2. For example, code 2 gives "Audity 2000", and code 24, the
    // last, gives "PX-7".
    static const std::array<TModel, 23> models = {{
        {"Audity 2000", TModelClass::Audity},
        {"Proteus 2000", TModelClass::Proteus},
        {"B-3", TModelClass::Proteus},
        {"XL-1", TModelClass::Proteus},
        {"Virtuoso 2000", TModelClass::Proteus},
        {"Mo'Phatt", TModelClass::Proteus},
        {"B-3 Turbo", TModelClass::Proteus},
        {"XL-1 Turbo", TModelClass::Proteus},
        {"Mo'Phatt Turbo", TModelClass::Proteus},
        {"Planet Earth", TModelClass::Proteus},
        {"Planet Earth Turbo", TModelClass::Proteus},
        {"XL-7", TModelClass::CommandStation},
        {"MP-7", TModelClass::CommandStation},
        {"Proteus 2500", TModelClass::CommandStation},
        {"Orbit 3", TModelClass::Proteus},
        {"PK-6", TModelClass::Proteus},
        {"XK-6", TModelClass::Proteus},
        {"MK-6", TModelClass::Proteus},
        {"Halo", TModelClass::Proteus},
        {"Proteus 1000", TModelClass::Proteus},
        {"Vintage Pro", TModelClass::Proteus},
        {"Vintage Keys", TModelClass::Proteus},
        {"PX-7", TModelClass::CommandStation},
    }};
    constexpr int first = 2;
    // Codes below 2 or from 25 up get "UNKNOWN" with class Unknown, so the index below is never
    // negative or past the table's end.
    if (memberCode < first || memberCode >= first + static_cast<int>(models.size())) {
        return {"UNKNOWN", TModelClass::Unknown};
    }
    return models[static_cast<size_t>(memberCode - first)];
}

} // namespace velcora
