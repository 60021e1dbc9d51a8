#include "registry_tree.h"

#include "command_line.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>
#include <utility>

#include <nlohmann/json.hpp>

namespace platform::sim {

namespace {

char lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

bool lessIgnoringCase(const std::string& a, const std::string& b)
{
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [](char x, char y) { return lower(x) < lower(y); });
}

const char* typeName(unsigned type)
{
    switch (type) {
    case kRegSz: return "REG_SZ";
    case kRegExpandSz: return "REG_EXPAND_SZ";
    case kRegBinary: return "REG_BINARY";
    case kRegDword: return "REG_DWORD";
    case kRegMultiSz: return "REG_MULTI_SZ";
    default: return nullptr;
    }
}

unsigned typeFromJson(const nlohmann::json& json)
{
    if (json.is_number_unsigned())
        return json.get<unsigned>();
    const auto name = json.get<std::string>();
    for (unsigned type : {kRegSz, kRegExpandSz, kRegBinary, kRegDword, kRegMultiSz})
        if (name == typeName(type))
            return type;
    throw std::invalid_argument("unknown registry value type \"" + name + "\"");
}

std::string toHex(const std::vector<std::uint8_t>& bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (auto b : bytes) {
        text += digits[b >> 4];
        text += digits[b & 15];
    }
    return text;
}

std::vector<std::uint8_t> fromHex(const std::string& text)
{
    if (text.size() % 2 != 0)
        throw std::invalid_argument("odd number of hexadecimal digits");
    std::vector<std::uint8_t> bytes;
    for (std::size_t i = 0; i < text.size(); i += 2) {
        if (!std::isxdigit(static_cast<unsigned char>(text[i])) ||
            !std::isxdigit(static_cast<unsigned char>(text[i + 1])))
            throw std::invalid_argument("not a hexadecimal digit in \"" + text + "\"");
        bytes.push_back(static_cast<std::uint8_t>(std::stoul(text.substr(i, 2), nullptr, 16)));
    }
    return bytes;
}

// A string value is kept as readable text when the stored bytes are exactly text + NUL.
bool plainText(const RegistryValue& value)
{
    return !value.data.empty() && value.data.back() == 0 &&
           std::find(value.data.begin(), value.data.end() - 1, std::uint8_t{0}) == value.data.end() - 1;
}

// A list is kept as readable lines when they give back exactly the stored bytes.
bool keptAsLines(const RegistryValue& value)
{
    const auto lines = value.asMultiText();
    return lines && RegistryValue::multiText("", *lines).data == value.data &&
           std::all_of(lines->begin(), lines->end(), [](const std::string& line) { return isValidUtf8(line); });
}

nlohmann::json valueToJson(const RegistryValue& value)
{
    nlohmann::json json{{"name", value.name}};
    if (const char* name = typeName(value.type))
        json["type"] = name;
    else
        json["type"] = value.type;
    if (value.isText() && plainText(value) && isValidUtf8(*value.asText()))
        json["text"] = *value.asText();
    else if (value.type == kRegDword && value.data.size() == 4)
        json["dword"] = *value.asDword();
    else if (value.type == kRegMultiSz && keptAsLines(value))
        json["lines"] = *value.asMultiText();
    else
        json["hex"] = toHex(value.data);
    return json;
}

RegistryValue valueFromJson(const nlohmann::json& json)
{
    RegistryValue value;
    value.name = json.at("name").get<std::string>();
    value.type = typeFromJson(json.at("type"));
    if (json.contains("text"))
        value.data = RegistryValue::text("", json["text"].get<std::string>()).data;
    else if (json.contains("dword"))
        value.data = RegistryValue::dword("", json["dword"].get<std::uint32_t>()).data;
    else if (json.contains("lines"))
        value.data = RegistryValue::multiText("", json["lines"].get<std::vector<std::string>>()).data;
    else
        value.data = fromHex(json.at("hex").get<std::string>());
    return value;
}

void keyToJson(nlohmann::json& json, const RegistryTree::Key& key)
{
    json = nlohmann::json::object();
    if (!key.values.empty()) {
        json["values"] = nlohmann::json::array();
        for (const auto& value : key.values)
            json["values"].push_back(valueToJson(value));
    }
    if (!key.subkeys.empty()) {
        json["keys"] = nlohmann::json::object();
        for (const auto& subkey : key.subkeys)
            keyToJson(json["keys"][subkey.name], subkey);
    }
}

void keyFromJson(const nlohmann::json& json, RegistryTree::Key& key)
{
    if (!json.is_object())
        throw std::invalid_argument("registry key \"" + key.name + "\" is not an object");
    if (json.contains("values"))
        for (const auto& value : json["values"]) {
            RegistryValue parsed = valueFromJson(value);
            if (key.value(parsed.name) != nullptr)
                throw std::invalid_argument("registry key \"" + key.name + "\" has value \"" + parsed.name + "\" twice");
            key.values.push_back(std::move(parsed));
        }
    if (json.contains("keys"))
        for (const auto& [name, subkey] : json["keys"].items()) {
            if (key.subkey(name) != nullptr || name.empty() || name.find('\\') != std::string::npos)
                throw std::invalid_argument("registry key \"" + key.name + "\" has a bad or repeated subkey \"" + name + "\"");
            RegistryTree::Key& child = key.subkeyOrNew(name);
            keyFromJson(subkey, child);
        }
}

}  // namespace

bool equalsIgnoringCase(const std::string& a, const std::string& b)
{
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return lower(x) == lower(y); });
}

std::vector<std::string> splitRegistryPath(const std::string& path)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= path.size()) {
        const auto end = std::min(path.find('\\', start), path.size());
        if (end > start)
            parts.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

const RegistryTree::Key* RegistryTree::Key::subkey(const std::string& wanted) const
{
    for (const auto& key : subkeys)
        if (equalsIgnoringCase(key.name, wanted))
            return &key;
    return nullptr;
}

RegistryTree::Key& RegistryTree::Key::subkeyOrNew(const std::string& wanted)
{
    for (auto& key : subkeys)
        if (equalsIgnoringCase(key.name, wanted))
            return key;
    const auto at = std::lower_bound(subkeys.begin(), subkeys.end(), wanted,
                                     [](const Key& key, const std::string& other) { return lessIgnoringCase(key.name, other); });
    Key key;
    key.name = wanted;
    return *subkeys.insert(at, std::move(key));
}

const RegistryValue* RegistryTree::Key::value(const std::string& wanted) const
{
    for (const auto& value : values)
        if (equalsIgnoringCase(value.name, wanted))
            return &value;
    return nullptr;
}

void RegistryTree::Key::setValue(RegistryValue newValue)
{
    for (auto& value : values)
        if (equalsIgnoringCase(value.name, newValue.name)) {
            newValue.name = value.name;
            value = std::move(newValue);
            return;
        }
    values.push_back(std::move(newValue));
}

bool RegistryTree::Key::removeValue(const std::string& wanted)
{
    const auto it = std::find_if(values.begin(), values.end(),
                                 [&](const RegistryValue& value) { return equalsIgnoringCase(value.name, wanted); });
    if (it == values.end())
        return false;
    values.erase(it);
    return true;
}

const RegistryTree::Key* RegistryTree::find(const std::string& path) const
{
    const Key* key = &root_;
    for (const auto& part : splitRegistryPath(path)) {
        key = key->subkey(part);
        if (key == nullptr)
            return nullptr;
    }
    return key;
}

RegistryTree::Key* RegistryTree::find(const std::string& path)
{
    return const_cast<Key*>(std::as_const(*this).find(path));
}

RegistryTree::Key& RegistryTree::findOrCreate(const std::string& path)
{
    Key* key = &root_;
    for (const auto& part : splitRegistryPath(path))
        key = &key->subkeyOrNew(part);
    return *key;
}

void RegistryTree::set(const std::string& path, RegistryValue value)
{
    findOrCreate(path).setValue(std::move(value));
}

const RegistryValue* RegistryTree::get(const std::string& path, const std::string& name) const
{
    const Key* key = find(path);
    return key == nullptr ? nullptr : key->value(name);
}

namespace {

bool sameKey(const RegistryTree::Key& a, const RegistryTree::Key& b)
{
    if (a.name != b.name || a.values != b.values || a.subkeys.size() != b.subkeys.size())
        return false;
    for (std::size_t i = 0; i < a.subkeys.size(); ++i)
        if (!sameKey(a.subkeys[i], b.subkeys[i]))
            return false;
    return true;
}

}  // namespace

bool RegistryTree::operator==(const RegistryTree& other) const { return sameKey(root_, other.root_); }

void to_json(nlohmann::json& json, const RegistryTree& tree) { keyToJson(json, tree.root_); }

void from_json(const nlohmann::json& json, RegistryTree& tree)
{
    tree.root_ = {};
    keyFromJson(json, tree.root_);
}

}  // namespace platform::sim
