// Tavcor's completion check on the output file of netsh.
//
// Input: the first two bytes choose a request (address, name-server and WINS sources and texts
// from a small table) and a script length; the rest is an output file's text.
//
// What must hold: the text of a refusal decides alone, at once; otherwise the check finds the
// output complete when it is at most the unechoed first line shorter than the script, and more
// output never makes it incomplete again; and the script that Tavcor writes for the request,
// carried out by the simulated PC's netsh, leaves an output that the check finds complete, while
// that output cut short by more than the first line is not.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_check.h"
#include "fuzz_machine.h"
#include "netsh_completion.h"
#include "netsh_interpreter.h"
#include "netsh_script.h"
#include "tcpip_param_reader.h"

namespace {

using tavcor::NetshProgress;

constexpr std::size_t kUnechoed = 27;  // "set file open ExecNetsh.txt"

// The request that two bytes choose.
TcpipParam request(std::uint8_t a, std::uint8_t b)
{
    static const char* const texts[] = {"", "192.168.1.20", "10.0.0.1", "255.255.255.255",
                                        "0.0.0.0", "172.16.0.9", "255.255.255.0", "10.1.2.3"};
    TcpipParam p{};
    p.size = sizeof p;
    p.ipSource = p.maskSource = p.gatewaySource = (a & 1) != 0 ? SOURCE_DHCP : SOURCE_STATIC;
    p.dnsSource = (a & 2) != 0 ? SOURCE_DHCP : SOURCE_STATIC;
    p.winsSource = (a & 4) != 0 ? SOURCE_DHCP : SOURCE_STATIC;
    tavcor::setAddressText(p.ipAddress, texts[(a >> 3) & 1 ? 1 : 2]);
    tavcor::setAddressText(p.subnetMask, texts[(a >> 4) & 1 ? 6 : 3]);
    tavcor::setAddressText(p.gateway, texts[(a >> 5) & 3]);
    tavcor::setAddressText(p.dns1, texts[b & 7]);
    tavcor::setAddressText(p.dns2, texts[(b >> 3) & 7]);
    tavcor::setAddressText(p.wins1, texts[(b >> 6) & 3]);
    tavcor::setAddressText(p.wins2, texts[(a >> 7) != 0 ? 7 : 0]);
    return p;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        return 0;
    const std::string output(reinterpret_cast<const char*>(data + 2), size - 2);
    const std::uintmax_t scriptLength = static_cast<std::uintmax_t>(data[0]) * 4 + data[1];

    const bool refused = output.find(tavcor::kAccessFailure) != std::string::npos;
    const NetshProgress progress = tavcor::NetshCompletion().look(scriptLength, output);
    if (refused) {
        FUZZ_CHECK(progress == NetshProgress::AccessDenied);
    } else {
        FUZZ_CHECK(progress == (scriptLength <= output.size() + kUnechoed ? NetshProgress::Done : NetshProgress::Running));
        tavcor::NetshCompletion following;
        (void)following.look(scriptLength, output);
        const NetshProgress later = following.look(std::nullopt, output + "Ok.\n\n");
        FUZZ_CHECK(progress != NetshProgress::Done || later == NetshProgress::Done);
        FUZZ_CHECK(following.look(std::nullopt, std::nullopt) == later);
    }

    // The script and its run depend on the first two bytes alone: each pair is checked once.
    static std::vector<bool> checked(1 << 16);
    const std::size_t pair = static_cast<std::size_t>(data[0]) << 8 | data[1];
    if (checked[pair])
        return 0;
    checked[pair] = true;
    const auto& xp = profileMachine("xp");
    const std::string adapter = xp.adapters.front().name;
    const TcpipParam p = request(data[0], data[1]);
    const std::string script = tavcor::fillPlaceholders(tavcor::netshTemplate(adapter, p, true, std::nullopt), p);
    platform::sim::MachineState machine = xp;
    const auto run = netsh::runScript(machine, script);
    if (!run.failed) {
        FUZZ_CHECK(tavcor::NetshCompletion().look(script.size(), run.output) == NetshProgress::Done);
        if (script.size() > kUnechoed + 1)
            FUZZ_CHECK(tavcor::NetshCompletion().look(script.size(), run.output.substr(0, script.size() - kUnechoed - 1)) ==
                       NetshProgress::Running);
    }
    return 0;
}
