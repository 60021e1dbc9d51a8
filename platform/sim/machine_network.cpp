/*
 * Answers a simulated PC's network queries from the machine state in store_, turning its adapters
 * into the views the host's IP helper calls give, and releases or renews DHCP leases. Reads go
 * through store_.tryRead and changes through store_.tryUpdate, and either failing gives nothing or
 * kErrorNotReady. A lease change sets the adapter's leaseReleased flag and then calls
 * reconcileRegistry, so the registry follows the new state.
 */
#include "machine_facilities.h"
#include "tcpip_view.h"

namespace platform::sim {

std::optional<std::vector<AdapterInfo>> MachineNetwork::adapters() const
{
    const auto state = store_.tryRead();
    // An unreadable state gives an empty optional, not an empty list, so callers can tell an
    // unready machine from one with no adapters.
    if (!state)
        return std::nullopt;
    std::vector<AdapterInfo> list;
    for (const auto& adapter : state->adapters)
        list.push_back(ipHelperView(adapter));
    return list;
}

Result<NetworkParams> MachineNetwork::networkParams() const
{
    const auto state = store_.tryRead();
    if (!state)
        return Result<NetworkParams>::failure(kErrorNotReady);
    // A nonzero failure is the error number this query is set to answer with, and it is returned
    // as is.
    if (state->network.failure != 0)
        return Result<NetworkParams>::failure(state->network.failure);
    return Result<NetworkParams>::success(networkParamsView(*state));
}

Result<std::vector<InterfaceEntry>> MachineNetwork::interfaceTable() const
{
    const auto state = store_.tryRead();
    if (!state)
        return Result<std::vector<InterfaceEntry>>::failure(kErrorNotReady);
    std::vector<InterfaceEntry> table;
    for (const auto& adapter : state->adapters)
        table.push_back({adapter.index, interfaceName(adapter)});
    return Result<std::vector<InterfaceEntry>>::success(std::move(table));
}

unsigned MachineNetwork::releaseLease(const InterfaceEntry& entry) { return lease(entry, false); }
unsigned MachineNetwork::renewLease(const InterfaceEntry& entry) { return lease(entry, true); }

unsigned MachineNetwork::lease(const InterfaceEntry& entry, bool renew)
{
    unsigned result = kErrorSuccess;
    const bool done = store_.tryUpdate([&](MachineState& state) {
        for (auto& adapter : state.adapters) {
            // Index and name must both match, so an entry whose index now belongs to another
            // adapter finds nothing.
            if (adapter.index != entry.index || interfaceName(adapter) != entry.name)
                continue;
            // Refused with kErrorGenFailure: an adapter without DHCP; on renew, one flagged
            // renewFails, with its media disconnected, or with no DHCP server address; on release,
            // one flagged releaseFails.
            if (!adapter.dhcp || (renew ? adapter.renewFails || !adapter.mediaConnected : adapter.releaseFails) ||
                (renew && (!adapter.dhcpServer || adapter.dhcpServer->address.empty()))) {
                result = kErrorGenFailure;
                return;
            }
            adapter.leaseReleased = !renew;
            reconcileRegistry(state);
            return;
        }
        // Reached only when no adapter matched the entry.
        result = kErrorInvalidParameter;
    });
    return done ? result : kErrorNotReady;
}

}  // namespace platform::sim
