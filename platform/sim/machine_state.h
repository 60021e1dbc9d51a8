#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "registry_tree.h"

namespace nlohmann {

template <class T>
struct adl_serializer<std::optional<T>> {
    static void to_json(json& j, const std::optional<T>& value)
    {
        if (value)
            j = *value;
        else
            j = nullptr;
    }
    static void from_json(const json& j, std::optional<T>& value)
    {
        if (j.is_null())
            value.reset();
        else
            value = j.get<T>();
    }
};

}  // namespace nlohmann

namespace platform::sim {

struct SimOs {
    unsigned platformId = 2;  // 1: Windows 9x, 2: NT family
    unsigned major = 5;
    unsigned minor = 1;
    unsigned build = 2600;
    std::string servicePack;
    unsigned language = 1033;
    unsigned ansiCodePage = 1252;
    // Relative to the machine directory.
    std::string windowsDirectory = "Windows";
    std::string systemDirectory = "Windows/system32";

    bool operator==(const SimOs&) const = default;
};

struct SimAddress {
    std::string address;
    std::string mask;

    bool operator==(const SimAddress&) const = default;
};

// What the LAN's DHCP server hands out; an adapter without one gets no address.
struct SimDhcpServer {
    std::string server;
    std::string address;
    std::string mask;
    std::string gateway;
    std::vector<std::string> dns;
    std::vector<std::string> wins;
    std::string domain;

    bool operator==(const SimDhcpServer&) const = default;
};

// One adapter's configuration. What the host reports (addresses, name servers) follows from it.
struct SimAdapter {
    std::string name;            // the identifier in braces on the NT family
    std::string connectionName;  // "Local Area Connection"
    std::string description;
    unsigned type = 6;
    std::string mac;  // "00-0C-29-3A-5B-7C"
    std::uint32_t index = 0;
    bool dhcp = false;
    std::vector<SimAddress> addresses;  // static addresses
    std::vector<std::string> gateways;  // static gateways
    unsigned gatewayMetric = 1;
    std::vector<std::string> dns;   // static name servers; empty: those of the lease
    std::vector<std::string> wins;  // static WINS servers; empty: those of the lease
    std::optional<SimDhcpServer> dhcpServer;
    bool mediaConnected = true;  // cable plugged in, or wireless network joined
    bool leaseReleased = false;
    bool releaseFails = false;
    bool renewFails = false;

    bool operator==(const SimAdapter&) const = default;
};

struct SimNetworkParams {
    std::string hostName;
    std::string domainName;
    bool enableDns = false;
    unsigned failure = 0;  // error number the query answers with; 0: it works

    bool operator==(const SimNetworkParams&) const = default;
};

struct SimDevice {
    std::string instanceId;
    std::string adapter;  // name of the adapter it drives, if any
    bool present = true;
    std::uint32_t status = 0x0180200A;
    std::uint32_t problem = 0;
    std::vector<std::string> dosNames;
    bool opens = true;
    // Driver answers; an absent one makes that query fail.
    std::optional<std::string> ssid;
    std::optional<std::uint32_t> connectStatus;
    std::optional<std::uint32_t> native80211;
    std::optional<std::string> currentAddress;
    std::optional<std::uint32_t> medium;

    bool operator==(const SimDevice&) const = default;
};

struct SimPhoneEntry {
    std::string name;
    std::string deviceType;
    std::string phoneNumber;
    std::string ipAddress = "0.0.0.0";
    std::string dns = "0.0.0.0";
    std::string userName;
    std::string password;
    bool readable = true;

    bool operator==(const SimPhoneEntry&) const = default;
};

struct SimPhoneBook {
    unsigned failure = 0;
    std::vector<SimPhoneEntry> entries;

    bool operator==(const SimPhoneBook&) const = default;
};

struct SimInternet {
    bool loadable = true;
    bool proxyQueryFails = false;
    bool setFails = false;
    bool refreshFails = false;
    std::uint32_t flags = 1;
    std::string proxyServer;
    std::string proxyBypass;
    std::string autoConfigUrl;
    std::uint32_t autoDiscovery = 0;

    bool operator==(const SimInternet&) const = default;
};

struct SimService {
    std::string name;
    std::string displayName;
    std::uint32_t state = 1;

    bool operator==(const SimService&) const = default;
};

struct SimAllowedProgram {
    std::string program;
    std::string name;
    std::string mode;

    bool operator==(const SimAllowedProgram&) const = default;
};

// Behaviour the stand-ins are told to show.
struct SimSwitches {
    bool netshAccessDenied = false;
    unsigned netshOutputDelayMs = 0;

    bool operator==(const SimSwitches&) const = default;
};

// A whole simulated PC.
struct MachineState {
    SimOs os;
    RegistryTree localMachine;
    RegistryTree currentUser;
    std::vector<SimAdapter> adapters;
    SimNetworkParams network;
    std::vector<SimDevice> devices;
    std::vector<std::string> otherDosNames;
    SimPhoneBook phoneBook;
    SimInternet internet;
    std::vector<SimService> services;
    std::vector<SimAllowedProgram> allowedPrograms;
    SimSwitches switches;

    SimAdapter* adapter(const std::string& nameOrConnection);
    SimService* service(const std::string& name);
};

NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(SimOs, platformId, major, minor, build, servicePack, language,
                                                ansiCodePage, windowsDirectory, systemDirectory)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(SimAddress, address, mask)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(SimDhcpServer, server, address, mask, gateway, dns, wins, domain)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(SimAdapter, name, connectionName, description, type, mac, index,
                                                dhcp, addresses, gateways, gatewayMetric, dns, wins, dhcpServer,
                                                mediaConnected, leaseReleased, releaseFails, renewFails)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(SimNetworkParams, hostName, domainName, enableDns, failure)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(SimDevice, instanceId, adapter, present, status, problem, dosNames,
                                                opens, ssid, connectStatus, native80211, currentAddress, medium)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(SimPhoneEntry, name, deviceType, phoneNumber, ipAddress, dns,
                                                userName, password, readable)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(SimPhoneBook, failure, entries)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(SimInternet, loadable, proxyQueryFails, setFails, refreshFails,
                                                flags, proxyServer, proxyBypass, autoConfigUrl, autoDiscovery)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(SimService, name, displayName, state)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(SimAllowedProgram, program, name, mode)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(SimSwitches, netshAccessDenied, netshOutputDelayMs)

void to_json(nlohmann::json& json, const MachineState& state);
// The machine file's text: what dumping to_json's JSON with an indent of one blank gives, and a
// line break; made without turning the registry into JSON first, which would cost more than
// writing the file.
std::string machineText(const MachineState& state);

// Makes machine file texts one after another, keeping its memory and the text of the members
// beside the registry, which seldom change, for as long as they stay the same.
class MachineTextWriter {
public:
    // The machine file's text, as machineText gives it; valid until the next call.
    std::string_view text(const MachineState& state);

private:
    MachineState rest_;  // the members of the last text but the registry
    bool haveRest_ = false;
    std::string head_;   // the text up to the registry's value
    std::string tail_;   // the text after it
    std::string text_;  // its memory stays, so that its length is no guide
};
// Throws on a malformed or inconsistent description.
void from_json(const nlohmann::json& json, MachineState& state);

}  // namespace platform::sim
