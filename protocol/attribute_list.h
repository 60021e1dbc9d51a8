#pragma once

#include <array>
#include <cstdint>
#include <vector>

// The list behind the public AttributeList handle: the ordered attributes of one exchange and
// the header values that belong to it.

namespace vexo {

inline constexpr std::array<std::uint8_t, 4> kMagic{0x09, 0x2B, 0x13, 0x38};
inline constexpr std::uint8_t kProtocolVersion = 2;
using MacAddress = std::array<std::uint8_t, 6>;
inline constexpr MacAddress kBroadcastMac{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

struct Attribute {
    std::vector<std::uint8_t> id;     // at most 255 bytes
    std::vector<std::uint8_t> value;  // at most 65535 bytes
    bool answered = false;            // the value came from a response (decodeResponseInto)
};

}  // namespace vexo

struct AttributeList {
    std::uint32_t authorization = 0;
    std::array<std::uint8_t, 4> magic = vexo::kMagic;
    std::uint8_t sequence = 0;
    std::uint8_t status = 0;  // 4 bits
    vexo::MacAddress mac{};
    std::uint8_t version = vexo::kProtocolVersion;
    std::vector<vexo::Attribute> attributes;

    // True when the stored ID begins with the given bytes; an empty prefix matches every ID.
    static bool idMatches(const vexo::Attribute& attribute, const std::uint8_t* prefix,
                          std::size_t prefixLength);

    // A new list with the header values of this one and no attributes.
    AttributeList headerCopy() const;
};
