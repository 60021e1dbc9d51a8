#pragma once

#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/registry.h"

namespace platform::sim {

// One registry hive held in memory. Subkeys stay sorted without regard to case, as the host
// enumerates them; values keep the order in which they were created.
class RegistryTree {
public:
    struct Key {
        std::string name;
        std::vector<RegistryValue> values;
        std::vector<Key> subkeys;

        const Key* subkey(const std::string& name) const;
        Key& subkeyOrNew(const std::string& name);
        const RegistryValue* value(const std::string& name) const;
        void setValue(RegistryValue value);
        bool removeValue(const std::string& name);
    };

    const Key* find(const std::string& path) const;
    Key* find(const std::string& path);
    Key& findOrCreate(const std::string& path);

    // Writes a value, creating the key and its parents.
    void set(const std::string& path, RegistryValue value);
    const RegistryValue* get(const std::string& path, const std::string& name) const;

    const Key& root() const { return root_; }

    bool operator==(const RegistryTree& other) const;

    friend void to_json(nlohmann::json& json, const RegistryTree& tree);
    // Throws nlohmann::json::exception or std::invalid_argument on a malformed tree.
    friend void from_json(const nlohmann::json& json, RegistryTree& tree);

private:
    Key root_;
};

bool equalsIgnoringCase(const std::string& a, const std::string& b);
std::vector<std::string> splitRegistryPath(const std::string& path);

}  // namespace platform::sim
