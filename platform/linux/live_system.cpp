#include "live_system.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <ifaddrs.h>
#include <net/if_arp.h>
#include <netinet/in.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>

#include "platform/udp_socket.h"

namespace platform {

namespace {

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
    if (type == std::to_string(ARPHRD_LOOPBACK))
        return kAdapterTypeLoopback;
    if (type != std::to_string(ARPHRD_ETHER))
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
        if (destination != "00000000" || mask != "00000000")
            continue;
        // The table holds addresses in network byte order, printed as a host-order word.
        const auto raw = static_cast<std::uint32_t>(std::stoul(gateway, nullptr, 16));
        if (raw == 0)
            continue;
        result[iface].push_back({formatIpv4(ntohl(raw)), "255.255.255.255"});
    }
    return result;
}

}  // namespace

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
        AdapterInfo& adapter = entryFor(it->ifa_name);
        if (it->ifa_addr == nullptr || it->ifa_addr->sa_family != AF_INET)
            continue;
        sockaddr_in address{};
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
    return result;
}

bool LiveSystem::runHidden(const std::string& commandLine, const std::string& workingDirectory)
{
    // Started detached through an intermediate child, so that nothing is left to reap.
    const pid_t child = ::fork();
    if (child < 0)
        return false;
    if (child == 0) {
        if (::fork() == 0) {
            ::setsid();
            const int devnull = ::open("/dev/null", O_RDWR);
            if (devnull >= 0) {
                ::dup2(devnull, STDIN_FILENO);
                ::dup2(devnull, STDOUT_FILENO);
                ::dup2(devnull, STDERR_FILENO);
            }
            if (!workingDirectory.empty() && ::chdir(workingDirectory.c_str()) != 0)
                ::_exit(127);
            ::execl("/bin/sh", "sh", "-c", commandLine.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::_exit(0);
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void LiveSystem::reportFileError(const std::string& path, int error)
{
    std::cerr << path << ": " << std::strerror(error) << '\n';
}

}  // namespace platform
