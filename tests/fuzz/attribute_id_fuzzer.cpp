// Attribute IDs between their dotted text and their bytes on the wire.
//
// Input: read both ways, as the bytes of an ID and as its text.
//
// What must hold: bytes -> text -> bytes gives the bytes back, and the text is one the command
// line takes; text -> bytes keeps one byte per dotted part, and text -> bytes -> text -> bytes
// gives the same bytes again; text that the command line takes as an ID keeps each number
// exactly and comes back as written, but for leading zeros.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "client/attribute_id.h"
#include "fuzz_check.h"
#include "vexo_command_line.h"

namespace {

// The ID as written without leading zeros in its parts ("011.0.007" -> "11.0.7").
std::string withoutLeadingZeros(std::string_view text)
{
    std::string out;
    std::size_t start = 0;
    for (;;) {
        const std::size_t dot = text.find('.', start);
        std::string_view part = text.substr(start, dot == std::string_view::npos ? dot : dot - start);
        while (part.size() > 1 && part.front() == '0')
            part.remove_prefix(1);
        out.append(part);
        if (dot == std::string_view::npos)
            return out;
        out.push_back('.');
        start = dot + 1;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::span<const std::uint8_t> bytes(data, size);
    const std::string text = AttributeIdToText(bytes);
    if (bytes.empty()) {
        FUZZ_CHECK(text.empty());
    } else {
        const auto back = AttributeIdToBytes(text);
        FUZZ_CHECK(back.size() == bytes.size() && std::equal(back.begin(), back.end(), bytes.begin()));
        FUZZ_CHECK(isAttributeId(text) == (bytes.size() <= 255));
    }

    const std::string_view written(reinterpret_cast<const char*>(data), size);
    const auto parsed = AttributeIdToBytes(written);
    FUZZ_CHECK(parsed.size() == static_cast<std::size_t>(std::count(written.begin(), written.end(), '.')) + 1);
    const std::string canonical = AttributeIdToText(parsed);
    FUZZ_CHECK(AttributeIdToBytes(canonical) == parsed);

    const std::string asString(written);
    if (isAttributeId(asString)) {
        FUZZ_CHECK(parsed.size() <= 255);  // an ID the wire can carry: its length is one byte
        FUZZ_CHECK(canonical == withoutLeadingZeros(written));
    }
    return 0;
}
