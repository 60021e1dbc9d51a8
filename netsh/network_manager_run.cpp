/*
 * Runs a netsh script against one NetworkManager connection by first simulating it.
 * runOnNetworkManager finds the interface the script names, reads that connection's settings,
 * turns their IPv4 part into a one-adapter MachineState and runs the script there with runScript.
 * Only a script that succeeded and changed the IPv4 settings writes them back and reactivates the
 * connection; a failed activation puts the original settings back. Each NetworkManager refusal
 * goes through refused, which answers under the first command line as netsh would echo it.
 */
#include "network_manager_run.h"

#include <chrono>
#include <sstream>

#include "ipv4_config.h"
#include "sim/command_line.h"
#include "sim/machine_state.h"

namespace netsh {

namespace {

using platform::nm::Failure;

// How long a reactivation may take: a DHCP server answers within seconds or not at all.
constexpr std::chrono::seconds kActivationDeadline{30};

std::string lower(std::string text)
{
    for (auto& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The interface every line of the script names (scripts address one adapter), or empty.
std::string interfaceOf(const std::string& script)
{
    // Returns what follows the first word in any line whose first five characters are name= in any
    // case, with the value as written; later lines are not checked.
    std::istringstream lines(script);
    for (std::string line; std::getline(lines, line);) {
        for (const auto& word : platform::sim::splitCommandLine(line))
            if (lower(word.substr(0, 5)) == "name=")
                return word.substr(5);
    }
    return {};
}

// The first line netsh would echo.
std::string firstCommand(const std::string& script)
{
    std::istringstream lines(script);
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const auto words = platform::sim::splitCommandLine(line);
        // Skips what runScript skips without echo: empty lines, # comments and set file lines.
        if (words.empty() || words[0].front() == '#')
            continue;
        if (words.size() >= 3 && lower(words[0]) == "set" && lower(words[1]) == "file")
            continue;
        return line;
    }
    return {};
}

std::string messageOf(const Failure& failure, const std::string& name)
{
    const std::string detail = failure.detail.empty() ? "" : " (" + failure.detail + ")";
    // NotRunning and PermissionDenied lead with kAccessDenied, the same text runScript uses for
    // its access-denied switch; Other falls through to the generic message after the switch.
    switch (failure.kind) {
    case Failure::Kind::NotRunning:
        return std::string(kAccessDenied) + ": NetworkManager is not running" + detail + ".";
    case Failure::Kind::PermissionDenied:
        return std::string(kAccessDenied) + ": NetworkManager refused the change (permission denied)" + detail + ".";
    case Failure::Kind::UnknownDevice:
        return "No interface is named \"" + name + "\".";
    case Failure::Kind::Unmanaged:
        return "The interface \"" + name + "\" is not managed by NetworkManager; nothing was changed.";
    case Failure::Kind::NoConnection:
        return "The interface \"" + name + "\" has no NetworkManager connection to configure.";
    case Failure::Kind::ActivationFailed:
        return "The interface \"" + name + "\" could not be reactivated" + detail + "; its settings are as they were.";
    case Failure::Kind::Other:
        break;
    }
    return "NetworkManager could not carry out the command" + detail + ".";
}

// The file "set file open NAME" chooses, or empty.
std::string outputFileOf(const std::string& script)
{
    std::istringstream lines(script);
    for (std::string line; std::getline(lines, line);) {
        const auto words = platform::sim::splitCommandLine(line);
        if (words.size() >= 4 && lower(words[0]) == "set" && lower(words[1]) == "file" && lower(words[2]) == "open")
            return words[3];
    }
    return {};
}

ScriptRun refused(const std::string& script, const Failure& failure, const std::string& name)
{
    ScriptRun run;
    // The output file name is still found, so main writes the refusal into it as it would any
    // other answer.
    run.outputFileName = outputFileOf(script);
    run.output = firstCommand(script) + "\n" + messageOf(failure, name) + "\n\n";
    run.failed = true;
    return run;
}

}  // namespace

ScriptRun runOnNetworkManager(const std::string& script)
{
    const std::string name = interfaceOf(script);
    // A script with no command or no name= word runs on an empty NT machine, so the interpreter
    // gives its own answer and NetworkManager is never touched. A script holding only comments
    // gives empty output that has not failed.
    if (firstCommand(script).empty() || name.empty()) {
        // Nothing for NetworkManager to do: the interpreter says what the script lacks.
        platform::sim::MachineState nothing;
        nothing.os.platformId = 2;
        return runScript(nothing, script);
    }

    const platform::nm::Client client;
    platform::nm::DeviceProfile profile;
    // Both lookups must succeed before anything is simulated, and either failure is answered on
    // the first command line.
    if (auto failure = client.findProfile(name, profile))
        return refused(script, *failure, name);
    platform::nm::Settings original;
    if (auto failure = client.settings(profile.connection, original))
        return refused(script, *failure, name);

    const Ipv4Config before = platform::nm::ipv4ConfigOf(original);
    platform::sim::MachineState state;
    state.os.platformId = 2;
    // The one simulated adapter takes the script's interface name as both its name and its
    // connection name.
    state.adapters.push_back(adapterOf(name, before));
    ScriptRun run = runScript(state, script);
    // A failed script returns its own output, and NetworkManager is not changed.
    if (run.failed)
        return run;
    const Ipv4Config after = configOf(state.adapters.front());
    // When the IPv4 settings are unchanged there is no update and no reactivation, for example for
    // a WINS-only script or a set to values already in place.
    if (after == before)
        return run;

    // A refused update is answered at once, without any attempt to activate.
    if (auto failure = client.update(profile, platform::nm::withIpv4Config(original, after)))
        return refused(script, *failure, name);
    if (auto failure = client.activate(profile, kActivationDeadline)) {
        // Back to the profile as it was, and up again on it if it comes.
        client.update(profile, original);
        client.activate(profile, kActivationDeadline);
        return refused(script, *failure, name);
    }
    return run;
}

}  // namespace netsh
