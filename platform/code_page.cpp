#include "platform/code_page.h"

#include <array>
#include <cstdint>
#include <optional>

namespace platform {

namespace {

// Windows-1252 bytes 0x80 to 0x9F; the rest of the code page equals Latin-1. The five unassigned
// bytes map to the C1 controls of the same number, so that every byte survives a round trip.
constexpr std::array<char32_t, 32> kWindows1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// One code point decoded from the front of `text`, with the number of bytes it took; nothing for
// a malformed, overlong or surrogate sequence.
struct Decoded {
    char32_t codePoint;
    std::size_t length;
};

std::optional<Decoded> decodeUtf8(std::string_view text, std::size_t pos)
{
    const auto lead = static_cast<std::uint8_t>(text[pos]);
    if (lead < 0x80)
        return Decoded{lead, 1};
    std::size_t length = 0;
    char32_t codePoint = 0;
    char32_t minimum = 0;
    if ((lead & 0xE0) == 0xC0) {
        length = 2, codePoint = lead & 0x1Fu, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, codePoint = lead & 0x0Fu, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, codePoint = lead & 0x07u, minimum = 0x10000;
    } else {
        return std::nullopt;
    }
    if (pos + length > text.size())
        return std::nullopt;
    for (std::size_t k = 1; k < length; ++k) {
        const auto next = static_cast<std::uint8_t>(text[pos + k]);
        if ((next & 0xC0) != 0x80)
            return std::nullopt;
        codePoint = (codePoint << 6) | (next & 0x3Fu);
    }
    if (codePoint < minimum || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF))
        return std::nullopt;
    return Decoded{codePoint, length};
}

void appendUtf8(std::string& out, char32_t codePoint)
{
    auto put = [&out](char32_t byte) { out.push_back(static_cast<char>(byte)); };
    if (codePoint < 0x80) {
        put(codePoint);
    } else if (codePoint < 0x800) {
        put(0xC0 | (codePoint >> 6));
        put(0x80 | (codePoint & 0x3F));
    } else if (codePoint < 0x10000) {
        put(0xE0 | (codePoint >> 12));
        put(0x80 | ((codePoint >> 6) & 0x3F));
        put(0x80 | (codePoint & 0x3F));
    } else {
        put(0xF0 | (codePoint >> 18));
        put(0x80 | ((codePoint >> 12) & 0x3F));
        put(0x80 | ((codePoint >> 6) & 0x3F));
        put(0x80 | (codePoint & 0x3F));
    }
}

std::optional<std::uint8_t> encodeSingleByte(char32_t codePoint, unsigned codePage)
{
    if (codePoint < 0x80)
        return static_cast<std::uint8_t>(codePoint);
    if (codePage == kCodePageLatin1)
        return codePoint <= 0xFF ? std::optional(static_cast<std::uint8_t>(codePoint)) : std::nullopt;
    if (codePoint >= 0xA0 && codePoint <= 0xFF)
        return static_cast<std::uint8_t>(codePoint);
    for (std::size_t k = 0; k < kWindows1252High.size(); ++k)
        if (kWindows1252High[k] == codePoint)
            return static_cast<std::uint8_t>(0x80 + k);
    return std::nullopt;
}

char32_t decodeSingleByte(std::uint8_t byte, unsigned codePage)
{
    if (byte >= 0x80 && byte < 0xA0 && codePage != kCodePageLatin1)
        return kWindows1252High[byte - 0x80u];
    return byte;
}

}  // namespace

bool isSupportedCodePage(unsigned codePage)
{
    return codePage == kCodePageWindows1252 || codePage == kCodePageLatin1 || codePage == kCodePageUtf8;
}

std::string toCodePage(std::string_view utf8, unsigned codePage)
{
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t pos = 0; pos < utf8.size();) {
        const auto decoded = decodeUtf8(utf8, pos);
        if (!decoded) {
            out.push_back('?');
            ++pos;
            continue;
        }
        if (codePage == kCodePageUtf8) {
            out.append(utf8.substr(pos, decoded->length));
        } else {
            const auto byte = encodeSingleByte(decoded->codePoint, codePage);
            out.push_back(byte ? static_cast<char>(*byte) : '?');
        }
        pos += decoded->length;
    }
    return out;
}

std::string fromCodePage(std::string_view bytes, unsigned codePage)
{
    std::string out;
    out.reserve(bytes.size());
    if (codePage == kCodePageUtf8) {
        for (std::size_t pos = 0; pos < bytes.size();) {
            const auto decoded = decodeUtf8(bytes, pos);
            if (!decoded) {
                appendUtf8(out, 0xFFFD);
                ++pos;
                continue;
            }
            out.append(bytes.substr(pos, decoded->length));
            pos += decoded->length;
        }
        return out;
    }
    for (const char byte : bytes)
        appendUtf8(out, decodeSingleByte(static_cast<std::uint8_t>(byte), codePage));
    return out;
}

}  // namespace platform
