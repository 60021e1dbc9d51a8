#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/result.h"

namespace platform {

enum class RegistryRoot {
    LocalMachine,
    CurrentUser,
};

// Registry value types, numbered as the host numbers them.
inline constexpr unsigned kRegSz = 1;
inline constexpr unsigned kRegExpandSz = 2;
inline constexpr unsigned kRegBinary = 3;
inline constexpr unsigned kRegDword = 4;
inline constexpr unsigned kRegLink = 6;
inline constexpr unsigned kRegMultiSz = 7;

// One named, typed value. String types hold UTF-8 text with its terminating NUL, as stored.
struct RegistryValue {
    std::string name;
    unsigned type = kRegSz;
    std::vector<std::uint8_t> data;

    static RegistryValue text(std::string name, const std::string& text, unsigned type = kRegSz);
    static RegistryValue dword(std::string name, std::uint32_t value);
    static RegistryValue multiText(std::string name, const std::vector<std::string>& lines);
    static RegistryValue binary(std::string name, std::vector<std::uint8_t> bytes);

    bool isText() const { return type == kRegSz || type == kRegExpandSz || type == kRegLink; }

    // The text up to the first NUL, for the string types; nothing for other types.
    std::optional<std::string> asText() const;
    std::optional<std::uint32_t> asDword() const;
    // The strings of a REG_MULTI_SZ value; nothing for other types.
    std::optional<std::vector<std::string>> asMultiText() const;

    bool operator==(const RegistryValue&) const = default;
};

struct RegistryKeyInfo {
    std::size_t subkeyCount = 0;
    std::size_t valueCount = 0;
    std::size_t maxSubkeyNameLength = 0;
    std::size_t maxValueNameLength = 0;
    std::size_t maxValueDataLength = 0;
};

// The host registry. Paths are relative to a root, components separated by "\", matched without
// regard to case. Enumeration by index ends with kErrorNoMoreItems; subkeys come in alphabetical
// order, values in the order they were created.
class Registry {
public:
    virtual ~Registry() = default;

    // Whether the key exists (it then opens) and what it holds.
    virtual Result<RegistryKeyInfo> queryKey(RegistryRoot root, const std::string& path) const = 0;
    virtual Result<std::string> subkeyAt(RegistryRoot root, const std::string& path, std::size_t index) const = 0;
    virtual Result<RegistryValue> valueAt(RegistryRoot root, const std::string& path, std::size_t index) const = 0;
    virtual Result<RegistryValue> readValue(RegistryRoot root, const std::string& path,
                                            const std::string& name) const = 0;

    // Creates the key and any missing parents.
    virtual unsigned createKey(RegistryRoot root, const std::string& path) = 0;
    // Writes a value into an existing key, replacing one of the same name.
    virtual unsigned writeValue(RegistryRoot root, const std::string& path, const RegistryValue& value) = 0;
    virtual unsigned deleteValue(RegistryRoot root, const std::string& path, const std::string& name) = 0;
};

}  // namespace platform
