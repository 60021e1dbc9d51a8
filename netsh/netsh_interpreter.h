#pragma once

#include <string>
#include <vector>

#include "sim/machine_state.h"

namespace netsh {

// What one command line did: its answer, and whether it was carried out.
struct LineResult {
    bool ok = true;
    std::string message;  // empty, or netsh's answer to the command
};

// Carries out netsh commands on a simulated PC: the interface ip address, dns and wins
// commands and the firewall's allowed programs. Keeps the registry's copy of the settings
// in step after each change.
class NetshInterpreter {
public:
    explicit NetshInterpreter(platform::sim::MachineState& state) : state_(state) {}

    // One command, its words as netsh takes them ("interface", "ip", "set", "address", ...).
    LineResult execute(const std::vector<std::string>& words);

private:
    LineResult interfaceIp(const std::vector<std::string>& words);
    LineResult firewall(const std::vector<std::string>& words);

    platform::sim::MachineState& state_;
};

// A script run: lines carried out in order until one fails, each echoed with its answer into
// the output text; "set file open NAME" (not echoed) chooses the output file.
struct ScriptRun {
    std::string output;          // what netsh writes into the output file
    std::string outputFileName;  // from "set file open", empty when none
    bool failed = false;
};

ScriptRun runScript(platform::sim::MachineState& state, const std::string& script);

inline constexpr const char* kAccessDenied = "Unable to access configuration";

}  // namespace netsh
