/*
 * Drives the netsh interpreter against a freshly built simulated PC for each case and checks the
 * machine state it leaves behind. script() turns short command lines into a full script that opens
 * with the output-file line and names the profile's one adapter. netsh::runScript carries the
 * script out on a MachineState, and the tests read the result through ipHelperView, effectiveDns,
 * networkParamsView and the registry. expectViewsAgree ties these readings together, so each case
 * also proves that the registry, the adapter view and the network parameters were updated as one.
 * Failing and refused runs are compared against a snapshot through JSON serialization, so any
 * partial change shows up.
 */
#include <gtest/gtest.h>

#include "netsh_interpreter.h"
#include "registry_text.h"
#include "sim/tcpip_view.h"
#include "temp_machine.h"

using platform::sim::MachineState;

namespace {

constexpr const char* kXpAdapter = "{6B3F1A2C-8D4E-4F50-9A61-2B7C3D4E5F60}";

// Builds a script in which "N" stands for the adapter id. If the first "N " in a line follows
// "name=", or the line ends in "name=N", that N becomes kXpAdapter, so "interface ip delete dns
// all name=N" ends in "name=" followed by the id. At most one N per line is replaced.
std::string script(const std::vector<std::string>& lines)
{
    // Every script starts with the output-file line: runScript must report its name as
    // outputFileName and must not echo it.
    std::string text = "set file open ExecNetsh.txt\n";
    for (const auto& line : lines) {
        std::string expanded = line;
        const auto at = expanded.find("N ");
        // A space after N marks a name in the middle of a line; the else branch covers a name that
        // ends the line, where no space follows.
        if (at != std::string::npos && expanded.compare(at - 5, 5, "name=") == 0)
            expanded.replace(at, 1, kXpAdapter);
        else if (expanded.size() >= 6 && expanded.compare(expanded.size() - 6, 6, "name=N") == 0)
            expanded.replace(expanded.size() - 1, 1, kXpAdapter);
        text += expanded + "\n";
    }
    return text;
}

// The host's three views of the adapter must tell the same story.
void expectViewsAgree(const MachineState& state)
{
    // For each adapter, the registry's EnableDHCP decides which values must match what
    // ipHelperView reports: the Dhcp-prefixed ones or the static ones.
    for (const auto& adapter : state.adapters) {
        SCOPED_TRACE(adapter.name);
        const auto view = platform::sim::ipHelperView(adapter);
        const std::string key = platform::sim::kTcpipInterfacesKey + adapter.name;
        const auto* enableDhcp = state.localMachine.get(key, "EnableDHCP");
        ASSERT_NE(enableDhcp, nullptr);
        EXPECT_EQ(*enableDhcp->asDword() == 1, view.dhcpEnabled);
        const std::string address = view.dhcpEnabled ? registryText(state, key.c_str(), "DhcpIPAddress")
                                                     : registryText(state, key.c_str(), "IPAddress");
        EXPECT_EQ(address, view.addresses.at(0).address);
        const std::string gateway = view.dhcpEnabled ? registryText(state, key.c_str(), "DhcpDefaultGateway")
                                                     : registryText(state, key.c_str(), "DefaultGateway");
        EXPECT_EQ(gateway.empty() ? "0.0.0.0" : gateway, view.gateways.at(0).address);
        // NameServer must equal the adapter's own dns list joined with commas, which can differ
        // from effectiveDns. The loop below only requires each effective server to appear
        // somewhere in the machine-wide list.
        std::string nameServers;
        for (const auto& server : adapter.dns)
            nameServers += (nameServers.empty() ? "" : ",") + server;
        EXPECT_EQ(registryText(state, key.c_str(), "NameServer"), nameServers);
        const auto params = platform::sim::networkParamsView(state);
        for (const auto& server : platform::sim::effectiveDns(adapter))
            EXPECT_NE(std::find(params.dnsServers.begin(), params.dnsServers.end(), server), params.dnsServers.end());
    }
}

// One scripted change and what the adapter must show after it. withServer false removes the
// adapter's DHCP server before the run. The address, mask, gateway and wins1 strings are compared
// with ipHelperView fields, and dns with both effectiveDns and the machine-wide list.
struct ScriptCase {
    const char* title;
    std::vector<std::string> lines;
    bool withServer;
    const char* address;
    const char* mask;
    const char* gateway;
    std::vector<std::string> dns;
    const char* wins1;
};

}  // namespace

TEST(NetshScript, EveryViewFollowsTheScript)
{
    const ScriptCase cases[] = {
        {"switch to automatic, as the wizard asks",
         {"interface ip set address name=N source=dhcp", "interface ip delete dns all name=N", "interface ip delete wins all name=N"},
         true, "192.168.1.100", "255.255.255.0", "192.168.1.1", {"198.51.100.53", "198.51.100.54"}, "0.0.0.0"},
        {"switch to automatic with no DHCP server on the LAN",
         {"interface ip set address name=N source=dhcp", "interface ip set dns name=N source=dhcp"},
         false, "0.0.0.0", "0.0.0.0", "0.0.0.0", {}, "0.0.0.0"},
        {"static with gateway and two name servers",
         {"interface ip set address name=N source=static addr=10.0.0.5 mask=255.0.0.0 gateway=10.0.0.1 gwmetric=1",
          "interface ip delete dns all name=N", "interface ip set dns name=N source=static addr=10.0.0.2",
          "interface ip add dns name=N 10.0.0.3 index=2"},
         true, "10.0.0.5", "255.0.0.0", "10.0.0.1", {"10.0.0.2", "10.0.0.3"}, "0.0.0.0"},
        {"static without gateway keeps the old name servers",
         {"interface ip set address name=N source=static addr=172.16.1.2 mask=255.255.0.0 gateway=none"},
         true, "172.16.1.2", "255.255.0.0", "0.0.0.0", {"192.168.0.254", "192.168.0.253"}, "0.0.0.0"},
        {"second name server inserted first",
         {"interface ip add dns name=N 9.9.9.9 index=1"},
         true, "192.168.0.50", "255.255.255.0", "192.168.0.254", {"9.9.9.9", "192.168.0.254", "192.168.0.253"}, "0.0.0.0"},
        {"static WINS servers",
         {"interface ip delete wins all name=N", "interface ip set wins name=N source=static addr=10.0.0.9",
          "interface ip add wins name=N 10.0.0.10 index=2"},
         true, "192.168.0.50", "255.255.255.0", "192.168.0.254", {"192.168.0.254", "192.168.0.253"}, "10.0.0.9"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        MachineState state = platform::sim::buildMachine(profile("xp"));
        if (!c.withServer)
            state.adapters[0].dhcpServer.reset();
        const auto run = netsh::runScript(state, script(c.lines));
        EXPECT_FALSE(run.failed) << run.output;
        EXPECT_EQ(run.outputFileName, "ExecNetsh.txt");
        const auto view = platform::sim::ipHelperView(state.adapters[0]);
        EXPECT_EQ(view.addresses.at(0).address, c.address);
        EXPECT_EQ(view.addresses.at(0).mask, c.mask);
        EXPECT_EQ(view.gateways.at(0).address, c.gateway);
        EXPECT_EQ(platform::sim::effectiveDns(state.adapters[0]), c.dns);
        EXPECT_EQ(view.primaryWins, c.wins1);
        // Exact equality with the machine-wide list relies on the xp profile having a single
        // adapter, so no other adapter adds servers.
        EXPECT_EQ(platform::sim::networkParamsView(state).dnsServers, c.dns);
        expectViewsAgree(state);
    }
}

TEST(NetshScript, OutputEchoesEveryLineButTheFileLineSoTheLengthCheckPasses)
{
    MachineState state = platform::sim::buildMachine(profile("xp"));
    const std::string text = script({"interface ip set address name=N source=static addr=192.168.1.20 mask=255.255.255.0 gateway=192.168.1.1 gwmetric=1",
                                     "interface ip delete dns all name=N", "interface ip set dns name=N source=static addr=192.168.1.1",
                                     "interface ip add dns name=N 8.8.4.4 index=2"});
    const auto run = netsh::runScript(state, text);
    ASSERT_FALSE(run.failed);
    // The file line is consumed as a directive; none of its text may reach the output.
    EXPECT_EQ(run.output.find("set file open"), std::string::npos);
    std::istringstream lines(text);
    std::string line;
    std::getline(lines, line);  // the file line
    while (std::getline(lines, line))
        EXPECT_NE(run.output.find(line + "\n"), std::string::npos) << line;
    // The file line is 27 characters without its newline. So the output, which echoes the other
    // lines, must be at least as long as the script with that line's text removed.
    EXPECT_LE(text.size(), run.output.size() + 27);
}

TEST(NetshScript, FailingLineStopsTheScriptAndIsReported)
{
    // Each script here has one line the interpreter must reject. The lines include: a mask with a
    // gap in its ones, an octet above 255, a gateway without gwmetric, placeholder words in place
    // of addresses, a NUL inside the line, an adapter id the profile lacks, adding a name server
    // already listed, deleting one not listed, and an unsupported subcommand or context. The last
    // is an empty quoted token.
    const std::vector<std::vector<std::string>> failing{
        {"interface ip set address name=N source=static addr=10.0.0.5 mask=255.0.255.0 gateway=none"},
        {"interface ip set address name=N source=static addr=10.0.0.300 mask=255.0.0.0 gateway=none"},
        {"interface ip set address name=N source=static addr=10.0.0.5 mask=255.0.0.0 gateway=10.0.0.1"},
        {"interface ip set address name=N source=static addr=DEF_IP mask=DEF_MASK gateway=none"},
        {std::string("interface ip set address name=N source=static addr=10.0.0.5") + '\0' + " mask=255.0.0.0 gateway=none"},
        {"interface ip set address name={00000000-0000-0000-0000-000000000000} source=dhcp"},
        {"interface ip add dns name=N 192.168.0.254 index=2"},
        {"interface ip delete dns name=N 1.2.3.4"},
        {"interface ip set routes name=N"},
        {"routing ip show"},
        {"\"\" interface ip"},
    };
    for (const auto& lines : failing) {
        SCOPED_TRACE(lines[0]);
        MachineState state = platform::sim::buildMachine(profile("xp"));
        const MachineState before = state;
        auto withLater = lines;
        // A valid line follows each failing one; if the run went on past the failure, this line
        // would switch DNS to DHCP and change the state.
        withLater.push_back("interface ip set dns name=N source=dhcp");
        const auto run = netsh::runScript(state, script(withLater));
        EXPECT_TRUE(run.failed);
        // The whole state is compared through its JSON form, so the failing line itself must also
        // have changed nothing.
        EXPECT_EQ(nlohmann::json(state), nlohmann::json(before)) << "a line after the failing one was carried out";
        // Its echo must be absent too, showing the later line was never reached rather than run
        // without effect.
        EXPECT_EQ(run.output.find(std::string("set dns name=") + kXpAdapter + " source=dhcp"), std::string::npos);
    }
}

TEST(NetshScript, RefusedConfigurationChangesNothing)
{
    MachineState state = platform::sim::buildMachine(profile("xp"));
    // With the access-denied switch set, the run must fail with the refusal text and leave the
    // state exactly as it was.
    state.switches.netshAccessDenied = true;
    const MachineState before = state;
    const auto run = netsh::runScript(state, script({"interface ip set address name=N source=dhcp"}));
    EXPECT_TRUE(run.failed);
    EXPECT_NE(run.output.find("Unable to access configuration"), std::string::npos);
    EXPECT_EQ(nlohmann::json(state), nlohmann::json(before));
}

TEST(NetshFirewall, AllowedProgramsAreAddedReplacedAndDeleted)
{
    MachineState state = platform::sim::buildMachine(profile("xp"));
    // The interpreter works on state, so allowedPrograms is read from it directly after each
    // execute.
    netsh::NetshInterpreter netsh(state);
    const std::string program = "C:\\Program Files\\Tarvex\\ostsetup.exe";
    ASSERT_TRUE(netsh.execute({"firewall", "add", "allowedprogram", program, "OSTWizard", "Enable"}).ok);
    ASSERT_TRUE(netsh.execute({"firewall", "add", "allowedprogram", "C:\\x\\libVexo.dll", "OSTlibrary", "Enable"}).ok);
    // The keyword form for a program already listed replaces that entry in place. The count stays
    // at two, and the first entry takes the new name and mode.
    ASSERT_TRUE(netsh.execute({"firewall", "add", "allowedprogram", "program=" + program, "name=Renamed", "mode=DISABLE"}).ok);
    ASSERT_EQ(state.allowedPrograms.size(), 2u);
    EXPECT_EQ(state.allowedPrograms[0].name, "Renamed");
    EXPECT_EQ(state.allowedPrograms[0].mode, "DISABLE");
    EXPECT_TRUE(netsh.execute({"firewall", "delete", "allowedprogram", program}).ok);
    // Deleting again fails because the entry is gone. The mode "Sometimes" is refused and adds
    // nothing, so only the second program is left.
    EXPECT_FALSE(netsh.execute({"firewall", "delete", "allowedprogram", program}).ok);
    EXPECT_FALSE(netsh.execute({"firewall", "add", "allowedprogram", program, "X", "Sometimes"}).ok);
    ASSERT_EQ(state.allowedPrograms.size(), 1u);

    // Once the firewall service is stopped, the same add fails. The "2000" profile refuses
    // firewall commands, and the "98" profile refuses interface commands.
    state.service("SharedAccess")->state = platform::kServiceStopped;
    EXPECT_FALSE(netsh.execute({"firewall", "add", "allowedprogram", program, "OSTWizard", "Enable"}).ok);
    MachineState w2k = platform::sim::buildMachine(profile("2000"));
    EXPECT_FALSE(netsh::NetshInterpreter(w2k).execute({"firewall", "add", "allowedprogram", program, "A", "Enable"}).ok);
    MachineState w98 = platform::sim::buildMachine(profile("98"));
    EXPECT_FALSE(netsh::NetshInterpreter(w98).execute({"interface", "ip", "delete", "dns", "all", "name=0000"}).ok);
}
