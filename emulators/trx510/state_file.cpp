/*
 * Keeps the saved settings as a JSON object with a "settings" map and an optional "wan_type". load
 * starts from the factory settings and lays a checked file over them, throwing ConfigError for
 * anything it cannot use. save writes the whole object by one atomic replacement. unusableBecause
 * checks the path and its folder ahead of time. With an empty path, load returns the factory
 * settings and save succeeds without writing anything.
 */
#include "state_file.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <unistd.h>

#include <nlohmann/json.hpp>

#include "attribute_catalogue.h"
#include "platform/atomic_file.h"

using nlohmann::json;

std::string StateFile::unusableBecause() const
{
    namespace fs = std::filesystem;
    // An empty path keeps the settings in memory, so nothing can make it unusable.
    if (path_.empty())
        return {};
    const fs::path path(path_);
    std::error_code ec;
    if (fs::is_directory(path, ec))
        return path_ + ": is a folder, not the file of the saved settings";
    // A bare name such as "state.json" has no parent path, so its folder is the current directory.
    const fs::path folder = path.parent_path().empty() ? fs::path(".") : path.parent_path();
    const auto status = fs::status(folder, ec);
    if (status.type() == fs::file_type::not_found)
        return path_ + ": the folder " + folder.string() + " does not exist";
    if (ec)
        return path_ + ": the folder " + folder.string() + " cannot be examined: " + ec.message();
    if (status.type() != fs::file_type::directory)
        return path_ + ": " + folder.string() + " is not a folder";
    // Creating or replacing a file in the folder needs both write and search permission on it.
    if (::access(folder.c_str(), W_OK | X_OK) != 0)
        return path_ + ": the folder " + folder.string() + " cannot be written: " + std::strerror(errno);
    return {};
}

RouterSettings StateFile::load(const RouterSettings& factory) const
{
    RouterSettings settings = factory;
    if (path_.empty())
        return settings;
    std::error_code ec;
    // With no file yet, the router starts from the factory settings.
    if (!std::filesystem::exists(path_, ec))
        return settings;

    std::ifstream in(path_, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    if (!in || in.bad())
        throw ConfigError(path_ + ": cannot be read");

    auto fail = [this](const std::string& what) { throw ConfigError(path_ + ": " + what); };
    json root;
    try {
        root = json::parse(text.str());
    } catch (const json::exception& error) {  // a syntax error, or a number out of range
        fail(std::string("not valid JSON (") + error.what() + ")");
    }
    if (!root.is_object() || !root.contains("settings") || !root["settings"].is_object())
        fail("no \"settings\" object");
    // Only "settings" and "wan_type" may appear at the top level.
    for (const auto& item : root.items())
        if (item.key() != "settings" && item.key() != "wan_type")
            fail("unknown key \"" + item.key() + "\"");
    if (root.contains("wan_type")) {
        if (!root["wan_type"].is_string() || !isWanType(root["wan_type"].get<std::string>()))
            fail("\"wan_type\" is not a connection type");
        settings.wanType = root["wan_type"].get<std::string>();
    }
    for (const auto& item : root["settings"].items()) {
        const CatalogueEntry* entry = findCatalogueEntry(item.key());
        // Each stored value must belong to a read-write catalogue attribute and pass that
        // attribute's rule, the same rule a set checks.
        if (entry == nullptr || entry->access != Access::ReadWrite)
            fail("holds an attribute the router does not store: " + item.key());
        if (!item.value().is_string() || !valueAllowed(entry->rule, item.value().get<std::string>()))
            fail("holds an unusable value for " + item.key());
        settings.values[item.key()] = item.value().get<std::string>();
    }
    return settings;
}

bool StateFile::save(const RouterSettings& settings, std::string& error) const
{
    if (path_.empty())
        return true;
    json root;
    root["wan_type"] = settings.wanType;
    root["settings"] = settings.values;
    // The replace handler writes bytes that are not valid UTF-8 as replacement characters instead
    // of making dump throw.
    const std::string text = root.dump(2, ' ', false, json::error_handler_t::replace) + "\n";
    if (const auto ec = platform::writeFileAtomically(path_, text)) {
        error = path_ + ": " + ec.message();
        return false;
    }
    return true;
}
