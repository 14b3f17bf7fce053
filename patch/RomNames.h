#pragma once

#include <string>
#include <vector>

namespace velcora {

/// The name of a sound ROM by its id; "Id # " and the id for one not in the table.
std::string RomName(int romId);

/// The names of the ROMs, in the order given, joined by ", "; empty for none.
std::string RomNames(const std::vector<int>& romIds);

} // namespace velcora
