// The router emulator's state file loader: the saved settings it starts from.
//
// Input: the bytes of the state file.
//
// What must hold: a file that does not load is refused with an error that begins with its name
// and is left as it was; settings that load hold only attributes the router stores, with values
// it can take, and a connection type; saved and loaded again they are the same settings.

#include <cstddef>
#include <cstdint>
#include <string>

#include "attribute_catalogue.h"
#include "fuzz_check.h"
#include "fuzz_temp_dir.h"
#include "router_settings.h"
#include "state_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const FuzzTempDir directory("router-state");
    static const RouterSettings factory = factorySettings(RouterConfig{});
    const std::string path = (directory.path() / "state.json").string();
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    writeFile(path, bytes);
    const StateFile file(path);

    RouterSettings settings;
    try {
        settings = file.load(factory);
    } catch (const ConfigError& error) {
        FUZZ_CHECK(std::string(error.what()).rfind(path + ": ", 0) == 0);
        FUZZ_CHECK(readFile(path) == bytes);
        return 0;
    }

    FUZZ_CHECK(isWanType(settings.wanType));
    FUZZ_CHECK(settings.values.size() == factory.values.size());
    for (const auto& [id, value] : settings.values) {
        const CatalogueEntry* entry = findCatalogueEntry(id);
        FUZZ_CHECK(entry != nullptr && entry->access == Access::ReadWrite && valueAllowed(entry->rule, value));
    }

    std::string error;
    FUZZ_CHECK(file.save(settings, error));
    FUZZ_CHECK(file.load(RouterSettings{}) == settings);
    return 0;
}
