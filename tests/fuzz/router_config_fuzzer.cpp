// The router emulator's configuration file loader.
//
// Input: the bytes of the configuration file.
//
// What must hold: a file that does not load is refused with an error that begins with its name;
// a configuration that loads has only values the router can take (its factory values pass the
// catalogue's rules), and written back as a configuration file it loads as the same
// configuration.

#include <cstddef>
#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "attribute_catalogue.h"
#include "fuzz_check.h"
#include "fuzz_temp_dir.h"
#include "router_config.h"
#include "router_settings.h"

namespace {

using nlohmann::json;

// The configuration as a file that says every key.
std::string configText(const RouterConfig& config)
{
    json root = {
        {"name", config.name},
        {"groups", config.groups},
        {"password", config.password},
        {"restart_seconds", config.restartSeconds},
        {"wan_cable", config.wanCable},
        {"isp",
         {{"type", config.isp.type}, {"user", config.isp.user}, {"password", config.isp.password},
          {"server", config.isp.server}, {"address", config.isp.address}, {"mask", config.isp.mask},
          {"gateway", config.isp.gateway}, {"mac", config.isp.mac}}},
        {"factory", config.factory},
        {"faults",
         {{"silent", config.faults.silent}, {"silent_after_restart", config.faults.silentAfterRestart},
          {"delay_ms", config.faults.delayMs}, {"drop_every", config.faults.dropEvery},
          {"duplicate", config.faults.duplicate}}},
    };
    if (config.mac)
        root["mac"] = formatMac(*config.mac);
    if (config.detectionCode)
        root["detection_code"] = *config.detectionCode;
    return root.dump(2);
}

bool sameConfig(const RouterConfig& a, const RouterConfig& b)
{
    const auto& x = a.isp;
    const auto& y = b.isp;
    return a.name == b.name && a.mac == b.mac && a.groups == b.groups && a.password == b.password &&
           a.restartSeconds == b.restartSeconds && a.wanCable == b.wanCable && a.detectionCode == b.detectionCode &&
           x.type == y.type && x.user == y.user && x.password == y.password && x.server == y.server &&
           x.address == y.address && x.mask == y.mask && x.gateway == y.gateway && x.mac == y.mac &&
           a.factory == b.factory && a.faults.silent == b.faults.silent &&
           a.faults.silentAfterRestart == b.faults.silentAfterRestart && a.faults.delayMs == b.faults.delayMs &&
           a.faults.dropEvery == b.faults.dropEvery && a.faults.duplicate == b.faults.duplicate;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const FuzzTempDir directory("router-config");
    const std::string path = (directory.path() / "router.json").string();
    writeFile(path, std::string(reinterpret_cast<const char*>(data), size));

    RouterConfig config;
    try {
        config = loadRouterConfig(path);
    } catch (const ConfigError& error) {
        FUZZ_CHECK(std::string(error.what()).rfind(path + ": ", 0) == 0);
        return 0;
    }

    for (const auto& [id, value] : factorySettings(config).values) {
        const CatalogueEntry* entry = findCatalogueEntry(id);
        FUZZ_CHECK(entry != nullptr && entry->access == Access::ReadWrite && valueAllowed(entry->rule, value));
    }
    if (config.mac)
        FUZZ_CHECK(parseMac(formatMac(*config.mac)) == config.mac);

    const RouterConfig again = parseRouterConfig(configText(config), "written");
    FUZZ_CHECK(sameConfig(again, config));
    return 0;
}
