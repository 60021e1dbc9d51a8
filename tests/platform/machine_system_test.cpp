/*
 * Tests the simulated machine backend, in which a folder holding machine.json stands in for a
 * whole PC. Each test builds a TempMachine from a JSON description or named profile, then drives
 * it either through MachineSystem (registry, services, network, devices, internet options, phone
 * book) or directly through MachineStore. Several tests change the state with store().update
 * behind a MachineSystem's back, to show that each later call reads the stored state afresh.
 * Forked children cover cross-process visibility, concurrent updates, and backend choice through
 * the environment or a program option. Restart tests check that registry settings reach the
 * adapters only when restartMachine runs.
 */
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>

#include "platform/system.h"
#include "sim/machine_facilities.h"
#include "sim/machine_restart.h"
#include "sim/tcpip_view.h"
#include "temp_machine.h"

using platform::RegistryRoot;
using platform::RegistryValue;
using platform::sim::MachineSystem;

namespace {

// Runs body in a child process and gives its exit code; the child never returns into gtest.
template <class Body>
int inChild(Body body)
{
    // The child leaves through _exit with the body's result, so gtest's teardown and exit handlers
    // never run twice.
    const pid_t pid = ::fork();
    if (pid == 0)
        ::_exit(body());
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A child killed by a signal, rather than exiting, reports 255.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 255;
}

const nlohmann::json kOneDhcpAdapter = {
    {"os", "xp"},
    {"adapters",
     {{{"id", "{A}"},
       {"dhcp", true},
       {"dhcpServer", {{"server", "192.168.1.1"}, {"address", "192.168.1.100"}, {"mask", "255.255.255.0"},
                       {"gateway", "192.168.1.1"}, {"dns", {"192.168.1.1"}}}}}}}};

}  // namespace

// Subkeys and values are read by index, and the first index past the end gives NoMoreItems.
TEST(MachineRegistry, EnumeratesByIndexUntilNoMoreItems)
{
    TempMachine machine(nlohmann::json{{"os", "xp"}});
    MachineSystem system(machine.directory());
    auto& registry = system.registry();
    const std::string key = "SOFTWARE\\Test";
    // writeValue does not create the key, so writing before createKey fails with FileNotFound.
    EXPECT_EQ(registry.writeValue(RegistryRoot::LocalMachine, key, RegistryValue::dword("x", 1)), platform::kErrorFileNotFound);
    // b is created before A, yet index 0 below is A, so subkeys are not listed in creation order.
    ASSERT_EQ(registry.createKey(RegistryRoot::LocalMachine, key + "\\b"), platform::kErrorSuccess);
    ASSERT_EQ(registry.createKey(RegistryRoot::LocalMachine, key + "\\A"), platform::kErrorSuccess);
    ASSERT_EQ(registry.writeValue(RegistryRoot::LocalMachine, key, RegistryValue::text("second", "2")), platform::kErrorSuccess);
    ASSERT_EQ(registry.writeValue(RegistryRoot::LocalMachine, key, RegistryValue::dword("first", 1)), platform::kErrorSuccess);

    EXPECT_EQ(registry.subkeyAt(RegistryRoot::LocalMachine, key, 0).value, "A");
    EXPECT_EQ(registry.subkeyAt(RegistryRoot::LocalMachine, key, 1).value, "b");
    EXPECT_EQ(registry.subkeyAt(RegistryRoot::LocalMachine, key, 2).error, platform::kErrorNoMoreItems);
    // Values come back in the order they were written: second, then first.
    EXPECT_EQ(registry.valueAt(RegistryRoot::LocalMachine, key, 0).value.name, "second");
    EXPECT_EQ(registry.valueAt(RegistryRoot::LocalMachine, key, 1).value.asDword(), 1u);
    EXPECT_EQ(registry.valueAt(RegistryRoot::LocalMachine, key, 2).error, platform::kErrorNoMoreItems);
    // Enumerating a key that does not exist is FileNotFound, not NoMoreItems.
    EXPECT_EQ(registry.valueAt(RegistryRoot::LocalMachine, "SOFTWARE\\Nothing", 0).error, platform::kErrorFileNotFound);
    // CurrentUser is a separate tree, so the LocalMachine key is not found there.
    EXPECT_EQ(registry.readValue(RegistryRoot::CurrentUser, key, "first").error, platform::kErrorFileNotFound);

    const auto info = registry.queryKey(RegistryRoot::LocalMachine, key);
    ASSERT_TRUE(info);
    EXPECT_EQ(info.value.subkeyCount, 2u);
    EXPECT_EQ(info.value.valueCount, 2u);
    // Of the two values, the dword and the text "2", the largest data is 4 bytes long.
    EXPECT_EQ(info.value.maxValueDataLength, 4u);
}

TEST(MachineStore, WritesOfOneProcessAreSeenByAnother)
{
    TempMachine machine(nlohmann::json{{"os", "xp"}});
    MachineSystem reader(machine.directory());
    // Read first, so that a stale cached copy would show.
    ASSERT_EQ(reader.services().state("SharedAccess").value, platform::kServiceRunning);

    // The child opens its own MachineSystem on the same folder and exits with 1 if the write
    // failed, or 2 if it read the service state differently.
    const int code = inChild([&] {
        MachineSystem writer(machine.directory());
        if (writer.registry().createKey(RegistryRoot::CurrentUser, "Software\\Child") != 0 ||
            writer.registry().writeValue(RegistryRoot::CurrentUser, "Software\\Child", RegistryValue::text("Name", "written")) != 0)
            return 1;
        return writer.services().state("SharedAccess").value == platform::kServiceRunning ? 0 : 2;
    });
    ASSERT_EQ(code, 0);
    // The parent's reader already read once, so seeing the child's value proves it reloads rather
    // than reusing its earlier copy.
    EXPECT_EQ(reader.registry().readValue(RegistryRoot::CurrentUser, "Software\\Child", "Name").value.asText(), "written");
}

// Four processes each add one to a counter 40 times while the parent keeps reading. The final
// count must be 4 × 40 = 160, so no increment was lost. Every read must parse, and no temporary
// file may be left behind.
TEST(MachineStore, ConcurrentWritersLoseNoUpdateAndReadersNeverSeeHalfAMachine)
{
    TempMachine machine(profile("vista"));
    constexpr int kWriters = 4;
    constexpr int kRounds = 40;
    const std::string key = "SOFTWARE\\Counter";
    machine.store().update([&](platform::sim::MachineState& state) {
        state.localMachine.set(key, RegistryValue::dword("n", 0));
    });

    std::vector<pid_t> writers;
    for (int w = 0; w < kWriters; ++w) {
        const pid_t pid = ::fork();
        if (pid == 0) {
            // Each writer opens its own store, so updates are kept apart only by what the store
            // does on disk.
            platform::sim::MachineStore store(machine.directory());
            for (int i = 0; i < kRounds; ++i)
                store.update([&](platform::sim::MachineState& state) {
                    const auto n = *state.localMachine.get(key, "n")->asDword();
                    state.localMachine.set(key, RegistryValue::dword("n", n + 1));
                });
            ::_exit(0);
        }
        writers.push_back(pid);
    }
    // Reads while they write: every one must parse whole.
    platform::sim::MachineStore store(machine.directory());
    int reads = 0;
    // Keeps reading until a non-blocking waitpid reports that no writer is still running, so reads
    // overlap the writes.
    for (bool running = true; running; ++reads) {
        EXPECT_NO_THROW(store.read());
        running = false;
        for (pid_t pid : writers)
            if (::waitpid(pid, nullptr, WNOHANG) == 0)
                running = true;
    }
    for (pid_t pid : writers)
        ::waitpid(pid, nullptr, 0);
    // 4 writers × 40 rounds = 160.
    EXPECT_EQ(store.read()->localMachine.get(key, "n")->asDword(), static_cast<std::uint32_t>(kWriters * kRounds));
    // No file whose name contains .tmp may remain in the machine folder.
    for (const auto& entry : std::filesystem::directory_iterator(machine.directory()))
        EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();
}

// The state returned by read is a snapshot that later updates leave alone. An update whose
// callback throws leaves both the in-process copy and the file unchanged.
TEST(MachineStore, KeptStateChangesNeitherUnderAReaderNorByAFailedChange)
{
    TempMachine machine(nlohmann::json{{"os", "xp"}});
    platform::sim::MachineStore store(machine.directory());
    const std::string key = "SOFTWARE\\Kept";
    auto counter = [&](const platform::sim::MachineState& state) {
        const auto* value = state.localMachine.get(key, "n");
        return value != nullptr ? *value->asDword() : 0u;
    };
    auto increment = [&](platform::sim::MachineState& state) {
        state.localMachine.set(key, RegistryValue::dword("n", counter(state) + 1));
    };
    store.update(increment);

    // A reader holding the state it read keeps it as it was.
    const auto held = store.read();
    store.update(increment);
    // held was taken when the counter was 1 and still shows 1 after the second increment.
    EXPECT_EQ(counter(*held), 1u);
    EXPECT_EQ(counter(*store.read()), 2u);

    // A change that fails half way is not kept, not even in this process's copy.
    EXPECT_THROW(store.update([&](platform::sim::MachineState& state) {
        increment(state);
        throw std::runtime_error("refused");
    }),
                 std::runtime_error);
    EXPECT_EQ(counter(*store.read()), 2u);
    store.update(increment);
    // A fresh store reading from disk sees 3: the refused change was never written, and the next
    // increment built on 2.
    EXPECT_EQ(counter(*platform::sim::MachineStore(machine.directory()).read()), 3u);
}

// The bad contents are truncated JSON, non-JSON text, adapters of the wrong type, two adapters
// with one name, and a top-level array. For each, read must throw an error naming the file's path.
// MachineSystem calls must fail and report machine.json on stderr, and the file must keep its
// damaged bytes.
TEST(MachineStore, DamagedMachineFileIsNamedAndMakesCallsFail)
{
    const char* damages[] = {"{\"os\": {\"major\": 5", "not json", R"({"adapters": "one"})",
                             R"({"adapters": [{"name": "{A}"}, {"name": "{A}"}]})", "[]"};
    for (const char* damage : damages) {
        TempMachine machine(nlohmann::json{{"os", "xp"}});
        std::ofstream(machine.directory() / "machine.json") << damage;
        try {
            machine.store().read();
            ADD_FAILURE() << "accepted " << damage;
        } catch (const platform::sim::MachineError& e) {
            EXPECT_NE(std::string(e.what()).find((machine.directory() / "machine.json").string()), std::string::npos) << e.what();
        }
        MachineSystem system(machine.directory());
        testing::internal::CaptureStderr();
        // stderr is captured, so the complaint these calls print can be checked below.
        EXPECT_FALSE(system.adapters().has_value());
        EXPECT_FALSE(system.registry().queryKey(RegistryRoot::LocalMachine, "SYSTEM"));
        EXPECT_NE(system.registry().createKey(RegistryRoot::LocalMachine, "SYSTEM\\X"), platform::kErrorSuccess);
        const std::string told = testing::internal::GetCapturedStderr();
        EXPECT_NE(told.find("machine.json"), std::string::npos);
        std::ifstream kept(machine.directory() / "machine.json");
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), damage) << "a failed write replaced the file";
    }
    // A folder that does not exist is also a MachineError, not an empty machine.
    EXPECT_THROW(platform::sim::MachineStore("/nonexistent/machine").read(), platform::sim::MachineError);
}

// Releasing and renewing a lease must change the adapter list, the DNS parameters and the registry
// copy together.
TEST(MachineNetwork, LeaseReleaseAndRenewChangeEveryView)
{
    TempMachine machine(kOneDhcpAdapter);
    MachineSystem system(machine.directory());
    auto& network = system.network();
    const auto table = network.interfaceTable();
    ASSERT_TRUE(table);
    ASSERT_EQ(table.value.size(), 1u);
    // The interface name is \DEVICE\TCPIP_ followed by the adapter id.
    EXPECT_EQ(table.value[0].name, "\\DEVICE\\TCPIP_{A}");

    // Reads one text value from the Tcpip interface key of adapter {A}.
    auto interfacesValue = [&](const char* name) {
        return system.registry().readValue(RegistryRoot::LocalMachine, std::string(platform::sim::kTcpipInterfacesKey) + "{A}", name).value.asText();
    };
    ASSERT_EQ(network.releaseLease(table.value[0]), platform::kErrorSuccess);
    EXPECT_EQ(network.adapters()->at(0).addresses.at(0).address, "0.0.0.0");
    EXPECT_TRUE(network.networkParams().value.dnsServers.empty());
    EXPECT_EQ(interfacesValue("DhcpIPAddress"), "0.0.0.0");

    // Renew takes back the address, gateway and DNS from the adapter's dhcpServer entry.
    ASSERT_EQ(network.renewLease(table.value[0]), platform::kErrorSuccess);
    EXPECT_EQ(network.adapters()->at(0).addresses.at(0).address, "192.168.1.100");
    EXPECT_EQ(network.adapters()->at(0).gateways.at(0).address, "192.168.1.1");
    EXPECT_EQ(network.networkParams().value.dnsServers, std::vector<std::string>{"192.168.1.1"});
    EXPECT_EQ(interfacesValue("DhcpIPAddress"), "192.168.1.100");
    EXPECT_EQ(interfacesValue("DhcpNameServer"), "192.168.1.1");

    // The right index with a name for another adapter is rejected as an invalid parameter.
    EXPECT_EQ(network.renewLease({table.value[0].index, "\\DEVICE\\TCPIP_{B}"}), platform::kErrorInvalidParameter);
    // The test changes the stored state directly, and the same network object sees it on its next
    // call.
    machine.store().update([](platform::sim::MachineState& state) { state.adapters[0].renewFails = true; });
    EXPECT_EQ(network.renewLease(table.value[0]), platform::kErrorGenFailure);
    machine.store().update([](platform::sim::MachineState& state) {
        state.adapters[0].renewFails = false;
        state.adapters[0].dhcpServer.reset();
    });
    // With no dhcpServer left, renew fails just as when renewFails is set.
    EXPECT_EQ(network.renewLease(table.value[0]), platform::kErrorGenFailure) << "no server answers";
}

TEST(MachineNetwork, StaticAdapterHasNoLeaseToRelease)
{
    TempMachine machine(profile("xp"));
    MachineSystem system(machine.directory());
    const auto table = system.network().interfaceTable().value;
    EXPECT_EQ(system.network().releaseLease(table.at(0)), platform::kErrorGenFailure);
    EXPECT_EQ(system.network().adapters()->at(0).addresses.at(0).address, "192.168.0.50");
}

// Three adapters: a static wired one with its cable unplugged, a wireless one on the network Cafe,
// and a disabled one.
TEST(MachineDevices, DriversAnswerAsTheirAdapterIs)
{
    const nlohmann::json description = {
        {"os", "vista"},
        {"adapters",
         {{{"id", "{W}"}, {"cable", "unplugged"}, {"mac", "00-11-22-33-44-55"}, {"dhcp", false}, {"address", "10.1.1.1"}},
          {{"id", "{R}"}, {"kind", "wireless"}, {"ssid", "Cafe"}},
          {{"id", "{D}"}, {"disabled", true}}}}};
    TempMachine machine(description);
    MachineSystem system(machine.directory());
    auto& devices = system.devices();
    const auto state = machine.state();
    // Finds the first DOS name of the device bound to an adapter, or an empty string if no device
    // is bound.
    auto dosName = [&](const std::string& adapter) {
        for (const auto& d : state.devices)
            if (d.adapter == adapter)
                return d.dosNames.at(0);
        return std::string();
    };
    // Reads 4 bytes as a little-endian number, for example {1,0,0,0} gives 1; any other length
    // gives 0xFFFFFFFF.
    auto number = [](const std::vector<std::uint8_t>& bytes) {
        return bytes.size() == 4 ? static_cast<std::uint32_t>(bytes[0] | bytes[1] << 8 | bytes[2] << 16 | bytes[3] << 24) : 0xFFFFFFFFu;
    };

    EXPECT_EQ(number(devices.queryDriver(dosName("{W}"), platform::kOidMediaConnectStatus).value), platform::kMediaDisconnected);
    EXPECT_EQ(devices.queryDriver(dosName("{W}"), platform::kOidCurrentAddress).value,
              (std::vector<std::uint8_t>{0x00, 0x11, 0x22, 0x33, 0x44, 0x55}));
    // A wired adapter does not answer the wireless queries.
    EXPECT_FALSE(devices.queryDriver(dosName("{W}"), platform::kOidSsid));
    EXPECT_FALSE(devices.queryDriver(dosName("{W}"), platform::kOidNative80211));

    const auto ssid = devices.queryDriver(dosName("{R}"), platform::kOidSsid);
    ASSERT_TRUE(ssid);
    // The first byte holds 4, the length of Cafe, and the name itself starts at byte 4.
    EXPECT_EQ(ssid.value.at(0), 4u);
    EXPECT_EQ(std::string(ssid.value.begin() + 4, ssid.value.begin() + 8), "Cafe");
    EXPECT_TRUE(devices.queryDriver(dosName("{R}"), platform::kOidNative80211));

    // The disabled adapter is there with its problem, but has no TCP/IP binding.
    const auto ids = devices.presentNetworkDevices().value();
    const auto disabled = std::find_if(state.devices.begin(), state.devices.end(), [](const auto& d) { return d.adapter == "{D}"; });
    ASSERT_NE(disabled, state.devices.end());
    EXPECT_EQ(devices.status(disabled->instanceId).value.problem, platform::kProblemDisabled);
    EXPECT_NE(std::find(ids.begin(), ids.end(), disabled->instanceId), ids.end());
    const auto adapters = system.adapters().value();
    for (const auto& adapter : adapters)
        EXPECT_NE(adapter.name, "{D}");

    // An unknown device name fails the query.
    EXPECT_FALSE(devices.queryDriver("NoSuchDevice", platform::kOidMediaSupported));

    // Unplugged, the static adapter has no address; plugged in, the driver and the stack agree.
    EXPECT_EQ(adapters.at(0).addresses.at(0).address, "0.0.0.0");
    // Plugging the cable in is a single state change, and both the driver query and the adapter
    // list follow it.
    machine.store().update([](platform::sim::MachineState& s) { s.adapter("{W}")->mediaConnected = true; });
    EXPECT_EQ(number(devices.queryDriver(dosName("{W}"), platform::kOidMediaConnectStatus).value), platform::kMediaConnected);
    EXPECT_EQ(system.adapters()->at(0).addresses.at(0).address, "10.1.1.1");
}

TEST(MachineInternetOptions, ConnectionFlagsAgreeWithTheRegistryCopy)
{
    TempMachine machine(profile("vista"));
    MachineSystem system(machine.directory());
    auto& options = system.internetOptions();
    ASSERT_TRUE(options.available());
    EXPECT_EQ(options.proxy().value.accessType, platform::kAccessNamedProxy);
    EXPECT_EQ(options.proxy().value.proxy, "10.0.0.5:8080");

    // Setting the flags to direct is also written into the DefaultConnectionSettings blob.
    ASSERT_EQ(options.setOptions({{platform::ConnectionOption::Flags, platform::kConnectionDirect, {}}}), platform::kErrorSuccess);
    EXPECT_EQ(options.proxy().value.accessType, platform::kAccessDirect);
    const auto blob = system.registry().readValue(RegistryRoot::CurrentUser, platform::sim::kConnectionsKey,
                                                  platform::sim::kDefaultConnectionSettings);
    // Byte 8 of the blob holds the connection flags.
    EXPECT_EQ(blob.value.data.at(8), platform::kConnectionDirect);

    // A change of the registry copy is what the browser then reports.
    auto changed = blob.value;
    // Writing 13 into that byte through the registry is what queryOption then returns, so the
    // options are read from the registry copy.
    changed.data[8] = 13;
    ASSERT_EQ(system.registry().writeValue(RegistryRoot::CurrentUser, platform::sim::kConnectionsKey, changed), 0u);
    EXPECT_EQ(options.queryOption(platform::ConnectionOption::Flags).value.number, 13u);

    // With refreshFails set only refresh fails. With loadable false, availability, proxy queries
    // and setOptions all fail.
    machine.store().update([](platform::sim::MachineState& state) { state.internet.refreshFails = true; });
    EXPECT_FALSE(options.refresh());
    machine.store().update([](platform::sim::MachineState& state) { state.internet.loadable = false; });
    EXPECT_FALSE(options.available());
    EXPECT_FALSE(options.proxy());
    EXPECT_NE(options.setOptions({{platform::ConnectionOption::AutoConfigUrl, 0, "http://x/"}}), platform::kErrorSuccess);
}

// Phone book entries: a PPPoE account with a password, a VPN with an address, and an entry marked
// unreadable.
TEST(MachinePhoneBook, EntriesCarryTheirSavedAccounts)
{
    nlohmann::json description = {{"os", "xp"},
                                  {"phoneBook",
                                   {{{"name", "A"}, {"deviceType", "PPPoE"}, {"userName", "u"}, {"password", "p"}},
                                    {{"name", "V"}, {"deviceType", "vpn"}, {"ipAddress", "10.1.2.3"}, {"dns", "10.0.0.1"}},
                                    {{"name", "Locked"}, {"deviceType", "modem"}, {"readable", false}}}}};
    TempMachine machine(description);
    MachineSystem system(machine.directory());
    auto& book = system.phoneBook();
    // Names are listed in the order given, the unreadable one included.
    EXPECT_EQ(book.entryNames().value, (std::vector<std::string>{"A", "V", "Locked"}));
    EXPECT_EQ(book.entry("A").value.password, "p");
    // The dotted address text is turned into four bytes.
    EXPECT_EQ(book.entry("V").value.ipAddress, (std::array<std::uint8_t, 4>{10, 1, 2, 3}));
    // An unreadable entry fails like a missing one, even though its name is listed.
    EXPECT_FALSE(book.entry("Locked"));
    EXPECT_FALSE(book.entry("Missing"));
    // A stored failure code is handed back unchanged as the error of entryNames.
    machine.store().update([](platform::sim::MachineState& state) { state.phoneBook.failure = 632; });
    EXPECT_EQ(book.entryNames().error, 632u);
}

// The variable is set inside a child before platform::current is first used there, so the choice
// of backend cannot reach other tests.
TEST(Backend, MachineNamedInTheEnvironmentIsTheHost)
{
    TempMachine machine(profile("98"));
    const int code = inChild([&] {
        ::setenv("OSTSETUP_MACHINE", machine.directory().c_str(), 1);
        const auto version = platform::current().osVersion();
        const auto adapters = platform::current().adapters();
        return version.family == platform::OsFamily::Windows9x && version.minor == 10 && adapters && adapters->size() == 1 &&
                       adapters->at(0).addresses.at(0).address == "192.168.0.60"
                   ? 0
                   : 1;
    });
    EXPECT_EQ(code, 0);
}

// For each profile, restarting a freshly built machine must leave its JSON form unchanged.
TEST(MachineRestart, FreshMachinesComeBackAsTheyWere)
{
    for (const char* name : {"xp", "vista", "2000", "98"}) {
        SCOPED_TRACE(name);
        platform::sim::MachineState state = platform::sim::buildMachine(profile(name));
        const nlohmann::json before = state;
        platform::sim::restartMachine(state);
        EXPECT_EQ(nlohmann::json(state), before);
    }
}

// On the 98 profile, registry writes that switch to DHCP leave the adapter's address as it was
// until restart. After restart it has a DHCP lease. On xp, the restart also rewrites the
// space-separated NameServer as a comma-separated list.
TEST(MachineRestart, RegistrySettingsTakeEffectOnlyAtRestart)
{
    TempMachine machine(profile("98"));
    MachineSystem system(machine.directory());
    auto& registry = system.registry();
    const std::string transport = "SYSTEM\\CurrentControlSet\\Services\\Class\\NetTrans\\0000";
    registry.writeValue(RegistryRoot::LocalMachine, transport, RegistryValue::text("IPAddress", "0.0.0.0"));
    registry.writeValue(RegistryRoot::LocalMachine, transport, RegistryValue::text("IPMask", "0.0.0.0"));
    registry.writeValue(RegistryRoot::LocalMachine, transport, RegistryValue::text("DefaultGateway", ""));
    registry.writeValue(RegistryRoot::LocalMachine, "SYSTEM\\CurrentControlSet\\Services\\VxD\\MSTCP",
                        RegistryValue::text("NameServer", ""));
    EXPECT_EQ(system.adapters()->at(0).addresses.at(0).address, "192.168.0.60");

    // restartMachine matches the callback type of update, so it is passed directly.
    machine.store().update(platform::sim::restartMachine);
    const auto adapter = system.adapters()->at(0);
    EXPECT_TRUE(adapter.dhcpEnabled);
    EXPECT_EQ(adapter.addresses.at(0).address, "192.168.1.103");
    EXPECT_EQ(adapter.gateways.at(0).address, "192.168.1.1");
    EXPECT_EQ(system.network().networkParams().value.dnsServers, std::vector<std::string>{"192.168.1.1"});

    TempMachine xp(profile("xp"));
    MachineSystem xpSystem(xp.directory());
    const std::string key = std::string(platform::sim::kTcpipInterfacesKey) + "{6B3F1A2C-8D4E-4F50-9A61-2B7C3D4E5F60}";
    xpSystem.registry().writeValue(RegistryRoot::LocalMachine, key, RegistryValue::text("NameServer", "10.0.0.1 10.0.0.2"));
    xpSystem.registry().writeValue(RegistryRoot::LocalMachine, key, RegistryValue::multiText("IPAddress", {"10.0.0.9"}));
    xpSystem.registry().writeValue(RegistryRoot::LocalMachine, key, RegistryValue::multiText("SubnetMask", {"255.0.0.0"}));
    // Before restart, DNS still shows the profile's servers, not the ones just written.
    EXPECT_EQ(xpSystem.network().networkParams().value.dnsServers, (std::vector<std::string>{"192.168.0.254", "192.168.0.253"}));
    xp.store().update(platform::sim::restartMachine);
    EXPECT_EQ(xpSystem.network().networkParams().value.dnsServers, (std::vector<std::string>{"10.0.0.1", "10.0.0.2"}));
    EXPECT_EQ(xpSystem.adapters()->at(0).addresses.at(0).address, "10.0.0.9");
    EXPECT_EQ(xpSystem.registry().readValue(RegistryRoot::LocalMachine, key, "NameServer").value.asText(), "10.0.0.1,10.0.0.2");
}

// openMachine with replaceCurrent selects the machine without the environment variable; this runs
// in a child so the replacement stays there.
TEST(Backend, AProgramOptionCanChooseTheMachine)
{
    TempMachine machine(profile("vista"));
    const int code = inChild([&] {
        platform::replaceCurrent(platform::openMachine(machine.directory().string()));
        return platform::current().osVersion().major == 6 && platform::current().adapters()->size() == 2 ? 0 : 1;
    });
    EXPECT_EQ(code, 0);
}

// With an unreadable machine, every call must fail, even running a command, rather than acting on
// the real PC. stderr goes to /dev/null to keep the complaints out of the test output.
TEST(Backend, AMachineThatCannotBeReadNeverFallsBackToThisPc)
{
    const int code = inChild([] {
        ::setenv("OSTSETUP_MACHINE", "/nonexistent/machine", 1);
        ::freopen("/dev/null", "w", stderr);
        auto& system = platform::current();
        return !system.adapters() && !system.network().networkParams() &&
                       system.registry().createKey(RegistryRoot::LocalMachine, "SOFTWARE\\X") != platform::kErrorSuccess &&
                       !system.runHidden("ping 127.0.0.1", "")
                   ? 0
                   : 1;
    });
    EXPECT_EQ(code, 0);
}
