/*
 * Gives tests a simulated machine on disk. The constructor makes a unique temporary directory and
 * stores there the machine built from a description, store() and state() reopen that directory on
 * each call, and the destructor deletes it.
 */
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "sim/machine_builder.h"
#include "sim/machine_store.h"
#include "sim/machine_system.h"

// A simulated PC in a fresh temporary directory, made from a short description and removed
// with the object.
class TempMachine {
public:
    explicit TempMachine(const nlohmann::json& description)
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "simpc-test-XXXXXX").string();
        // mkdtemp returns nullptr on failure, leaving no directory to use.
        if (::mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("no temporary directory");
        directory_ = pattern;
        platform::sim::MachineStore::create(directory_, platform::sim::buildMachine(description));
    }
    ~TempMachine()
    {
        std::error_code ignored;
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::filesystem::remove_all(directory_, ignored);
    }
    // Copying is removed so that two objects never delete the same directory.
    TempMachine(const TempMachine&) = delete;
    TempMachine& operator=(const TempMachine&) = delete;

    const std::filesystem::path& directory() const { return directory_; }
    platform::sim::MachineStore store() const { return platform::sim::MachineStore(directory_); }
    platform::sim::MachineState state() const { return *store().read(); }

private:
    std::filesystem::path directory_;
};

// The description of the shipped profile of that name.
inline nlohmann::json profile(const std::string& name)
{
    std::ifstream in(std::filesystem::path(OSTSETUP_PROFILES_DIR) / (name + ".json"));
    return nlohmann::json::parse(in);
}
