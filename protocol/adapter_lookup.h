#pragma once

#include <optional>
#include <string>
#include <vector>

#include "attribute_list.h"

namespace platform {
class System;
}

namespace vexo {

// The adapter a service binds to.
struct AdapterAddress {
    std::string ipAddress;      // dotted text of its first IPv4 address
    MacAddress hardwareAddress{};
    std::string interfaceName;  // the host interface to tie the socket to; empty when unknown
};

// Finds the adapter named adapterKey, the way the host's Windows generation identifies
// adapters: by adapter name among the Ethernet adapters on the NT family, by physical address
// in the output of "ipconfig /all" on Windows 95, 98 and Me.
std::optional<AdapterAddress> lookupAdapter(platform::System& system, const std::string& adapterKey);

// One adapter section of "ipconfig /all" output.
struct IpconfigRecord {
    std::string description;
    std::string physicalAddress;
    std::string ipAddress;
    std::string subnetMask;
};

// The adapter sections of "ipconfig /all" output, at most ten.
std::vector<IpconfigRecord> parseIpconfigAll(const std::string& text);

// The first adapter of "ipconfig /all" output whose physical address reads exactly adapterKey,
// when it has an IP address.
std::optional<AdapterAddress> adapterFromIpconfig(const std::string& text, const std::string& adapterKey);

}  // namespace vexo
