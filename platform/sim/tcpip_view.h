#pragma once

#include <string>
#include <vector>

#include "machine_state.h"
#include "platform/adapter_info.h"
#include "platform/network.h"

namespace platform::sim {

// What the host reports for one adapter: its own settings, or what its lease gave it.
AdapterInfo ipHelperView(const SimAdapter& adapter);
std::vector<std::string> effectiveDns(const SimAdapter& adapter);
NetworkParams networkParamsView(const MachineState& state);
std::string interfaceName(const SimAdapter& adapter);

// Brings the registry's copy of every adapter's TCP/IP settings in line with the adapters, as
// the host does after each change. The legacy stack of Windows 9x reads its registry only at
// start, so its values are left as they are.
void reconcileRegistry(MachineState& state);

inline constexpr const char* kTcpipInterfacesKey = "SYSTEM\\CurrentControlSet\\Services\\Tcpip\\Parameters\\Interfaces\\";

}  // namespace platform::sim
