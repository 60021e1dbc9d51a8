/*
 * Implements LiveSystem, which reports this Linux machine as Windows NT 10.0. It lists adapters by
 * combining getifaddrs, sysfs, the kernel routing table and, where present, the network service's
 * DHCP settings. It runs Windows command lines either by mapping netsh to its own companion
 * program or by translating the command with linuxCommandFor. programStandingFor is also used by
 * the shell to handle netsh the same way.
 */
#include "live_system.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if_arp.h>
#include <netinet/in.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>

#include "linux/detached_process.h"
#include "linux/sysfs_interfaces.h"
#include "linux/windows_command.h"
#include "platform/module_loader.h"
#include "platform/udp_socket.h"
#include "sim/command_line.h"

namespace platform {

namespace {

// Returns an empty string when the file is missing or empty.
std::string readFirstLine(const std::filesystem::path& path)
{
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    return line;
}

std::vector<std::uint8_t> parseHardwareAddress(const std::string& text)
{
    std::vector<std::uint8_t> bytes;
    std::istringstream in(text);
    std::string part;
    // Each colon-separated part must be one or two hex digits, or the whole result is empty.
    // "aa:bb:cc:dd:ee:ff" gives 6 bytes, and empty text gives none.
    while (std::getline(in, part, ':')) {
        if (part.empty() || part.size() > 2)
            return {};
        bytes.push_back(static_cast<std::uint8_t>(std::stoul(part, nullptr, 16)));
    }
    return bytes;
}

unsigned adapterType(const std::string& name)
{
    const std::filesystem::path dir = std::filesystem::path("/sys/class/net") / name;
    const std::string type = readFirstLine(dir / "type");
    // The sysfs type file holds an ARPHRD number. Only an Ethernet-type interface that
    // isNetworkAdapter accepts is typed further, and it counts as wireless if it has a wireless or
    // phy80211 entry.
    if (type == std::to_string(ARPHRD_LOOPBACK))
        return kAdapterTypeLoopback;
    if (type != std::to_string(ARPHRD_ETHER) || !isNetworkAdapter(dir.parent_path(), name))
        return kAdapterTypeOther;
    std::error_code ec;
    if (std::filesystem::exists(dir / "wireless", ec) || std::filesystem::exists(dir / "phy80211", ec))
        return kAdapterTypeWireless;
    return kAdapterTypeEthernet;
}

// Default gateways per interface, from the kernel's IPv4 routing table.
std::map<std::string, std::vector<AddressAndMask>> defaultGateways()
{
    std::map<std::string, std::vector<AddressAndMask>> result;
    std::ifstream in("/proc/net/route");
    std::string line;
    std::getline(in, line);  // column titles
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string iface, destination, gateway, flags, refCnt, use, metric, mask;
        if (!(fields >> iface >> destination >> gateway >> flags >> refCnt >> use >> metric >> mask))
            continue;
        // Only default routes, with both destination and mask zero, are kept.
        if (destination != "00000000" || mask != "00000000")
            continue;
        // The table holds addresses in network byte order, printed as a host-order word.
        const auto raw = static_cast<std::uint32_t>(std::stoul(gateway, nullptr, 16));
        // A zero gateway means the default route has no next hop, so it adds no entry.
        if (raw == 0)
            continue;
        // On a little-endian host, the field "0101A8C0" reads as 0x0101A8C0 and ntohl turns it
        // into 0xC0A80101. The gateway is then listed with a host mask.
        result[iface].push_back({formatIpv4(ntohl(raw)), "255.255.255.255"});
    }
    return result;
}

}  // namespace

std::filesystem::path programStandingFor(const std::vector<std::string>& arguments)
{
    // Only a command whose program base name is netsh has a companion program. Even then, the path
    // is returned only when ostsetup-netsh in the program directory is executable; otherwise it is
    // empty.
    if (arguments.empty() || sim::programBaseName(arguments.front()) != "netsh")
        return {};
    const std::filesystem::path program = programDirectory() / "ostsetup-netsh";
    return ::access(program.c_str(), X_OK) == 0 ? program : std::filesystem::path();
}

LiveSystem::LiveSystem(std::unique_ptr<NetworkService> service) : service_(std::move(service)) {}

LiveSystem::~LiveSystem() = default;

OsVersion LiveSystem::osVersion() const
{
    return {OsFamily::WindowsNT, 10, 0};
}

std::optional<std::vector<AdapterInfo>> LiveSystem::adapters() const
{
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0)
        return std::nullopt;

    std::vector<AdapterInfo> result;
    // Creates an adapter the first time its name appears and reads its type and hardware address
    // from sysfs once. Later entries with the same name reuse it.
    auto entryFor = [&result](const std::string& name) -> AdapterInfo& {
        for (auto& adapter : result)
            if (adapter.name == name)
                return adapter;
        AdapterInfo& adapter = result.emplace_back();
        adapter.name = name;
        adapter.description = name;
        adapter.type = adapterType(name);
        adapter.hardwareAddress =
            parseHardwareAddress(readFirstLine(std::filesystem::path("/sys/class/net") / name / "address"));
        return adapter;
    };

    for (const ifaddrs* it = list; it != nullptr; it = it->ifa_next) {
        // The adapter is created before the family check, so an interface with only non-IPv4
        // entries still appears.
        AdapterInfo& adapter = entryFor(it->ifa_name);
        if (it->ifa_addr == nullptr || it->ifa_addr->sa_family != AF_INET)
            continue;
        sockaddr_in address{};
        // The addresses are copied out with memcpy rather than read through a cast pointer. A
        // missing netmask leaves the mask at 0.0.0.0.
        std::memcpy(&address, it->ifa_addr, sizeof address);
        sockaddr_in mask{};
        if (it->ifa_netmask != nullptr)
            std::memcpy(&mask, it->ifa_netmask, sizeof mask);
        adapter.addresses.push_back(
            {formatIpv4(ntohl(address.sin_addr.s_addr)), formatIpv4(ntohl(mask.sin_addr.s_addr))});
    }
    ::freeifaddrs(list);

    const auto gateways = defaultGateways();
    for (auto& adapter : result) {
        if (adapter.addresses.empty())
            adapter.addresses.push_back({"0.0.0.0", "0.0.0.0"});
        if (auto it = gateways.find(adapter.name); it != gateways.end())
            adapter.gateways = it->second;
    }
    if (const auto managed = service_ ? service_->adapters() : std::nullopt) {
        for (auto& adapter : result) {
            for (const auto& known : *managed) {
                if (known.name != adapter.name)
                    continue;
                // DHCP settings come only from the network service, matched by adapter name.
                adapter.dhcpEnabled = known.dhcp;
                adapter.dhcpServer = known.dhcpServer;
            }
        }
    }
    return result;
}

bool LiveSystem::runHidden(const std::string& commandLine, const std::string& workingDirectory)
{
    auto arguments = sim::splitCommandLine(commandLine);
    // A netsh command runs the companion program with the original arguments. Any other command is
    // translated, any skipped part is reported on standard error, and its program is searched for.
    auto program = programStandingFor(arguments);
    if (program.empty()) {
        const LinuxCommand command = linuxCommandFor(arguments);
        if (!command.skipped.empty())
            std::cerr << "ostsetup: " << command.skipped << '\n';
        arguments = command.arguments;
        if (!arguments.empty())
            program = findExecutable(arguments[0]);
    }
    if (program.empty()) {
        errno = ENOENT;
        return false;
    }
    // Success means startDetached returned 0, and errno carries whatever it returned.
    const int error = startDetached(program, arguments, workingDirectory, currentEnvironment(), {});
    errno = error;
    return error == 0;
}

void LiveSystem::reportFileError(const std::string& path, int error)
{
    std::cerr << path << ": " << std::strerror(error) << '\n';
}

}  // namespace platform
