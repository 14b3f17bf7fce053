#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace velcora {

// MIDI device names as the MIDI systems list them, and how a saved name finds its device
// again. RtMidi names an ALSA port "<client name>:<port name> <client>:<port>"; the two numbers
// follow the order devices were plugged in and programs started, so they change from one
// start to the next. JACK names carry no such numbers.

/// The name as a person reads it: without a trailing " <client>:<port>" of digits. Any other
/// name comes back as it is.
std::string PortDisplayName(const std::string& name);

/// The texts a list shows for its names: each without its numbers, except where two names
/// would then read alike; those keep their numbers so that they can be told apart.
std::vector<std::string> PortDisplayNames(const std::vector<std::string>& names);

/// The listed name a saved one finds: the same name (letter case aside, the first one), else
/// the one name that reads the same without the numbers. None when no name or more than one
/// reads like it: another device of the same name is not taken for the one saved.
std::optional<size_t> FindPortName(const std::vector<std::string>& listed,
                                   const std::string& saved);

/// Whether a listed port is one of the ports the program's MIDI clients named clientName
/// open ("clientName in" and "clientName out"). JACK numbers a client whose name is taken
/// ("clientName-03"); ALSA adds the port's numbers.
bool IsOwnPortName(const std::string& device, const std::string& clientName);

} // namespace velcora
