#include <stdlib.h>

#include <gtest/gtest.h>

#include <fstream>
#include <map>

#include "linux/live_hardware.h"

namespace fs = std::filesystem;
using platform::RegistryRoot;

namespace {

// A small /sys with a PCI (virtio) card, a USB wireless stick, a veth whose peer is in another
// namespace, one that is down, the loopback, and the virtual interfaces of a desktop that are no
// adapters of the PC.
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
        interface("vxh", "1", "02:00:5e:00:00:01", "0x1003", "1", {}, 5, 40);
        interface("vxd", "1", "aa:bb:cc:dd:ee:ff", "0x82", nullptr, {}, 6, 41);
        interface("lo", "772", "00:00:00:00:00:00", "0x9", "1", {}, 1, 1);

        // A bridge with a container's veth as its port (the container's end lives elsewhere).
        interface("docker0", "1", "02:42:00:00:00:01", "0x1003", "1", {}, 10, 10);
        fs::create_directories(root_ / "class/net/docker0/bridge");
        interface("veth1a2b", "1", "02:42:00:00:00:02", "0x1003", "1", {}, 11, 42);
        fs::create_directories(root_ / "class/net/veth1a2b/brport");
        link(root_ / "class/net/veth1a2b/master", root_ / "class/net/docker0");
        interface("dummy0", "1", "02:00:00:00:00:03", "0x1003", "1", {}, 12, 12);
        interface("mv0", "1", "02:00:00:00:00:04", "0x1003", "1", {}, 13, 5);  // a macvlan on vxh
        link(root_ / "class/net/mv0/lower_vxh", root_ / "class/net/vxh");
        interface("tap0", "1", "02:00:00:00:00:05", "0x1003", "0", {}, 14, 14);
        file(root_ / "class/net/tap0/tun_flags", "0x1002");
        interface("eth0.7", "1", "52:54:00:12:34:56", "0x1003", "1", {}, 15, 2);
        file(root_ / "class/net/eth0.7/uevent", "DEVTYPE=vlan");
        interface("bond0", "1", "02:00:00:00:00:06", "0x1003", "1", {}, 16, 16);
        fs::create_directories(root_ / "class/net/bond0/bonding");
        // Both ends of a veth pair in this namespace are adapters, as two PCs on one cable.
        interface("va", "1", "02:00:00:00:00:07", "0x1003", "1", {}, 17, 18);
        interface("vb", "1", "02:00:00:00:00:08", "0x1003", "1", {}, 18, 17);
    }
    ~FakeSysfs() { fs::remove_all(root_); }
    fs::path classNet() const { return root_ / "class/net"; }
    // What the kernel would answer for the drivers of the virtual interfaces.
    static std::string driverOf(const std::string& name)
    {
        static const std::map<std::string, std::string> drivers = {
            {"vxh", "veth"},     {"vxd", "veth"},   {"va", "veth"},   {"vb", "veth"},         {"veth1a2b", "veth"},
            {"docker0", "bridge"}, {"dummy0", "dummy"}, {"mv0", "macvlan"}, {"tap0", "tun"}, {"bond0", "bonding"}};
        const auto it = drivers.find(name);
        return it == drivers.end() ? std::string() : it->second;
    }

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
                   const fs::path& device, unsigned index = 0, unsigned link = 0)
    {
        const fs::path dir = root_ / "class/net" / name;
        if (index != 0) {
            file(dir / "ifindex", std::to_string(index));
            file(dir / "iflink", std::to_string(link));
        }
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
    const auto interfaces = platform::readSysfsInterfaces(sysfs.classNet(), FakeSysfs::driverOf);
    ASSERT_EQ(interfaces.size(), 6u);
    std::vector<std::string> ids;
    for (const auto& interface : interfaces)
        ids.push_back(platform::instanceIdOf(interface));
    EXPECT_EQ(ids, (std::vector<std::string>{"PCI\\VEN_1AF4&DEV_1041&SUBSYS_10411AF4&REV_01\\0000&00&03.0",
                                             "ROOT\\va_LINUX_NETWORK_ADAPTER\\0000", "ROOT\\vb_LINUX_NETWORK_ADAPTER\\0000",
                                             "ROOT\\vxd_LINUX_NETWORK_ADAPTER\\0000", "ROOT\\vxh_LINUX_NETWORK_ADAPTER\\0000",
                                             "USB\\VID_0BDA&PID_8179\\wlan0"}));
    EXPECT_EQ(interfaces[0].driver, "virtio_net");
    EXPECT_EQ(interfaces[0].mac, "52-54-00-12-34-56");
    EXPECT_FALSE(interfaces[3].carrier.has_value());
    EXPECT_TRUE(interfaces[5].wireless);
    for (const char* other : {"docker0", "veth1a2b", "dummy0", "mv0", "tap0", "eth0.7", "bond0", "lo"}) {
        SCOPED_TRACE(other);
        EXPECT_FALSE(platform::isNetworkAdapter(sysfs.classNet(), other, FakeSysfs::driverOf));
    }
}

TEST(LiveHardware, RegistryAndDriversAgreeAsAdapterDiscoveryReadsThem)
{
    FakeSysfs sysfs;
    platform::LiveHardwareSource source(sysfs.classNet(), FakeSysfs::driverOf);
    platform::LiveRegistry registry(source);
    platform::LiveDevices devices(source);

    const auto ids = devices.presentNetworkDevices().value();
    ASSERT_EQ(ids.size(), 6u);
    struct Expected {
        const char* name;
        std::uint32_t connect;
        bool wireless;
        std::uint32_t problem;
    };
    const Expected expected[] = {{"eth0", 0, false, 0}, {"va", 0, false, 0},  {"vb", 0, false, 0},
                                 {"vxd", 1, false, 22}, {"vxh", 0, false, 0}, {"wlan0", 1, true, 0}};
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
    EXPECT_EQ(registry.subkeyAt(RegistryRoot::LocalMachine, "SYSTEM\\CurrentControlSet\\Enum\\ROOT", 4).error,
              platform::kErrorNoMoreItems);
}
