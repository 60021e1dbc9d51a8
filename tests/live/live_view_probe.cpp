// Prints what the live platform reads of this PC through NetworkManager, as JSON, for the tests
// that give it a NetworkManager of their own: per adapter the service's view, and the phone book.
#include <QCoreApplication>

#include <iostream>

#include <nlohmann/json.hpp>

#include "linux/live_system.h"
#include "linux/network_manager.h"

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    platform::LiveSystem live(std::make_unique<platform::nm::Service>());
    nlohmann::json view = {{"running", false}};
    if (const auto adapters = live.networkService()->adapters()) {
        view["running"] = true;
        for (const auto& adapter : *adapters)
            view["adapters"][adapter.name] = {{"dhcp", adapter.dhcp},
                                              {"dhcpServer", adapter.dhcpServer},
                                              {"leaseObtained", adapter.leaseObtained},
                                              {"leaseExpires", adapter.leaseExpires},
                                              {"nameServers", adapter.nameServers}};
    }
    auto& book = live.phoneBook();
    const auto names = book.entryNames();
    view["phoneBookError"] = names.error;
    for (const auto& name : names.value) {
        const auto entry = book.entry(name);
        view["phoneBook"][name] = {{"type", entry.value.deviceType},
                                   {"server", entry.value.phoneNumber},
                                   {"user", entry.value.userName},
                                   {"password", entry.value.password}};
    }
    const auto params = live.network().networkParams();
    view["dnsServers"] = params.value.dnsServers;
    std::cout << view.dump() << '\n';
    return 0;
}
