// simpc: makes simulated PCs from short descriptions and shows them as their programs see them.

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <functional>
#include <cstring>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/module_loader.h"
#include "platform/udp_socket.h"
#include "project_version.h"
#include "sim/machine_builder.h"
#include "sim/machine_restart.h"
#include "sim/machine_system.h"
#include "sim/tcpip_view.h"

namespace {

using platform::sim::MachineSystem;

// Exit status for bad command lines, as opposed to 1 for commands that fail.
constexpr int kUsageError = 2;

std::filesystem::path profileFolder()
{
    // A non-empty OSTSETUP_PROFILES wins; an empty value counts as unset.
    if (const char* configured = std::getenv("OSTSETUP_PROFILES"); configured != nullptr && *configured != '\0')
        return configured;
    // Installed, the profiles are in the product's data folder; in the build tree, in the sources.
    const auto installed = (platform::programDirectory() / SIMPC_PROFILES_FROM_BINDIR).lexically_normal();
    // The error_code form keeps is_directory from throwing on a path that cannot be checked. Any
    // such failure also falls back to SIMPC_PROFILES_DIR.
    std::error_code ec;
    return std::filesystem::is_directory(installed, ec) ? installed : std::filesystem::path(SIMPC_PROFILES_DIR);
}

int usage(std::ostream& out, int code)
{
    // The profile folder is printed as profileFolder finds it now, so the help shows where profile
    // names are looked up.
    out << "usage: simpc create [--force] DIR PROFILE\n"
           "                                     make a machine in DIR from a profile name or description file;\n"
           "                                     --force replaces a machine already there and starts a fresh\n"
           "                                     command log\n"
           "       simpc show DIR [WHAT]         show the machine: os, adapters, network, devices, services,\n"
           "                                     firewall, phonebook, internet, log (all but log by default)\n"
           "       simpc registry DIR KEY        list a registry key (HKLM\\... or HKCU\\...)\n"
           "       simpc restart DIR             restart the PC: TCP/IP settings written to the registry take effect\n"
           "       simpc switch DIR NAME=VALUE   netshAccessDenied=0|1|true|false, netshOutputDelayMs=N (ms)\n"
           "       simpc cable DIR ADAPTER connected|unplugged\n"
           "       simpc service DIR NAME running|stopped\n"
           "       simpc run DIR [--cwd D] COMMAND...   start a command (one word: a whole command line)\n"
           "                                     through the machine's shell\n"
           "       simpc --help | --version\n"
           "Exit status: 0 done, 1 failed, 2 usage error.\n"
           "Profiles: "
        << profileFolder().string() << "\n";
    // Returning code lets callers write return usage(...) both for --help (status 0) and for
    // errors.
    return code;
}

// A usage error: one line naming what is wrong, and where the help is.
int usageError(const std::string& problem)
{
    std::cerr << "simpc: " << problem << "; try 'simpc --help'\n";
    return kUsageError;
}

// This order is the order of the list in the usage error. show prints parts in its own fixed
// order, with log only on request.
const std::vector<std::string> kShowParts = {"os",       "adapters",  "network",  "devices", "services",
                                             "firewall", "phonebook", "internet", "log"};

std::filesystem::path profilePath(const std::string& profile)
{
    // A path that exists is used as given; anything else is a profile name, so "office" becomes
    // <profile folder>/office.json. A file named office in the working folder would be taken
    // instead.
    if (std::filesystem::exists(profile))
        return profile;
    return profileFolder() / (profile + ".json");
}

int create(const std::string& directory, const std::string& profile, bool force)
{
    // target is used only for its file paths; the machine itself is made through the static
    // create.
    const platform::sim::MachineStore target(directory);
    std::error_code ec;
    // With an error_code, a failing check counts as no machine there rather than throwing.
    const bool existing = std::filesystem::exists(target.stateFile(), ec);
    if (existing && !force) {
        std::cerr << "simpc: " << directory << " already holds a machine; pass --force to replace it "
                  << "(its command log then starts afresh)\n";
        return 1;
    }
    const auto path = profilePath(profile);
    // The profile is opened before anything in DIR changes, so an unknown profile leaves an
    // existing machine alone.
    std::ifstream in(path);
    if (!in) {
        std::cerr << "simpc: no profile " << path << '\n';
        return 1;
    }
    try {
        const auto description = nlohmann::json::parse(in);
        // The new machine is made first, and the old log is removed below only once that has
        // worked, so a bad description leaves the old log in place. A MachineError is printed with
        // its own message. Other exceptions, such as nlohmann::json parse errors, go to the second
        // handler and are blamed on the description.
        platform::sim::MachineStore::create(directory, platform::sim::buildMachine(description));
        // The replaced machine's commands belong to it, not to the new one.
        if (existing && std::filesystem::exists(target.logFile(), ec) && !std::filesystem::remove(target.logFile(), ec))
            throw platform::sim::MachineError(target.logFile().string() + " cannot be removed: " + ec.message());
    } catch (const platform::sim::MachineError& e) {
        std::cerr << "simpc: " << e.what() << '\n';
        return 1;
    } catch (const std::exception& e) {
        std::cerr << "simpc: description " << path.string() << " cannot be used: " << e.what() << '\n';
        return 1;
    }
    std::cout << "machine " << directory << (existing ? " replaced by one" : "") << " made from " << path.string()
              << '\n';
    return 0;
}

std::string joined(const std::vector<std::string>& items)
{
    std::string text;
    for (const auto& item : items)
        text += (text.empty() ? "" : ", ") + item;
    // An empty list prints as "-", so a field is never blank.
    return text.empty() ? "-" : text;
}

std::string mac(const std::vector<std::uint8_t>& bytes)
{
    std::ostringstream out;
    // Each byte is two upper-case hex digits, joined by dashes: bytes 0x00, 0x1a, 0x2b give
    // 00-1A-2B. setw is set again for each byte because it resets after one output. An empty
    // address gives an empty string.
    for (std::size_t i = 0; i < bytes.size(); ++i)
        out << (i ? "-" : "") << std::hex << std::uppercase << std::setw(2) << std::setfill('0') << unsigned(bytes[i]);
    return out.str();
}

void showOs(MachineSystem& system)
{
    auto& os = system.operatingSystem();
    const auto version = os.version();
    // The family is printed as words, then major and minor as a dotted pair, such as "NT family
    // 5.1".
    std::cout << "os: " << (version.family == platform::OsFamily::WindowsNT ? "NT family " : version.family == platform::OsFamily::Windows9x ? "Windows 9x " : "other ")
              << version.major << '.' << version.minor << ", language " << os.systemLanguage() << ", code page "
              << os.ansiCodePage() << "\n    system directory " << os.systemDirectory().string() << '\n';
}

void showAdapters(MachineSystem& system)
{
    const auto adapters = system.network().adapters();
    // A failed adapter query prints one line instead of the list.
    if (!adapters) {
        std::cout << "adapters: unavailable\n";
        return;
    }
    for (const auto& a : *adapters) {
        std::cout << "adapter " << a.name << " (" << a.description << "), type " << a.type << ", " << mac(a.hardwareAddress)
                  << "\n    dhcp " << (a.dhcpEnabled ? "on" : "off") << ", server " << (a.dhcpServer.empty() ? "-" : a.dhcpServer)
                  << "\n    address";
        // Addresses and gateways follow their labels, separated by spaces. An adapter with none
        // leaves the label alone on its line.
        for (const auto& address : a.addresses)
            std::cout << ' ' << address.address << '/' << address.mask;
        std::cout << "\n    gateway";
        for (const auto& gateway : a.gateways)
            std::cout << ' ' << gateway.address;
        std::cout << "\n    wins " << a.primaryWins << ' ' << a.secondaryWins << '\n';
    }
}

void showNetwork(MachineSystem& system)
{
    const auto params = system.network().networkParams();
    if (!params) {
        // params.error is printed as the query's numeric error code.
        std::cout << "network parameters: query fails with error " << params.error << '\n';
        return;
    }
    std::cout << "network: host " << params.value.hostName << ", domain " << (params.value.domainName.empty() ? "-" : params.value.domainName)
              << ", name servers " << joined(params.value.dnsServers) << ", dns resolution " << (params.value.enableDns ? "on" : "off") << '\n';
    // The interface table is printed only when its query succeeds; a failure shows nothing.
    if (const auto table = system.network().interfaceTable())
        for (const auto& entry : table.value)
            std::cout << "interface " << entry.index << ' ' << entry.name << '\n';
}

void showDevices(MachineSystem& system)
{
    auto& devices = system.devices();
    // A failed device query is treated as no devices.
    for (const auto& id : devices.presentNetworkDevices().value_or(std::vector<std::string>{})) {
        const auto status = devices.status(id);
        // std::dec must follow the hex status because std::cout keeps its base. Without it, the
        // problem number and all later numbers on cout would come out in hex.
        std::cout << "device " << id << ": status 0x" << std::hex << status.value.status << std::dec << ", problem "
                  << status.value.problem << '\n';
    }
}

void showServices(MachineSystem& system, const platform::sim::MachineState& state)
{
    // Only services named in the stored state are listed, but their state comes from the system
    // view. A value other than running or stopped is printed as its number.
    for (const auto& service : state.services) {
        const auto current = system.services().state(service.name);
        std::cout << "service " << service.name << ": "
                  << (current.value == platform::kServiceRunning ? "running" : current.value == platform::kServiceStopped ? "stopped" : "state " + std::to_string(current.value))
                  << '\n';
    }
}

int show(const std::string& directory, const std::string& what)
{
    MachineSystem system(directory);
    std::shared_ptr<const platform::sim::MachineState> state;
    try {
        // The state is read up front, and a machine that cannot be read ends with status 1 before
        // any part is printed. The services and firewall parts use this state later.
        state = system.store().read();
    } catch (const platform::sim::MachineError& e) {
        std::cerr << "simpc: " << e.what() << '\n';
        return 1;
    }
    // No WHAT means every part but log; log is printed only when named.
    const bool all = what.empty();
    if (all || what == "os")
        showOs(system);
    if (all || what == "adapters")
        showAdapters(system);
    if (all || what == "network")
        showNetwork(system);
    if (all || what == "devices")
        showDevices(system);
    if (all || what == "services")
        showServices(system, *state);
    if (all || what == "firewall") {
        std::cout << "firewall allowed programs:" << (state->allowedPrograms.empty() ? " none" : "") << '\n';
        for (const auto& program : state->allowedPrograms)
            std::cout << "    " << program.program << " (" << program.name << ", " << program.mode << ")\n";
    }
    if (all || what == "phonebook")
        for (const auto& name : system.phoneBook().entryNames().value) {
            const auto entry = system.phoneBook().entry(name).value;
            std::cout << "phone book entry " << name << ": " << entry.deviceType << ", user " << entry.userName << '\n';
        }
    if (all || what == "internet") {
        // A named proxy prints its proxy string, any other access type prints direct, and a failed
        // query prints "query fails".
        const auto proxy = system.internetOptions().proxy();
        std::cout << "internet: " << (proxy ? (proxy.value.accessType == platform::kAccessNamedProxy ? "proxy " + proxy.value.proxy : std::string("direct")) : std::string("query fails")) << '\n';
    }
    if (what == "log")
        for (const auto& entry : system.store().log())
            std::cout << entry.dump() << '\n';
    return 0;
}

std::string describe(const platform::RegistryValue& value)
{
    // Text types are tried first, then DWORD, then multi-string. A value none of these reads is
    // printed as its type and its raw bytes.
    if (auto text = value.asText())
        return (value.type == platform::kRegSz ? "REG_SZ " : value.type == platform::kRegExpandSz ? "REG_EXPAND_SZ " : "type 6 ") + ("\"" + *text + "\"");
    if (auto number = value.asDword())
        return "REG_DWORD " + std::to_string(*number);
    if (auto lines = value.asMultiText()) {
        std::string text = "REG_MULTI_SZ";
        for (const auto& line : *lines)
            text += " \"" + line + "\"";
        return text;
    }
    std::ostringstream out;
    out << (value.type == platform::kRegBinary ? "REG_BINARY" : "type " + std::to_string(value.type));
    // Raw bytes are two lower-case hex digits each: 0x01 and 0xAB give "01 ab".
    for (auto b : value.data)
        out << ' ' << std::hex << std::setw(2) << std::setfill('0') << unsigned(b);
    return out.str();
}

int registry(const std::string& directory, std::string key)
{
    platform::RegistryRoot root = platform::RegistryRoot::LocalMachine;
    // Every prefix is tried in turn: HKCU\Software gives CurrentUser and Software. A key with none
    // of them is read from HKEY_LOCAL_MACHINE, so SOFTWARE\X means HKLM\SOFTWARE\X.
    for (const auto& [prefix, r] : std::vector<std::pair<std::string, platform::RegistryRoot>>{
             {"HKLM\\", platform::RegistryRoot::LocalMachine}, {"HKEY_LOCAL_MACHINE\\", platform::RegistryRoot::LocalMachine},
             {"HKCU\\", platform::RegistryRoot::CurrentUser}, {"HKEY_CURRENT_USER\\", platform::RegistryRoot::CurrentUser}})
        if (key.rfind(prefix, 0) == 0) {
            root = r;
            key = key.substr(prefix.size());
        }
    MachineSystem system(directory);
    auto& registry = system.registry();
    if (!registry.queryKey(root, key)) {
        std::cerr << "simpc: no key " << key << '\n';
        return 1;
    }
    // Values are listed by index until valueAt fails, then subkeys the same way. A value with an
    // empty name is shown as (default).
    for (std::size_t i = 0;; ++i) {
        const auto value = registry.valueAt(root, key, i);
        if (!value)
            break;
        std::cout << "  " << (value.value.name.empty() ? "(default)" : value.value.name) << " = " << describe(value.value) << '\n';
    }
    for (std::size_t i = 0;; ++i) {
        const auto name = registry.subkeyAt(root, key, i);
        if (!name)
            break;
        std::cout << "  [" << name.value << "]\n";
    }
    return 0;
}

// A whole number of milliseconds: digits only, within range.
std::optional<unsigned> parseMilliseconds(const std::string& text)
{
    unsigned value = 0;
    // from_chars takes no sign, blank or prefix for an unsigned and reports overflow. "250" gives
    // 250; "25ms" stops before m and fails the end check; a number beyond unsigned's range fails
    // on error.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

int setSwitch(const std::string& directory, const std::string& assignment)
{
    // The text is split at the first '=', so the value may itself hold '=': a=b=c gives name a and
    // value b=c.
    const auto equals = assignment.find('=');
    if (equals == std::string::npos)
        return usageError("switch needs NAME=VALUE, not \"" + assignment + "\"");
    const std::string name = assignment.substr(0, equals);
    const std::string value = assignment.substr(equals + 1);
    // Each branch checks its value and builds apply before the store is touched, so a bad switch
    // leaves the machine unchanged.
    std::function<void(platform::sim::MachineState&)> apply;
    if (name == "netshAccessDenied") {
        if (value != "0" && value != "1" && value != "true" && value != "false")
            return usageError("netshAccessDenied needs 0, 1, true or false, not \"" + value + "\"");
        const bool denied = value == "1" || value == "true";
        // The lambdas capture by value because apply runs later, inside update.
        apply = [denied](platform::sim::MachineState& state) { state.switches.netshAccessDenied = denied; };
    } else if (name == "netshOutputDelayMs") {
        const auto delay = parseMilliseconds(value);
        if (!delay)
            return usageError("netshOutputDelayMs needs a whole number of milliseconds from 0 to 4294967295, not \"" +
                              value + "\"");
        apply = [delay](platform::sim::MachineState& state) { state.switches.netshOutputDelayMs = *delay; };
    } else {
        return usageError("no switch \"" + name + "\" (netshAccessDenied, netshOutputDelayMs)");
    }
    try {
        // Any std::exception from the store is reported here with status 1.
        platform::sim::MachineStore(directory).update(apply);
    } catch (const std::exception& e) {
        std::cerr << "simpc: " << e.what() << '\n';
        return 1;
    }
    return 0;
}

// Changes the machine, or tells why not: change answers an error text, empty when done.
int change(const std::string& directory, const std::function<std::string(platform::sim::MachineState&)>& body)
{
    std::string problem;
    try {
        // The error is thrown from inside the callback, so it leaves update the same way the
        // store's own MachineError does and is reported by the one handler below. Exceptions of
        // other types pass out of change.
        platform::sim::MachineStore(directory).update([&](platform::sim::MachineState& state) {
            problem = body(state);
            if (!problem.empty())
                throw platform::sim::MachineError(problem);
        });
    } catch (const platform::sim::MachineError& e) {
        std::cerr << "simpc: " << e.what() << '\n';
        return 1;
    }
    return 0;
}

int setCable(const std::string& directory, const std::string& adapterName, const std::string& cable)
{
    // The word is checked before the machine is opened. A typo is therefore a usage error (status
    // 2), while an unknown adapter is a failure (status 1).
    if (cable != "connected" && cable != "unplugged")
        return usageError("cable needs connected or unplugged, not \"" + cable + "\"");
    return change(directory, [&](platform::sim::MachineState& state) -> std::string {
        auto* adapter = state.adapter(adapterName);
        if (adapter == nullptr)
            return "no adapter " + adapterName;
        adapter->mediaConnected = cable == "connected";
        // reconcileRegistry runs on the changed state inside the same update, after the media flag
        // is set.
        platform::sim::reconcileRegistry(state);
        return {};
    });
}

int setService(const std::string& directory, const std::string& name, const std::string& wanted)
{
    if (wanted != "running" && wanted != "stopped")
        return usageError("service needs running or stopped, not \"" + wanted + "\"");
    return change(directory, [&](platform::sim::MachineState& state) -> std::string {
        auto* service = state.service(name);
        if (service == nullptr)
            return "no service " + name;
        service->state = wanted == "running" ? platform::kServiceRunning : platform::kServiceStopped;
        return {};
    });
}

int run(const std::string& directory, std::vector<std::string> words)
{
    std::string cwd;
    // --cwd is recognized only as the first word after DIR; anywhere else it is part of the
    // command.
    if (words.size() >= 2 && words[0] == "--cwd") {
        cwd = words[1];
        words.erase(words.begin(), words.begin() + 2);
    }
    // One word is a whole command line as it stands; several are quoted where they hold blanks.
    std::string line = words.size() == 1 ? words[0] : std::string();
    // Words ping, -n, 1 and "my host" give ping -n 1 "my host". Only spaces trigger quoting, and
    // quotes inside a word are left as they are.
    for (const auto& word : words.size() == 1 ? std::vector<std::string>{} : words)
        line += (line.empty() ? "" : " ") + (word.find(' ') != std::string::npos ? "\"" + word + "\"" : word);
    MachineSystem system(directory);
    // The status is 0 only when runHidden reports success.
    return system.runHidden(line, cwd) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    // --help, -h and --version are recognized only as the first argument.
    if (!args.empty() && (args[0] == "--help" || args[0] == "-h"))
        return usage(std::cout, 0);
    if (!args.empty() && args[0] == "--version") {
        std::cout << "simpc " PROJECT_VERSION_TEXT "\n";
        return 0;
    }
    if (args.empty())
        return usageError("a command is needed: create, show, registry, restart, switch, cable, service or run");
    const std::string& command = args[0];
    // The number of words after the command, for a message that names what is missing or extra.
    auto wrongCount = [&](const std::string& form) {
        // "simpc show" with nothing after it gives "show takes DIR [WHAT], not 0 arguments", and
        // exactly one word uses the singular "argument".
        return usageError(command + " takes " + form + ", not " + std::to_string(args.size() - 1) +
                          (args.size() == 2 ? " argument" : " arguments"));
    };
    if (command == "create") {
        // Only the first --force is taken out. Any other word starting with -- after the command,
        // including a second --force, is an unknown option.
        const auto force = std::find(args.begin() + 1, args.end(), "--force");
        const bool forced = force != args.end();
        if (forced)
            args.erase(force);
        for (std::size_t k = 1; k < args.size(); ++k)
            if (args[k].rfind("--", 0) == 0)
                return usageError("create: unknown option " + args[k]);
        if (args.size() != 3)
            return wrongCount("[--force] DIR PROFILE");
        return create(args[1], args[2], forced);
    }
    if (command == "show") {
        if (args.size() != 2 && args.size() != 3)
            return wrongCount("DIR [WHAT]");
        // WHAT is checked against kShowParts before the machine is opened, and the error lists the
        // valid parts.
        if (args.size() == 3 && std::find(kShowParts.begin(), kShowParts.end(), args[2]) == kShowParts.end()) {
            std::string parts;
            for (const auto& part : kShowParts)
                parts += (parts.empty() ? "" : ", ") + part;
            return usageError("show: no part \"" + args[2] + "\" (" + parts + ")");
        }
        return show(args[1], args.size() == 3 ? args[2] : "");
    }
    if (command == "registry")
        return args.size() == 3 ? registry(args[1], args[2]) : wrongCount("DIR KEY");
    if (command == "restart") {
        if (args.size() != 2)
            return wrongCount("DIR");
        try {
            // restartMachine is applied through update like the other changes. As in change, only
            // MachineError is caught.
            platform::sim::MachineStore(args[1]).update(platform::sim::restartMachine);
        } catch (const platform::sim::MachineError& e) {
            std::cerr << "simpc: " << e.what() << '\n';
            return 1;
        }
        return 0;
    }
    if (command == "cable")
        return args.size() == 4 ? setCable(args[1], args[2], args[3]) : wrongCount("DIR ADAPTER connected|unplugged");
    if (command == "service")
        return args.size() == 4 ? setService(args[1], args[2], args[3]) : wrongCount("DIR NAME running|stopped");
    if (command == "switch")
        return args.size() == 3 ? setSwitch(args[1], args[2]) : wrongCount("DIR NAME=VALUE");
    if (command == "run")
        return args.size() >= 3 ? run(args[1], {args.begin() + 2, args.end()}) : wrongCount("DIR [--cwd D] COMMAND...");
    return usageError("unknown command \"" + command + "\"");
}
