#pragma once

namespace velcora {

/// The bank panel's tabs: 0..3 the user banks, then this one, the ROM bank's. The bank views
/// and the banks' marks are indexed the same way.
inline constexpr int RomTab = 4;

} // namespace velcora
