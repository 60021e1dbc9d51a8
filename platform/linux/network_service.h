#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// What the desktop's network service knows of one adapter beyond the kernel's view.
struct ServiceAdapter {
    std::string name;  // the interface
    bool dhcp = false;
    std::string dhcpServer;
    std::int64_t leaseObtained = 0;  // seconds since the epoch; 0 when unknown
    std::int64_t leaseExpires = 0;
    std::vector<std::string> nameServers;
};

// A dial-up entry the service keeps (PPPoE or VPN); never its secrets.
struct ServiceDialEntry {
    std::string name;
    std::string type;  // "PPPoE" or "vpn"
    std::string server;
    std::string userName;
};

// The desktop's network service (NetworkManager where it runs), as the live platform reads it.
// Nothing from a call when the service does not run.
class NetworkService {
public:
    virtual ~NetworkService() = default;
    virtual std::optional<std::vector<ServiceAdapter>> adapters() const = 0;
    virtual std::optional<std::vector<ServiceDialEntry>> dialEntries() const = 0;
    // Whether the desktop's firewall service (firewalld) runs beside it.
    virtual bool firewallRuns() const { return false; }
};

}  // namespace platform
