#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "adapter_lookup.h"
#include "sim/tcpip_view.h"
#include "temp_machine.h"

using platform::sim::MachineSystem;

namespace {

// This is the adapter identifier that the netsh scripts below address; the tests then read the
// effect on the first adapter of the xp profile.
constexpr const char* kXpAdapter = "{6B3F1A2C-8D4E-4F50-9A61-2B7C3D4E5F60}";

// Returns nullopt only when the file cannot be opened, so an existing empty file gives an empty
// string and not nullopt.
std::optional<std::string> readFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Polls until done() holds; false after a generous bound.
template <class Condition>
bool eventually(Condition done)
{
    // done() is checked before the deadline, so a condition that already holds returns at once;
    // otherwise it is retried every 10 ms for about 20 seconds.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

class StandIns : public testing::Test {
protected:
    void SetUp() override { ::setenv("OSTSETUP_STANDINS", STANDINS_DIR, 1); }

    // Writes a script into the system directory and has the machine's shell run netsh on it
    // there, as the configuration library does.
    std::filesystem::path runScript(TempMachine& machine, MachineSystem& system, const std::string& text)
    {
        // The working directory passed below is the system directory, so the relative name in the
        // script's set file open line resolves next to USER.SCP, and the returned path points at
        // that file.
        const auto directory = system.operatingSystem().systemDirectory();
        std::ofstream(directory / "USER.SCP", std::ios::binary) << text;
        // runHidden only starts the command; callers wait for the output file or for the state
        // change.
        EXPECT_TRUE(system.runHidden("netsh exec " + (directory / "USER.SCP").string(), directory.string()));
        (void)machine;
        return directory / "ExecNetsh.txt";
    }
};

// The script switches the adapter to DHCP and clears its DNS and WINS servers, with netsh output
// sent to ExecNetsh.txt.
const std::string kDhcpScript = std::string("set file open ExecNetsh.txt\n") +
                                "interface ip set address name=" + kXpAdapter + " source=dhcp\n" +
                                "interface ip delete dns all name=" + kXpAdapter + "\n" +
                                "interface ip delete wins all name=" + kXpAdapter + "\n";

}  // namespace

TEST_F(StandIns, NetshExecChangesTheMachineAndWritesItsOutputWhole)
{
    TempMachine machine(profile("xp"));
    MachineSystem system(machine.directory());
    const auto output = runScript(machine, system, kDhcpScript);

    // Every read of the output file while it is being made shows all of it or none of it.
    std::optional<std::string> seen;
    // This keeps the first read that succeeds; the 50 ms pause gives a partly written file time to
    // grow, so an equal second read shows that the first read already held the final contents.
    ASSERT_TRUE(eventually([&] { return (seen = readFile(output)).has_value(); }));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(readFile(output), seen);
    EXPECT_LE(kDhcpScript.size(), seen->size() + 27);
    EXPECT_NE(seen->find("interface ip delete wins all name="), std::string::npos);

    // These values are read without waiting, right after the output file appears, so the changes
    // must be in place before the output is written.
    const auto adapter = system.network().adapters().value().at(0);
    EXPECT_TRUE(adapter.dhcpEnabled);
    EXPECT_EQ(adapter.addresses.at(0).address, "192.168.1.100");
    EXPECT_EQ(system.network().networkParams().value.dnsServers, (std::vector<std::string>{"198.51.100.53", "198.51.100.54"}));
    // EnableDHCP under the adapter's Tcpip interfaces key must read 1, so the registry view agrees
    // with the adapter view.
    EXPECT_EQ(system.registry()
                  .readValue(platform::RegistryRoot::LocalMachine, std::string(platform::sim::kTcpipInterfacesKey) + kXpAdapter, "EnableDHCP")
                  .value.asDword(),
              1u);

    const auto log = machine.store().log();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log[0]["kind"], "run");
    EXPECT_EQ(log[0]["standIn"], true);
    // rfind with a start position of 0 can match only at the very beginning, so this checks that
    // the command starts with "netsh exec ".
    EXPECT_EQ(log[0]["command"].get<std::string>().rfind("netsh exec ", 0), 0u);
}

TEST_F(StandIns, NetshSwitchesRefuseOrDelay)
{
    TempMachine machine(profile("xp"));
    MachineSystem system(machine.directory());
    machine.store().update([](platform::sim::MachineState& state) { state.switches.netshAccessDenied = true; });
    const auto output = runScript(machine, system, kDhcpScript);
    ASSERT_TRUE(eventually([&] { return readFile(output).has_value(); }));
    EXPECT_NE(readFile(output)->find("Unable to access configuration"), std::string::npos);
    // With access denied, none of the script's changes may be applied.
    EXPECT_FALSE(system.network().adapters().value().at(0).dhcpEnabled);

    // Removing the refusal's output lets the next wait tell the new output file from the old one.
    std::filesystem::remove(output);
    machine.store().update([](platform::sim::MachineState& state) {
        state.switches.netshAccessDenied = false;
        state.switches.netshOutputDelayMs = 3000;
    });
    runScript(machine, system, kDhcpScript);
    // The adapter change shows up first, and the output file must still be missing at that point
    // because its writing waits for the 3000 ms delay.
    ASSERT_TRUE(eventually([&] { return system.network().adapters().value().at(0).dhcpEnabled; }));
    EXPECT_FALSE(std::filesystem::exists(output)) << "the output came before the delay";
    EXPECT_TRUE(eventually([&] { return readFile(output).has_value(); }));
}

TEST_F(StandIns, FirewallAndServiceCommandsOfStartAndExit)
{
    TempMachine machine(profile("xp"));
    MachineSystem system(machine.directory());
    const std::string program = "C:\\Program Files\\Tarvex\\ostsetup.exe";
    // The quotes keep the program path, which holds a space, as one netsh argument.
    ASSERT_TRUE(system.runHidden("netsh firewall add allowedprogram \"" + program + "\" OSTWizard Enable", ""));
    ASSERT_TRUE(eventually([&] { return machine.state().allowedPrograms.size() == 1; }));
    EXPECT_EQ(machine.state().allowedPrograms[0].program, program);
    EXPECT_EQ(machine.state().allowedPrograms[0].name, "OSTWizard");

    // The service is stopped in the stored state first, so that net start has something to change.
    machine.store().update([](platform::sim::MachineState& state) { state.service("SharedAccess")->state = platform::kServiceStopped; });
    ASSERT_TRUE(system.runHidden("net start SharedAccess", ""));
    ASSERT_TRUE(eventually([&] { return system.services().state("SharedAccess").value == platform::kServiceRunning; }));
    ASSERT_TRUE(system.runHidden("netsh firewall delete allowedprogram \"" + program + "\"", ""));
    EXPECT_TRUE(eventually([&] { return machine.state().allowedPrograms.empty(); }));

    // A command line in the machine's code page names the same program as its UTF-8 form.
    const std::string ansi = "C:\\Programme\\\xDC" "ber\\ostsetup.exe";
    ASSERT_TRUE(system.runHidden("netsh firewall add allowedprogram \"" + ansi + "\" OSTWizard Enable", ""));
    ASSERT_TRUE(eventually([&] { return machine.state().allowedPrograms.size() == 1; }));
    // Both literals are split after the escape because b and e are hex digits and would otherwise
    // be read into the escape; the single code-page byte must come back as its two-byte UTF-8
    // form.
    EXPECT_EQ(machine.state().allowedPrograms[0].program, "C:\\Programme\\\xC3\x9C" "ber\\ostsetup.exe");
    // Deleting with the code-page spelling must match the entry that was stored in UTF-8.
    ASSERT_TRUE(system.runHidden("netsh firewall delete allowedprogram \"" + ansi + "\"", ""));
    EXPECT_TRUE(eventually([&] { return machine.state().allowedPrograms.empty(); }));
}

TEST_F(StandIns, EverythingStartedIsLoggedAndOnlyStandInsRun)
{
    TempMachine machine(profile("xp"));
    MachineSystem system(machine.directory());
    ASSERT_TRUE(system.runHidden("ping 1.1.1.1 -n 1", ""));
    ASSERT_TRUE(system.shell().run("rundll32.exe shell32.dll,Control_RunDLL Inetcpl.cpl ,4", "", platform::WindowState::Shown));
    system.shell().pressKey(76, 76);
    ASSERT_TRUE(system.shell().open("open", "http://www.example.com/support", "", "", platform::WindowState::Shown));

    // This filters the current log by kind on every call, so the polling in eventually sees
    // entries written after the lambda was made.
    auto entries = [&](const char* kind) {
        std::vector<nlohmann::json> found;
        for (const auto& entry : machine.store().log())
            if (entry["kind"] == kind)
                found.push_back(entry);
        return found;
    };
    ASSERT_TRUE(eventually([&] { return entries("ping").size() == 1; }));
    EXPECT_EQ(entries("ping")[0]["arguments"], nlohmann::json({"1.1.1.1", "-n", "1"}));
    const auto runs = entries("run");
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[1]["standIn"], false);
    EXPECT_EQ(runs[1]["window"], "shown");
    EXPECT_EQ(entries("key").at(0)["virtualKey"], 76);
    EXPECT_EQ(entries("open").at(0)["file"], "http://www.example.com/support");
}

TEST_F(StandIns, WithoutAMachineTheyDoNothing)
{
    for (const char* name : {"netsh", "net", "ping"}) {
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::unsetenv("OSTSETUP_MACHINE");
            const std::string path = std::string(STANDINS_DIR) + "/" + name;
            ::execl(path.c_str(), name, "start", "x", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        // Exit code 1 is required, so a failed exec, which exits 127, does not pass.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << name;
    }
}

TEST_F(StandIns, ShellOpensNetshByItsProgramNameUnlessTheConfiguredFolderLacksIt)
{
    TempMachine machine(profile("xp"));
    MachineSystem system(machine.directory());
    const auto directory = system.operatingSystem().systemDirectory();
    std::ofstream(directory / "USER.SCP", std::ios::binary) << kDhcpScript;

    ::setenv("OSTSETUP_STANDINS", machine.directory().c_str(), 1);
    EXPECT_TRUE(system.shell().open("open", "netsh.exe", "exec " + (directory / "USER.SCP").string(), directory.string(),
                                    platform::WindowState::Hidden));
    EXPECT_EQ(machine.store().log().at(0)["standIn"], false);

    ::setenv("OSTSETUP_STANDINS", STANDINS_DIR, 1);
    EXPECT_TRUE(system.shell().open("open", "C:\\WINDOWS\\system32\\NETSH.EXE", "exec " + (directory / "USER.SCP").string(),
                                    directory.string(), platform::WindowState::Hidden));
    ASSERT_TRUE(eventually([&] { return readFile(directory / "ExecNetsh.txt").has_value(); }));
    EXPECT_TRUE(system.network().adapters().value().at(0).dhcpEnabled);
}

TEST_F(StandIns, LegacyAdapterLookupReadsTheIpconfigReportOfA98Machine)
{
    TempMachine machine(profile("98"));
    MachineSystem system(machine.directory());
    const auto before = std::filesystem::current_path();
    std::filesystem::current_path(machine.directory());  // the report file lands where the lookup looks
    const auto found = vexo::lookupAdapter(system, "00-1E-2F-30-41-52");
    const auto missing = vexo::lookupAdapter(system, "00-00-00-00-00-01");
    // The working directory is restored before any assertion, so a failing ASSERT cannot leave
    // later tests inside the machine directory that gets removed.
    std::filesystem::current_path(before);
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->ipAddress, "192.168.0.60");
    EXPECT_EQ(found->hardwareAddress, (vexo::MacAddress{0x00, 0x1E, 0x2F, 0x30, 0x41, 0x52}));
    EXPECT_FALSE(missing.has_value());
    // The lookup removes its report file afterwards.
    EXPECT_FALSE(std::filesystem::exists(machine.directory() / "GetMac.Tmp"));
    // On the 98 profile the lookup goes through command.com, with the output redirected into the
    // report file.
    EXPECT_EQ(machine.store().log().at(0)["command"], "command.com /C ipconfig /all >GetMac.Tmp");
}
