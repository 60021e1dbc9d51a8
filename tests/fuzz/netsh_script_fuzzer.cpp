// The simulated PC's netsh carrying out a script: a script that another program generated is
// outside input to it.
//
// Input: one byte that chooses the machine (the XP, Vista, 2000 or 98 profile), then the script.
//
// What must hold: the script run does what its lines do one after another and stops at the first
// that fails, which changes nothing; afterwards the machine is one the host could be in: its
// registry tells the same settings as the adapters (Tavcor reads the same first two name servers
// from it), every static address, mask, gateway and server is a valid one, no server is listed
// twice, and no program is allowed twice.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "fuzz_check.h"
#include "fuzz_machine.h"
#include "name_server_text.h"
#include "netsh_interpreter.h"
#include "registry_text.h"
#include "platform/udp_socket.h"
#include "sim/command_line.h"
#include "sim/tcpip_view.h"

namespace {

using platform::sim::MachineState;

bool isAddress(const std::string& text) { return platform::parseIpv4(text).has_value(); }

bool isMask(const std::string& text)
{
    const auto mask = platform::parseIpv4(text);
    const std::uint32_t inverted = mask ? ~*mask : 1;
    return mask && *mask != 0 && (inverted & (inverted + 1)) == 0;
}

bool allValidAndDistinct(std::vector<std::string> servers)
{
    if (!std::all_of(servers.begin(), servers.end(), isAddress))
        return false;
    std::sort(servers.begin(), servers.end());
    return std::adjacent_find(servers.begin(), servers.end()) == servers.end();
}

void checkMachine(const MachineState& state)
{
    for (const auto& adapter : state.adapters) {
        for (const auto& address : adapter.addresses)
            FUZZ_CHECK(isAddress(address.address) && isMask(address.mask));
        FUZZ_CHECK(std::all_of(adapter.gateways.begin(), adapter.gateways.end(), isAddress));
        FUZZ_CHECK(adapter.gatewayMetric >= 1 && adapter.gatewayMetric <= 9999);
        FUZZ_CHECK(allValidAndDistinct(adapter.dns) && allValidAndDistinct(adapter.wins));
    }
    for (std::size_t i = 0; i < state.allowedPrograms.size(); ++i) {
        const auto& program = state.allowedPrograms[i];
        FUZZ_CHECK(!program.program.empty() && !program.name.empty());
        FUZZ_CHECK(program.mode == "ENABLE" || program.mode == "DISABLE");
        for (std::size_t j = 0; j < i; ++j)
            FUZZ_CHECK(!platform::sim::equalsIgnoringCase(state.allowedPrograms[j].program, program.program));
    }

    if (state.os.platformId != 2 || state.os.major < 5)
        return;  // the legacy stacks keep their registry as the machine began
    for (const auto& adapter : state.adapters) {
        if (!adapter.mediaConnected)
            continue;
        const auto view = platform::sim::ipHelperView(adapter);
        const std::string key = platform::sim::kTcpipInterfacesKey + adapter.name;
        const auto* enableDhcp = state.localMachine.get(key, "EnableDHCP");
        FUZZ_CHECK(enableDhcp != nullptr && (*enableDhcp->asDword() == 1) == view.dhcpEnabled);
        FUZZ_CHECK(registryText(state, key, view.dhcpEnabled ? "DhcpIPAddress" : "IPAddress") ==
                   view.addresses.at(0).address);
        const std::string gateway = registryText(state, key, view.dhcpEnabled ? "DhcpDefaultGateway" : "DefaultGateway");
        FUZZ_CHECK((gateway.empty() ? "0.0.0.0" : gateway) == view.gateways.at(0).address);
        const auto [first, second] = tavcor::firstTwoNameServers(registryText(state, key, "NameServer"));
        FUZZ_CHECK(first == (adapter.dns.size() > 0 ? adapter.dns[0] : ""));
        FUZZ_CHECK(second == (adapter.dns.size() > 1 ? adapter.dns[1] : ""));
    }
}

bool sameMachine(const MachineState& a, const MachineState& b)
{
    return a.os == b.os && a.localMachine == b.localMachine && a.currentUser == b.currentUser &&
           a.adapters == b.adapters && a.network == b.network && a.devices == b.devices &&
           a.otherDosNames == b.otherDosNames && a.phoneBook == b.phoneBook && a.internet == b.internet &&
           a.services == b.services && a.allowedPrograms == b.allowedPrograms && a.switches == b.switches;
}

// The commands of a script as netsh takes its lines: blank lines, comments and "set file"
// lines are no commands.
std::vector<std::vector<std::string>> commands(const std::string& script)
{
    std::vector<std::vector<std::string>> result;
    std::istringstream lines(script);
    std::string line;
    while (std::getline(lines, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        auto words = platform::sim::splitCommandLine(line);
        if (words.empty() || words[0].starts_with('#'))
            continue;
        if (words.size() >= 3 && platform::sim::equalsIgnoringCase(words[0], "set") &&
            platform::sim::equalsIgnoringCase(words[1], "file"))
            continue;
        result.push_back(std::move(words));
    }
    return result;
}

// Carries out the first `count` commands, or up to the first that fails; the number carried out.
std::size_t carryOut(MachineState& state, const std::vector<std::vector<std::string>>& commands, std::size_t count)
{
    netsh::NetshInterpreter interpreter(state);
    for (std::size_t k = 0; k < count; ++k)
        if (!interpreter.execute(commands[k]).ok)
            return k;
    return count;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1 || size > 4096)
        return 0;
    static const char* const profiles[] = {"xp", "vista", "2000", "98"};
    const MachineState& original = profileMachine(profiles[data[0] % 4]);
    const std::string script(reinterpret_cast<const char*>(data + 1), size - 1);

    MachineState whole = original;
    const auto run = netsh::runScript(whole, script);
    checkMachine(whole);

    // One command after another gives the same machine, and the command that fails, if any,
    // leaves it as the commands before had left it.
    const auto steps = commands(script);
    MachineState stepped = original;
    const std::size_t done = carryOut(stepped, steps, steps.size());
    FUZZ_CHECK((done < steps.size()) == run.failed);
    FUZZ_CHECK(sameMachine(stepped, whole));
    if (run.failed) {
        MachineState before = original;
        FUZZ_CHECK(carryOut(before, steps, done) == done);
        FUZZ_CHECK(sameMachine(before, whole));
    }
    FUZZ_CHECK(run.failed || run.output.empty() || run.output.ends_with("\n\n"));
    return 0;
}
