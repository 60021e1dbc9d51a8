#include "machine_restart.h"

#include "platform/udp_socket.h"
#include "tcpip_view.h"

namespace platform::sim {

namespace {

std::vector<std::string> addressList(const std::string& text)
{
    std::vector<std::string> addresses;
    std::string current;
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == ',' || text[i] == ' ') {
            if (parseIpv4(current) && current != "0.0.0.0")
                addresses.push_back(current);
            current.clear();
        } else {
            current += text[i];
        }
    }
    return addresses;
}

std::vector<std::string> validOnly(const std::vector<std::string>& lines)
{
    std::vector<std::string> addresses;
    for (const auto& line : lines)
        if (parseIpv4(line) && line != "0.0.0.0")
            addresses.push_back(line);
    return addresses;
}

std::string text(const RegistryTree& tree, const std::string& key, const char* name)
{
    const auto* value = tree.get(key, name);
    // A missing value and one that is not text both give an empty string.
    return value != nullptr ? value->asText().value_or("") : "";
}

std::vector<std::string> lines(const RegistryTree& tree, const std::string& key, const char* name)
{
    const auto* value = tree.get(key, name);
    if (value == nullptr)
        return {};
    // A multi-string value is returned unfiltered; any other value is read as text and split by
    // addressList.
    if (auto list = value->asMultiText())
        return *list;
    return addressList(value->asText().value_or(""));
}

void restartNt(MachineState& state)
{
    const RegistryTree& r = state.localMachine;
    for (auto& adapter : state.adapters) {
        const std::string key = kTcpipInterfacesKey + adapter.name;
        if (r.find(key) == nullptr)
            continue;
        // EnableDHCP overrides adapter.dhcp only when it is present and a DWORD; otherwise the
        // adapter keeps its current mode.
        if (const auto* enable = r.get(key, "EnableDHCP"); enable != nullptr && enable->asDword())
            adapter.dhcp = *enable->asDword() != 0;
        if (!adapter.dhcp) {
            const auto addresses = lines(r, key, "IPAddress");
            const auto masks = lines(r, key, "SubnetMask");
            adapter.addresses.clear();
            // Addresses pair with masks by position, so the extra entries of the longer list are
            // dropped, and a pair is skipped when either part fails to parse.
            for (std::size_t i = 0; i < addresses.size() && i < masks.size(); ++i)
                if (parseIpv4(addresses[i]) && parseIpv4(masks[i]) && addresses[i] != "0.0.0.0")
                    adapter.addresses.push_back({addresses[i], masks[i]});
            adapter.gateways = validOnly(lines(r, key, "DefaultGateway"));
        } else {
            adapter.addresses.clear();
            adapter.gateways.clear();
        }
        adapter.dns = addressList(text(r, key, "NameServer"));
        adapter.wins = validOnly(lines(r, "SYSTEM\\CurrentControlSet\\Services\\NetBT\\Parameters\\Interfaces\\Tcpip_" + adapter.name,
                                       "NameServerList"));
        adapter.leaseReleased = false;
    }
    reconcileRegistry(state);
}

void restartLegacy(MachineState& state)
{
    const RegistryTree& r = state.localMachine;
    const auto dns = addressList(text(r, "SYSTEM\\CurrentControlSet\\Services\\VxD\\MSTCP", "NameServer"));
    for (auto& adapter : state.adapters) {
        const std::string key = "SYSTEM\\CurrentControlSet\\Services\\Class\\NetTrans\\" + adapter.name;
        if (r.find(key) == nullptr)
            continue;
        const std::string address = text(r, key, "IPAddress");
        const std::string mask = text(r, key, "IPMask");
        adapter.dhcp = address.empty() || address == "0.0.0.0" || !parseIpv4(address) || !parseIpv4(mask);
        adapter.addresses.clear();
        if (!adapter.dhcp)
            adapter.addresses.push_back({address, mask});
        adapter.gateways = addressList(text(r, key, "DefaultGateway"));
        adapter.wins = validOnly({text(r, key, "NameServer1"), text(r, key, "NameServer2")});
        // The legacy DNS list is machine-wide, so every adapter with a key gets the same one.
        adapter.dns = dns;
        adapter.leaseReleased = false;
    }
}

}  // namespace

void restartMachine(MachineState& state)
{
    if (state.os.platformId == 2)
        restartNt(state);
    else
        restartLegacy(state);
}

}  // namespace platform::sim
