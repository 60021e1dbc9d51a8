#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

using MacAddress = std::array<std::uint8_t, 6>;

// "02:00:5E:00:00:02" (or with "-") as six bytes.
std::optional<MacAddress> parseMac(const std::string& text);
std::string formatMac(const MacAddress& mac);

// The Internet service the emulated WAN port is cabled to: the router connects once its saved
// WAN settings match it. Empty fields are not checked.
struct IspConfig {
    std::string type = "dhcp";  // "dhcp", "static", "pppoe", "pptp", "l2tp" or "bigpond"
    std::string user;
    std::string password;
    std::string server;   // PPTP/L2TP server address, BigPond login server
    std::string address;  // static: the address, mask and gateway the ISP assigned
    std::string mask;
    std::string gateway;
    std::string mac;      // a MAC address the ISP is bound to: only a cloned one matches
};

// Misbehaviour on demand, for tests of the client's error paths.
struct Faults {
    bool silent = false;       // answers nothing
    bool silentAfterRestart = false;  // answers nothing once it has restarted (it still routes)
    unsigned delayMs = 0;      // answers each request this late
    unsigned dropEvery = 0;    // ignores every Nth request (0: none)
    bool duplicate = false;    // sends every answer twice
};

struct RouterConfig {
    std::string name = "TRX-510 Wireless Broadband Router";
    std::optional<MacAddress> mac;            // default: the adapter's own
    std::vector<std::uint8_t> groups = {10, 11, 12};
    std::string password;                     // administrator password; empty is the factory default
    unsigned restartSeconds = 50;
    bool wanCable = true;
    std::optional<std::string> detectionCode;  // "11.0.1"; default follows the ISP
    IspConfig isp;
    std::map<std::string, std::string> factory;  // factory values that differ from the catalogue's
    Faults faults;
};

// A configuration file that cannot be used; the message names the file.
class ConfigError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Reads a configuration file (JSON). Keys that are left out keep their defaults; unknown keys,
// wrong types and unusable values are errors.
RouterConfig loadRouterConfig(const std::string& path);
RouterConfig parseRouterConfig(const std::string& text, const std::string& sourceName);
