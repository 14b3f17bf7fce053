#pragma once

#include <array>
#include <string>
#include <utility>
#include <vector>

namespace velcora {

/// One parameter as the details window lists it.
struct TDetailsRow {
    int Id = 0;
    std::string Name;
    std::string Value;
};

/// One branch of the details window's tree: a section of the preset or of one layer.
struct TDetailsSection {
    std::string Title;
    std::vector<TDetailsRow> Rows;
};

/// What the details window shows of one preset, every text ready to show.
struct TDetailsPage {
    std::string Title;
    /// Name, ROM, the ROMs needed: a caption and its value each.
    std::vector<std::pair<std::string, std::string>> Facts;
    /// The table of layers: its column titles, then a row of texts for each layer.
    std::vector<std::string> LayerColumns;
    std::vector<std::vector<std::string>> Layers;
    std::vector<TDetailsSection> Sections;
    /// What the decoding found amiss, one line each.
    std::vector<std::string> Warnings;
};

/// Two presets side by side: the parameters that differ.
struct TComparisonPage {
    std::string Title;
    std::string LeftTitle;
    std::string RightTitle;
    /// The parameter (with its section), the left value, the right value.
    std::vector<std::array<std::string, 3>> Rows;
};

/// Whether a row of the details tree answers a search: every word of the text lies in its
/// name, its value or its section's title, ignoring case. An empty search shows everything.
bool DetailsRowMatches(const TDetailsSection& section, const TDetailsRow& row,
                       const std::string& search);

} // namespace velcora
