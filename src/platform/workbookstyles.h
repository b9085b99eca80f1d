#pragma once

// The workbook's styles as the sheets change them: the fonts and cell formats
// of the styles part, and the formats derived from them so far.

#include <pugixml.hpp>

#include <string>
#include <unordered_map>
#include <vector>

namespace strevant::platform::xlsx::detail {

struct Styles {
    pugi::xml_document doc;
    bool loaded = false;  // checked and indexed
    bool refused = false; // failed the checks: every style operation fails
    bool changed = false;
    pugi::xml_node fonts;
    pugi::xml_node cellXfs;
    std::vector<pugi::xml_node> fontNodes;
    std::vector<pugi::xml_node> xfNodes;
    std::unordered_map<std::string, int> derived;
};

} // namespace strevant::platform::xlsx::detail
