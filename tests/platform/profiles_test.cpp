/*
 * Builds each named profile into a temporary machine and checks, through MachineSystem, that its
 * registry, adapter list, device interface and services describe the same hardware. findNetDevices
 * walks the Enum tree by index, and expectNtConsistent follows each reported adapter to its device
 * record, Enum key, class key, DOS device name and Tcpip interface key, checking each link. The 98
 * profile is checked against the older registry layout instead. The builder test lists
 * descriptions that must be refused.
 */
#include <gtest/gtest.h>

#include "temp_machine.h"

using platform::RegistryRoot;
using platform::sim::MachineSystem;

namespace {

// An Enum key path together with its Driver value, which names the key under the Class tree.
struct DeviceKey {
    std::string path;
    std::string driver;
};

// Every key under start whose "Class" value is exactly "Net", found by walking the registry by
// index the way an enumeration does.
void findNetDevices(platform::Registry& registry, const std::string& path, std::vector<DeviceKey>& found)
{
    std::string klass, driver;
    for (std::size_t i = 0;; ++i) {
        const auto value = registry.valueAt(RegistryRoot::LocalMachine, path, i);
        if (value.error == platform::kErrorNoMoreItems)
            break;
        // ASSERT_TRUE in a helper returns only from the current call, so the failure is recorded
        // and the parent's walk of sibling keys goes on.
        ASSERT_TRUE(value) << path;
        if (value.value.name == "Class")
            klass = value.value.asText().value_or("");
        if (value.value.name == "Driver")
            driver = value.value.asText().value_or("");
    }
    // The match is exact and case-sensitive. A matching key is recorded at any depth, and its
    // subkeys are still searched.
    if (klass == "Net")
        found.push_back({path, driver});
    for (std::size_t i = 0;; ++i) {
        const auto name = registry.subkeyAt(RegistryRoot::LocalMachine, path, i);
        if (name.error == platform::kErrorNoMoreItems)
            break;
        ASSERT_TRUE(name) << path;
        findNetDevices(registry, path + "\\" + name.value, found);
    }
}

std::string text(platform::Registry& registry, const std::string& key, const std::string& name)
{
    // Gives "<missing>" both when the value is absent and when it has no text form.
    return registry.readValue(RegistryRoot::LocalMachine, key, name).value.asText().value_or("<missing>");
}

bool samePrefix(std::string a, std::string b, std::size_t length)
{
    // Strings shorter than length never match; otherwise only the first length characters are
    // compared, ignoring case.
    if (a.size() < length || b.size() < length)
        return false;
    return platform::sim::equalsIgnoringCase(a.substr(0, length), b.substr(0, length));
}

// The device name that a link-state query opens for a device key path.
std::string deviceNamePrefix(const std::string& devicePath)
{
    // 30 is the length of "SYSTEM\CurrentControlSet\Enum\", so rest starts at the bus name. For
    // "...\Enum\PCI\VEN_1234&DEV_5678&SUBSYS\3&1" the slash is at 3, so 3 + 1 + 17 = 21 characters
    // are kept, and the result is "PCI#VEN_1234&DEV_5678".
    std::string rest = devicePath.substr(30);
    const auto slash = rest.find('\\');
    rest = slash == std::string::npos ? rest.substr(0, 17) : rest.substr(0, std::min(rest.size(), slash + 1 + 17));
    for (auto& c : rest)
        if (c == '\\')
            c = '#';
    return rest;
}

void expectNtConsistent(MachineSystem& system, const platform::sim::MachineState& state)
{
    auto& registry = system.registry();
    std::vector<DeviceKey> devices;
    findNetDevices(registry, "SYSTEM\\CurrentControlSet\\Enum", devices);
    const auto adapters = system.adapters().value();
    ASSERT_FALSE(adapters.empty());
    for (const auto& adapter : adapters) {
        SCOPED_TRACE(adapter.name);
        // Each adapter name leads to its device record. The record's instance id must end some
        // Enum key, compared without case, and that key's Driver value leads to the class key
        // whose NetCfgInstanceId and DriverDesc must match the adapter.
        const auto device = std::find_if(state.devices.begin(), state.devices.end(), [&](const auto& d) { return d.adapter == adapter.name; });
        ASSERT_NE(device, state.devices.end());
        const auto key = std::find_if(devices.begin(), devices.end(), [&](const DeviceKey& k) {
            return k.path.size() >= device->instanceId.size() &&
                   platform::sim::equalsIgnoringCase(k.path.substr(k.path.size() - device->instanceId.size()), device->instanceId);
        });
        ASSERT_NE(key, devices.end()) << "no device key ends with " << device->instanceId;
        EXPECT_EQ(text(registry, "SYSTEM\\CurrentControlSet\\Control\\Class\\" + key->driver, "NetCfgInstanceId"), adapter.name);
        EXPECT_EQ(text(registry, "SYSTEM\\CurrentControlSet\\Control\\Class\\" + key->driver, "DriverDesc"), adapter.description);

        const std::string prefix = deviceNamePrefix(key->path);
        const auto dosNames = system.devices().dosDeviceNames();
        // Only the first 20 characters are compared, ignoring case. The driver query on the name
        // found must return the adapter's hardware address.
        const auto dos = std::find_if(dosNames.begin(), dosNames.end(), [&](const std::string& n) { return samePrefix(n, prefix, 20); });
        ASSERT_NE(dos, dosNames.end()) << prefix;
        const auto mac = system.devices().queryDriver(*dos, platform::kOidCurrentAddress);
        ASSERT_TRUE(mac);
        EXPECT_EQ(mac.value, adapter.hardwareAddress);
        const auto status = system.devices().status(device->instanceId);
        ASSERT_TRUE(status);
        // The device must report no problem code and must not carry the flag that hides it from
        // the device manager.
        EXPECT_EQ(status.value.problem, 0u);
        EXPECT_EQ(status.value.status & platform::kDeviceNoShowInDeviceManager, 0u);
        EXPECT_TRUE(registry.queryKey(RegistryRoot::LocalMachine,
                                      "SYSTEM\\CurrentControlSet\\Services\\Tcpip\\Parameters\\Interfaces\\" + adapter.name));
    }
}

}  // namespace

TEST(Profiles, XpHasOneStaticWiredAdapterAndItsFirewallRunning)
{
    TempMachine machine(profile("xp"));
    MachineSystem system(machine.directory());
    const auto version = system.osVersion();
    EXPECT_EQ(version.family, platform::OsFamily::WindowsNT);
    // Major times ten plus minor: 51 is version 5.1, and the 50 in the Windows 2000 test is 5.0.
    EXPECT_EQ(version.major * 10 + version.minor, 51u);
    EXPECT_EQ(system.services().state("SharedAccess").value, platform::kServiceRunning);
    const auto adapters = system.adapters().value();
    ASSERT_EQ(adapters.size(), 1u);
    EXPECT_FALSE(adapters[0].dhcpEnabled);
    EXPECT_EQ(adapters[0].type, platform::kAdapterTypeEthernet);
    EXPECT_EQ(text(system.registry(), std::string("SYSTEM\\CurrentControlSet\\Services\\Tcpip\\Parameters\\Interfaces\\") + adapters[0].name,
                   "NameServer"),
              "192.168.0.254,192.168.0.253");
    expectNtConsistent(system, machine.state());
    EXPECT_TRUE(std::filesystem::is_directory(system.operatingSystem().systemDirectory()));
}

TEST(Profiles, VistaHasAWiredAndAWirelessAdapter)
{
    TempMachine machine(profile("vista"));
    MachineSystem system(machine.directory());
    EXPECT_EQ(system.osVersion().major, 6u);
    EXPECT_EQ(system.services().state("MpsSvc").value, platform::kServiceRunning);
    // On this profile the firewall service is MpsSvc, and a state query for SharedAccess must
    // fail.
    EXPECT_FALSE(system.services().state("SharedAccess"));
    const auto adapters = system.adapters().value();
    ASSERT_EQ(adapters.size(), 2u);
    EXPECT_EQ(adapters[0].type, platform::kAdapterTypeEthernet);
    EXPECT_EQ(adapters[1].type, platform::kAdapterTypeWireless);
    expectNtConsistent(system, machine.state());
    // Descriptions carry an indirect resource reference before the plain name.
    std::vector<DeviceKey> devices;
    findNetDevices(system.registry(), "SYSTEM\\CurrentControlSet\\Enum", devices);
    const auto description = text(system.registry(), devices.at(0).path, "DeviceDesc");
    // rfind gives npos when there is no ';', and npos + 1 wraps to 0, so a description without a
    // reference is compared whole.
    EXPECT_EQ(description.substr(description.rfind(';') + 1), "PCI Gigabit Ethernet Adapter");
}

TEST(Profiles, Windows2000HasNoFirewall)
{
    TempMachine machine(profile("2000"));
    MachineSystem system(machine.directory());
    EXPECT_EQ(system.osVersion().major * 10 + system.osVersion().minor, 50u);
    EXPECT_EQ(system.services().state("SharedAccess").error, platform::kErrorServiceDoesNotExist);
    expectNtConsistent(system, machine.state());
}

TEST(Profiles, Windows98KeepsTheLegacyRegistryPaths)
{
    TempMachine machine(profile("98"));
    MachineSystem system(machine.directory());
    EXPECT_EQ(system.osVersion().family, platform::OsFamily::Windows9x);
    auto& registry = system.registry();
    std::vector<DeviceKey> devices;
    // The 9x layout keeps Enum at the root of the local machine, with class keys under
    // Services\Class.
    findNetDevices(registry, "Enum", devices);
    const auto adapters = system.adapters().value();
    ASSERT_EQ(adapters.size(), 1u);
    const auto device = std::find_if(devices.begin(), devices.end(), [](const DeviceKey& k) { return k.path.rfind("Enum\\PCI\\", 0) == 0; });
    ASSERT_NE(device, devices.end());
    const std::string driverKey = "SYSTEM\\CurrentControlSet\\Services\\Class\\" + device->driver;
    EXPECT_EQ(text(registry, driverKey, "DriverDesc"), adapters[0].description);
    // The adapter name must equal the last four characters of its class key path.
    EXPECT_EQ(driverKey.substr(driverKey.size() - 4), adapters[0].name);
    EXPECT_NE(text(registry, driverKey + "\\NDIS", "LogDriverName"), "<missing>");
    EXPECT_EQ(text(registry, "SYSTEM\\CurrentControlSet\\Services\\Class\\NetTrans\\" + adapters[0].name, "IPAddress"),
              adapters[0].addresses.at(0).address);
    EXPECT_EQ(text(registry, "SYSTEM\\CurrentControlSet\\Services\\VxD\\MSTCP", "NameServer"), "192.168.0.254");
    // The NT per-interface key must not exist in this layout.
    EXPECT_FALSE(registry.queryKey(RegistryRoot::LocalMachine, "SYSTEM\\CurrentControlSet\\Services\\Tcpip\\Parameters\\Interfaces"));
}

TEST(MachineBuilder, RefusesDescriptionsItCannotFollow)
{
    // Each description breaks one expectation: an unknown os, a bad or missing static address, an
    // unknown kind or cable state, a repeated adapter id, a name server that is no address, an
    // unknown firewall setting, or an array where an object belongs.
    const nlohmann::json bad[] = {
        {{"os", "os/2"}},
        {{"adapters", {{{"dhcp", false}, {"address", "10.0.0.300"}}}}},
        {{"adapters", {{{"dhcp", false}}}}},
        {{"adapters", {{{"kind", "carrier pigeon"}}}}},
        {{"adapters", {{{"cable", "loose"}}}}},
        {{"adapters", {{{"id", "{A}"}}, {{"id", "{A}"}}}}},
        {{"adapters", {{{"dns", {"example"}}}}}},
        {{"firewall", "maybe"}},
        nlohmann::json::array(),
    };
    for (const auto& description : bad)
        EXPECT_ANY_THROW(platform::sim::buildMachine(description)) << description.dump();
}
