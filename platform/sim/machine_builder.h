#pragma once

#include <nlohmann/json.hpp>

#include "machine_state.h"

namespace platform::sim {

// Builds a whole consistent machine from a short description: the operating system ("xp",
// "vista", "2000", "98" or explicit numbers), the adapters with their settings, cable and DHCP
// server, the firewall, phone book, browser settings and stand-in switches. Everything not
// described gets a plausible default; the registry trees, devices, driver answers and MS-DOS
// device names are derived so that they agree with each other as on a real PC.
// Throws std::invalid_argument (or a JSON exception) on a description it cannot follow.
MachineState buildMachine(const nlohmann::json& description);

}  // namespace platform::sim
