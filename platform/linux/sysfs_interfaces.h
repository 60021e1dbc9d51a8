#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// One Ethernet-type network interface as the kernel describes it under /sys/class/net.
struct SysfsInterface {
    std::string name;
    std::string mac;  // "00-1A-2B-3C-4D-5E"
    bool up = false;
    std::optional<bool> carrier;  // nothing when the kernel cannot tell (interface down)
    bool wireless = false;
    std::string driver;
    std::string bus;  // "PCI", "USB", or "ROOT" for a virtual interface
    unsigned vendor = 0, device = 0, subsystemVendor = 0, subsystemDevice = 0, revision = 0;
    std::string location;  // bus address, "0000:00:03.0"
};

// The kernel driver of an interface by name ("veth", "dummy", "e1000e"), empty when unknown.
using DriverQuery = std::function<std::string(const std::string& name)>;
std::string kernelDriverOf(const std::string& name);

// Whether the interface named under classNet is a network adapter of the PC: a physical Ethernet
// or wireless device, or a veth that stands alone (the link a lab or a test gives the PC). Bridges
// and their ports, bonds and their members, VLANs, macvlans, tunnels, taps, dummies and the
// container side of a bridge are not: a router is never reached through them on its own.
bool isNetworkAdapter(const std::filesystem::path& classNet, const std::string& name,
                      const DriverQuery& driverOf = kernelDriverOf);

// The network adapters under classNet (normally /sys/class/net), by name.
std::vector<SysfsInterface> readSysfsInterfaces(const std::filesystem::path& classNet,
                                                const DriverQuery& driverOf = kernelDriverOf);

// The device instance identifier a Windows PC would give such an adapter.
std::string instanceIdOf(const SysfsInterface& interface);

}  // namespace platform
