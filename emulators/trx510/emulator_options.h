#pragma once

#include <optional>
#include <string>
#include <vector>

#include "router_config.h"

// The command line of trx510-emu. Options after --config override what the file says.
struct EmulatorOptions {
    bool help = false;
    bool version = false;
    std::string adapter;
    std::string configPath;
    std::string statePath;
    std::string wanAdapter;  // forwarding follows the WAN state when given
    std::optional<std::string> mac;
    std::optional<std::string> name;
    std::optional<std::string> password;
    std::optional<std::vector<std::uint8_t>> groups;
    std::optional<unsigned> restartSeconds;
    bool silent = false;
    std::optional<unsigned> delayMs;
    std::optional<unsigned> dropEvery;
    bool duplicate = false;
};

// The options, or an error message for a usage error.
struct ParsedOptions {
    EmulatorOptions options;
    std::string error;
};
ParsedOptions parseEmulatorOptions(const std::vector<std::string>& arguments);

// Puts the command-line overrides into the configuration; an error message when a value is
// unusable.
std::string applyOverrides(const EmulatorOptions& options, RouterConfig& config);

// The one line for a usage error: the error, then where the help is.
std::string emulatorUsageLine(const std::string& error);

extern const char* const kEmulatorUsage;
