#pragma once

#include <optional>
#include <string>

#include "tavcor.h"

namespace tavcor {

inline constexpr const char* kNoWinsChange = "255.255.255.255";
inline constexpr const char* kScriptOutputLine = "set file open ExecNetsh.txt";

// The template script that applies a request to an adapter, with placeholders for the values.
// currentlyDhcp: whether the adapter already obtains its address automatically (nothing when its
// settings could not be read).
std::string netshTemplate(const std::string& adapterName, const TcpipParam& request, bool scriptOutput,
                          std::optional<bool> currentlyDhcp);

// Replaces the placeholders that stand as whole words by the request's values.
std::string fillPlaceholders(const std::string& script, const TcpipParam& request);

}  // namespace tavcor
