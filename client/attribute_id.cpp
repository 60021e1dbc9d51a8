/*
 * Converts attribute IDs between dotted decimal text and wire bytes, one byte per part. "11.1.4"
 * survives the round trip unchanged, but "300" comes back as "44", because only the low 8 bits of
 * each part are kept.
 */
#include "client/attribute_id.h"

std::vector<std::uint8_t> AttributeIdToBytes(std::string_view text)
{
    std::vector<std::uint8_t> bytes;
    std::size_t start = 0;
    for (;;) {
        const std::size_t dot = text.find('.', start);
        // When no dot follows, the length becomes npos, so substr takes the rest of the text.
        const std::string_view part = text.substr(start, dot == std::string_view::npos ? dot : dot - start);
        // Only the low 8 bits are kept, so the sum can wrap at every step without changing them.
        std::uint8_t value = 0;
        for (const char c : part) {
            // The first non-digit ends the part's number, so "12a3" yields 12.
            if (c < '0' || c > '9')
                break;
            value = static_cast<std::uint8_t>(value * 10 + (c - '0'));
        }
        bytes.push_back(value);
        // Empty text yields a single zero byte, and a trailing dot adds a final zero byte.
        if (dot == std::string_view::npos)
            return bytes;
        start = dot + 1;
    }
}

std::string AttributeIdToText(std::span<const std::uint8_t> bytes)
{
    std::string text;
    for (const std::uint8_t byte : bytes) {
        if (!text.empty())
            text += '.';
        text += std::to_string(byte);
    }
    return text;
}
