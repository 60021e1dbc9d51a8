#include "sysfs_interfaces.h"

#include <algorithm>
#include <cstdio>
#include <fstream>

namespace platform {

namespace {

namespace fs = std::filesystem;

std::optional<std::string> firstLine(const fs::path& path)
{
    std::ifstream in(path);
    std::string line;
    if (!in || !std::getline(in, line))
        return std::nullopt;
    return line;
}

// PCI files write "0x1af4"; USB files write bare hexadecimal "0bda"; others are decimal.
unsigned number(const fs::path& path, int base = 0)
{
    const auto text = firstLine(path);
    if (!text)
        return 0;
    try {
        return static_cast<unsigned>(std::stoul(*text, nullptr, base));
    } catch (const std::exception&) {
        return 0;
    }
}

std::string subsystemOf(const fs::path& device)
{
    std::error_code ec;
    const auto target = fs::read_symlink(device / "subsystem", ec);
    return ec ? std::string() : target.filename().string();
}

// Walks up from the interface's device to the bus device that carries it.
void findBus(const fs::path& interfaceDir, SysfsInterface& result)
{
    result.bus = "ROOT";
    std::error_code ec;
    fs::path device = fs::canonical(interfaceDir / "device", ec);
    if (ec)
        return;
    if (const auto uevent = firstLine(device / "uevent"); uevent && uevent->rfind("DRIVER=", 0) == 0)
        result.driver = uevent->substr(7);
    for (int level = 0; level < 4 && device.has_parent_path() && device != device.root_path(); ++level) {
        const std::string subsystem = subsystemOf(device);
        if (subsystem == "pci") {
            result.bus = "PCI";
            result.vendor = number(device / "vendor");
            result.device = number(device / "device");
            result.subsystemVendor = number(device / "subsystem_vendor");
            result.subsystemDevice = number(device / "subsystem_device");
            result.revision = number(device / "revision");
            result.location = device.filename().string();
            return;
        }
        if (subsystem == "usb" && fs::exists(device / "idVendor", ec)) {
            result.bus = "USB";
            result.vendor = number(device / "idVendor", 16);
            result.device = number(device / "idProduct", 16);
            result.location = device.filename().string();
            return;
        }
        device = device.parent_path();
    }
}

std::string windowsMac(const std::string& text)
{
    std::string mac = text;
    std::replace(mac.begin(), mac.end(), ':', '-');
    std::transform(mac.begin(), mac.end(), mac.begin(), [](char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); });
    return mac;
}

}  // namespace

std::vector<SysfsInterface> readSysfsInterfaces(const fs::path& classNet)
{
    std::vector<SysfsInterface> result;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(classNet, ec)) {
        const fs::path dir = entry.path();
        if (number(dir / "type") != 1)  // Ethernet framing only: no loopback, tunnels or the like
            continue;
        SysfsInterface interface;
        interface.name = dir.filename().string();
        interface.mac = windowsMac(firstLine(dir / "address").value_or(""));
        interface.up = (number(dir / "flags") & 0x1) != 0;
        if (const auto carrier = firstLine(dir / "carrier"))
            interface.carrier = *carrier == "1";
        interface.wireless = fs::exists(dir / "wireless", ec) || fs::exists(dir / "phy80211", ec);
        findBus(dir, interface);
        result.push_back(std::move(interface));
    }
    std::sort(result.begin(), result.end(), [](const SysfsInterface& a, const SysfsInterface& b) { return a.name < b.name; });
    return result;
}

std::string instanceIdOf(const SysfsInterface& interface)
{
    char text[160];
    std::string instance = interface.location.empty() ? interface.name : interface.location;
    std::replace(instance.begin(), instance.end(), ':', '&');
    if (interface.bus == "PCI") {
        std::snprintf(text, sizeof text, "PCI\\VEN_%04X&DEV_%04X&SUBSYS_%04X%04X&REV_%02X\\", interface.vendor, interface.device,
                      interface.subsystemDevice, interface.subsystemVendor, interface.revision);
        return text + instance;
    }
    if (interface.bus == "USB") {
        std::snprintf(text, sizeof text, "USB\\VID_%04X&PID_%04X\\", interface.vendor, interface.device);
        return text + interface.name;
    }
    // The interface name leads, so that the first twenty characters tell virtual adapters apart.
    return "ROOT\\" + interface.name + "_LINUX_NETWORK_ADAPTER\\0000";
}

}  // namespace platform
