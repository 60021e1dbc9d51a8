/*
 * Converts text between UTF-8 and the code pages the host can report: three single-byte Windows
 * pages, Latin-1 and UTF-8 itself. The single-byte pages share ASCII below 0x80 and are each
 * defined above it by a 128-entry table that highHalf picks; Latin-1 has no table because each
 * byte is its own code point. toCodePage decodes UTF-8 one sequence at a time and encodes each
 * code point, writing '?' for malformed input or a missing character. fromCodePage goes the other
 * way and writes U+FFFD for each malformed UTF-8 byte.
 */
#include "platform/code_page.h"

#include <array>
#include <cstdint>
#include <optional>

#include "platform/operating_system.h"
#include "platform/system.h"

namespace platform {

namespace {

using HighHalf = std::array<char16_t, 128>;

// Bytes 0x80 to 0xFF of the single-byte code pages; the lower half is ASCII in all of them. The
// bytes a code page leaves unassigned map to the C1 control of the same number, as the host
// does, so that every byte survives a round trip.
constexpr HighHalf kWindows1252 = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
    0x00A0, 0x00A1, 0x00A2, 0x00A3, 0x00A4, 0x00A5, 0x00A6, 0x00A7,
    0x00A8, 0x00A9, 0x00AA, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x00AF,
    0x00B0, 0x00B1, 0x00B2, 0x00B3, 0x00B4, 0x00B5, 0x00B6, 0x00B7,
    0x00B8, 0x00B9, 0x00BA, 0x00BB, 0x00BC, 0x00BD, 0x00BE, 0x00BF,
    0x00C0, 0x00C1, 0x00C2, 0x00C3, 0x00C4, 0x00C5, 0x00C6, 0x00C7,
    0x00C8, 0x00C9, 0x00CA, 0x00CB, 0x00CC, 0x00CD, 0x00CE, 0x00CF,
    0x00D0, 0x00D1, 0x00D2, 0x00D3, 0x00D4, 0x00D5, 0x00D6, 0x00D7,
    0x00D8, 0x00D9, 0x00DA, 0x00DB, 0x00DC, 0x00DD, 0x00DE, 0x00DF,
    0x00E0, 0x00E1, 0x00E2, 0x00E3, 0x00E4, 0x00E5, 0x00E6, 0x00E7,
    0x00E8, 0x00E9, 0x00EA, 0x00EB, 0x00EC, 0x00ED, 0x00EE, 0x00EF,
    0x00F0, 0x00F1, 0x00F2, 0x00F3, 0x00F4, 0x00F5, 0x00F6, 0x00F7,
    0x00F8, 0x00F9, 0x00FA, 0x00FB, 0x00FC, 0x00FD, 0x00FE, 0x00FF,
};

constexpr HighHalf kWindows1250 = {
    0x20AC, 0x0081, 0x201A, 0x0083, 0x201E, 0x2026, 0x2020, 0x2021,
    0x0088, 0x2030, 0x0160, 0x2039, 0x015A, 0x0164, 0x017D, 0x0179,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x0098, 0x2122, 0x0161, 0x203A, 0x015B, 0x0165, 0x017E, 0x017A,
    0x00A0, 0x02C7, 0x02D8, 0x0141, 0x00A4, 0x0104, 0x00A6, 0x00A7,
    0x00A8, 0x00A9, 0x015E, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x017B,
    0x00B0, 0x00B1, 0x02DB, 0x0142, 0x00B4, 0x00B5, 0x00B6, 0x00B7,
    0x00B8, 0x0105, 0x015F, 0x00BB, 0x013D, 0x02DD, 0x013E, 0x017C,
    0x0154, 0x00C1, 0x00C2, 0x0102, 0x00C4, 0x0139, 0x0106, 0x00C7,
    0x010C, 0x00C9, 0x0118, 0x00CB, 0x011A, 0x00CD, 0x00CE, 0x010E,
    0x0110, 0x0143, 0x0147, 0x00D3, 0x00D4, 0x0150, 0x00D6, 0x00D7,
    0x0158, 0x016E, 0x00DA, 0x0170, 0x00DC, 0x00DD, 0x0162, 0x00DF,
    0x0155, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x013A, 0x0107, 0x00E7,
    0x010D, 0x00E9, 0x0119, 0x00EB, 0x011B, 0x00ED, 0x00EE, 0x010F,
    0x0111, 0x0144, 0x0148, 0x00F3, 0x00F4, 0x0151, 0x00F6, 0x00F7,
    0x0159, 0x016F, 0x00FA, 0x0171, 0x00FC, 0x00FD, 0x0163, 0x02D9,
};

constexpr HighHalf kWindows1251 = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x0098, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417,
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F,
    0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427,
    0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F,
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437,
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F,
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447,
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,
};

// Any page without its own case, UTF-8 included, gets the 1252 table. Both converters handle UTF-8
// before asking, so only unlisted pages fall back to it.
const HighHalf* highHalf(unsigned codePage)
{
    switch (codePage) {
    case kCodePageWindows1250:
        return &kWindows1250;
    case kCodePageWindows1251:
        return &kWindows1251;
    case kCodePageLatin1:
        return nullptr;  // the code points of the bytes themselves
    default:
        return &kWindows1252;
    }
}

// One code point decoded from the front of `text`, with the number of bytes it took; nothing for
// a malformed, overlong or surrogate sequence.
struct Decoded {
    char32_t codePoint;
    std::size_t length;
};

std::optional<Decoded> decodeUtf8(std::string_view text, std::size_t pos)
{
    // pos must be below text.size(), which the callers' loops guarantee.
    const auto lead = static_cast<std::uint8_t>(text[pos]);
    if (lead < 0x80)
        return Decoded{lead, 1};
    std::size_t length = 0;
    char32_t codePoint = 0;
    char32_t minimum = 0;
    // The lead byte's top bits give the length and its low bits start the code point. A
    // continuation byte of the form 10xxxxxx, or 0xF8 and above, is refused as a lead byte.
    if ((lead & 0xE0) == 0xC0) {
        length = 2, codePoint = lead & 0x1Fu, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, codePoint = lead & 0x0Fu, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, codePoint = lead & 0x07u, minimum = 0x10000;
    } else {
        return std::nullopt;
    }
    // A sequence cut off by the end of the text counts as malformed.
    if (pos + length > text.size())
        return std::nullopt;
    for (std::size_t k = 1; k < length; ++k) {
        const auto next = static_cast<std::uint8_t>(text[pos + k]);
        if ((next & 0xC0) != 0x80)
            return std::nullopt;
        // Each continuation byte adds six bits. For C3 A9 the lead gives 0x03, then (0x03 << 6) |
        // 0x29 = 0xE9.
        codePoint = (codePoint << 6) | (next & 0x3Fu);
    }
    // minimum refuses overlong forms, so C0 80 decodes to 0, below 0x80, and is refused; code
    // points above 0x10FFFF and UTF-16 surrogates are refused as well.
    if (codePoint < minimum || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF))
        return std::nullopt;
    return Decoded{codePoint, length};
}

void appendUtf8(std::string& out, char32_t codePoint)
{
    // Callers pass decoded code points, table entries, byte values or U+FFFD, so no check is made
    // here. For example, 0xE9 is below 0x800 and becomes 0xC3 0xA9.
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
    // Latin-1 accepts exactly 0x00 to 0xFF. The other pages search their table linearly, where a
    // match at index k is byte 0x80 + k, and give nothing when the page lacks the code point.
    if (codePoint < 0x80)
        return static_cast<std::uint8_t>(codePoint);
    const HighHalf* table = highHalf(codePage);
    if (table == nullptr)
        return codePoint <= 0xFF ? std::optional(static_cast<std::uint8_t>(codePoint)) : std::nullopt;
    for (std::size_t k = 0; k < table->size(); ++k)
        if ((*table)[k] == codePoint)
            return static_cast<std::uint8_t>(0x80 + k);
    return std::nullopt;
}

char32_t decodeSingleByte(std::uint8_t byte, unsigned codePage)
{
    const HighHalf* table = highHalf(codePage);
    // Bytes below 0x80, and every byte in Latin-1, are their own code point; others index the
    // table at byte - 0x80.
    if (byte < 0x80 || table == nullptr)
        return byte;
    return (*table)[byte - 0x80u];
}

}  // namespace

unsigned machineAnsiCodePage()
{
    // Pages that isSupportedCodePage does not list are still converted, through the 1252 fallback
    // in highHalf.
    return current().operatingSystem().ansiCodePage();
}

bool isSupportedCodePage(unsigned codePage)
{
    return codePage == kCodePageWindows1252 || codePage == kCodePageWindows1250 ||
           codePage == kCodePageWindows1251 || codePage == kCodePageLatin1 || codePage == kCodePageUtf8;
}

std::string toCodePage(std::string_view utf8, unsigned codePage)
{
    std::string out;
    // Each valid sequence yields at most its own length in output and each bad byte yields one
    // '?', so the output never outgrows the input length.
    out.reserve(utf8.size());
    for (std::size_t pos = 0; pos < utf8.size();) {
        const auto decoded = decodeUtf8(utf8, pos);
        // Only the first byte of a malformed sequence is skipped, so decoding restarts at the next
        // byte, and each stray continuation byte gets its own '?'.
        if (!decoded) {
            out.push_back('?');
            ++pos;
            continue;
        }
        // A UTF-8 target copies each valid sequence byte for byte.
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
    // For UTF-8 input, valid sequences are copied unchanged and each byte that cannot start one
    // becomes U+FFFD, the three bytes EF BF BD.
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
    // Every single byte maps to some code point here, so no replacement character is ever written.
    for (const char byte : bytes)
        appendUtf8(out, decodeSingleByte(static_cast<std::uint8_t>(byte), codePage));
    return out;
}

}  // namespace platform
