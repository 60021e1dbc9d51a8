#include <stdlib.h>

#include <gtest/gtest.h>

#include <fstream>

#include "linux/live_hardware.h"

namespace fs = std::filesystem;
using platform::RegistryRoot;

namespace {

// A small /sys with a PCI (virtio) card, a USB wireless stick, a veth, an interface that is
// down, and the loopback.
class FakeSysfs {
public:
    FakeSysfs()
    {
        std::string pattern = (fs::temp_directory_path() / "sysfs-test-XXXXXX").string();
        root_ = ::mkdtemp(pattern.data());
        const fs::path pci = root_ / "devices/pci0000:00/0000:00:03.0";
        file(pci / "vendor", "0x1af4");
        file(pci / "device", "0x1041");
        file(pci / "subsystem_vendor", "0x1af4");
        file(pci / "subsystem_device", "0x1041");
        file(pci / "revision", "0x01");
        link(pci / "subsystem", root_ / "bus/pci");
        file(pci / "virtio2/uevent", "DRIVER=virtio_net");
        link(pci / "virtio2/subsystem", root_ / "bus/virtio");
        const fs::path usb = root_ / "devices/usb1/1-1";
        file(usb / "idVendor", "0bda");
        file(usb / "idProduct", "8179");
        link(usb / "subsystem", root_ / "bus/usb");
        file(usb / "1-1:1.0/uevent", "DRIVER=rtl8xxxu");
        link(usb / "1-1:1.0/subsystem", root_ / "bus/usb");

        interface("eth0", "1", "52:54:00:12:34:56", "0x1003", "1", pci / "virtio2");
        interface("wlan0", "1", "00:0f:00:aa:bb:cc", "0x1003", "0", usb / "1-1:1.0");
        fs::create_directories(root_ / "class/net/wlan0/wireless");
        interface("vxh", "1", "02:00:5e:00:00:01", "0x1003", "1", {});
        interface("ifb0", "1", "aa:bb:cc:dd:ee:ff", "0x82", nullptr, {});
        interface("lo", "772", "00:00:00:00:00:00", "0x9", "1", {});
    }
    ~FakeSysfs() { fs::remove_all(root_); }
    fs::path classNet() const { return root_ / "class/net"; }

private:
    static void file(const fs::path& path, const std::string& text)
    {
        fs::create_directories(path.parent_path());
        std::ofstream(path) << text << "\n";
    }
    static void link(const fs::path& from, const fs::path& to)
    {
        fs::create_directories(to);
        fs::create_directories(from.parent_path());
        fs::create_directory_symlink(to, from);
    }
    void interface(const std::string& name, const char* type, const char* mac, const char* flags, const char* carrier,
                   const fs::path& device)
    {
        const fs::path dir = root_ / "class/net" / name;
        file(dir / "type", type);
        file(dir / "address", mac);
        file(dir / "flags", flags);
        if (carrier != nullptr)
            file(dir / "carrier", carrier);
        if (!device.empty())
            fs::create_directory_symlink(device, dir / "device");
    }

    fs::path root_;
};

std::string text(const platform::Registry& registry, const std::string& key, const char* name)
{
    return registry.readValue(RegistryRoot::LocalMachine, key, name).value.asText().value_or("<missing>");
}

}  // namespace

TEST(LiveHardware, EthernetInterfacesBecomeDevicesWithTheirBusIdentity)
{
    FakeSysfs sysfs;
    const auto interfaces = platform::readSysfsInterfaces(sysfs.classNet());
    ASSERT_EQ(interfaces.size(), 4u);
    std::vector<std::string> ids;
    for (const auto& interface : interfaces)
        ids.push_back(platform::instanceIdOf(interface));
    EXPECT_EQ(ids, (std::vector<std::string>{"PCI\\VEN_1AF4&DEV_1041&SUBSYS_10411AF4&REV_01\\0000&00&03.0",
                                             "ROOT\\ifb0_LINUX_NETWORK_ADAPTER\\0000", "ROOT\\vxh_LINUX_NETWORK_ADAPTER\\0000",
                                             "USB\\VID_0BDA&PID_8179\\wlan0"}));
    EXPECT_EQ(interfaces[0].driver, "virtio_net");
    EXPECT_EQ(interfaces[0].mac, "52-54-00-12-34-56");
    EXPECT_FALSE(interfaces[1].carrier.has_value());
    EXPECT_TRUE(interfaces[3].wireless);
}

TEST(LiveHardware, RegistryAndDriversAgreeAsAdapterDiscoveryReadsThem)
{
    FakeSysfs sysfs;
    platform::LiveHardwareSource source(sysfs.classNet());
    platform::LiveRegistry registry(source);
    platform::LiveDevices devices(source);

    const auto ids = devices.presentNetworkDevices().value();
    ASSERT_EQ(ids.size(), 4u);
    struct Expected {
        const char* name;
        std::uint32_t connect;
        bool wireless;
        std::uint32_t problem;
    };
    const Expected expected[] = {{"eth0", 0, false, 0}, {"ifb0", 1, false, 22}, {"vxh", 0, false, 0}, {"wlan0", 1, true, 0}};
    const auto dosNames = devices.dosDeviceNames();
    for (std::size_t i = 0; i < ids.size(); ++i) {
        SCOPED_TRACE(expected[i].name);
        const std::string device = "SYSTEM\\CurrentControlSet\\Enum\\" + ids[i];
        EXPECT_EQ(text(registry, device, "Class"), "Net");
        const std::string driver = "SYSTEM\\CurrentControlSet\\Control\\Class\\" + text(registry, device, "Driver");
        EXPECT_EQ(text(registry, driver, "NetCfgInstanceId"), expected[i].name);
        EXPECT_EQ(devices.status(ids[i]).value.problem, expected[i].problem);

        // The device a link-state query opens: the first name whose first 20 characters match
        // those of the enumerator and hardware identifier.
        std::string prefix = ids[i].substr(0, std::min(ids[i].size(), ids[i].find('\\') + 1 + 17));
        std::replace(prefix.begin(), prefix.end(), '\\', '#');
        ASSERT_GE(prefix.size(), 20u);
        const auto dos = std::find_if(dosNames.begin(), dosNames.end(), [&](const std::string& n) {
            return n.size() >= 20 && platform::sim::equalsIgnoringCase(n.substr(0, 20), prefix.substr(0, 20));
        });
        ASSERT_NE(dos, dosNames.end());
        const auto connect = devices.queryDriver(*dos, platform::kOidMediaConnectStatus);
        ASSERT_TRUE(connect);
        EXPECT_EQ(connect.value.at(0), expected[i].connect);
        EXPECT_EQ(devices.queryDriver(*dos, platform::kOidSsid).ok(), expected[i].wireless);
        EXPECT_EQ(devices.queryDriver(*dos, platform::kOidMediaSupported).value.at(0), platform::kMedium8023);
    }
    const auto mac = devices.queryDriver("eth0", platform::kOidCurrentAddress);
    EXPECT_EQ(mac.value, (std::vector<std::uint8_t>{0x52, 0x54, 0x00, 0x12, 0x34, 0x56}));
    EXPECT_NE(registry.createKey(RegistryRoot::LocalMachine, "SOFTWARE\\X"), platform::kErrorSuccess);
    EXPECT_EQ(registry.subkeyAt(RegistryRoot::LocalMachine, "SYSTEM\\CurrentControlSet\\Enum\\ROOT", 2).error,
              platform::kErrorNoMoreItems);
}
