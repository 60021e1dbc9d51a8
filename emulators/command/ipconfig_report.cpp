/*
 * Renders a simulated machine's TCP/IP settings as ipconfig text with CRLF line ends: an optional
 * host block, then one block per adapter in the order the state holds them. Host values come from
 * networkParamsView and each adapter's addresses from ipHelperView. The line helper gives every
 * label and value pair the same dotted padding.
 */
#include "ipconfig_report.h"

#include <sstream>

#include "sim/tcpip_view.h"

namespace command {

namespace {

// Example: "Host Name" with its eight-space indent is 17 characters; a space or a dot is added
// depending on whether the length is odd or even, up to 44, and the trailing space is dropped, so
// a short label ends in a dot at 43 characters.
void line(std::ostringstream& out, const std::string& label, const std::string& value)
{
    // Labels are padded with ". " to a fixed column, as the host's tool does.
    std::string padded = "        " + label;
    while (padded.size() < 44)
        padded += padded.size() % 2 == 0 ? "." : " ";
    if (padded.back() == ' ')
        padded.pop_back();
    out << padded << " : " << value << "\r\n";
}

}  // namespace

std::string ipconfigReport(const platform::sim::MachineState& state, bool all)
{
    std::ostringstream out;
    const auto params = platform::sim::networkParamsView(state);
    out << "\r\nIP Configuration\r\n\r\n";
    if (all) {
        line(out, "Host Name", params.hostName);
        line(out, "DNS Servers", params.dnsServers.empty() ? "" : params.dnsServers.front());
        for (std::size_t i = 1; i < params.dnsServers.size(); ++i)
            out << std::string(47, ' ') << params.dnsServers[i] << "\r\n";
        line(out, "DNS Enabled for NetBIOS", params.enableDns ? "Yes" : "No");
        out << "\r\n";
    }
    for (std::size_t i = 0; i < state.adapters.size(); ++i) {
        const auto& adapter = state.adapters[i];
        const auto view = platform::sim::ipHelperView(adapter);
        // platformId 2 heads each block with the adapter's connection name; any other platform
        // numbers the adapters from 0 instead.
        out << (state.os.platformId == 2 ? "Ethernet adapter " + adapter.connectionName + ":" : std::to_string(i) + " Ethernet adapter :")
            << "\r\n\r\n";
        // A disconnected adapter prints only its media state and none of its addresses.
        if (!adapter.mediaConnected) {
            line(out, "Media State", "Media disconnected");
            out << "\r\n";
            continue;
        }
        if (all) {
            line(out, "Description", adapter.description);
            line(out, "Physical Address", adapter.mac);
            line(out, "DHCP Enabled", adapter.dhcp ? "Yes" : "No");
        }
        // Only the first address, mask and gateway are shown; front() requires ipHelperView to
        // give at least one of each for a connected adapter.
        line(out, "IP Address", view.addresses.front().address);
        line(out, "Subnet Mask", view.addresses.front().mask);
        line(out, "Default Gateway", view.gateways.front().address == "0.0.0.0" ? "" : view.gateways.front().address);
        if (all && adapter.dhcp)
            line(out, "DHCP Server", view.dhcpServer);
        out << "\r\n";
    }
    return out.str();
}

}  // namespace command
