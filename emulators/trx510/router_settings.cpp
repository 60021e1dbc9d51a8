/*
 * Factory settings are each read-write catalogue entry's factory value, with the configuration's
 * factory overrides written over them; isWanType accepts the six connection-type names.
 */
#include "router_settings.h"

#include "attribute_catalogue.h"

RouterSettings factorySettings(const RouterConfig& config)
{
    RouterSettings settings;
    for (const CatalogueEntry& entry : attributeCatalogue())
        if (entry.access == Access::ReadWrite)
            settings.values[std::string(entry.id)] = std::string(entry.factoryValue);
    for (const auto& [id, value] : config.factory)
        settings.values[id] = value;
    return settings;
}

bool isWanType(const std::string& type)
{
    return type == "dhcp" || type == "static" || type == "pppoe" || type == "pptp" || type == "l2tp" ||
           type == "bigpond";
}
