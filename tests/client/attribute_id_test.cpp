/*
 * Checks the conversion of dotted attribute IDs to byte vectors and back, including how malformed
 * or out-of-range text is reduced to bytes.
 */
#include <gtest/gtest.h>

#include "client/attribute_id.h"

namespace {

TEST(AttributeId, TextToBytes)
{
    // Each dot-separated part becomes one byte. Parsing stops at the first non-digit, a part with
    // no digits gives 0, and only the low 8 bits are kept: 300 gives 300 - 256 = 44.
    const std::vector<std::pair<std::string, std::vector<std::uint8_t>>> cases = {
        {"11.1.4", {0x0B, 0x01, 0x04}},
        {"10.1.3", {0x0A, 0x01, 0x03}},
        {"12.3.2.2.1", {0x0C, 0x03, 0x02, 0x02, 0x01}},
        {"1.0.255", {1, 0, 255}},
        {"300.256", {44, 0}},          // low 8 bits
        {"7a.2", {7, 2}},              // leading digits only
        {"x.5", {0, 5}},               // no digits: 0
        {"1..2", {1, 0, 2}},
        {"", {0}},
        {"99999999999999999999.1", {0xFF, 1}},  // (10^20 - 1) mod 256, without overflow
    };
    for (const auto& [text, bytes] : cases)
        EXPECT_EQ(AttributeIdToBytes(text), bytes) << text;
}

TEST(AttributeId, BytesToText)
{
    EXPECT_EQ(AttributeIdToText(std::vector<std::uint8_t>{0x0B, 0x01, 0x04}), "11.1.4");
    EXPECT_EQ(AttributeIdToText(std::vector<std::uint8_t>{0, 255}), "0.255");
    EXPECT_EQ(AttributeIdToText(std::vector<std::uint8_t>{}), "");
    // Every part of these IDs lies within 0 to 255, so the text survives the trip to bytes and
    // back unchanged.
    for (const char* id : {"1.0.2", "11.1.12.2.4", "12.3.2.4.2"})
        EXPECT_EQ(AttributeIdToText(AttributeIdToBytes(id)), id);
}

}  // namespace
