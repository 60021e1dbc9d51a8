// vexo: discover, get and set from a terminal: discover and set on the wizard's own device client,
// get through libVEXO's list walk, which tells an attribute left out of the answer from an empty one.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "answered_get.h"
#include "client/device_client.h"
#include "client/exchange_status.h"
#include "platform/system.h"
#include "project_version.h"
#include "vexo_command_line.h"

namespace {

// Keys in the order they are written, so that the output reads naturally.
using json = nlohmann::ordered_json;

// Process exit codes, matching the usage text: kNoAnswer also covers a device refusal and a
// service that cannot be opened.
constexpr int kDone = 0;
constexpr int kNoAnswer = 1;
constexpr int kUsage = 2;

// Six bytes as uppercase hex pairs: 17 characters plus the terminator fill the 18-byte buffer,
// e.g. 02 00 5E 00 00 02 → "02:00:5E:00:00:02".
std::string formatMac(const CDeviceClient::Mac& mac)
{
    char text[18];
    std::snprintf(text, sizeof text, "%02X:%02X:%02X:%02X:%02X:%02X", mac[0], mac[1], mac[2], mac[3], mac[4],
                  mac[5]);
    return text;
}

std::string formatAddress(const std::array<std::uint8_t, 4>& address)
{
    return std::to_string(address[0]) + "." + std::to_string(address[1]) + "." + std::to_string(address[2]) +
           "." + std::to_string(address[3]);
}

void printJson(const json& document)
{
    // Indented by two spaces with non-ASCII kept as is; text that is not valid UTF-8 is replaced
    // by U+FFFD rather than making dump throw.
    std::cout << document.dump(2, ' ', false, json::error_handler_t::replace) << "\n";
}

std::string noAdapterLine(const std::string& adapter)
{
    return vexoUsageLine("--adapter " + adapter + ": no Ethernet adapter of that name with an IPv4 address");
}

// True inside a named network namespace (one made with ip netns add, as the project's network
// lab does), where a broadcast cannot reach the machine's own LAN.
bool inNamedNetworkNamespace()
{
    // The error_code overloads keep this from throwing: with no /run/netns the loop never runs and
    // the result is false, and an entry whose comparison fails counts as no match.
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/run/netns", ec)) {
        std::error_code compare;
        if (std::filesystem::equivalent(entry.path(), "/proc/self/ns/net", compare) && !compare)
            return true;
    }
    return false;
}

// The PC's wired adapters that have an IPv4 address: where "--adapter all" discovers.
std::vector<std::string> wiredAdapters()
{
    std::vector<std::string> names;
    for (const auto& adapter : platform::current().adapters().value_or(std::vector<platform::AdapterInfo>{})) {
        const bool addressed = std::any_of(adapter.addresses.begin(), adapter.addresses.end(),
                                           [](const auto& address) { return address.address != "0.0.0.0"; });
        if (adapter.type == platform::kAdapterTypeEthernet && addressed)
            names.push_back(adapter.name);
    }
    return names;
}

// The device client waits a fixed window for discovery answers; its wait function is where the
// command line's window comes in.
struct DiscoverWindow {
    // Set only while client.Discover runs in discover(); the wait function built in main then uses
    // length instead of the client's own timeout.
    bool active = false;
    std::chrono::milliseconds length = CDeviceClient::kDiscoverWindow;
};

int discover(CDeviceClient& client, DiscoverWindow& window, const VexoCommand& command)
{
    // Three cases: "all" discovers on every wired adapter in turn, a named adapter is bound and
    // used alone, and no --adapter leaves the client's default.
    if (command.adapter == kAllAdapters) {
        auto adapters = wiredAdapters();
        if (adapters.empty()) {
            std::cerr << vexoUsageLine("--adapter all: no wired adapter with an IPv4 address") << "\n";
            return kUsage;
        }
        client.SetDiscoveryAdapters(std::move(adapters));
    } else if (!command.adapter.empty()) {
        if (!client.BindAdapter(command.adapter)) {
            std::cerr << noAdapterLine(command.adapter) << "\n";
            return kUsage;
        }
        client.SetDiscoveryAdapters({command.adapter});
    }
    std::vector<DeviceEntry> devices;
    // The window is switched on only around Discover, so waits outside discovery keep the client's
    // own timeouts.
    window.length = std::chrono::milliseconds(command.waitMs);
    window.active = true;
    client.Discover(devices);
    window.active = false;
    if (command.json) {
        json list = json::array();
        for (const DeviceEntry& device : devices) {
            json entry = {{"mac", formatMac(device.mac)},
                          {"ip", formatAddress(device.ipAddress)},
                          {"groups", device.groups},
                          {"name", device.name}};
            // The JSON "adapter" key appears only for devices whose entry names one, as with the
            // text column below.
            if (!device.adapter.empty())
                entry["adapter"] = device.adapter;
            list.push_back(std::move(entry));
        }
        printJson({{"devices", list}});
    } else {
        for (const DeviceEntry& device : devices) {
            // The adapter column appears only when --adapter was given, so that the lines without
            // it read as they always did.
            const std::string adapter = device.adapter.empty() ? std::string() : device.adapter + "  ";
            std::printf("%s  %-15s  %-8s  %s%s\n", formatMac(device.mac).c_str(),
                        formatAddress(device.ipAddress).c_str(), device.groups.c_str(), adapter.c_str(),
                        device.name.c_str());
        }
        // The message goes to stderr, leaving stdout empty for scripts; the return below gives
        // exit code 1.
        if (devices.empty())
            std::cerr << "vexo: no device answered\n";
    }
    return devices.empty() ? kNoAnswer : kDone;
}

int get(const VexoCommand& command)
{
    const AnsweredGet outcome = runAnsweredGet(command);
    if (outcome.setup == AnsweredGet::Setup::NoService) {
        std::cerr << "vexo: the VEXO service cannot be opened (no UDP socket)\n";
        return kNoAnswer;
    }
    if (outcome.setup == AnsweredGet::Setup::NoAdapter) {
        std::cerr << noAdapterLine(command.adapter) << "\n";
        return kUsage;
    }
    // A status of -1 means no answer came within the wait; it fails this test like any refusal.
    const bool answered = outcome.status == VEXO_STATUS_OK;
    if (command.json) {
        // Keyed by ID in the order of the request; null for an attribute the answer left out.
        json values = json::object();
        for (const AnsweredAttribute& attribute : outcome.attributes)
            values[attribute.id] = attribute.value ? json(*attribute.value) : json(nullptr);
        json document = {{"mac", formatMac(command.mac)}, {"answered", answered}, {"attributes", values}};
        if (!answered)
            document["error"] = exchangeStatusText(outcome.status);
        printJson(document);
    } else {
        for (const AnsweredAttribute& attribute : outcome.attributes) {
            if (attribute.value)
                std::cout << attribute.id << " = " << *attribute.value << "\n";
            else
                std::cout << attribute.id << " (no value in the answer)\n";
        }
        if (!answered)
            std::cerr << "vexo: " << formatMac(command.mac) << ": " << exchangeStatusText(outcome.status) << "\n";
    }
    return answered ? kDone : kNoAnswer;
}

int set(CDeviceClient& client, const VexoCommand& command)
{
    for (const auto& [id, value] : command.values) {
        // Any result other than 1 from AddAttribute is reported as a value that is too long, and
        // nothing is sent.
        if (client.AddAttribute(id, value) != 1) {
            std::cerr << vexoUsageLine("the value of " + id + " is too long") << "\n";
            return kUsage;
        }
    }
    // Set returns 0 when the device accepted; LastStatus supplies the code turned into the error
    // text otherwise.
    const int result = client.Set();
    const int status = client.LastStatus();
    if (command.json) {
        json document = {{"mac", formatMac(command.mac)}, {"accepted", result == 0}};
        if (result != 0)
            document["error"] = exchangeStatusText(status);
        printJson(document);
    } else if (result == 0) {
        std::cout << "accepted\n";
    } else {
        std::cerr << "vexo: " << formatMac(command.mac) << ": " << exchangeStatusText(status) << "\n";
    }
    return result == 0 ? kDone : kNoAnswer;
}

}  // namespace

int main(int argc, char** argv)
{
    // argv + 1 skips the program name.
    const ParsedVexoCommand parsed = parseVexoCommand(std::vector<std::string>(argv + 1, argv + argc));
    if (!parsed.error.empty()) {
        std::cerr << vexoUsageLine(parsed.error) << "\n";
        return kUsage;
    }
    const VexoCommand& command = parsed.command;
    if (command.kind == VexoCommand::Kind::Help) {
        std::cout << kVexoUsage;
        return kDone;
    }
    if (command.kind == VexoCommand::Kind::Version) {
        std::cout << "vexo " PROJECT_VERSION_TEXT "\n";
        return kDone;
    }
    // Placed after help and version so those work anywhere; get, set and discover all need a named
    // namespace or --lan.
    if (!command.lan && !inNamedNetworkNamespace()) {
        std::cerr << "vexo: refusing to broadcast on this machine's own network; run it in a network "
                     "namespace (ip netns exec NAME vexo ...), or pass --lan to reach a real LAN\n";
        return kUsage;
    }

    // A get walks the answer itself, to tell the attributes the router left out.
    if (command.kind == VexoCommand::Kind::Get)
        return get(command);

    DiscoverWindow window;
    // Each of the client's waits goes through this function, which swaps in the command line's
    // window while discover() has it switched on.
    CDeviceClient client([&window](AutoResetEvent& event, std::chrono::milliseconds timeout) {
        return event.Wait(window.active ? window.length : timeout);
    });
    if (!client.IsOpen()) {
        std::cerr << "vexo: the VEXO service cannot be opened (no UDP socket)\n";
        return kNoAnswer;
    }
    // discover binds its adapter itself because it also handles "all", so only set binds here.
    if (command.kind != VexoCommand::Kind::Discover && !command.adapter.empty() && !client.BindAdapter(command.adapter)) {
        std::cerr << noAdapterLine(command.adapter) << "\n";
        return kUsage;
    }
    client.SetDeviceMac(command.mac);
    client.SetPassword(VEXO_SECURITY_AUTHENTICATED, command.password);

    switch (command.kind) {
    case VexoCommand::Kind::Discover:
        return discover(client, window, command);
    case VexoCommand::Kind::Set:
        return set(client, command);
    // Get, Help and Version have already returned above; they are listed so that the switch names
    // every kind.
    case VexoCommand::Kind::Get:
    case VexoCommand::Kind::Help:
    case VexoCommand::Kind::Version:
        break;
    }
    return kDone;
}
