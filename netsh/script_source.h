#pragma once

#include <optional>
#include <string>
#include <vector>

namespace netsh {

// The script a netsh command line gives: "exec FILE" (or "-f FILE") reads the file, any other
// words are one command. fromFile tells which. Nothing when the words are too few (error
// empty: the usage applies) or the file cannot be read (error says so).
struct ScriptSource {
    std::string script;
    bool fromFile = false;
};
std::optional<ScriptSource> scriptOf(const std::vector<std::string>& words, std::string& error);

}  // namespace netsh
