#pragma once

#include <cctype>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

// The roads in the lab: its PC, and one road per connection type: the account the emulated ISP expects, what the wizard must
// write for it, and the same answers as an answer file. Driven and unattended roads share it,
// so that both must leave the router alike.
struct RoadType {
    const char* name;
    nlohmann::json isp;
    bool wireless;
    std::vector<std::string> wanIds;  // the IDs of the WAN settings' set request, in order
    std::string internetAnswers;      // the [internet] section of an answer file
};

// A row of a table of cases as a test's name: "PPPoE with wireless" is "PPPoEWithWireless".
inline std::string rowName(std::string_view name)
{
    std::string out;
    bool upper = true;
    for (const char c : name) {
        if (std::isalnum(static_cast<unsigned char>(c)) == 0) {
            upper = true;
            continue;
        }
        out += upper ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : c;
        upper = false;
    }
    return out;
}

inline constexpr const char* kRoadUser = "alice@isp.example";
inline constexpr const char* kRoadPassword = "Dial-In-2026";
inline constexpr const char* kRoadNetwork = "Tarvex-Home";
inline constexpr const char* kRoadKey = "correct horse battery";

inline const std::vector<RoadType>& roadTypes()
{
    using nlohmann::json;
    static const std::vector<RoadType> types = [] {
        const json user = {{"user", kRoadUser}, {"password", kRoadPassword}};
        auto isp = [&](const char* kind, json more = json::object()) {
            json out = user;
            out["type"] = kind;
            out.merge_patch(more);
            return out;
        };
        const std::string account = std::string("user = ") + kRoadUser + "\npassword = " + kRoadPassword + "\n";
        return std::vector<RoadType>{
            {"dynamic with wireless", {{"type", "dhcp"}}, true, {"11.1.3", "11.1.7", "11.1.8", "11.1.10", "11.1.11"},
             "type = dynamic\n"},
            {"static",
             {{"type", "static"}, {"address", "203.0.113.20"}, {"mask", "255.255.255.0"}, {"gateway", "203.0.113.1"}},
             false,
             {"11.1.3", "11.1.4", "11.1.5", "11.1.6", "11.1.7", "11.1.8", "11.1.10", "11.1.11"},
             "type = static\naddress = 203.0.113.20\nmask = 255.255.255.0\ngateway = 203.0.113.1\ndns1 = 198.51.100.53\n"},
            {"PPPoE with wireless", isp("pppoe"), true, {"11.2.14", "11.2.4", "11.2.5", "11.2.16", "11.2.17"},
             "type = pppoe\n" + account},
            {"PPTP", isp("pptp", {{"server", "198.51.100.7"}}), false,
             {"11.2.12.1", "11.2.14", "11.2.12.5", "11.2.4", "11.2.5", "11.2.16", "11.2.17"},
             "type = pptp\n" + account + "server = 198.51.100.7\n"},
            {"L2TP", isp("l2tp", {{"server", "198.51.100.8"}}), false,
             {"11.2.13.1", "11.2.14", "11.2.13.5", "11.2.4", "11.2.5", "11.2.16", "11.2.17"},
             "type = l2tp\n" + account + "server = 198.51.100.8\n"},
            {"BigPond", isp("bigpond", {{"server", "login.isp.example"}}), false,
             {"11.1.12.1", "11.1.12.2.1", "11.1.12.2.2", "11.1.12.2.3", "11.1.12.2.4", "11.1.10", "11.1.11"},
             "type = bigpond\n" + account + "server = login.isp.example\n"},
        };
    }();
    return types;
}

// The lab's PC: the XP profile whose LAN DHCP server is the lab's router. Needs temp_machine.h.
inline nlohmann::json labPc()
{
    nlohmann::json pc = profile("xp");
    pc["adapters"][0]["dhcpServer"] = {{"server", "192.0.2.2"},
                                       {"address", "192.0.2.1"},
                                       {"mask", "255.255.255.0"},
                                       {"gateway", "192.0.2.2"},
                                       {"dns", {"198.51.100.53", "198.51.100.54"}}};
    return pc;
}

// The IDs of each set request in the router's log, in order.
inline std::vector<std::string> setRequests(const std::string& log)
{
    std::vector<std::string> requests;
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("set seq=", 0) != 0 || line.find(" ignored") != std::string::npos)
            continue;
        const auto ids = line.find("ids=");
        requests.push_back(line.substr(ids + 4, line.find(' ', ids) - ids - 4));
    }
    return requests;
}

// The router's configuration for a road of that type.
inline nlohmann::json routerFor(const RoadType& type)
{
    nlohmann::json router = {{"restart_seconds", 2}, {"isp", type.isp}};
    if (!type.wireless)
        router["groups"] = {10, 11};
    return router;
}

// The set requests the wizard sends on that road, as the router's log lists their IDs.
inline std::vector<std::string> expectedSets(const RoadType& type)
{
    std::string wan;
    for (const auto& id : type.wanIds)
        wan += (wan.empty() ? "" : ",") + id;
    std::vector<std::string> expected = {wan};
    if (type.wireless)
        expected.push_back("12.3.1.5,12.3.1.9,12.3.2.1,12.3.2.4.1,12.3.2.4.2");
    expected.insert(expected.end(), {"10.1.3", "10.1.1"});
    return expected;
}
