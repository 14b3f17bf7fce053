#pragma once

#include <string>

namespace velcora::test {

class TTempDir;

/// The folder of the blank presets shipped beside the program (the source tree's assets).
std::string ShippedPresetsDir();

/// Copies the shipped blank presets into the folder, where a workspace started there finds
/// them beside the program and fills the banks with them at identification.
void CopyShippedBlankPresets(const TTempDir& dir);

} // namespace velcora::test
