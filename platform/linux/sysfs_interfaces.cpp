/*
 * Lists the host's network adapters from sysfs and describes each as a Windows device would be.
 * readSysfsInterfaces keeps only the entries isNetworkAdapter accepts, reads their MAC, up flag,
 * carrier and wireless state, and lets findBus walk up to the PCI or USB device for IDs, driver
 * and location; the list is sorted by name. instanceIdOf builds a Windows-style device instance ID
 * from those fields, and kernelDriverOf asks the kernel for an interface's driver through the
 * ethtool ioctl.
 */
#include "sysfs_interfaces.h"

#include <linux/ethtool.h>
#include <linux/sockios.h>
#include <net/if.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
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
    // Base 0 reads a 0x prefix as hexadecimal, but would take "0bda" as octal and stop at b, hence
    // base 16 for USB files; a missing file or unparseable text gives 0.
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
    // The last component of the subsystem link names the subsystem, such as pci or usb.
    return ec ? std::string() : target.filename().string();
}

// Walks up from the interface's device to the bus device that carries it.
void findBus(const fs::path& interfaceDir, SysfsInterface& result)
{
    // Without a device link, as for virtual interfaces, bus stays ROOT and no IDs are set.
    result.bus = "ROOT";
    std::error_code ec;
    fs::path device = fs::canonical(interfaceDir / "device", ec);
    if (ec)
        return;
    // The driver comes only from the interface's own device, not from the bus device found higher
    // up.
    if (const auto uevent = firstLine(device / "uevent"); uevent && uevent->rfind("DRIVER=", 0) == 0)
        result.driver = uevent->substr(7);
    // At most four levels are climbed; a usb node without idVendor is passed over, so the walk
    // goes on upward.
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
    // "aa:bb:cc:dd:ee:ff" becomes "AA-BB-CC-DD-EE-FF".
    std::replace(mac.begin(), mac.end(), ':', '-');
    std::transform(mac.begin(), mac.end(), mac.begin(), [](char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); });
    return mac;
}

bool present(const fs::path& path)
{
    std::error_code ec;
    // symlink_status tests the link itself, so a dangling link still counts as present.
    return fs::exists(fs::symlink_status(path, ec));
}

}  // namespace

bool isNetworkAdapter(const fs::path& classNet, const std::string& name, const DriverQuery& driverOf)
{
    const fs::path dir = classNet / name;
    if (number(dir / "type") != 1)  // Ethernet framing only: no loopback, tunnels or the like
        return false;
    // A bridge, a bond, their members, and anything another interface holds as its master.
    if (present(dir / "master") || present(dir / "bridge") || present(dir / "brport") || present(dir / "bonding") ||
        present(dir / "bonding_slave") || present(dir / "tun_flags"))
        return false;
    std::ifstream uevent(dir / "uevent");
    for (std::string line; std::getline(uevent, line);)
        if (line.rfind("DEVTYPE=", 0) == 0 && line != "DEVTYPE=wlan")  // vlan, vxlan, bridge, bond, gretap ...
            return false;
    // Anything with a device link is taken as hardware and accepted here.
    if (present(dir / "device"))
        return true;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(dir, ec))  // stacked on a lower device: macvlan, ipvlan
        if (entry.path().filename().string().rfind("lower_", 0) == 0)
            return false;
    // Of the virtual interfaces only a veth counts (dummies, ifbs and the like lead nowhere).
    return driverOf && driverOf(name) == "veth";
}

std::string kernelDriverOf(const std::string& name)
{
    // A datagram socket serves only as the handle for SIOCETHTOOL and is closed before returning.
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return {};
    ethtool_drvinfo info{};
    info.cmd = ETHTOOL_GDRVINFO;
    ifreq request{};
    // At most IFNAMSIZ - 1 bytes go into the zeroed request, so the name stays terminated even
    // when too long.
    std::strncpy(request.ifr_name, name.c_str(), IFNAMSIZ - 1);
    request.ifr_data = reinterpret_cast<char*>(&info);
    const bool ok = ::ioctl(fd, SIOCETHTOOL, &request) == 0;
    ::close(fd);
    // The driver field need not be terminated, so strnlen is bounded by its size; any failure
    // gives an empty name.
    return ok ? std::string(info.driver, ::strnlen(info.driver, sizeof info.driver)) : std::string();
}

std::vector<SysfsInterface> readSysfsInterfaces(const fs::path& classNet, const DriverQuery& driverOf)
{
    std::vector<SysfsInterface> result;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(classNet, ec)) {
        const fs::path dir = entry.path();
        if (!isNetworkAdapter(classNet, dir.filename().string(), driverOf))
            continue;
        SysfsInterface interface;
        interface.name = dir.filename().string();
        interface.mac = windowsMac(firstLine(dir / "address").value_or(""));
        // Bit 0 of flags is IFF_UP, the administrative state; carrier keeps its default when the
        // file gives no line.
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
    // Colons become ampersands: "0000:00:03.0" turns into "0000&00&03.0".
    std::string instance = interface.location.empty() ? interface.name : interface.location;
    std::replace(instance.begin(), instance.end(), ':', '&');
    if (interface.bus == "PCI") {
        // SUBSYS takes the subsystem device before the subsystem vendor: device 0x1234 of vendor
        // 0xabcd gives SUBSYS_1234ABCD.
        std::snprintf(text, sizeof text, "PCI\\VEN_%04X&DEV_%04X&SUBSYS_%04X%04X&REV_%02X\\", interface.vendor, interface.device,
                      interface.subsystemDevice, interface.subsystemVendor, interface.revision);
        return text + instance;
    }
    if (interface.bus == "USB") {
        std::snprintf(text, sizeof text, "USB\\VID_%04X&PID_%04X\\", interface.vendor, interface.device);
        // The USB ID ends with the interface name, not with the location.
        return text + interface.name;
    }
    // The interface name leads, so that the first twenty characters tell virtual adapters apart.
    return "ROOT\\" + interface.name + "_LINUX_NETWORK_ADAPTER\\0000";
}

}  // namespace platform
