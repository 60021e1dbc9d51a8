/*
 * Finds the interfaces whose names end with the adapter identifier and releases or renews the DHCP
 * lease of each through the platform network layer.
 */
#include "dhcp_lease.h"

#include "platform/system.h"

namespace tavcor {

int32_t changeLease(platform::System& system, const std::string& adapterName, LeaseOperation operation)
{
    constexpr std::size_t kIdentifierLength = 38;  // "{" + GUID + "}"
    auto& network = system.network();
    const auto table = network.interfaceTable();
    // When the interface table is unavailable, nothing is attempted and the result is success.
    if (!table)
        return TCPIP_SUCCESS;
    int32_t result = TCPIP_SUCCESS;
    for (const auto& entry : table.value) {
        const std::string& name = entry.name;
        // A name of 38 characters or fewer is compared whole.
        const std::string suffix = name.size() > kIdentifierLength ? name.substr(name.size() - kIdentifierLength) : name;
        if (suffix != adapterName)
            continue;
        const unsigned error = operation == LeaseOperation::Release ? network.releaseLease(entry) : network.renewLease(entry);
        // Each match overwrites the result, so the last match decides. With no match, the result
        // is success.
        result = error == platform::kErrorSuccess ? TCPIP_SUCCESS : TCPIP_E_LEASE;
    }
    return result;
}

}  // namespace tavcor
