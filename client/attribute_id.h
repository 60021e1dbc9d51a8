#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// An attribute ID as text ("11.1.4") and as the bytes on the wire (0x0B 0x01 0x04). Each dotted
// part becomes one byte: the number its leading digits spell (0 without digits), low 8 bits.
std::vector<std::uint8_t> AttributeIdToBytes(std::string_view text);
std::string AttributeIdToText(std::span<const std::uint8_t> bytes);
