/*
 * Turns raw MIDI port names into shown names and matches saved names against the ports now listed.
 * A trailing " number:number" is stripped for display. A raw name is kept instead wherever
 * stripping would make two names look alike, ignoring case. FindPortName tries exact, then
 * case-insensitive, then stripped matches. IsOwnPortName recognises the program's own client
 * ports.
 */
#include "PortNames.h"

#include <algorithm>
#include <cctype>
#include <map>

namespace velcora {

namespace {

bool SameText(const std::string& a, const std::string& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) ==
               std::tolower(static_cast<unsigned char>(y));
    });
}

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

} // namespace

// Example: "X 20:0" gives "X". Reading "0", then the colon, then "20" leaves at = 2, with a space
// before it. "20:0" alone is returned unchanged because nothing stands before the space.
std::string PortDisplayName(const std::string& name) {
    // From the end: digits, a colon, digits, one space, and something before it.
    size_t at = name.size();
    const auto digits = [&name, &at] {
        const size_t end = at;
        while (at > 0 && IsDigit(name[at - 1])) {
            --at;
        }
        return at < end;
    };
    if (!digits() || at == 0 || name[at - 1] != ':') {
        return name;
    }
    --at;
    if (!digits() || at < 2 || name[at - 1] != ' ') {
        return name;
    }
    return name.substr(0, at - 1);
}

// Two passes: first count each shown name lowercased, then restore the raw name wherever that
// count exceeds one. So "Synth 20:0" and "synth 24:0" both keep their full names.
std::vector<std::string> PortDisplayNames(const std::vector<std::string>& names) {
    std::vector<std::string> shown;
    shown.reserve(names.size());
    std::map<std::string, int> readers;
    for (const std::string& name : names) {
        shown.push_back(PortDisplayName(name));
        ++readers[Lower(shown.back())];
    }
    for (size_t i = 0; i < names.size(); ++i) {
        if (readers[Lower(shown[i])] > 1) {
            shown[i] = names[i];
        }
    }
    return shown;
}

std::optional<size_t> FindPortName(const std::vector<std::string>& listed,
                                   const std::string& saved) {
    const auto exact = std::find(listed.begin(), listed.end(), saved);
    if (exact != listed.end()) {
        return static_cast<size_t>(exact - listed.begin());
    }
    const auto same = std::find_if(listed.begin(), listed.end(), [&saved](const std::string& name) {
        return SameText(name, saved);
    });
    if (same != listed.end()) {
        return static_cast<size_t>(same - listed.begin());
    }
    const std::string wanted = PortDisplayName(saved);
    std::optional<size_t> found;
    // In the stripped stage a second listed match returns nullopt, so a saved name that fits two
    // ports selects neither.
    for (size_t i = 0; i < listed.size(); ++i) {
        if (SameText(PortDisplayName(listed[i]), wanted)) {
            if (found) {
                return std::nullopt;
            }
            found = i;
        }
    }
    return found;
}

// Example for client "App": "App-12:App in 128:0" strips to "App-12:App in". After "App" come a
// dash and digits, then ':', leaving port "App in", which is accepted.
bool IsOwnPortName(const std::string& device, const std::string& clientName) {
    const std::string name = PortDisplayName(device);
    if (clientName.empty() || name.compare(0, clientName.size(), clientName) != 0) {
        return false;
    }
    size_t at = clientName.size();
    if (at < name.size() && name[at] == '-') {
        const size_t digits = name.find_first_not_of("0123456789", at + 1);
        // A dash with no digits after it, or digits running to the end with no colon, is rejected.
        if (digits == at + 1 || digits == std::string::npos) {
            return false;
        }
        at = digits;
    }
    if (at >= name.size() || name[at] != ':') {
        return false;
    }
    const std::string port = name.substr(at + 1);
    return port == clientName + " in" || port == clientName + " out";
}

} // namespace velcora
