#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/adapter_info.h"
#include "platform/result.h"

namespace platform {

// The host-wide TCP/IP parameters.
struct NetworkParams {
    std::string hostName;
    std::string domainName;
    std::vector<std::string> dnsServers;
    bool enableDns = false;  // name resolution through DNS for NetBIOS names
};

// One entry of the interface table: the index and the interface name, which ends with the
// adapter name.
struct InterfaceEntry {
    std::uint32_t index = 0;
    std::string name;
};

// The IPv4 view of the host's adapters.
class Network {
public:
    virtual ~Network() = default;

    // The adapter table, or nothing when the host cannot report it.
    virtual std::optional<std::vector<AdapterInfo>> adapters() const = 0;
    virtual Result<NetworkParams> networkParams() const = 0;
    virtual Result<std::vector<InterfaceEntry>> interfaceTable() const = 0;

    // Give up or renew the DHCP lease of one interface; kErrorSuccess when done.
    virtual unsigned releaseLease(const InterfaceEntry& entry) = 0;
    virtual unsigned renewLease(const InterfaceEntry& entry) = 0;
};

}  // namespace platform
