/*
 * Builds a named profile's simulated machine from its JSON file and caches it, so each name is
 * parsed once per process.
 */
#pragma once

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include <nlohmann/json.hpp>

#include "sim/machine_builder.h"

// The simulated PC of a shipped profile, built once per run.
inline const platform::sim::MachineState& profileMachine(const std::string& name)
{
    static std::map<std::string, platform::sim::MachineState> machines;
    auto it = machines.find(name);
    if (it == machines.end()) {
        std::ifstream in(std::filesystem::path(OSTSETUP_PROFILES_DIR) / (name + ".json"));
        it = machines.emplace(name, platform::sim::buildMachine(nlohmann::json::parse(in))).first;
    }
    // The reference stays valid after later insertions, because std::map never moves its elements.
    return it->second;
}
