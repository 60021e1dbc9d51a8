/*
 * Holds a registry as a tree of keys. Each key keeps its subkeys sorted while ignoring case, and
 * keeps its values in order with an index by name. The tree converts to and from JSON. Paths are
 * split on backslashes and walked key by key, creating keys when asked. Each value goes to JSON in
 * the most readable form that gives back its exact bytes, or else as hex. keyToJson builds an
 * nlohmann object, while appendKeyText writes the same text directly with members in byte order.
 * Reading checks depth, names and duplicates, and throws std::invalid_argument on any breach.
 */
#include "registry_tree.h"

#include "command_line.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>
#include <utility>

#include <nlohmann/json.hpp>

#include "json_text.h"

namespace platform::sim {

namespace {

char lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

// Compares byte by byte after lowering; for example, "abc" sorts before "ABD", and "Run" before
// "software".
bool lessIgnoringCase(const std::string& a, const std::string& b)
{
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [](char x, char y) { return lower(x) < lower(y); });
}

// Unknown types give nullptr, and the writers then store the type number itself.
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

// Accepts a plain unsigned number or one of the five names. Any other string throws, and a value
// that is neither a number nor a string throws from get.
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

// Writes two lowercase digits per byte; for example, {0x1f, 0xa0} gives "1fa0".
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

// Accepts digits in either case; for example, "1FA0" gives {0x1f, 0xa0}. An empty string gives no
// bytes.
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
    // For example, the bytes 'a','b',0 qualify, but 'a',0,'b',0 do not, since the NUL before the
    // last byte would be lost. No bytes at all do not qualify either.
    return !value.data.empty() && value.data.back() == 0 &&
           std::find(value.data.begin(), value.data.end() - 1, std::uint8_t{0}) == value.data.end() - 1;
}

// The stored text of a value kept as plain text, without its NUL.
std::string_view storedText(const RegistryValue& value)
{
    // Only called after plainText has passed, so the size is at least one.
    return {reinterpret_cast<const char*>(value.data.data()), value.data.size() - 1};
}

// A list is kept as readable lines when they give back exactly the stored bytes.
bool keptAsLines(const RegistryValue& value)
{
    const auto lines = value.asMultiText();
    // Rebuilding from the lines must give back the same bytes, and every line must be valid UTF-8
    // so that it can be written as JSON text.
    return lines && RegistryValue::multiText("", *lines).data == value.data &&
           std::all_of(lines->begin(), lines->end(), [](const std::string& line) { return isValidUtf8(line); });
}

// How a value is kept in the file: as readable text, number or lines where that gives back the
// stored bytes exactly, else as hexadecimal bytes.
enum class Form { Text, Dword, Lines, Hex };

Form formOf(const RegistryValue& value)
{
    // The checks run in this order, so a text type that fails any test falls through to the later
    // forms. A REG_DWORD with other than four bytes, for example three, goes to hex.
    if (value.isText() && plainText(value) && isValidUtf8(storedText(value)))
        return Form::Text;
    if (value.type == kRegDword && value.data.size() == 4)
        return Form::Dword;
    if (value.type == kRegMultiSz && keptAsLines(value))
        return Form::Lines;
    return Form::Hex;
}

nlohmann::json valueToJson(const RegistryValue& value)
{
    nlohmann::json json{{"name", value.name}};
    if (const char* name = typeName(value.type))
        json["type"] = name;
    else
        json["type"] = value.type;
    switch (formOf(value)) {
    case Form::Text: json["text"] = std::string(storedText(value)); break;
    case Form::Dword: json["dword"] = *value.asDword(); break;
    case Form::Lines: json["lines"] = *value.asMultiText(); break;
    case Form::Hex: json["hex"] = toHex(value.data); break;
    }
    return json;
}

// The same as valueToJson gives once dumped, with the members in their sorted order.
void appendValueText(JsonText& out, const RegistryValue& value, std::size_t level)
{
    const Form form = formOf(value);
    // Members are written in alphabetical order: dword, hex or lines comes before name, text comes
    // after name, and type comes last.
    out.put('{');
    out.newline(level + 1);
    switch (form) {
    case Form::Dword:
        out.append("\"dword\": ");
        out.number(*value.asDword());
        break;
    case Form::Hex:
        out.append("\"hex\": ");
        out.string(toHex(value.data));
        break;
    case Form::Lines: {
        out.append("\"lines\": ");
        const auto lines = *value.asMultiText();
        // An empty list is written as [] on one line, which is how a dump writes an empty array.
        if (lines.empty()) {
            out.append("[]");
            break;
        }
        out.put('[');
        for (std::size_t k = 0; k < lines.size(); ++k) {
            out.newline(level + 2, k > 0);
            out.string(lines[k]);
        }
        out.newline(level + 1);
        out.put(']');
        break;
    }
    case Form::Text:
        break;
    }
    // Text has no member before name, so only the other forms pass true here, as is done for every
    // member that follows another.
    if (form != Form::Text)
        out.newline(level + 1, true);
    out.append("\"name\": ");
    out.string(value.name);
    if (form == Form::Text) {
        out.newline(level + 1, true);
        out.append("\"text\": ");
        out.string(storedText(value));
    }
    out.newline(level + 1, true);
    out.append("\"type\": ");
    if (const char* name = typeName(value.type)) {
        out.put('"');
        out.append(name);
        out.put('"');
    } else {
        out.number(value.type);
    }
    out.newline(level);
    out.put('}');
}

// name and type must be present. The data member is looked for in the order text, dword, lines,
// and otherwise hex, which must then exist.
RegistryValue valueFromJson(const nlohmann::json& json)
{
    RegistryValue value;
    value.name = json.at("name").get<std::string>();
    value.type = typeFromJson(json.at("type"));
    // The data is built through the same constructors with an empty name, and only their bytes are
    // kept.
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

void appendKeyText(JsonText& out, const RegistryTree::Key& key, std::size_t level)
{
    // A key with neither values nor subkeys is written as {} with no line breaks.
    if (key.values().empty() && key.subkeys().empty()) {
        out.append("{}");
        return;
    }
    out.put('{');
    if (!key.subkeys().empty()) {
        out.newline(level + 1);
        out.append("\"keys\": {");
        // A JSON object keeps its members in byte order; the tree keeps the host's order.
        std::vector<const RegistryTree::Key*> ordered;
        ordered.reserve(key.subkeys().size());
        for (const auto& subkey : key.subkeys())
            ordered.push_back(&subkey);
        // Plain operator< compares bytes, so "B" sorts before "a", while the tree keeps "a" first.
        // A list that is already in byte order skips the sort.
        const auto byName = [](const RegistryTree::Key* a, const RegistryTree::Key* b) { return a->name() < b->name(); };
        if (!std::is_sorted(ordered.begin(), ordered.end(), byName))
            std::sort(ordered.begin(), ordered.end(), byName);
        for (std::size_t k = 0; k < ordered.size(); ++k) {
            out.newline(level + 2, k > 0);
            out.string(ordered[k]->name());
            out.append(": ");
            appendKeyText(out, *ordered[k], level + 2);
        }
        out.newline(level + 1);
        out.put('}');
    }
    if (!key.values().empty()) {
        // "keys" sorts before "values", so true is passed only when a keys member has been written
        // first.
        out.newline(level + 1, !key.subkeys().empty());
        out.append("\"values\": [");
        for (std::size_t k = 0; k < key.values().size(); ++k) {
            out.newline(level + 2, k > 0);
            appendValueText(out, key.values()[k], level + 2);
        }
        out.newline(level + 1);
        out.put(']');
    }
    out.newline(level);
    out.put('}');
}

// nlohmann objects keep their members sorted by key, so the order of insertion here does not
// affect the output.
void keyToJson(nlohmann::json& json, const RegistryTree::Key& key)
{
    json = nlohmann::json::object();
    if (!key.values().empty()) {
        json["values"] = nlohmann::json::array();
        for (const auto& value : key.values())
            json["values"].push_back(valueToJson(value));
    }
    if (!key.subkeys().empty()) {
        json["keys"] = nlohmann::json::object();
        for (const auto& subkey : key.subkeys())
            keyToJson(json["keys"][subkey.name()], subkey);
    }
}

}  // namespace

// Strings of different lengths are unequal at once; otherwise they are compared byte by byte after
// lowering.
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

// Hashes the lowered bytes, so names that are equal ignoring case get the same hash, as
// CaseInsensitiveEqual requires.
std::size_t CaseInsensitiveHash::operator()(const std::string& text) const
{
    std::size_t hash = 14695981039346656037ull;
    for (const char c : text)
        hash = (hash ^ static_cast<unsigned char>(lower(c))) * 1099511628211ull;
    return hash;
}

bool CaseInsensitiveEqual::operator()(const std::string& a, const std::string& b) const
{
    return equalsIgnoringCase(a, b);
}

// Requires subkeys_ to be sorted by lessIgnoringCase, which keyFromJson and subkeyOrNew maintain.
std::vector<RegistryTree::Key>::const_iterator RegistryTree::Key::lowerBound(const std::string& wanted) const
{
    return std::lower_bound(subkeys_.begin(), subkeys_.end(), wanted,
                            [](const Key& key, const std::string& other) { return lessIgnoringCase(key.name_, other); });
}

const RegistryTree::Key* RegistryTree::Key::subkey(const std::string& wanted) const
{
    const auto at = lowerBound(wanted);
    return at != subkeys_.end() && equalsIgnoringCase(at->name_, wanted) ? &*at : nullptr;
}

// Inserting at the lower bound keeps the order, and an existing key keeps its first spelling. The
// insert moves later siblings, so references to them taken earlier do not stay valid.
RegistryTree::Key& RegistryTree::Key::subkeyOrNew(const std::string& wanted)
{
    const auto at = lowerBound(wanted);
    const auto index = static_cast<std::size_t>(at - subkeys_.begin());
    if (at != subkeys_.end() && equalsIgnoringCase(at->name_, wanted))
        return subkeys_[index];
    Key key;
    key.name_ = wanted;
    return *subkeys_.insert(subkeys_.begin() + static_cast<std::ptrdiff_t>(index), std::move(key));
}

const RegistryValue* RegistryTree::Key::value(const std::string& wanted) const
{
    const auto it = valueIndex_.find(wanted);
    return it == valueIndex_.end() ? nullptr : &values_[it->second];
}

// An existing value is replaced in its position and keeps its stored name. A new value goes to the
// end, and its index is recorded.
void RegistryTree::Key::setValue(RegistryValue newValue)
{
    if (const auto it = valueIndex_.find(newValue.name); it != valueIndex_.end()) {
        RegistryValue& value = values_[it->second];
        newValue.name = value.name;
        value = std::move(newValue);
        return;
    }
    valueIndex_.emplace(newValue.name, values_.size());
    values_.push_back(std::move(newValue));
}

bool RegistryTree::Key::removeValue(const std::string& wanted)
{
    const auto it = valueIndex_.find(wanted);
    if (it == valueIndex_.end())
        return false;
    const std::size_t removed = it->second;
    valueIndex_.erase(it);
    // Later values move down by one, so their indexes are lowered as well. For example, removing
    // the value at index 1 of three moves the one at index 2 to index 1.
    values_.erase(values_.begin() + static_cast<std::ptrdiff_t>(removed));
    for (auto& [name, position] : valueIndex_)
        if (position > removed)
            --position;
    return true;
}

bool RegistryTree::Key::operator==(const Key& other) const
{
    // valueIndex_ is not compared, because it follows from values_.
    return name_ == other.name_ && values_ == other.values_ && subkeys_ == other.subkeys_;
}

// As deep as the host's registry lets keys go; a file with deeper keys is damaged, and reading it
// key within key would run out of stack.
constexpr std::size_t kDeepestKey = 512;

void keyFromJson(const nlohmann::json& json, RegistryTree::Key& key, std::size_t depth)
{
    // Depth counts from the root, which is at 0.
    if (depth > kDeepestKey)
        throw std::invalid_argument("registry key \"" + key.name_ + "\" lies deeper than " +
                                    std::to_string(kDeepestKey) + " levels");
    if (!json.is_object())
        throw std::invalid_argument("registry key \"" + key.name_ + "\" is not an object");
    if (json.contains("values"))
        for (const auto& value : json["values"]) {
            RegistryValue parsed = valueFromJson(value);
            // emplace reports a name that is already indexed, so a repeated value name throws.
            if (!key.valueIndex_.emplace(parsed.name, key.values_.size()).second)
                throw std::invalid_argument("registry key \"" + key.name_ + "\" has value \"" + parsed.name + "\" twice");
            key.values_.push_back(std::move(parsed));
        }
    if (json.contains("keys")) {
        // Read in the file's order, then sorted once as the host enumerates them.
        for (const auto& [name, subkey] : json["keys"].items()) {
            // A name with a backslash could never be reached through a split path, and an empty
            // name would be skipped by the split.
            if (name.empty() || name.find('\\') != std::string::npos)
                throw std::invalid_argument("registry key \"" + key.name_ + "\" has a bad subkey \"" + name + "\"");
            RegistryTree::Key& child = key.subkeys_.emplace_back();
            child.name_ = name;
            keyFromJson(subkey, child, depth + 1);
        }
        std::sort(key.subkeys_.begin(), key.subkeys_.end(), [](const RegistryTree::Key& a, const RegistryTree::Key& b) {
            return lessIgnoringCase(a.name_, b.name_);
        });
        // After the sort, names that are equal ignoring case sit next to each other, for example
        // Run and RUN, so one pass finds them.
        const auto twice = std::adjacent_find(key.subkeys_.begin(), key.subkeys_.end(),
                                              [](const RegistryTree::Key& a, const RegistryTree::Key& b) {
                                                  return equalsIgnoringCase(a.name_, b.name_);
                                              });
        if (twice != key.subkeys_.end())
            throw std::invalid_argument("registry key \"" + key.name_ + "\" has subkey \"" + twice->name_ + "\" twice");
    }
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
    // Reuses the const walk; the key it returns belongs to this tree, which is not const here.
    return const_cast<Key*>(std::as_const(*this).find(path));
}

// Missing keys along the path are created, and an empty path gives the root.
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

// Null when either the key or the value is missing.
const RegistryValue* RegistryTree::get(const std::string& path, const std::string& name) const
{
    const Key* key = find(path);
    return key == nullptr ? nullptr : key->value(name);
}

void appendRegistryText(JsonText& out, const RegistryTree& tree, std::size_t level)
{
    appendKeyText(out, tree.root(), level);
}

void to_json(nlohmann::json& json, const RegistryTree& tree) { keyToJson(json, tree.root_); }

void from_json(const nlohmann::json& json, RegistryTree& tree)
{
    // Cleared first, so nothing from the previous tree is left in the parsed one.
    tree.root_ = {};
    keyFromJson(json, tree.root_, 0);
}

}  // namespace platform::sim
