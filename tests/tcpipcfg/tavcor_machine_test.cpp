// The library's reads and writes on simulated PCs of each Windows generation.

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "dhcp_lease.h"
#include "net_adapter_registry.h"
#include "proxy_settings.h"
#include "sim/machine_system.h"
#include "tcpip_param_reader.h"
#include "tcpip_param_writer.h"
#include "temp_machine.h"

namespace {

using nlohmann::json;
using platform::RegistryRoot;
using platform::RegistryValue;

// Adapter identifier used by the reads and applies on the xp profile; xpWith also forces it onto
// its single adapter, so the same constant works for both kinds of machine.
constexpr const char* kAdapter = "{6B3F1A2C-8D4E-4F50-9A61-2B7C3D4E5F60}";

// Converts a fixed-size address field to std::string through tavcor::addressText, so EXPECT_EQ
// compares text contents rather than character pointers.
std::string text(const TcpipAddressText& field) { return tavcor::addressText(field); }

// Each test first calls make with a JSON description. That builds a TempMachine and then a
// simulated MachineSystem over the machine's directory, and every tavcor call in the test goes
// through system().
class TavcorOnMachine : public ::testing::Test {
protected:
    void make(const json& description)
    {
        // The machine is built before the system because the system is constructed from the new
        // machine's directory; calling make again, as the looped tests do, replaces both with a
        // fresh machine.
        machine_ = std::make_unique<TempMachine>(description);
        system_ = std::make_unique<platform::sim::MachineSystem>(machine_->directory());
    }
    platform::sim::MachineSystem& system() { return *system_; }
    // Writes the two name-server values of one adapter's Tcpip interface key. Both values are
    // deleted first so that every case starts from neither being present. std::nullopt then leaves
    // a value absent, while "" writes an empty text value. The NameServerSources cases rely on
    // that difference.
    void setNameServers(const std::string& adapter, std::optional<std::string> nameServer,
                        std::optional<std::string> dhcpNameServer)
    {
        const std::string key = "SYSTEM\\CurrentControlSet\\Services\\Tcpip\\Parameters\\Interfaces\\" + adapter;
        auto& registry = system().registry();
        // The key is created before anything is deleted or written, so the call also works on a
        // machine whose profile has no interface key for this adapter.
        registry.createKey(RegistryRoot::LocalMachine, key);
        registry.deleteValue(RegistryRoot::LocalMachine, key, "NameServer");
        registry.deleteValue(RegistryRoot::LocalMachine, key, "DhcpNameServer");
        if (nameServer)
            registry.writeValue(RegistryRoot::LocalMachine, key, RegistryValue::text("NameServer", *nameServer));
        if (dhcpNameServer)
            registry.writeValue(RegistryRoot::LocalMachine, key, RegistryValue::text("DhcpNameServer", *dhcpNameServer));
    }

    std::unique_ptr<TempMachine> machine_;
    std::unique_ptr<platform::sim::MachineSystem> system_;
};

// Builds an xp description with exactly one adapter and overwrites any id the caller gave with
// kAdapter. enableDns defaults to true, and only the resolution-off name-server case passes false.
json xpWith(json adapter, bool enableDns = true)
{
    adapter["id"] = kAdapter;
    return {{"os", "xp"}, {"enableDns", enableDns}, {"adapters", json::array({adapter})}};
}

TEST_F(TavcorOnMachine, ReadsTheStaticAdapterOfTheXpProfile)
{
    make(profile("xp"));
    TcpipParam p{};
    ASSERT_EQ(tavcor::readTcpipParam(system(), kAdapter, p), TCPIP_SUCCESS);
    // The reader fills in the size field itself; the test starts from a zeroed struct, so this
    // value comes from the read and not from the caller.
    EXPECT_EQ(p.size, 136u);
    EXPECT_EQ(text(p.ipAddress), "192.168.0.50");
    EXPECT_EQ(text(p.subnetMask), "255.255.255.0");
    EXPECT_EQ(text(p.gateway), "192.168.0.254");
    EXPECT_EQ(p.ipSource, SOURCE_STATIC);
    EXPECT_EQ(p.maskSource, SOURCE_STATIC);
    EXPECT_EQ(p.gatewaySource, SOURCE_STATIC);
    EXPECT_EQ(text(p.dns1), "192.168.0.254");
    EXPECT_EQ(text(p.dns2), "192.168.0.253");
    EXPECT_EQ(p.dnsSource, SOURCE_STATIC);
    EXPECT_EQ(text(p.wins1), "");
    // The WINS text is empty here, yet the source is still reported as static.
    EXPECT_EQ(p.winsSource, SOURCE_STATIC);

    TcpipParam untouched{};
    // Every byte is set to 0x5A and a copy is kept, so the memcmp can prove that a failed lookup
    // leaves the caller's struct byte-for-byte unchanged rather than partly filled.
    std::memset(&untouched, 0x5A, sizeof untouched);
    const TcpipParam before = untouched;
    EXPECT_EQ(tavcor::readTcpipParam(system(), "{NO-SUCH-ADAPTER}", untouched), TCPIP_E_ADAPTER);
    EXPECT_EQ(std::memcmp(&untouched, &before, sizeof before), 0);
}

TEST_F(TavcorOnMachine, NameServerSources)
{
    // source, dns1 and dns2 are expected from the plain read. sourceEx and dns1Ex are expected
    // from the read that also asks for the DHCP server, and the two reads differ only in the
    // resolution-off case.
    struct Case {
        const char* name;
        bool enableDns;
        std::optional<std::string> nameServer, dhcpNameServer;
        unsigned source, sourceEx;
        const char *dns1, *dns2, *dns1Ex;
    };
    // The host's own list starts with the adapter's static server 198.51.100.53.
    const Case cases[] = {
        {"registry list", true, "192.0.2.53,192.0.2.54,192.0.2.55", std::nullopt, SOURCE_STATIC, SOURCE_STATIC,
         "192.0.2.53", "192.0.2.54", "192.0.2.53"},
        {"empty NameServer is not replaced by the DHCP list", true, "", "192.0.2.99", SOURCE_DHCP, SOURCE_DHCP,
         "198.51.100.53", "", "198.51.100.53"},
        {"missing NameServer falls back to DhcpNameServer", true, std::nullopt, "192.0.2.99", SOURCE_STATIC,
         SOURCE_STATIC, "192.0.2.99", "", "192.0.2.99"},
        {"a list starting with a comma counts as none", true, ",192.0.2.1", std::nullopt, SOURCE_DHCP, SOURCE_DHCP,
         "198.51.100.53", "", "198.51.100.53"},
        {"resolution off: the extended read ignores the registry", false, "192.0.2.53", std::nullopt, SOURCE_STATIC,
         SOURCE_DHCP, "192.0.2.53", "", "198.51.100.53"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        make(xpWith({{"address", "192.0.2.20"}, {"mask", "255.255.255.0"}, {"dns", {"198.51.100.53"}}}, c.enableDns));
        setNameServers(kAdapter, c.nameServer, c.dhcpNameServer);
        TcpipParam p{};
        ASSERT_EQ(tavcor::readTcpipParam(system(), kAdapter, p), TCPIP_SUCCESS);
        EXPECT_EQ(p.dnsSource, c.source);
        EXPECT_EQ(text(p.dns1), c.dns1);
        EXPECT_EQ(text(p.dns2), c.dns2);
        TcpipParam ex{};
        std::string dhcpServer;
        // Passing the address of dhcpServer selects the extended read. With enableDns false, this
        // read reports SOURCE_DHCP and the host's server even though the registry holds
        // 192.0.2.53.
        ASSERT_EQ(tavcor::readTcpipParam(system(), kAdapter, ex, &dhcpServer), TCPIP_SUCCESS);
        EXPECT_EQ(ex.dnsSource, c.sourceEx);
        EXPECT_EQ(text(ex.dns1), c.dns1Ex);
    }
}

TEST_F(TavcorOnMachine, AddressSourcesWinsAndDhcpServer)
{
    make({{"os", "xp"},
          {"adapters",
           json::array({{{"id", "{A0000000-0000-0000-0000-000000000001}"}, {"dhcp", false}, {"address", "0.0.0.0"},
                         {"mask", "0.0.0.0"}, {"wins", {"0.0.0.0"}}},
                        {{"id", "{A0000000-0000-0000-0000-000000000002}"}, {"dhcp", true},
                         {"dhcpServer", {{"server", "192.0.2.1"}, {"address", "192.0.2.77"}, {"mask", "255.255.255.0"},
                                         {"gateway", "192.0.2.1"}, {"dns", {"192.0.2.1"}}}}},
                        {{"id", "{A0000000-0000-0000-0000-000000000003}"}, {"dhcp", false}, {"address", "192.0.2.30"},
                         {"mask", "255.255.255.0"}, {"wins", {"192.0.2.40", "192.0.2.41"}}}})}});
    TcpipParam p{};
    std::string dhcpServer;
    ASSERT_EQ(tavcor::readTcpipParam(system(), "{A0000000-0000-0000-0000-000000000001}", p, &dhcpServer), 0);
    EXPECT_EQ(p.ipSource, SOURCE_DHCP);  // no address: automatic whatever the flag says
    EXPECT_EQ(p.gatewaySource, SOURCE_DHCP);
    EXPECT_EQ(text(p.ipAddress), "0.0.0.0");
    EXPECT_EQ(text(p.wins1), "");
    // Adapters without a DHCP lease, including the third one, report the text "N/A" for the DHCP
    // server instead of leaving the string empty.
    EXPECT_EQ(dhcpServer, "N/A");

    // p is reused without being reset; each assertion below checks a field the read overwrites.
    ASSERT_EQ(tavcor::readTcpipParam(system(), "{A0000000-0000-0000-0000-000000000002}", p, &dhcpServer), 0);
    EXPECT_EQ(p.ipSource, SOURCE_DHCP);
    EXPECT_EQ(text(p.ipAddress), "192.0.2.77");
    EXPECT_EQ(text(p.gateway), "192.0.2.1");
    // For a leased adapter the extended read returns the lease's server address, which here equals
    // the gateway.
    EXPECT_EQ(dhcpServer, "192.0.2.1");

    ASSERT_EQ(tavcor::readTcpipParam(system(), "{A0000000-0000-0000-0000-000000000003}", p, &dhcpServer), 0);
    EXPECT_EQ(text(p.wins1), "192.0.2.40");
    EXPECT_EQ(text(p.wins2), "192.0.2.41");
    EXPECT_EQ(dhcpServer, "N/A");
}

TEST_F(TavcorOnMachine, Windows98FindsTheAdapterByItsDriverDescription)
{
    make(profile("98"));
    // On this profile the adapter id is taken from enumeration rather than from a constant. The
    // apply test uses "0000" for the same profile, while an unknown subkey such as "9999" must
    // fail with TCPIP_E_ADAPTER.
    tavcor::NetAdapterRegistry adapters(system().registry(), system().osVersion());
    adapters.enumerate();
    ASSERT_GE(adapters.count(), 1u);
    const std::string subkey = *adapters.adapterId(0);
    TcpipParam p{};
    ASSERT_EQ(tavcor::readTcpipParam(system(), subkey, p), TCPIP_SUCCESS);
    EXPECT_NE(text(p.ipAddress), "");
    EXPECT_EQ(tavcor::readTcpipParam(system(), "9999", p), TCPIP_E_ADAPTER);
}

// ---- Applying settings (each call waits the real six seconds or more) ----

TcpipParam automaticRequest()
{
    // Zero-initialised, so every address text is empty; only the size and the source fields are
    // set below.
    TcpipParam request{};
    request.size = sizeof request;
    // Address, mask, gateway and DNS are requested from DHCP, while WINS stays static with no
    // servers. In the text-rules tests this request produces the "delete dns all" and "delete wins
    // all" lines.
    request.ipSource = request.maskSource = request.gatewaySource = request.dnsSource = SOURCE_DHCP;
    request.winsSource = SOURCE_STATIC;
    return request;
}

// Before every apply test, OSTSETUP_STANDINS is set to STANDINS_DIR. The late-output test shows
// that pointing it at the machine's own directory makes apply run without netsh.
class ApplyOnMachine : public TavcorOnMachine {
protected:
    void SetUp() override { ::setenv("OSTSETUP_STANDINS", STANDINS_DIR, 1); }
};

TEST_F(ApplyOnMachine, SwitchingTheXpProfileToAutomaticAddressing)
{
    make(profile("xp"));
    ASSERT_EQ(tavcor::applyTcpipParam(system(), kAdapter, automaticRequest()), TCPIP_SUCCESS);
    TcpipParam p{};
    ASSERT_EQ(tavcor::readTcpipParam(system(), kAdapter, p), TCPIP_SUCCESS);
    EXPECT_EQ(p.ipSource, SOURCE_DHCP);
    // The read-back shows the switch took effect: the values now come from the profile's DHCP
    // server rather than the static 192.168.0.50.
    EXPECT_EQ(text(p.ipAddress), "192.168.1.100");  // from the profile's DHCP server
    EXPECT_EQ(text(p.gateway), "192.168.1.1");
    EXPECT_EQ(text(p.dns1), "198.51.100.53");  // the emulated ISP's name server

    const auto systemDirectory = system().operatingSystem().systemDirectory();
    // Applying writes a script named USER.SCP into the system directory. Its first line sends
    // netsh output to ExecNetsh.txt, and that file must exist once apply returns.
    std::ifstream script(systemDirectory / "USER.SCP");
    std::string first;
    std::getline(script, first);
    EXPECT_EQ(first, "set file open ExecNetsh.txt");
    EXPECT_TRUE(std::filesystem::exists(systemDirectory / "ExecNetsh.txt"));
}

TEST_F(ApplyOnMachine, NetshThatCannotAccessTheConfiguration)
{
    json description = profile("xp");
    description["switches"] = {{"netshAccessDenied", true}};
    make(description);
    // With the netshAccessDenied switch, apply returns TCPIP_E_ACCESS. NetshCompletion reports
    // AccessDenied when the output contains "Unable to access configuration".
    EXPECT_EQ(tavcor::applyTcpipParam(system(), kAdapter, automaticRequest()), TCPIP_E_ACCESS);
}

TEST_F(ApplyOnMachine, LateOutputIsSettledByTheReadBack)
{
    struct Case {
        const char* name;
        bool netshRuns;
        int32_t result;
    };
    // Without netsh the adapter keeps its static address; with a netsh that reports late, the
    // change is there all the same.
    for (const Case c : {Case{"netsh missing", false, TCPIP_E_NOT_APPLIED}, Case{"netsh late", true, TCPIP_SUCCESS}}) {
        SCOPED_TRACE(c.name);
        json description = profile("xp");
        // The 20000 ms output delay makes the output arrive late, so the result comes from reading
        // the settings back. Without netsh the static address stays and the result is
        // TCPIP_E_NOT_APPLIED; with a late netsh the address has changed and the result is
        // TCPIP_SUCCESS.
        description["switches"] = {{"netshOutputDelayMs", 20000}};
        make(description);
        if (!c.netshRuns)
            ::setenv("OSTSETUP_STANDINS", machine_->directory().c_str(), 1);
        // The variable is restored to STANDINS_DIR right after the call, so the next case and
        // later tests find netsh again.
        EXPECT_EQ(tavcor::applyTcpipParam(system(), kAdapter, automaticRequest()), c.result);
        ::setenv("OSTSETUP_STANDINS", STANDINS_DIR, 1);
    }
}

TEST_F(ApplyOnMachine, VistaReturnsAfterTheWaitsWithoutChecking)
{
    json description = profile("vista");
    description["switches"] = {{"netshAccessDenied", true}};
    make(description);
    // The adapter name is taken from the host's first reported adapter, not from kAdapter.
    const std::string adapter = system().network().adapters()->front().name;
    // Even with access denied, Vista returns TCPIP_SUCCESS, because this path does not check
    // netsh's output.
    EXPECT_EQ(tavcor::applyTcpipParam(system(), adapter, automaticRequest()), TCPIP_SUCCESS);
    std::ifstream script(system().operatingSystem().systemDirectory() / "USER.SCP");
    std::string first;
    std::getline(script, first);
    // rfind with position 0 is a prefix test: the script must begin directly with an "interface
    // ip" line, without the "set file open" line.
    EXPECT_EQ(first.rfind("interface ip", 0), 0u) << "no output-file line on 6.0";
}

// On this profile apply writes registry values directly: the address, mask and gateway go into the
// NetTrans subkey named by the adapter id, and both name servers go into the VxD\MSTCP key.
TEST_F(ApplyOnMachine, Windows98WritesTheLegacyRegistryValues)
{
    make(profile("98"));
    TcpipParam request{};
    request.size = sizeof request;
    std::strcpy(request.ipAddress, "192.0.2.20");
    std::strcpy(request.subnetMask, "255.255.255.0");
    std::strcpy(request.gateway, "192.0.2.1");
    std::strcpy(request.dns1, "198.51.100.1");
    std::strcpy(request.dns2, "198.51.100.2");
    std::strcpy(request.wins1, "255.255.255.255");
    ASSERT_EQ(tavcor::applyTcpipParam(system(), "0000", request), TCPIP_SUCCESS);
    auto read = [&](const std::string& key, const std::string& name) {
        return system().registry().readValue(RegistryRoot::LocalMachine, key, name).value.asText().value_or("<none>");
    };
    const std::string key = "SYSTEM\\CurrentControlSet\\Services\\Class\\NetTrans\\0000";
    EXPECT_EQ(read(key, "IPAddress"), "192.0.2.20");
    EXPECT_EQ(read(key, "IPMask"), "255.255.255.0");
    EXPECT_EQ(read(key, "DefaultGateway"), "192.0.2.1");
    // The two name servers are stored as one comma-separated text in dns1, dns2 order.
    EXPECT_EQ(read("SYSTEM\\CurrentControlSet\\Services\\VxD\\MSTCP", "NameServer"), "198.51.100.1,198.51.100.2");
}

// ---- Proxy tables, leases, enumeration ----

TEST_F(TavcorOnMachine, ProxyTableReadAndWritten)
{
    json description = profile("xp");
    // Flags 3 gives useProxy 1. The per-protocol server text gives sameProxy 0, and the "<local>"
    // bypass entry gives bypassLocal 1 and is removed from the exceptions text.
    description["internet"] = {{"flags", 3}, {"proxyServer", "ftp=f:21 http=proxy.example:8080"},
                               {"proxyBypass", "intranet;<local>"}};
    make(description);
    ProxyTable table{};
    ASSERT_EQ(tavcor::readProxyTable(system(), &table), TCPIP_SUCCESS);
    EXPECT_EQ(table.useProxy, 1u);
    EXPECT_EQ(table.sameProxy, 0u);
    EXPECT_STREQ(table.httpHost, "proxy.example");
    EXPECT_STREQ(table.httpPort, "8080");
    EXPECT_STREQ(table.ftpHost, "f");
    // The server text has no https entry, so secureHost is empty rather than missing.
    EXPECT_STREQ(table.secureHost, "");
    EXPECT_EQ(table.bypassLocal, 1u);
    EXPECT_STREQ(table.exceptions, "intranet");

    ProxyTable change = table;
    change.sameProxy = 1;
    change.httpHost = "198.51.100.8";
    change.httpPort = "3128";
    // Clearing the exceptions while bypassLocal stays 1 still writes "<local>". The read-back then
    // reports bypassLocal 1 again, just as bypassText("", true) gives "<local>".
    change.exceptions = "";
    ASSERT_EQ(tavcor::writeProxyTable(system(), change), TCPIP_SUCCESS);
    ProxyTable after{};
    ASSERT_EQ(tavcor::readProxyTable(system(), &after), TCPIP_SUCCESS);
    EXPECT_EQ(after.sameProxy, 1u);
    EXPECT_STREQ(after.httpHost, "198.51.100.8");
    EXPECT_STREQ(after.httpPort, "3128");
    EXPECT_EQ(after.bypassLocal, 1u);

    // Writing the table also leaves a text snapshot, CurrentProxy.SCP, in the system directory;
    // its first three lines are checked in order.
    std::ifstream snapshot(system().operatingSystem().systemDirectory() / "CurrentProxy.SCP");
    std::string line;
    std::getline(snapshot, line);
    EXPECT_EQ(line, "Use a proxy server for LAN=TRUE");
    std::getline(snapshot, line);
    EXPECT_EQ(line, "Bypass proxy server=TRUE");
    std::getline(snapshot, line);
    EXPECT_EQ(line, "HTTP server=198.51.100.8:3128");

    description["internet"] = {{"loadable", false}};
    make(description);
    // With internet settings that cannot be loaded, the read fails with TCPIP_E_PROXY_LOAD even
    // when given a null table.
    EXPECT_EQ(tavcor::readProxyTable(system(), nullptr), TCPIP_E_PROXY_LOAD);
    description["internet"] = {{"refreshFails", true}};
    make(description);
    // When the refresh fails, the write reports TCPIP_E_PROXY_REFRESH instead of success.
    EXPECT_EQ(tavcor::writeProxyTable(system(), change), TCPIP_E_PROXY_REFRESH);
}

TEST_F(TavcorOnMachine, AutoconfigTableFollowsTheConnectionFlagsByte)
{
    json description = profile("xp");
    // Flags 9 reads as auto-detect without script, matching the ConnectionFlags read table.
    description["internet"] = {{"flags", 9}, {"autoConfigUrl", "http://wpad.example/proxy.pac"}};
    make(description);
    AutoconfigTable table{};
    ASSERT_EQ(tavcor::readAutoconfigTable(system(), table), TCPIP_SUCCESS);
    EXPECT_EQ(table.autoDetect, 1u);
    EXPECT_EQ(table.useScript, 0u);
    ASSERT_NE(table.scriptAddress, nullptr);
    EXPECT_STREQ(table.scriptAddress, "http://wpad.example/proxy.pac");
    // scriptAddress is allocated by the read, and the caller releases it with std::free, both here
    // and after the second read.
    std::free(table.scriptAddress);

    // The struct's address field is a non-const char*, so the literal is passed through
    // const_cast.
    AutoconfigTable scriptToo{1, 1, const_cast<char*>("http://wpad.example/other.pac")};
    ASSERT_EQ(tavcor::writeAutoconfigTable(system(), scriptToo), TCPIP_SUCCESS);
    AutoconfigTable after{};
    ASSERT_EQ(tavcor::readAutoconfigTable(system(), after), TCPIP_SUCCESS);
    EXPECT_EQ(after.autoDetect, 1u);
    EXPECT_EQ(after.useScript, 1u);
    std::free(after.scriptAddress);
}

// The flags-byte rule of SetAutoconfigTable on a PC whose browser copies the per-connection flags
// into byte 8 of DefaultConnectionSettings (the simulated PC does, as the real library does): the
// rule starts from the byte read before the options were set, never from the one written back.
struct FlagsByteCase {
    // before is the value stored at byte 8 of DefaultConnectionSettings when the machine is made;
    // after is the byte the write must leave there.
    std::uint8_t before;
    bool autoDetect;
    bool useScript;
    std::uint8_t after;
};

// Lets gtest print a failing parameter as readable numbers instead of raw bytes.
std::ostream& operator<<(std::ostream& out, const FlagsByteCase& c)
{
    return out << "F " << int(c.before) << " detect " << c.autoDetect << " script " << c.useScript << " -> "
               << int(c.after);
}

// Crosses the 18 old bytes with the four requests, giving 72 cases. For example, before 16 with
// neither option expects 1, the same as before 1, as the rule in the comment above says.
std::vector<FlagsByteCase> flagsByteCases()
{
    // F = 0 to 16 and 255; even F and F outside 1 to 15 count as 1.
    constexpr std::size_t kOldBytes = 18;
    const std::uint8_t before[kOldBytes] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 255};
    const struct {
        bool autoDetect, useScript;
        std::uint8_t after[kOldBytes];
    } rows[] = {
        //                0   1   2   3   4   5   6   7   8   9  10  11  12  13  14  15  16 255
        {false, false, {1, 1, 1, 3, 1, 1, 1, 3, 1, 1, 1, 3, 1, 1, 1, 3, 1, 1}},
        {false, true, {5, 5, 5, 7, 5, 5, 5, 7, 5, 13, 5, 15, 5, 13, 5, 15, 5, 5}},
        {true, false, {9, 9, 9, 11, 9, 13, 9, 15, 9, 9, 9, 11, 9, 13, 9, 15, 9, 9}},
        {true, true, {13, 13, 13, 15, 13, 13, 13, 15, 13, 13, 13, 15, 13, 13, 13, 15, 13, 13}},
    };
    std::vector<FlagsByteCase> cases;
    for (const auto& row : rows)
        for (std::size_t k = 0; k < kOldBytes; ++k)
            cases.push_back({before[k], row.autoDetect, row.useScript, row.after[k]});
    return cases;
}

class AutoconfigFlagsByte : public TavcorOnMachine, public ::testing::WithParamInterface<FlagsByteCase> {};

TEST_P(AutoconfigFlagsByte, FollowsTheRuleFromTheByteReadFirst)
{
    const FlagsByteCase c = GetParam();
    json description = profile("xp");
    // The old byte reaches the registry through the profile's internet flags, and the same script
    // address is requested again so that only the flags can change.
    description["internet"] = {{"flags", c.before}, {"autoConfigUrl", "http://wpad.example/proxy.pac"}};
    make(description);
    AutoconfigTable request{c.autoDetect ? 1u : 0u, c.useScript ? 1u : 0u,
                            const_cast<char*>("http://wpad.example/proxy.pac")};
    ASSERT_EQ(tavcor::writeAutoconfigTable(system(), request), TCPIP_SUCCESS);

    const auto settings = system().registry().readValue(
        RegistryRoot::CurrentUser, "Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings\\Connections",
        "DefaultConnectionSettings");
    ASSERT_TRUE(settings);
    // Index 8 is read only after the blob is shown to be longer than eight bytes.
    ASSERT_GT(settings.value.data.size(), 8u);
    EXPECT_EQ(int(settings.value.data[8]), int(c.after));
}

// Each name joins the old byte and both request options, for example F9_detect_noscript. Every
// (byte, detect, script) combination occurs once, so gtest gets unique names.
INSTANTIATE_TEST_SUITE_P(EveryOldByteAndRequest, AutoconfigFlagsByte, ::testing::ValuesIn(flagsByteCases()),
                         [](const ::testing::TestParamInfo<FlagsByteCase>& param) {
                             const FlagsByteCase& c = param.param;
                             return "F" + std::to_string(c.before) + (c.autoDetect ? "_detect" : "_nodetect") +
                                    (c.useScript ? "_script" : "_noscript");
                         });

TEST_F(TavcorOnMachine, LeaseOperationsWalkTheWholeInterfaceTable)
{
    make(xpWith({{"dhcp", true},
                 {"releaseFails", true},
                 {"dhcpServer", {{"server", "192.0.2.1"}, {"address", "192.0.2.77"}, {"mask", "255.255.255.0"}}}}));
    // The adapter is set to fail releases, so releasing it by its braced id returns TCPIP_E_LEASE,
    // while renewing it succeeds.
    EXPECT_EQ(tavcor::changeLease(system(), kAdapter, tavcor::LeaseOperation::Release), TCPIP_E_LEASE);
    EXPECT_EQ(tavcor::changeLease(system(), kAdapter, tavcor::LeaseOperation::Renew), TCPIP_SUCCESS);
    // substr(1, 36) drops the outer braces from the 38-character id. Release with that form
    // returns TCPIP_SUCCESS rather than TCPIP_E_LEASE.
    const std::string withoutBraces = std::string(kAdapter).substr(1, 36);
    EXPECT_EQ(tavcor::changeLease(system(), withoutBraces, tavcor::LeaseOperation::Release), TCPIP_SUCCESS);
}

TEST_F(TavcorOnMachine, AdapterEnumerationOnEachGeneration)
{
    // The same checks run on four generations, each with a fresh machine and a fresh enumeration.
    for (const char* name : {"xp", "vista", "2000", "98"}) {
        SCOPED_TRACE(name);
        make(profile(name));
        tavcor::NetAdapterRegistry adapters(system().registry(), system().osVersion());
        adapters.enumerate();
        ASSERT_GE(adapters.count(), 1u);
        const auto known = system().network().adapters();
        ASSERT_TRUE(known);
        // Every adapter the host reports is found with its identifier.
        for (const auto& adapter : *known) {
            bool found = false;
            for (std::size_t k = 0; k < adapters.count(); ++k)
                found = found || adapters.adapterId(k) == adapter.name;
            EXPECT_TRUE(found) << adapter.name;
        }
        // Besides the host's adapters, every enumerated entry must be marked valid and have a
        // non-empty driver description.
        for (std::size_t k = 0; k < adapters.count(); ++k) {
            EXPECT_TRUE(adapters.entry(k).valid);
            EXPECT_NE(adapters.entry(k).driver.driverDescription, "");
        }
    }
}

TEST_F(TavcorOnMachine, AdapterEnumerationEdgeCases)
{
    make(profile("vista"));
    auto& registry = system().registry();
    const std::string enumKey = "SYSTEM\\CurrentControlSet\\Enum\\ROOT\\TESTNET\\0000";
    const std::string classKey = "SYSTEM\\CurrentControlSet\\Control\\Class\\{4D36E972-E325-11CE-BFC1-08002BE10318}\\0099";
    // Creates the key before writing, so values can be added to a key the vista profile does not
    // have.
    auto add = [&](const std::string& key, std::vector<RegistryValue> values) {
        registry.createKey(RegistryRoot::LocalMachine, key);
        for (const auto& v : values)
            registry.writeValue(RegistryRoot::LocalMachine, key, v);
    };
    // Builds and enumerates a new NetAdapterRegistry on each call, so every count sees the
    // registry edits made just before it.
    const auto countOf = [&](const std::string& description) {
        tavcor::NetAdapterRegistry adapters(registry, system().osVersion());
        adapters.enumerate();
        int n = 0;
        for (std::size_t k = 0; k < adapters.count(); ++k)
            n += adapters.entry(k).description == description ? 1 : 0;
        return n;
    };

    add(enumKey, {RegistryValue::text("Class", "NET"), RegistryValue::text("DeviceDesc", "@net.inf,%a%;Upper Case Class"),
                  RegistryValue::text("Driver", "{4D36E972-E325-11CE-BFC1-08002BE10318}\\0099")});
    add(classKey, {RegistryValue::text("DriverDesc", "Test"), RegistryValue::text("NetCfgInstanceId", "{TEST}")});
    // The Class value "NET" in upper case is not counted, while "Net" is. The description is the
    // text after the last ';' of DeviceDesc, so "@net.inf,%a%;Upper Case Class" gives "Upper Case
    // Class".
    EXPECT_EQ(countOf("Upper Case Class"), 0);

    registry.writeValue(RegistryRoot::LocalMachine, enumKey, RegistryValue::text("Class", "Net"));
    EXPECT_EQ(countOf("Upper Case Class"), 1);  // the text after the last ';'

    registry.writeValue(RegistryRoot::LocalMachine, enumKey, RegistryValue::text("DeviceDesc", "Ends with;"));
    // When DeviceDesc ends with ';', nothing follows the last ';', and the whole text is kept as
    // the description.
    EXPECT_EQ(countOf("Ends with;"), 1);

    registry.writeValue(RegistryRoot::LocalMachine, enumKey,
                        RegistryValue::text("Driver", "{4D36E972-E325-11CE-BFC1-08002BE10318}\\0100"));
    // Pointing Driver at class subkey 0100, which was never created, removes the adapter from the
    // enumeration.
    EXPECT_EQ(countOf("Ends with;"), 0);  // no class key behind it
}

TEST_F(TavcorOnMachine, AdapterEnumerationOnNt4)
{
    // A description with only an os object (platformId 2, version 4.0) and no adapters; the
    // NetworkCards entry below is the only adapter found.
    make({{"os", {{"platformId", 2}, {"major", 4}, {"minor", 0}}}});
    auto& registry = system().registry();
    auto add = [&](const std::string& key, std::vector<RegistryValue> values) {
        registry.createKey(RegistryRoot::LocalMachine, key);
        for (const auto& v : values)
            registry.writeValue(RegistryRoot::LocalMachine, key, v);
    };
    // ServiceName (E100B1) and ProductName (E100B) differ, so the expectations show which value
    // feeds which field.
    add("SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\NetworkCards\\1",
        {RegistryValue::text("Description", "Fast Ethernet"), RegistryValue::text("ServiceName", "E100B1"),
         RegistryValue::text("Manufacturer", "Maker"), RegistryValue::text("ProductName", "E100B")});
    // An empty service key is created for the ServiceName; the DisplayName is read from the key
    // named by ProductName.
    add("SYSTEM\\CurrentControlSet\\Services\\E100B1", {});
    add("SYSTEM\\CurrentControlSet\\Services\\E100B", {RegistryValue::text("DisplayName", "Fast Ethernet Driver")});
    tavcor::NetAdapterRegistry adapters(registry, system().osVersion());
    adapters.enumerate();
    ASSERT_EQ(adapters.count(), 1u);
    const auto& entry = adapters.entry(0);
    EXPECT_EQ(entry.description, "Fast Ethernet");
    EXPECT_EQ(entry.location, "N/A");
    // entry.serviceName comes out as the ProductName text, and the driver description is the
    // DisplayName under that service key. The adapter id and the Parameters driver path are built
    // from ServiceName, and location is "N/A".
    EXPECT_EQ(entry.serviceName, "E100B");
    EXPECT_EQ(entry.driver.adapterId, "E100B1");
    EXPECT_EQ(entry.driver.driverDescription, "Fast Ethernet Driver");
    EXPECT_EQ(entry.driver.driverPath, "SYSTEM\\CurrentControlSet\\Services\\E100B1\\Parameters");
}

}  // namespace
