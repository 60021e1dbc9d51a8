#pragma once

#include <string>

#include "sim/machine_state.h"

namespace command {

// What "ipconfig /all" prints on the machine: the host block, then one block per adapter.
std::string ipconfigReport(const platform::sim::MachineState& state, bool all);

}  // namespace command
