#pragma once

#include <map>
#include <string>

#include "router_config.h"

// What the router stores: the values of its read-write attributes and the WAN connection type
// that the last type-selecting attribute chose.
struct RouterSettings {
    std::map<std::string, std::string> values;
    std::string wanType = "dhcp";  // "dhcp", "static", "pppoe", "pptp", "l2tp" or "bigpond"

    bool operator==(const RouterSettings&) const = default;
};

RouterSettings factorySettings(const RouterConfig& config);

bool isWanType(const std::string& type);
