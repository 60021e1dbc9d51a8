#pragma once

#include "machine_state.h"

namespace platform::sim {

// What a restart of the PC does to its TCP/IP settings: the stack reads them again from the
// registry, so settings written there directly (the legacy stack's keys on Windows 9x, an
// adapter's interface key on the NT family) take effect, and each DHCP adapter gets a new lease.
void restartMachine(MachineState& state);

}  // namespace platform::sim
