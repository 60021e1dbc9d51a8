#pragma once

#include <string>
#include <utility>

namespace tavcor {

// The first two entries of a registry name-server list: only ',' separates, each entry is cut to
// 15 characters, later entries are ignored.
std::pair<std::string, std::string> firstTwoNameServers(const std::string& text);

}  // namespace tavcor
