#pragma once

#include <optional>
#include <string>
#include <vector>

#include "linux/network_manager.h"
#include "sim/machine_state.h"

namespace netsh {

using platform::nm::Ipv4Config;

// The same settings as the interpreter's adapter, so that one interpreter serves both PCs.
platform::sim::SimAdapter adapterOf(const std::string& name, const Ipv4Config& config);
Ipv4Config configOf(const platform::sim::SimAdapter& adapter);

}  // namespace netsh
