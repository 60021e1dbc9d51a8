// Adapter discovery, link state, phone book and host checks on simulated PCs.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <memory>

#include "netinspect/adapter_inspector.h"
#include "netinspect/network_check.h"
#include "netinspect/phone_book.h"
#include "network_namespace.h"
#include "sim/machine_system.h"
#include "temp_machine.h"

namespace {

using nlohmann::json;

json adapter(const std::string& id, json more)
{
    more["id"] = id;
    return more;
}

struct Machine {
    explicit Machine(const json& description)
        : temp(description), system(temp.directory())
    {
    }
    TempMachine temp;
    platform::sim::MachineSystem system;
};

bool contains(const std::vector<std::string>& list, const std::string& item)
{
    return std::find(list.begin(), list.end(), item) != list.end();
}

TEST(AdapterInspector, DiscoveryKeepsPresentWorkingAdaptersByBusRules)
{
    Machine m({{"os", "xp"},
               {"wanMiniport", true},
               {"adapters",
                json::array({adapter("{PCI-WIRED}", {{"bus", "PCI"}}),
                             adapter("{USB-WIRED}", {{"bus", "USB"}, {"hardwareId", "VID_0B95&PID_7720"}}),
                             adapter("{ROOT-VIRTUAL}", {{"bus", "ROOT"}, {"hardwareId", "VMNET_ADAPTER"}}),
                             adapter("{DISABLED}", {{"disabled", true}, {"hardwareId", "VEN_8086&DEV_100E"}}),
                             adapter("{HIDDEN}", {{"hidden", true}, {"hardwareId", "VEN_8086&DEV_1229"}}),
                             adapter("{BLUETOOTH}", {{"bus", "BLUETOOTH"}, {"hardwareId", "BT_PAN"}}),
                             adapter("{GONE}", {{"present", false}, {"hardwareId", "VEN_1106&DEV_3065"}})})}});
    // The USB adapter's driver reports a medium that the medium check would refuse.
    m.temp.store().update([](platform::sim::MachineState& state) {
        for (auto& device : state.devices)
            if (device.adapter == "{USB-WIRED}")
                device.medium = platform::kMediumWan;
    });
    CAdapterInspector inspector(m.system);
    ASSERT_EQ(inspector.DiscoverAdapters(), 1);
    ASSERT_EQ(inspector.presentDevicePaths.size(), inspector.presentAdapterIds.size());
    EXPECT_TRUE(contains(inspector.registryAdapterIds, "{DISABLED}"));  // known to the registry...
    const auto& present = inspector.presentAdapterIds;
    EXPECT_TRUE(contains(present, "{PCI-WIRED}"));
    EXPECT_TRUE(contains(present, "{USB-WIRED}"));       // no medium check for USB
    EXPECT_TRUE(contains(present, "{ROOT-VIRTUAL}"));    // ROOT through the medium check (802.3)
    EXPECT_FALSE(contains(present, "{DISABLED}"));       // ...but not working
    EXPECT_FALSE(contains(present, "{HIDDEN}"));
    EXPECT_FALSE(contains(present, "{BLUETOOTH}"));
    EXPECT_FALSE(contains(present, "{GONE}"));
    EXPECT_FALSE(contains(present, "{3E1A8B62-7D4C-4F0E-8A21-00000000A0A0}"));  // ROOT, WAN medium
}

TEST(AdapterInspector, DevicePathsMatchInstanceIdentifiersInAnyCase)
{
    Machine m(json{{"os", "xp"}, {"adapters", json::array({adapter("{A}", {{"hardwareId", "VEN_10EC&DEV_8139"}})})}});
    // The device manager reports the instance in lower case; the registry key keeps upper case.
    m.temp.store().update([](platform::sim::MachineState& state) {
        auto& id = state.devices.front().instanceId;
        std::transform(id.begin(), id.end(), id.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    });
    CAdapterInspector inspector(m.system);
    inspector.DiscoverAdapters();
    const std::string path = "SYSTEM\\CurrentControlSet\\Enum\\PCI\\VEN_10EC&DEV_8139\\4&1A2B3C4D&0&08";
    ASSERT_EQ(inspector.presentDevicePaths, std::vector<std::string>{path});
    EXPECT_EQ(CAdapterInspector::DeviceNameForPath(path), "PCI#VEN_10EC&DEV_8139");
    EXPECT_EQ(CAdapterInspector::DeviceNameForPath("SYSTEM\\CurrentControlSet\\Enum\\NOSEPARATORATALLHERE"),
              "NOSEPARATORATALLH");
}

TEST(AdapterInspector, LinkStates)
{
    struct Case {
        const char* name;
        const char* os;
        json adapter;
        int state;
        const char* mac;
    };
    const Case cases[] = {
        {"wired, cable in", "xp", {{"mac", "00-0C-29-AA-BB-CC"}}, kLinkWiredConnected, "00:0C:29:AA:BB:CC"},
        {"wired, cable out", "xp", {{"cable", "unplugged"}}, kLinkWiredUnplugged, ""},
        {"wireless on XP, by its network name", "xp", {{"kind", "wireless"}}, kLinkWirelessConnected, ""},
        {"wireless on Vista, disconnected: the native query tells", "vista",
         {{"kind", "wireless"}, {"cable", "unplugged"}}, kLinkWirelessDisconnected, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Machine m({{"os", c.os}, {"adapters", json::array({adapter("{A}", c.adapter)})}});
        CAdapterInspector inspector(m.system);
        inspector.DiscoverAdapters();
        ASSERT_EQ(inspector.presentDevicePaths.size(), 1u);
        EXPECT_EQ(inspector.QueryLinkState(CAdapterInspector::DeviceNameForPath(inspector.presentDevicePaths[0])),
                  c.state);
        EXPECT_EQ(inspector.macCloneAddress, c.mac);
    }
    Machine m({{"os", "xp"}, {"adapters", json::array({adapter("{A}", {})})}});
    CAdapterInspector inspector(m.system);
    EXPECT_EQ(inspector.QueryLinkState("PCI#VEN_FFFF&DEV_FFFF"), kLinkNoDevice);  // never a wired adapter
    EXPECT_EQ(inspector.macCloneAddress, "");
}

TEST(PhoneBook, AccountsOfTheLastPppoeAndVpnEntries)
{
    Machine empty(json{{"os", "xp"}});
    CPhoneBook none(empty.system);
    EXPECT_EQ(none.pppoeFound, 0);
    EXPECT_EQ(none.vpnFound, 0);
    EXPECT_EQ(none.pppoeUser, "");
    EXPECT_EQ(none.vpnAddress, "");

    Machine m({{"os", "xp"},
               {"phoneBook",
                json::array({{{"name", "Old DSL"}, {"deviceType", "PPPoE"}, {"userName", "old"}, {"password", "o"}},
                             {{"name", "Office"}, {"deviceType", "VPN"}, {"phoneNumber", "vpn.example"},
                              {"userName", "jane"}, {"password", "v"}, {"dns", "198.51.100.53"}},
                             {{"name", "Modem"}, {"deviceType", "modem"}, {"userName", "ignored"}},
                             {{"name", "New DSL"}, {"deviceType", "pppoe"}, {"userName", "new"}, {"password", "n"}}})}});
    CPhoneBook book(m.system);
    EXPECT_EQ(book.pppoeFound, 1);
    EXPECT_EQ(book.pppoeUser, "new");
    EXPECT_EQ(book.pppoePassword, "n");
    EXPECT_EQ(book.vpnFound, 1);
    EXPECT_EQ(book.vpnUser, "jane");
    EXPECT_EQ(book.vpnServer, "vpn.example");
    EXPECT_EQ(book.vpnAddress, "0.0.0.0");
    EXPECT_EQ(book.vpnDns, "198.51.100.53");
}

// The checks through the library, loaded by name from OSTSETUP_MODULE_PATH.
class NetworkCheckOnMachine : public ::testing::Test {
protected:
    void use(const json& description)
    {
        machine_ = std::make_unique<TempMachine>(description);
        ::setenv("OSTSETUP_MACHINE", machine_->directory().c_str(), 1);
        ::setenv("OSTSETUP_MODULE_PATH", TAVCOR_DIR, 1);
        ::setenv("OSTSETUP_STANDINS", STANDINS_DIR, 1);
    }
    std::size_t commandsRun() const { return machine_->store().log().size(); }
    std::unique_ptr<TempMachine> machine_;
};

TEST_F(NetworkCheckOnMachine, ChecksOfAnAutomaticAndAStaticAdapter)
{
    // One process has one host: the library reads OSTSETUP_MACHINE once, so one machine here.
    use({{"os", "xp"},
         {"adapters", json::array({adapter("{AUTO}", {{"dhcp", true},
                                                      {"dns", json::array()},
                                                      {"dhcpServer", {{"server", "192.0.2.1"},
                                                                      {"address", "192.0.2.77"},
                                                                      {"mask", "255.255.255.0"}}}}),
                                   adapter("{STATIC}", {{"dhcp", false},
                                                        {"address", "192.0.2.1"},
                                                        {"gateway", "192.0.2.2"},
                                                        {"dhcpServer", {{"server", "192.0.2.2"},
                                                                        {"address", "192.0.2.88"},
                                                                        {"mask", "255.255.255.0"},
                                                                        {"gateway", "192.0.2.2"}}}})})},
         {"internet", {{"flags", 1}, {"proxyServer", "proxy.example:8080"}}}});
    CNetworkCheck check("{AUTO}");
    ASSERT_TRUE(check.bound());
    const std::size_t before = commandsRun();
    EXPECT_EQ(check.IsDhcp(), 1);
    EXPECT_EQ(check.SwitchToDhcp(), 1);
    EXPECT_EQ(commandsRun(), before);  // no netsh
    EXPECT_EQ(check.HasUsableAddress(), 0);  // automatic, and the lease gave no gateway
    EXPECT_EQ(check.CheckGateway(), 0);
    EXPECT_EQ(check.CheckDns(), 0);    // no first name server
    EXPECT_EQ(check.CheckProxy(), 1);  // the proxy is switched off
    EXPECT_TRUE(check.pinger().trace().empty());

    // A static adapter: its gateway (the lab's peer) answers the first way.
    CNetworkCheck other("{STATIC}");
    EXPECT_EQ(other.IsDhcp(), 0);
    EXPECT_EQ(other.HasUsableAddress(), 1);
    if (testsupport::NetworkLab::fromEnvironment()) {
        EXPECT_EQ(other.CheckGateway(), 1);
    }
    EXPECT_EQ(other.SwitchToDhcp(), TCPIP_SUCCESS);
    EXPECT_EQ(other.IsDhcp(), 1);
}

// The second name server is asked when the first gives no answer either way.
TEST_F(NetworkCheckOnMachine, TheSecondNameServerWhenTheFirstIsSilent)
{
    if (!testsupport::NetworkLab::fromEnvironment())
        GTEST_SKIP() << "needs the network namespaces of scripts/test (VEXO_TEST_PEER_NETNS unset)";
    // 192.0.2.99 is nobody on the lab's LAN; the peer, 192.0.2.2, answers.
    use({{"os", "xp"},
         {"adapters", json::array({adapter("{STATIC}", {{"dhcp", false},
                                                        {"address", "192.0.2.1"},
                                                        {"gateway", "192.0.2.2"},
                                                        {"dns", {"192.0.2.99", "192.0.2.2"}}})})}});
    CNetworkCheck check("{STATIC}");
    ASSERT_TRUE(check.bound());
    EXPECT_EQ(check.CheckDns(), 1);
    const auto& trace = check.pinger().trace();
    const auto reply = std::find_if(trace.begin(), trace.end(), [](const std::string& line) {
        return line.find("Reply[") != std::string::npos && line.find("192.0.2.2") != std::string::npos;
    });
    EXPECT_NE(reply, trace.end()) << "no reply from the second name server";
}

TEST(NetworkCheck, WithoutTheLibraryEveryCheckFails)
{
    ::setenv("OSTSETUP_MODULE_PATH", "/nonexistent", 1);
    CNetworkCheck check("{ANY}");
    EXPECT_FALSE(check.bound());
    EXPECT_EQ(check.IsDhcp(), 0);
    EXPECT_EQ(check.HasUsableAddress(), 0);
    EXPECT_EQ(check.CheckGateway(), 0);
    EXPECT_EQ(check.CheckDns(), 0);
    EXPECT_LT(check.SwitchToDhcp(), 0);
    EXPECT_EQ(check.CheckProxy(), 1);
}

}  // namespace
