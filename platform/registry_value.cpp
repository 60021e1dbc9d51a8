/*
 * Builds registry values in the byte layouts the registry stores, and reads them back. Text ends
 * in one NUL, a DWORD is four little-endian bytes, and a multi-string is a series of NUL-ended
 * lines followed by one more NUL.
 */
#include "platform/registry.h"

#include <algorithm>

namespace platform {

RegistryValue RegistryValue::text(std::string name, const std::string& text, unsigned type)
{
    RegistryValue value{std::move(name), type, {text.begin(), text.end()}};
    value.data.push_back(0);
    return value;
}

RegistryValue RegistryValue::dword(std::string name, std::uint32_t number)
{
    // Stores the lowest byte first: 0x12345678 becomes 78 56 34 12, the order asDword reassembles.
    return {std::move(name), kRegDword,
            {static_cast<std::uint8_t>(number), static_cast<std::uint8_t>(number >> 8),
             static_cast<std::uint8_t>(number >> 16), static_cast<std::uint8_t>(number >> 24)}};
}

RegistryValue RegistryValue::multiText(std::string name, const std::vector<std::string>& lines)
{
    RegistryValue value{std::move(name), kRegMultiSz, {}};
    for (const auto& line : lines) {
        value.data.insert(value.data.end(), line.begin(), line.end());
        value.data.push_back(0);
    }
    // The extra NUL ends the list: {"a", "b"} gives a\0b\0\0, and an empty list gives a lone NUL.
    value.data.push_back(0);
    return value;
}

RegistryValue RegistryValue::binary(std::string name, std::vector<std::uint8_t> bytes)
{
    return {std::move(name), kRegBinary, std::move(bytes)};
}

std::optional<std::string> RegistryValue::asText() const
{
    if (!isText())
        return std::nullopt;
    // Stops at the first NUL; data with no NUL is taken whole.
    const auto end = std::find(data.begin(), data.end(), std::uint8_t{0});
    return std::string(data.begin(), end);
}

std::optional<std::uint32_t> RegistryValue::asDword() const
{
    // Any length other than four bytes is refused rather than padded or cut.
    if (type != kRegDword || data.size() != 4)
        return std::nullopt;
    return static_cast<std::uint32_t>(data[0]) | static_cast<std::uint32_t>(data[1]) << 8 |
           static_cast<std::uint32_t>(data[2]) << 16 | static_cast<std::uint32_t>(data[3]) << 24;
}

std::optional<std::vector<std::string>> RegistryValue::asMultiText() const
{
    if (type != kRegMultiSz)
        return std::nullopt;
    std::vector<std::string> lines;
    auto it = data.begin();
    while (it != data.end()) {
        const auto end = std::find(it, data.end(), std::uint8_t{0});
        if (end == it)
            break;  // the empty string that ends the list
        lines.emplace_back(it, end);
        // Data that lacks the final terminator still yields its last line.
        it = end == data.end() ? end : end + 1;
    }
    return lines;
}

}  // namespace platform
