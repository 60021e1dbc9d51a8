#include "machine_state.h"

#include <stdexcept>

#include "json_text.h"

namespace platform::sim {

SimAdapter* MachineState::adapter(const std::string& nameOrConnection)
{
    for (auto& a : adapters)
        if (a.name == nameOrConnection || (!a.connectionName.empty() && equalsIgnoringCase(a.connectionName, nameOrConnection)))
            return &a;
    return nullptr;
}

SimService* MachineState::service(const std::string& name)
{
    for (auto& s : services)
        if (equalsIgnoringCase(s.name, name))
            return &s;
    return nullptr;
}

namespace {

// Everything but the registry, which is the bulk of a machine.
nlohmann::json withoutRegistry(const MachineState& state)
{
    return nlohmann::json{
        {"os", state.os},
        {"adapters", state.adapters},
        {"network", state.network},
        {"devices", state.devices},
        {"otherDosNames", state.otherDosNames},
        {"phoneBook", state.phoneBook},
        {"internet", state.internet},
        {"services", state.services},
        {"allowedPrograms", state.allowedPrograms},
        {"switches", state.switches},
    };
}

}  // namespace

void to_json(nlohmann::json& json, const MachineState& state)
{
    json = withoutRegistry(state);
    json["registry"] = {{"HKEY_LOCAL_MACHINE", state.localMachine}, {"HKEY_CURRENT_USER", state.currentUser}};
}

std::string machineText(const MachineState& state)
{
    using namespace json_text;
    nlohmann::json top = withoutRegistry(state);
    top["registry"] = nullptr;  // holds its place among the sorted members
    std::string out = "{";
    bool first = true;
    for (const auto& [name, value] : top.items()) {
        out += first ? "" : ",";
        first = false;
        appendNewline(out, 1);
        appendString(out, name);
        out += ": ";
        if (name != "registry") {
            appendNested(out, value, 1);
            continue;
        }
        out += '{';
        appendNewline(out, 2);
        out += "\"HKEY_CURRENT_USER\": ";
        appendRegistryText(out, state.currentUser, 2);
        out += ',';
        appendNewline(out, 2);
        out += "\"HKEY_LOCAL_MACHINE\": ";
        appendRegistryText(out, state.localMachine, 2);
        appendNewline(out, 1);
        out += '}';
    }
    out += "\n}";
    return out;
}

void from_json(const nlohmann::json& json, MachineState& state)
{
    if (!json.is_object())
        throw std::invalid_argument("the machine is not a JSON object");
    state = MachineState{};
    state.os = json.value("os", SimOs{});
    state.adapters = json.value("adapters", std::vector<SimAdapter>{});
    state.network = json.value("network", SimNetworkParams{});
    state.devices = json.value("devices", std::vector<SimDevice>{});
    state.otherDosNames = json.value("otherDosNames", std::vector<std::string>{});
    state.phoneBook = json.value("phoneBook", SimPhoneBook{});
    state.internet = json.value("internet", SimInternet{});
    state.services = json.value("services", std::vector<SimService>{});
    state.allowedPrograms = json.value("allowedPrograms", std::vector<SimAllowedProgram>{});
    state.switches = json.value("switches", SimSwitches{});
    if (json.contains("registry")) {
        const auto& registry = json["registry"];
        if (registry.contains("HKEY_LOCAL_MACHINE"))
            registry["HKEY_LOCAL_MACHINE"].get_to(state.localMachine);
        if (registry.contains("HKEY_CURRENT_USER"))
            registry["HKEY_CURRENT_USER"].get_to(state.currentUser);
    }
    for (std::size_t i = 0; i < state.adapters.size(); ++i)
        for (std::size_t j = 0; j < i; ++j)
            if (state.adapters[i].name == state.adapters[j].name)
                throw std::invalid_argument("two adapters are named \"" + state.adapters[i].name + "\"");
}

}  // namespace platform::sim
