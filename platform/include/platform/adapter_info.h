#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// Adapter types as the host's adapter table reports them.
inline constexpr unsigned kAdapterTypeOther = 1;
inline constexpr unsigned kAdapterTypeEthernet = 6;
inline constexpr unsigned kAdapterTypeLoopback = 24;
inline constexpr unsigned kAdapterTypeWireless = 71;

struct AddressAndMask {
    std::string address;  // dotted decimal
    std::string mask;
    bool operator==(const AddressAndMask&) const = default;
};

// One network adapter with its IPv4 configuration. An adapter without an address still has one
// entry, "0.0.0.0" / "0.0.0.0", as the host's adapter table shows it.
struct AdapterInfo {
    std::string name;         // the key other components use to name the adapter
    std::string description;
    unsigned type = kAdapterTypeOther;
    std::vector<std::uint8_t> hardwareAddress;
    std::vector<AddressAndMask> addresses;
    std::vector<AddressAndMask> gateways;
    bool dhcpEnabled = false;
    std::string dhcpServer;
    std::string primaryWins;
    std::string secondaryWins;
};

}  // namespace platform
