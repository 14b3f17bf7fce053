#pragma once

#include <string>

namespace velcora {

/// The name of a sound ROM by its id; "Id # " and the id for one not in the table.
std::string RomName(int romId);

} // namespace velcora
