/*
 * Converts in both directions between NetworkManager's IPv4 settings and the simulated adapter
 * that the netsh interpreter edits. Addresses and the gateway cross over only for a static
 * configuration, while an automatic one carries just its DNS list. Only the first gateway comes
 * back, and neither WINS nor the gateway metric crosses.
 */
#include "ipv4_config.h"

namespace netsh {

platform::sim::SimAdapter adapterOf(const std::string& name, const Ipv4Config& config)
{
    platform::sim::SimAdapter adapter;
    adapter.name = name;
    adapter.connectionName = name;
    adapter.dhcp = config.automatic;
    if (!config.automatic) {
        for (const auto& address : config.addresses)
            adapter.addresses.push_back({address.address, address.mask});
        if (!config.gateway.empty())
            adapter.gateways.push_back(config.gateway);
    }
    adapter.dns = config.dns;
    return adapter;
}

Ipv4Config configOf(const platform::sim::SimAdapter& adapter)
{
    Ipv4Config config;
    config.automatic = adapter.dhcp;
    if (!adapter.dhcp) {
        for (const auto& address : adapter.addresses)
            config.addresses.push_back({address.address, address.mask});
        if (!adapter.gateways.empty())
            config.gateway = adapter.gateways.front();
    }
    config.dns = adapter.dns;
    return config;
}

}  // namespace netsh
