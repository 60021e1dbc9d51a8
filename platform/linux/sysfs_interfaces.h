#pragma once

#include <filesystem>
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

// The Ethernet-type interfaces under classNet (normally /sys/class/net), by name.
std::vector<SysfsInterface> readSysfsInterfaces(const std::filesystem::path& classNet);

// The device instance identifier a Windows PC would give such an adapter.
std::string instanceIdOf(const SysfsInterface& interface);

}  // namespace platform
