#include "RomNames.h"

#include <utility>

namespace velcora {

std::string RomName(int romId) {
    // Id 66 is a third-party ROM; without a name of its own it is shown by its number.
    static const std::pair<int, const char*> roms[] = {
        {0, "User"},    {2, "XTREM"},      {3, "Audity"}, {4, "Composer"},    {5, "Protozoa"},
        {6, "B3"},      {7, "XL-1"},       {8, "ZR-76"},  {9, "World Exp."},  {10, "Orch 1"},
        {11, "Orch 2"}, {13, "PurePhatt"}, {14, "XL-2"},  {15, "Mo'Phatt"},   {16, "Ensoniq"},
        {17, "PROM1"},  {18, "Vintage"},   {19, "Drum"},  {64, "Holy Grail"}, {65, "TSCY"},
        {67, "Beat"},
    };
    for (const auto& [id, name] : roms) {
        if (id == romId) {
            return name;
        }
    }
    return "Id # " + std::to_string(romId);
}

std::string RomNames(const std::vector<int>& romIds) {
    std::string text;
    for (int rom : romIds) {
        if (!text.empty()) {
            text += ", ";
        }
        text += RomName(rom);
    }
    return text;
}

} // namespace velcora
