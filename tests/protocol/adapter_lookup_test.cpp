/*
 * Tests how lookupAdapter finds an adapter's IP address and hardware address. On NT-family systems
 * it finds the adapter by exact name in the adapter table; on Windows 9x it matches
 * physical-address text in an ipconfig /all report. FakeSystem supplies the host answers; its
 * hidden command records the command line and writes the prepared report to GetMac.Tmp in the
 * current directory. parseIpconfigAll and adapterFromIpconfig are also tested on their own, and
 * the LegacyLookup fixture gives the report file a private working directory.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "adapter_lookup.h"
#include "platform/system.h"

namespace {

// A host whose answers a test sets; its hidden command writes a prepared ipconfig text.
class FakeSystem final : public platform::System {
public:
    platform::OsVersion version{platform::OsFamily::WindowsNT, 5, 1};
    std::vector<platform::AdapterInfo> adapterTable;
    std::string ipconfigOutput;
    std::vector<std::string> commands;

    platform::OsVersion osVersion() const override { return version; }
    std::optional<std::vector<platform::AdapterInfo>> adapters() const override { return adapterTable; }
    bool runHidden(const std::string& commandLine, const std::string&) override
    {
        commands.push_back(commandLine);
        // The report is written whatever the command is, relative to the current directory, which
        // is why the legacy tests change into a temporary directory.
        std::ofstream("GetMac.Tmp") << ipconfigOutput;
        return true;
    }
    void reportFileError(const std::string&, int) override {}
};

platform::AdapterInfo adapter(const std::string& name, unsigned type, const std::string& address)
{
    platform::AdapterInfo a;
    a.name = name;
    a.type = type;
    // The last hardware byte is the name's length, so "{4D36E972-E325}", with 15 characters, gives
    // the 15 checked below.
    a.hardwareAddress = {0x00, 0x0C, 0x29, 0xAB, 0xCD, static_cast<std::uint8_t>(name.size())};
    // Each adapter has two addresses, so the tests can tell that the first one is returned.
    a.addresses = {{address, "255.255.255.0"}, {"198.51.100.9", "255.255.255.0"}};
    return a;
}

TEST(AdapterLookup, NtFamilyMatchesEthernetAdaptersByExactName)
{
    FakeSystem system;
    system.adapterTable = {adapter("{4D36E972}", platform::kAdapterTypeWireless, "192.0.2.5"),
                           adapter("{4D36E972-E325}", platform::kAdapterTypeEthernet, "192.0.2.7")};

    const auto found = vexo::lookupAdapter(system, "{4D36E972-E325}");
    ASSERT_TRUE(found);
    EXPECT_EQ(found->ipAddress, "192.0.2.7");  // the first address
    EXPECT_EQ(found->hardwareAddress, (vexo::MacAddress{0x00, 0x0C, 0x29, 0xAB, 0xCD, 15}));

    EXPECT_FALSE(vexo::lookupAdapter(system, "{4D36E972}"));       // not Ethernet
    EXPECT_FALSE(vexo::lookupAdapter(system, "{4d36e972-e325}"));  // names compare exactly
    EXPECT_FALSE(vexo::lookupAdapter(system, "{4D36E972-E3"));

    // NT 3.51 and a non-Windows family both give no result, even for the name that matched above.
    system.version = {platform::OsFamily::WindowsNT, 3, 51};
    EXPECT_FALSE(vexo::lookupAdapter(system, "{4D36E972-E325}"));
    system.version = {platform::OsFamily::Other, 10, 0};
    EXPECT_FALSE(vexo::lookupAdapter(system, "{4D36E972-E325}"));
}

const char* kIpconfig98 = R"(
Windows 98 IP Configuration

        Host Name . . . . . . . . . : HOMEPC
        DNS Servers . . . . . . . . : 192.0.2.1

0 Ethernet adapter :

        Description . . . . . . . . : PPP Adapter.
        Physical Address. . . . . . : 44-45-53-54-00-00
        IP Address. . . . . . . . . : 0.0.0.0
        Subnet Mask . . . . . . . . : 0.0.0.0

1 Ethernet adapter :

        Description . . . . . . . . : Realtek RTL8139(A) PCI Fast Ethernet Adapter
        Physical Address. . . . . . : 00-E0-4C-39-0A-6B
        DHCP Enabled. . . . . . . . : No
        IP Address. . . . . . . . . : 192.0.2.20
        Subnet Mask . . . . . . . . : 255.255.255.0

2 Ethernet adapter :

        Description . . . . . . . . : Dial-Up Adapter
        Physical Address. . . . . . : 00-53-45-00-00-00
)";

TEST(AdapterLookup, IpconfigTextGivesOneRecordPerAdapter)
{
    // Each Ethernet adapter header starts a record, so the three headers give three records, and
    // the dial-up block, which has no IP line, gets an empty address.
    const auto records = vexo::parseIpconfigAll(kIpconfig98);
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[1].description, "Realtek RTL8139(A) PCI Fast Ethernet Adapter");
    EXPECT_EQ(records[1].physicalAddress, "00-E0-4C-39-0A-6B");
    EXPECT_EQ(records[1].ipAddress, "192.0.2.20");
    EXPECT_EQ(records[1].subnetMask, "255.255.255.0");
    EXPECT_EQ(records[2].ipAddress, "");

    std::string many;
    for (int k = 0; k < 12; ++k)
        many += "Ethernet adapter :\nPhysical Address. . : 00-00-00-00-00-" + std::to_string(10 + k) + "\n";
    const auto capped = vexo::parseIpconfigAll(many);
    // Twelve blocks are cut to ten, and headers without a leading number still start a block; the
    // last block kept is k = 9, whose address ends in 10 + 9 = 19.
    ASSERT_EQ(capped.size(), 10u);
    EXPECT_EQ(capped.back().physicalAddress, "00-00-00-00-00-19");
}

TEST(AdapterLookup, OnlyAPhysicalAddressSpelledExactlyNamesAnAdapter)
{
    const struct {
        const char* physicalAddress;
        bool found;
    } cases[] = {
        {"00-E0-4C-39-0A-6B", true},
        {"00:e0:4c:39:0a:6b", true},
        {"00-E0-4C-39-0A-6B. . : 00-E0-4C-39-0A-6B", false},  // text after the address
        {"00-E0-4C-39-0A-6", false},
        {"00.E0.4C.39.0A.6B", false},
        {"00E04C390A6B12345", false},
    };
    for (const auto& c : cases) {
        // The address searched for is also the spelling written in the text, so each case tests
        // whether that spelling is accepted as an address at all.
        const std::string text = std::string("0 Ethernet adapter :\nPhysical Address. . : ") + c.physicalAddress +
                                 "\nIP Address. . : 192.0.2.20\n";
        const auto found = vexo::adapterFromIpconfig(text, c.physicalAddress);
        EXPECT_EQ(found.has_value(), c.found) << c.physicalAddress;
        if (found) {
            // Both the dash spelling and the lowercase colon spelling give the same six bytes.
            EXPECT_EQ(found->hardwareAddress, (vexo::MacAddress{0x00, 0xE0, 0x4C, 0x39, 0x0A, 0x6B}));
        }
    }
}

class LegacyLookup : public ::testing::Test {
protected:
    void SetUp() override
    {
        previous_ = std::filesystem::current_path();
        // The process id keeps this directory apart from that of another test process running at
        // the same time.
        dir_ = std::filesystem::temp_directory_path() / ("vexo-lookup-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_);
        std::filesystem::current_path(dir_);
    }
    void TearDown() override
    {
        // The working directory is restored before the directory is removed, so the process never
        // stays inside a deleted directory.
        std::filesystem::current_path(previous_);
        std::filesystem::remove_all(dir_);
    }
    std::filesystem::path previous_, dir_;
};

TEST_F(LegacyLookup, Windows9xFindsTheAdapterByPhysicalAddressText)
{
    FakeSystem system;
    system.version = {platform::OsFamily::Windows9x, 4, 10};
    system.ipconfigOutput = kIpconfig98;

    const auto found = vexo::lookupAdapter(system, "00-E0-4C-39-0A-6B");
    ASSERT_TRUE(found);
    EXPECT_EQ(found->ipAddress, "192.0.2.20");
    EXPECT_EQ(found->hardwareAddress, (vexo::MacAddress{0x00, 0xE0, 0x4C, 0x39, 0x0A, 0x6B}));
    // Exactly one command is run: command.com redirecting ipconfig /all into GetMac.Tmp.
    EXPECT_EQ(system.commands, std::vector<std::string>{"command.com /C ipconfig /all >GetMac.Tmp"});
    EXPECT_FALSE(std::filesystem::exists("GetMac.Tmp"));  // removed afterwards

    // The dial-up adapter has a physical address but no IP address, so it gives no result; the
    // lowercase dash spelling of the found adapter's address also finds nothing against the
    // report's uppercase line.
    EXPECT_FALSE(vexo::lookupAdapter(system, "00-53-45-00-00-00"));  // no IP address
    EXPECT_FALSE(vexo::lookupAdapter(system, "00-e0-4c-39-0a-6b"));
}

}  // namespace
