/*
 * Reads the router's JSON configuration into a RouterConfig. It throws ConfigError, prefixed with
 * the source name, for any unknown key, any value of the wrong type and any factory value the
 * attribute catalogue would not accept. loadRouterConfig reads the whole file and hands the text
 * to parseRouterConfig, which checks the top level and then each nested object. A key that is
 * absent leaves the RouterConfig default in place. parseMac and formatMac convert between a
 * MacAddress and its text form.
 */
#include "router_config.h"

#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>
#include <type_traits>

#include <nlohmann/json.hpp>

#include "attribute_catalogue.h"

using nlohmann::json;

std::optional<MacAddress> parseMac(const std::string& text)
{
    // Takes exactly 17 characters: six two-digit hex pairs with a separator after each of the
    // first five. Either ':' or '-' is accepted, and since each separator is checked alone, mixed
    // separators pass too.
    if (text.size() != 17)
        return std::nullopt;
    MacAddress mac{};
    for (std::size_t k = 0; k < mac.size(); ++k) {
        const std::size_t pos = k * 3;
        // For k = 2 the pair starts at position 6, and the separator before it is at position 5.
        if (k > 0 && text[pos - 1] != ':' && text[pos - 1] != '-')
            return std::nullopt;
        unsigned value = 0;
        for (std::size_t d = pos; d < pos + 2; ++d) {
            const char c = text[d];
            unsigned digit = 0;
            if (c >= '0' && c <= '9')
                digit = static_cast<unsigned>(c - '0');
            else if (c >= 'a' && c <= 'f')
                digit = static_cast<unsigned>(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F')
                digit = static_cast<unsigned>(c - 'A' + 10);
            else
                return std::nullopt;
            value = value * 16 + digit;
        }
        mac[k] = static_cast<std::uint8_t>(value);
    }
    return mac;
}

std::string formatMac(const MacAddress& mac)
{
    // 17 characters plus the terminator, in uppercase hex, so "02-00-5e-00-10-01" read by parseMac
    // comes back as "02:00:5E:00:10:01".
    char text[18];
    std::snprintf(text, sizeof text, "%02X:%02X:%02X:%02X:%02X:%02X", mac[0], mac[1], mac[2], mac[3], mac[4],
                  mac[5]);
    return text;
}

namespace {

[[noreturn]] void fail(const std::string& source, const std::string& what)
{
    throw ConfigError(source + ": " + what);
}

void checkKeys(const json& object, const std::set<std::string>& allowed, const std::string& source,
               const std::string& where)
{
    if (!object.is_object())
        fail(source, where + " must be an object");
    for (const auto& item : object.items())
        if (!allowed.contains(item.key()))
            fail(source, "unknown key \"" + where + (where.empty() ? "" : ".") + item.key() + "\"");
}

template <class T>
void read(const json& object, const char* key, T& target, const std::string& source)
{
    const auto it = object.find(key);
    if (it == object.end())
        return;
    // For unsigned fields, a negative number, a fraction or a value above 0xFFFFFFFF is refused
    // before any conversion.
    if constexpr (std::is_same_v<T, unsigned>) {
        if (!it->is_number_unsigned() || it->template get<std::uint64_t>() > 0xFFFFFFFFu)
            fail(source, std::string("\"") + key + "\" must be a whole number from 0");
    }
    try {
        // Any other mismatch, such as a number given for a string field, surfaces as a json
        // exception and is reported as the wrong type.
        target = it->template get<T>();
    } catch (const json::exception&) {
        fail(source, std::string("\"") + key + "\" has the wrong type");
    }
}

}  // namespace

RouterConfig parseRouterConfig(const std::string& text, const std::string& source)
{
    json root;
    try {
        root = json::parse(text);
    } catch (const json::exception& error) {  // a syntax error, or a number out of range
        fail(source, std::string("not valid JSON (") + error.what() + ")");
    }
    checkKeys(root,
              {"name", "mac", "groups", "password", "restart_seconds", "wan_cable", "detection_code", "isp",
               "factory", "faults"},
              source, "");

    RouterConfig config;
    read(root, "name", config.name, source);
    read(root, "password", config.password, source);
    read(root, "restart_seconds", config.restartSeconds, source);
    read(root, "wan_cable", config.wanCable, source);
    // The MAC is read as a string first, so a non-string value and a malformed address are each
    // reported.
    if (root.contains("mac")) {
        std::string mac;
        read(root, "mac", mac, source);
        config.mac = parseMac(mac);
        if (!config.mac)
            fail(source, "\"mac\" is not a MAC address: " + mac);
    }
    if (root.contains("groups")) {
        const json& groups = root["groups"];
        if (!groups.is_array())
            fail(source, "\"groups\" must be a list of numbers");
        // A given list replaces the default groups entirely; an empty list is accepted and leaves
        // no groups.
        config.groups.clear();
        for (const json& group : groups) {
            if (!group.is_number_unsigned() || group.get<std::uint64_t>() > 255)
                fail(source, "\"groups\" must hold numbers from 0 to 255");
            // The range check above makes the narrowing to uint8_t exact.
            config.groups.push_back(group.get<std::uint8_t>());
        }
    }
    if (root.contains("detection_code")) {
        std::string code;
        read(root, "detection_code", code, source);
        config.detectionCode = code;
    }
    if (root.contains("isp")) {
        const json& isp = root["isp"];
        checkKeys(isp, {"type", "user", "password", "server", "address", "mask", "gateway", "mac"}, source, "isp");
        read(isp, "type", config.isp.type, source);
        read(isp, "user", config.isp.user, source);
        read(isp, "password", config.isp.password, source);
        read(isp, "server", config.isp.server, source);
        read(isp, "address", config.isp.address, source);
        read(isp, "mask", config.isp.mask, source);
        read(isp, "gateway", config.isp.gateway, source);
        read(isp, "mac", config.isp.mac, source);
        // The type is checked even when isp omits it, so that case passes only if the default
        // already in config.isp.type is one of these.
        static const std::set<std::string> types = {"dhcp", "static", "pppoe", "pptp", "l2tp", "bigpond"};
        if (!types.contains(config.isp.type))
            fail(source, "\"isp.type\" is not one of dhcp, static, pppoe, pptp, l2tp, bigpond");
    }
    if (root.contains("factory")) {
        // factory must map ID texts to values. Each ID must be a ReadWrite catalogue entry, so
        // reported states and command words such as 10.1.3 cannot be given factory values.
        read(root, "factory", config.factory, source);
        for (const auto& [id, value] : config.factory) {
            const CatalogueEntry* entry = findCatalogueEntry(id);
            if (entry == nullptr || entry->access != Access::ReadWrite)
                fail(source, "\"factory\" names an attribute without a stored value: " + id);
            if (!valueAllowed(entry->rule, value))
                fail(source, "\"factory\" gives " + id + " a value it cannot take");
        }
    }
    if (root.contains("faults")) {
        const json& faults = root["faults"];
        checkKeys(faults, {"silent", "silent_after_restart", "delay_ms", "drop_every", "duplicate"}, source, "faults");
        read(faults, "silent", config.faults.silent, source);
        read(faults, "silent_after_restart", config.faults.silentAfterRestart, source);
        read(faults, "delay_ms", config.faults.delayMs, source);
        read(faults, "drop_every", config.faults.dropEvery, source);
        read(faults, "duplicate", config.faults.duplicate, source);
    }
    return config;
}

RouterConfig loadRouterConfig(const std::string& path)
{
    // Binary mode keeps the text byte for byte; an unopenable path fails here with "cannot be
    // read".
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw ConfigError(path + ": cannot be read");
    std::stringstream text;
    text << in.rdbuf();
    // bad() tells a read error apart from the normal end of the file.
    if (in.bad())
        throw ConfigError(path + ": cannot be read");
    return parseRouterConfig(text.str(), path);
}
