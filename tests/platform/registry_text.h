#pragma once

#include <string>
#include <vector>

#include "sim/machine_state.h"

// A registry value of the simulated PC as one text: a multi-string joined with commas,
// "<missing>" when there is none.
inline std::string registryText(const platform::sim::MachineState& state, const std::string& key, const char* name)
{
    const auto* value = state.localMachine.get(key, name);
    if (value == nullptr)
        return "<missing>";
    if (auto text = value->asText())
        return *text;
    std::string joined;
    for (const auto& line : value->asMultiText().value_or(std::vector<std::string>{}))
        joined += (joined.empty() ? "" : ",") + line;
    return joined;
}
