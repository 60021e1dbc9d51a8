/*
 * Looks up adapters and services in a machine state, and converts a machine state to and from
 * JSON. The registry trees are kept apart from the other members: to_json adds them under
 * "registry", and MachineTextWriter caches the text before and after the registry. It rebuilds
 * that cached text only when some other member has changed, and writes the two trees' text afresh
 * on every call. from_json resets the state, gives absent members their defaults and rejects
 * duplicate adapter names.
 */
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
    return std::string(MachineTextWriter().text(state));
}

namespace {

bool sameBesideRegistry(const MachineState& a, const MachineState& b)
{
    return a.os == b.os && a.adapters == b.adapters && a.network == b.network && a.devices == b.devices &&
           a.otherDosNames == b.otherDosNames && a.phoneBook == b.phoneBook && a.internet == b.internet &&
           a.services == b.services && a.allowedPrograms == b.allowedPrograms && a.switches == b.switches;
}

}  // namespace

std::string_view MachineTextWriter::text(const MachineState& state)
{
    // The head and tail are rebuilt on the first call, or when a member beside the registry
    // differs from the copy in rest_; otherwise only the registry text is written anew.
    if (!haveRest_ || !sameBesideRegistry(rest_, state)) {
        nlohmann::json top = withoutRegistry(state);
        top["registry"] = nullptr;  // holds its place among the sorted members
        head_.clear();
        tail_.clear();
        JsonText head(head_);
        JsonText tail(tail_);
        JsonText* out = &head;
        out->put('{');
        bool first = true;
        // items() walks the keys in sorted order, so "registry" falls between "phoneBook" and
        // "services"; after its name, output switches to tail, and tail_ takes services, switches
        // and the closing brace.
        for (const auto& [name, value] : top.items()) {
            out->newline(1, !first);
            first = false;
            out->string(name);
            out->append(": ");
            if (name == "registry")
                out = &tail;
            else
                out->nested(value, 1);
        }
        out->append("\n}\n");
        head.finish();
        tail.finish();
        // rest_ copies only the compared members, and its registry trees stay empty, so the cache
        // does not hold the bulk of the machine.
        rest_.os = state.os;
        rest_.adapters = state.adapters;
        rest_.network = state.network;
        rest_.devices = state.devices;
        rest_.otherDosNames = state.otherDosNames;
        rest_.phoneBook = state.phoneBook;
        rest_.internet = state.internet;
        rest_.services = state.services;
        rest_.allowedPrograms = state.allowedPrograms;
        rest_.switches = state.switches;
        haveRest_ = true;
    }
    // text_ is reused across calls, so the returned view ends at out.length(), not at
    // text_.size().
    JsonText out(text_, 0);
    out.append(head_);
    out.put('{');
    // HKEY_CURRENT_USER is written before HKEY_LOCAL_MACHINE, the sorted key order that to_json's
    // JSON would show.
    out.newline(2);
    out.append("\"HKEY_CURRENT_USER\": ");
    appendRegistryText(out, state.currentUser, 2);
    out.newline(2, true);
    out.append("\"HKEY_LOCAL_MACHINE\": ");
    appendRegistryText(out, state.localMachine, 2);
    out.newline(1);
    out.put('}');
    out.append(tail_);
    return {text_.data(), out.length()};
}

void from_json(const nlohmann::json& json, MachineState& state)
{
    if (!json.is_object())
        throw std::invalid_argument("the machine is not a JSON object");
    // Resetting first means members absent from the JSON take MachineState's defaults, not values
    // left over from the previous state.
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
    // A missing registry or root leaves that tree empty.
    if (json.contains("registry")) {
        const auto& registry = json["registry"];
        if (registry.contains("HKEY_LOCAL_MACHINE"))
            registry["HKEY_LOCAL_MACHINE"].get_to(state.localMachine);
        if (registry.contains("HKEY_CURRENT_USER"))
            registry["HKEY_CURRENT_USER"].get_to(state.currentUser);
    }
    // Names are compared pairwise and exactly, so names differing only in case pass; uniqueness
    // matters because lookups by name return the first match.
    for (std::size_t i = 0; i < state.adapters.size(); ++i)
        for (std::size_t j = 0; j < i; ++j)
            if (state.adapters[i].name == state.adapters[j].name)
                throw std::invalid_argument("two adapters are named \"" + state.adapters[i].name + "\"");
}

}  // namespace platform::sim
