/*
 * Turns a simulated machine's adapters into what the host would report for them: per-adapter IP
 * helper records, machine-wide network parameters, and the TCP/IP and NetBT values of the local
 * machine hive. holdsLease decides throughout whether an adapter shows its lease or its own
 * settings. effectiveDns and effectiveWins let an adapter's own server list take precedence over
 * the lease's. reconcileRegistry is the only function here that writes; the views only read the
 * state.
 */
#include "tcpip_view.h"

#include <algorithm>
#include <cctype>
#include <sstream>

namespace platform::sim {

namespace {

// A lease counts only when DHCP is on, the medium is connected, a server is attached, the lease
// has not been released and the server handed out a nonempty address; if any of these fails, no
// lease values are shown.
bool holdsLease(const SimAdapter& adapter)
{
    return adapter.dhcp && adapter.mediaConnected && adapter.dhcpServer && !adapter.leaseReleased && !adapter.dhcpServer->address.empty();
}

// Keeps only the hex digits, whatever the separators, so "00:a0:c9:14:c8:29" yields twelve digits
// and six bytes; any other digit count gives an empty vector.
std::vector<std::uint8_t> macBytes(const std::string& text)
{
    std::vector<std::uint8_t> bytes;
    std::string digits;
    for (char c : text)
        if (std::isxdigit(static_cast<unsigned char>(c)))
            digits += c;
    if (digits.size() != 12)
        return bytes;
    for (std::size_t i = 0; i < digits.size(); i += 2)
        bytes.push_back(static_cast<std::uint8_t>(std::stoul(digits.substr(i, 2), nullptr, 16)));
    return bytes;
}

std::string join(const std::vector<std::string>& items, const std::string& separator)
{
    std::string text;
    for (const auto& item : items) {
        if (!text.empty())
            text += separator;
        text += item;
    }
    return text;
}

std::vector<std::string> effectiveWins(const SimAdapter& adapter)
{
    if (!adapter.wins.empty())
        return adapter.wins;
    return holdsLease(adapter) ? adapter.dhcpServer->wins : std::vector<std::string>{};
}

}  // namespace

// The adapter's own list, when set, replaces the lease's rather than adding to it; with neither,
// the result is empty.
std::vector<std::string> effectiveDns(const SimAdapter& adapter)
{
    if (!adapter.dns.empty())
        return adapter.dns;
    return holdsLease(adapter) ? adapter.dhcpServer->dns : std::vector<std::string>{};
}

std::string interfaceName(const SimAdapter& adapter) { return "\\DEVICE\\TCPIP_" + adapter.name; }

AdapterInfo ipHelperView(const SimAdapter& adapter)
{
    AdapterInfo info;
    info.name = adapter.name;
    info.description = adapter.description;
    info.type = adapter.type;
    info.hardwareAddress = macBytes(adapter.mac);
    info.dhcpEnabled = adapter.dhcp;
    // Without a medium the stack takes the adapter's addresses away until it comes back.
    if (holdsLease(adapter)) {
        const SimDhcpServer& lease = *adapter.dhcpServer;
        info.addresses.push_back({lease.address, lease.mask});
        if (!lease.gateway.empty())
            info.gateways.push_back({lease.gateway, "255.255.255.255"});
        info.dhcpServer = lease.server;
    } else if (!adapter.dhcp && adapter.mediaConnected) {
        for (const auto& address : adapter.addresses)
            info.addresses.push_back({address.address, address.mask});
        for (const auto& gateway : adapter.gateways)
            info.gateways.push_back({gateway, "255.255.255.255"});
    }
    if (info.addresses.empty())
        info.addresses.push_back({"0.0.0.0", "0.0.0.0"});
    if (info.gateways.empty())
        info.gateways.push_back({"0.0.0.0", "0.0.0.0"});
    if (info.dhcpServer.empty())
        info.dhcpServer = adapter.dhcp ? "255.255.255.255" : "";
    const auto wins = effectiveWins(adapter);
    info.primaryWins = wins.size() > 0 ? wins[0] : "0.0.0.0";
    info.secondaryWins = wins.size() > 1 ? wins[1] : "0.0.0.0";
    return info;
}

NetworkParams networkParamsView(const MachineState& state)
{
    NetworkParams params;
    params.hostName = state.network.hostName;
    params.domainName = state.network.domainName;
    params.enableDns = state.network.enableDns;
    // DNS servers of connected adapters are merged in adapter order without duplicates: lists {a,
    // b} and {b, c} give a, b, c. A disconnected adapter adds nothing.
    for (const auto& adapter : state.adapters)
        for (const auto& server : adapter.mediaConnected ? effectiveDns(adapter) : std::vector<std::string>{})
            if (std::find(params.dnsServers.begin(), params.dnsServers.end(), server) == params.dnsServers.end())
                params.dnsServers.push_back(server);
    return params;
}

void reconcileRegistry(MachineState& state)
{
    // Returns without writing unless platformId is 2 and major is at least 5.
    if (state.os.platformId != 2 || state.os.major < 5)
        return;
    RegistryTree& hklm = state.localMachine;
    const std::string tcpip = "SYSTEM\\CurrentControlSet\\Services\\Tcpip\\Parameters";
    hklm.set(tcpip, RegistryValue::text("Hostname", state.network.hostName));
    hklm.set(tcpip, RegistryValue::text("Domain", state.network.domainName));
    for (const auto& adapter : state.adapters) {
        const std::string key = kTcpipInterfacesKey + adapter.name;
        std::vector<std::string> addresses, masks, metrics;
        for (const auto& address : adapter.addresses) {
            addresses.push_back(address.address);
            masks.push_back(address.mask);
        }
        for (std::size_t i = 0; i < adapter.gateways.size(); ++i)
            metrics.push_back(std::to_string(adapter.gatewayMetric));
        if (adapter.dhcp || addresses.empty()) {
            addresses = {"0.0.0.0"};
            masks = {"0.0.0.0"};
        }
        hklm.set(key, RegistryValue::dword("EnableDHCP", adapter.dhcp ? 1 : 0));
        hklm.set(key, RegistryValue::multiText("IPAddress", addresses));
        hklm.set(key, RegistryValue::multiText("SubnetMask", masks));
        hklm.set(key, RegistryValue::multiText("DefaultGateway", adapter.dhcp ? std::vector<std::string>{} : adapter.gateways));
        hklm.set(key, RegistryValue::multiText("DefaultGatewayMetric", adapter.dhcp ? std::vector<std::string>{} : metrics));
        hklm.set(key, RegistryValue::text("NameServer", join(adapter.dns, ",")));
        const bool lease = holdsLease(adapter);
        // Without a lease, the Dhcp* values come from this fixed record, so values from an earlier
        // lease are overwritten rather than left behind.
        const SimDhcpServer none{"255.255.255.255", "0.0.0.0", "0.0.0.0", "", {}, {}, ""};
        const SimDhcpServer& given = lease ? *adapter.dhcpServer : none;
        hklm.set(key, RegistryValue::text("DhcpIPAddress", given.address));
        hklm.set(key, RegistryValue::text("DhcpSubnetMask", given.mask));
        hklm.set(key, RegistryValue::text("DhcpServer", given.server));
        hklm.set(key, RegistryValue::multiText("DhcpDefaultGateway",
                                               given.gateway.empty() ? std::vector<std::string>{} : std::vector<std::string>{given.gateway}));
        hklm.set(key, RegistryValue::text("DhcpNameServer", join(given.dns, " ")));
        hklm.set(key, RegistryValue::text("DhcpDomain", given.domain));
        hklm.set("SYSTEM\\CurrentControlSet\\Services\\NetBT\\Parameters\\Interfaces\\Tcpip_" + adapter.name,
                 RegistryValue::multiText("NameServerList", adapter.wins));
    }
}

}  // namespace platform::sim
