#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/registry.h"

namespace platform::sim {

class JsonText;

// Hash and equality of names without regard to case, as the registry compares them.
struct CaseInsensitiveHash {
    std::size_t operator()(const std::string& text) const;
};
struct CaseInsensitiveEqual {
    bool operator()(const std::string& a, const std::string& b) const;
};

// One registry hive held in memory. Subkeys stay sorted without regard to case, as the host
// enumerates them, and are found by binary search; values keep the order in which they were
// created and are found through an index of their names, so that a key with many values costs
// no more per value than one with a few.
class RegistryTree {
public:
    class Key {
    public:
        const std::string& name() const { return name_; }
        const std::vector<RegistryValue>& values() const { return values_; }
        const std::vector<Key>& subkeys() const { return subkeys_; }

        const Key* subkey(const std::string& name) const;
        Key& subkeyOrNew(const std::string& name);
        const RegistryValue* value(const std::string& name) const;
        // Replaces the value of that name (keeping the spelling it was made with), else adds it.
        void setValue(RegistryValue value);
        bool removeValue(const std::string& name);

        bool operator==(const Key& other) const;

    private:
        friend class RegistryTree;
        friend void keyFromJson(const nlohmann::json& json, Key& key, std::size_t depth);

        std::vector<Key>::const_iterator lowerBound(const std::string& name) const;

        std::string name_;
        std::vector<RegistryValue> values_;
        std::vector<Key> subkeys_;
        std::unordered_map<std::string, std::size_t, CaseInsensitiveHash, CaseInsensitiveEqual> valueIndex_;
    };

    const Key* find(const std::string& path) const;
    Key* find(const std::string& path);
    Key& findOrCreate(const std::string& path);

    // Writes a value, creating the key and its parents.
    void set(const std::string& path, RegistryValue value);
    const RegistryValue* get(const std::string& path, const std::string& name) const;

    const Key& root() const { return root_; }

    bool operator==(const RegistryTree& other) const { return root_ == other.root_; }

    friend void to_json(nlohmann::json& json, const RegistryTree& tree);
    // Throws nlohmann::json::exception or std::invalid_argument on a malformed tree.
    friend void from_json(const nlohmann::json& json, RegistryTree& tree);

private:
    Key root_;
};

// The tree as JSON text, placed at that level of indentation: what dumping to_json's JSON with an
// indent of one blank gives, without making that JSON first.
void appendRegistryText(JsonText& out, const RegistryTree& tree, std::size_t level);

bool equalsIgnoringCase(const std::string& a, const std::string& b);
std::vector<std::string> splitRegistryPath(const std::string& path);

}  // namespace platform::sim
