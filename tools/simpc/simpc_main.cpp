// simpc: makes simulated PCs from short descriptions and shows them as their programs see them.

#include <cstdlib>
#include <functional>
#include <cstring>
#include <fstream>
#include <iomanip>
#include <iostream>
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

std::filesystem::path profileFolder()
{
    if (const char* configured = std::getenv("OSTSETUP_PROFILES"); configured != nullptr && *configured != '\0')
        return configured;
    // Installed, the profiles are in the product's data folder; in the build tree, in the sources.
    const auto installed = (platform::programDirectory() / SIMPC_PROFILES_FROM_BINDIR).lexically_normal();
    std::error_code ec;
    return std::filesystem::is_directory(installed, ec) ? installed : std::filesystem::path(SIMPC_PROFILES_DIR);
}

int usage(std::ostream& out, int code)
{
    out << "usage: simpc create DIR PROFILE      make a machine in DIR from a profile name or description file\n"
           "       simpc show DIR [WHAT]         show the machine: os, adapters, network, devices, services,\n"
           "                                     firewall, phonebook, internet, log (all but log by default)\n"
           "       simpc registry DIR KEY        list a registry key (HKLM\\... or HKCU\\...)\n"
           "       simpc restart DIR             restart the PC: TCP/IP settings written to the registry take effect\n"
           "       simpc switch DIR NAME=VALUE   netshAccessDenied=0|1, netshOutputDelayMs=N\n"
           "       simpc cable DIR ADAPTER connected|unplugged\n"
           "       simpc service DIR NAME running|stopped\n"
           "       simpc run DIR [--cwd D] COMMAND...   start a command (one word: a whole command line)\n"
           "                                     through the machine's shell\n"
           "Profiles: "
        << profileFolder().string() << "\n";
    return code;
}

std::filesystem::path profilePath(const std::string& profile)
{
    if (std::filesystem::exists(profile))
        return profile;
    return profileFolder() / (profile + ".json");
}

int create(const std::string& directory, const std::string& profile)
{
    const auto path = profilePath(profile);
    std::ifstream in(path);
    if (!in) {
        std::cerr << "simpc: no profile " << path << '\n';
        return 1;
    }
    try {
        const auto description = nlohmann::json::parse(in);
        platform::sim::MachineStore::create(directory, platform::sim::buildMachine(description));
    } catch (const platform::sim::MachineError& e) {
        std::cerr << "simpc: " << e.what() << '\n';
        return 1;
    } catch (const std::exception& e) {
        std::cerr << "simpc: description " << path.string() << " cannot be used: " << e.what() << '\n';
        return 1;
    }
    std::cout << "machine " << directory << " made from " << path.string() << '\n';
    return 0;
}

std::string joined(const std::vector<std::string>& items)
{
    std::string text;
    for (const auto& item : items)
        text += (text.empty() ? "" : ", ") + item;
    return text.empty() ? "-" : text;
}

std::string mac(const std::vector<std::uint8_t>& bytes)
{
    std::ostringstream out;
    for (std::size_t i = 0; i < bytes.size(); ++i)
        out << (i ? "-" : "") << std::hex << std::uppercase << std::setw(2) << std::setfill('0') << unsigned(bytes[i]);
    return out.str();
}

void showOs(MachineSystem& system)
{
    auto& os = system.operatingSystem();
    const auto version = os.version();
    std::cout << "os: " << (version.family == platform::OsFamily::WindowsNT ? "NT family " : version.family == platform::OsFamily::Windows9x ? "Windows 9x " : "other ")
              << version.major << '.' << version.minor << ", language " << os.systemLanguage() << ", code page "
              << os.ansiCodePage() << "\n    system directory " << os.systemDirectory().string() << '\n';
}

void showAdapters(MachineSystem& system)
{
    const auto adapters = system.network().adapters();
    if (!adapters) {
        std::cout << "adapters: unavailable\n";
        return;
    }
    for (const auto& a : *adapters) {
        std::cout << "adapter " << a.name << " (" << a.description << "), type " << a.type << ", " << mac(a.hardwareAddress)
                  << "\n    dhcp " << (a.dhcpEnabled ? "on" : "off") << ", server " << (a.dhcpServer.empty() ? "-" : a.dhcpServer)
                  << "\n    address";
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
        std::cout << "network parameters: query fails with error " << params.error << '\n';
        return;
    }
    std::cout << "network: host " << params.value.hostName << ", domain " << (params.value.domainName.empty() ? "-" : params.value.domainName)
              << ", name servers " << joined(params.value.dnsServers) << ", dns resolution " << (params.value.enableDns ? "on" : "off") << '\n';
    if (const auto table = system.network().interfaceTable())
        for (const auto& entry : table.value)
            std::cout << "interface " << entry.index << ' ' << entry.name << '\n';
}

void showDevices(MachineSystem& system)
{
    auto& devices = system.devices();
    for (const auto& id : devices.presentNetworkDevices().value_or(std::vector<std::string>{})) {
        const auto status = devices.status(id);
        std::cout << "device " << id << ": status 0x" << std::hex << status.value.status << std::dec << ", problem "
                  << status.value.problem << '\n';
    }
}

void showServices(MachineSystem& system, const platform::sim::MachineState& state)
{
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
        state = system.store().read();
    } catch (const platform::sim::MachineError& e) {
        std::cerr << "simpc: " << e.what() << '\n';
        return 1;
    }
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
    for (auto b : value.data)
        out << ' ' << std::hex << std::setw(2) << std::setfill('0') << unsigned(b);
    return out.str();
}

int registry(const std::string& directory, std::string key)
{
    platform::RegistryRoot root = platform::RegistryRoot::LocalMachine;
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

int setSwitch(const std::string& directory, const std::string& assignment)
{
    const auto equals = assignment.find('=');
    if (equals == std::string::npos)
        return usage(std::cerr, 1);
    const std::string name = assignment.substr(0, equals);
    const std::string value = assignment.substr(equals + 1);
    try {
        platform::sim::MachineStore store(directory);
        bool known = true;
        store.update([&](platform::sim::MachineState& state) {
            if (name == "netshAccessDenied")
                state.switches.netshAccessDenied = value == "1" || value == "true";
            else if (name == "netshOutputDelayMs")
                state.switches.netshOutputDelayMs = static_cast<unsigned>(std::stoul(value));
            else
                known = false;
        });
        if (!known) {
            std::cerr << "simpc: no switch " << name << '\n';
            return 1;
        }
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
    if (cable != "connected" && cable != "unplugged")
        return usage(std::cerr, 1);
    return change(directory, [&](platform::sim::MachineState& state) -> std::string {
        auto* adapter = state.adapter(adapterName);
        if (adapter == nullptr)
            return "no adapter " + adapterName;
        adapter->mediaConnected = cable == "connected";
        platform::sim::reconcileRegistry(state);
        return {};
    });
}

int setService(const std::string& directory, const std::string& name, const std::string& wanted)
{
    if (wanted != "running" && wanted != "stopped")
        return usage(std::cerr, 1);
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
    if (words.size() >= 2 && words[0] == "--cwd") {
        cwd = words[1];
        words.erase(words.begin(), words.begin() + 2);
    }
    // One word is a whole command line as it stands; several are quoted where they hold blanks.
    std::string line = words.size() == 1 ? words[0] : std::string();
    for (const auto& word : words.size() == 1 ? std::vector<std::string>{} : words)
        line += (line.empty() ? "" : " ") + (word.find(' ') != std::string::npos ? "\"" + word + "\"" : word);
    MachineSystem system(directory);
    return system.runHidden(line, cwd) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty() || args[0] == "--help" || args[0] == "-h")
        return usage(args.empty() ? std::cerr : std::cout, args.empty() ? 1 : 0);
    if (args[0] == "--version") {
        std::cout << "simpc " PROJECT_VERSION_TEXT "\n";
        return 0;
    }
    if (args[0] == "create" && args.size() == 3)
        return create(args[1], args[2]);
    if (args[0] == "show" && (args.size() == 2 || args.size() == 3))
        return show(args[1], args.size() == 3 ? args[2] : "");
    if (args[0] == "registry" && args.size() == 3)
        return registry(args[1], args[2]);
    if (args[0] == "restart" && args.size() == 2) {
        try {
            platform::sim::MachineStore(args[1]).update(platform::sim::restartMachine);
        } catch (const platform::sim::MachineError& e) {
            std::cerr << "simpc: " << e.what() << '\n';
            return 1;
        }
        return 0;
    }
    if (args[0] == "cable" && args.size() == 4)
        return setCable(args[1], args[2], args[3]);
    if (args[0] == "service" && args.size() == 4)
        return setService(args[1], args[2], args[3]);
    if (args[0] == "switch" && args.size() == 3)
        return setSwitch(args[1], args[2]);
    if (args[0] == "run" && args.size() >= 3)
        return run(args[1], {args.begin() + 2, args.end()});
    return usage(std::cerr, 1);
}
