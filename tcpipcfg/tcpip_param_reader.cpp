/*
 * Fills a TcpipParam for one adapter from the host's network parameters, the platform adapter list
 * and the TCP/IP registry keys, with rules that differ by host generation. NT-family hosts match
 * the adapter by name; other hosts compare the DriverDesc of its Class\Net key with each adapter
 * description. DNS entries come from the per-adapter NameServer or DhcpNameServer value, falling
 * back to the host's first DNS server, while address, mask, gateway and WINS come from the adapter
 * record. The address source is settled in several steps that override one another, so their order
 * matters.
 */
#include "tcpip_param_reader.h"

#include <cstdio>
#include <cstring>

#include "host_generation.h"
#include "name_server_text.h"
#include "platform/system.h"

namespace tavcor {

namespace {

using platform::RegistryRoot;

constexpr std::size_t kNameServerBuffer = 512;
// readTcpipParam cuts the name server list to 255 characters before splitting it into the two DNS
// fields.
constexpr std::size_t kNameServerText = 256;
constexpr const char* kAnyAddress = "0.0.0.0";

// A registry value read as text the way a fixed buffer would take it: up to the first NUL and
// at most bufferSize - 1 bytes.
std::optional<std::string> readText(platform::System& system, const std::string& path, const std::string& name,
                                    std::size_t bufferSize)
{
    const auto value = system.registry().readValue(RegistryRoot::LocalMachine, path, name);
    if (!value)
        return std::nullopt;
    const auto& data = value.value.data;
    std::string text(data.begin(), data.end());
    // Stops at the first NUL, dropping the terminator a REG_SZ value carries and anything after
    // it.
    text = text.substr(0, text.find('\0'));
    return text.substr(0, bufferSize - 1);
}

std::string driverDescription(platform::System& system, const std::string& adapterName)
{
    const auto text = readText(system, "SYSTEM\\CurrentControlSet\\Services\\Class\\Net\\" + adapterName,
                               "DriverDesc", kNameServerBuffer);
    // An empty description, or one starting with ',', counts as none.
    if (!text || text->empty() || text->front() == ',')
        return {};
    return *text;
}

}  // namespace

void setAddressText(TcpipAddressText& field, const std::string& text)
{
    std::memset(field, 0, sizeof field);
    // At most sizeof field - 1 bytes are copied after zeroing, so the field always ends in a NUL
    // and longer text is cut.
    std::memcpy(field, text.data(), std::min(text.size(), sizeof field - 1));
}

std::string addressText(const TcpipAddressText& field) { return std::string(field, strnlen(field, sizeof field)); }

std::optional<std::string> registryNameServers(platform::System& system, const std::string& adapterName)
{
    const HostGeneration host = HostGeneration::of(system.osVersion());
    // NT-family hosts read the Tcpip Interfaces key and other hosts the VxD MSTCP key, both with
    // the adapter name as the last component.
    const std::string path = (host.ntFamily ? "SYSTEM\\CurrentControlSet\\Services\\Tcpip\\Parameters\\Interfaces\\"
                                            : "SYSTEM\\CurrentControlSet\\Services\\VxD\\MSTCP\\") +
                             adapterName;
    // Without the adapter key there is no list at all, and no value is tried.
    if (!system.registry().queryKey(RegistryRoot::LocalMachine, path))
        return std::nullopt;
    // An empty "NameServer" still counts: only a missing one falls back to the DHCP list.
    auto text = readText(system, path, "NameServer", kNameServerBuffer);
    if (!text)
        text = readText(system, path, "DhcpNameServer", kNameServerBuffer);
    if (!text || text->empty() || text->front() == ',')
        return std::nullopt;
    return text;
}

int32_t readTcpipParam(platform::System& system, const std::string& adapterName, TcpipParam& out,
                       std::string* dhcpServer)
{
    const HostGeneration host = HostGeneration::of(system.osVersion());

    platform::NetworkParams params;
    if (const auto answer = system.network().networkParams(); answer) {
        params = answer.value;
        std::printf("Host Name: %s\n", params.hostName.c_str());
        std::printf("Domain Name: %s\n", params.domainName.c_str());
        std::printf("DNS Servers:\n");
        for (const auto& server : params.dnsServers)
            std::printf("\t%s\n", server.c_str());
    } else {
        // A failure only prints the error; the read goes on with default-constructed params.
        std::printf("Call to GetNetworkParams failed. Return Value: %08x\n", answer.error);
    }

    const auto adapters = system.network().adapters();
    if (!adapters)
        return TCPIP_E_ADAPTER;
    const platform::AdapterInfo* adapter = nullptr;
    const std::string description = host.ntFamily ? std::string() : driverDescription(system, adapterName);
    for (const auto& candidate : *adapters) {
        // NT-family hosts compare names and other hosts compare descriptions; the first match
        // wins.
        if (host.ntFamily ? candidate.name == adapterName : candidate.description == description) {
            adapter = &candidate;
            break;
        }
    }
    if (adapter == nullptr)
        return TCPIP_E_ADAPTER;

    TcpipParam param{};
    const std::string firstHostServer = params.dnsServers.empty() ? std::string() : params.dnsServers.front();
    // A missing list reads as empty.
    const std::string nameServers = registryNameServers(system, adapterName).value_or("").substr(0, kNameServerText - 1);
    const bool extended = dhcpServer != nullptr;
    if (!params.enableDns) {
        param.dnsSource = SOURCE_DHCP;
        setAddressText(param.dns1, firstHostServer);
    } else {
        param.dnsSource = SOURCE_STATIC;
    }
    // The basic call always takes DNS from the registry list and overrides the block above; only
    // the extended call with host DNS disabled keeps the DHCP source and host server set there.
    if (!extended || params.enableDns) {
        if (nameServers.empty()) {
            param.dnsSource = SOURCE_DHCP;
            setAddressText(param.dns1, firstHostServer);
        } else {
            const auto [dns1, dns2] = firstTwoNameServers(nameServers);
            setAddressText(param.dns1, dns1);
            setAddressText(param.dns2, dns2);
            param.dnsSource = SOURCE_STATIC;
        }
    }

    const platform::AddressAndMask first =
        adapter->addresses.empty() ? platform::AddressAndMask{} : adapter->addresses.front();
    setAddressText(param.ipAddress, first.address);
    setAddressText(param.subnetMask, first.mask);
    setAddressText(param.gateway, adapter->gateways.empty() ? std::string() : adapter->gateways.front().address);
    setAddressText(param.wins1, adapter->primaryWins == kAnyAddress ? std::string() : adapter->primaryWins);
    setAddressText(param.wins2, adapter->secondaryWins == kAnyAddress ? std::string() : adapter->secondaryWins);

    if (host.legacy()) {
        const auto configured = readText(system, "SYSTEM\\CurrentControlSet\\Services\\Class\\NetTrans\\" + adapterName,
                                         "IPAddress", kNameServerBuffer);
        param.ipSource = configured && *configured == kAnyAddress ? SOURCE_DHCP : SOURCE_STATIC;
    } else {
        param.ipSource = adapter->dhcpEnabled ? 1u : 0u;
    }
    if (extended)
        *dhcpServer = param.ipSource == 1u ? adapter->dhcpServer : "N/A";
    if (host.ntFamily)
        param.ipSource = adapter->dhcpEnabled ? SOURCE_DHCP : SOURCE_STATIC;
    if (addressText(param.ipAddress) == kAnyAddress)
        param.ipSource = SOURCE_DHCP;

    // Mask and gateway share the address source, and WINS is always reported as static.
    param.maskSource = param.ipSource;
    param.gatewaySource = param.ipSource;
    param.winsSource = SOURCE_STATIC;
    param.size = sizeof(TcpipParam);
    // out is written only here, so every failure return above leaves it untouched.
    out = param;
    return TCPIP_SUCCESS;
}

}  // namespace tavcor
