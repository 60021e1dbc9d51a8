/*
 * Tests the conversions between UTF-8 and single-byte code pages: which characters map, what
 * becomes "?", and that every byte survives a round trip through each supported table. It also
 * checks that a code page without a table falls back to Windows-1252, and how UTF-8 mode treats
 * malformed bytes in each direction.
 */
#include <gtest/gtest.h>

#include "platform/code_page.h"

namespace {

using platform::fromCodePage;
using platform::toCodePage;

TEST(CodePage, Windows1252Encoding)
{
    // Each case pairs UTF-8 input with the expected Windows-1252 bytes; the expectations give one
    // "?" per unmappable character or rejected sequence, e.g. two for the overlong case. An
    // embedded NUL byte passes through.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"save", "save"},
        {"Caf\xC3\xA9", "Caf\xE9"},                        // é
        {"\xE2\x82\xAC 5", "\x80 5"},                      // €
        {"\xC5\xBD\xC5\xA1", "\x8E\x9A"},                  // Ž š
        {"\xE2\x80\x9Cq\xE2\x80\x9D", "\x93q\x94"},        // “q”
        {"\xCE\xA9mega", "?mega"},                         // Ω has no byte: no look-alike either
        {"\xE6\x97\xA5\xE6\x9C\xAC", "??"},                // one "?" per character
        {"\xF0\x9F\x93\xB6!", "?!"},                       // outside the BMP
        {"a\xFF" "b", "a?b"},                              // malformed UTF-8
        {"\xC3", "?"},                                     // cut short
        {"\xC0\xAF", "??"},                                // overlong
        {"\xED\xA0\x80", "???"},                           // surrogate
        {std::string("a\0b", 3), std::string("a\0b", 3)},
    };
    for (const auto& [utf8, bytes] : cases)
        EXPECT_EQ(toCodePage(utf8, platform::kCodePageWindows1252), bytes) << utf8;
}

TEST(CodePage, EverySingleByteSurvivesARoundTrip)
{
    std::string all;
    // All 256 byte values, so every table entry, unassigned ones included, must come back as the
    // same byte.
    for (int byte = 0; byte < 256; ++byte)
        all.push_back(static_cast<char>(byte));
    for (const unsigned codePage : {platform::kCodePageWindows1252, platform::kCodePageWindows1250,
                                    platform::kCodePageWindows1251, platform::kCodePageLatin1}) {
        const std::string text = fromCodePage(all, codePage);
        EXPECT_EQ(toCodePage(text, codePage), all) << codePage;
    }
    // Byte 0x81 has no character in Windows-1252 yet still decodes, to the code point with the
    // same value; that is what lets the round trip above hold for it.
    EXPECT_EQ(fromCodePage("\x80\x81", platform::kCodePageWindows1252), "\xE2\x82\xAC\xC2\x81");
    EXPECT_EQ(fromCodePage("\x80", platform::kCodePageLatin1), "\xC2\x80");
}

TEST(CodePage, OtherCodePages)
{
    // Central European and Cyrillic.
    EXPECT_EQ(toCodePage("\xC5\x81\xC3\xB3" "d\xC5\xBA \xE2\x82\xAC", platform::kCodePageWindows1250),
              "\xA3\xF3" "d\x9F \x80");
    EXPECT_EQ(toCodePage("\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82 \xE2\x82\xAC \xC3\xA9",
                         platform::kCodePageWindows1251),
              "\xCF\xF0\xE8\xE2\xE5\xF2 \x88 ?");
    // Latin-1 has no euro sign.
    EXPECT_EQ(toCodePage("\xE2\x82\xAC\xC3\xA9", platform::kCodePageLatin1), "?\xE9");
    // UTF-8 passes text through and marks malformed bytes.
    EXPECT_EQ(toCodePage("\xCE\xA9\xFF", platform::kCodePageUtf8), "\xCE\xA9?");
    // In this direction a malformed byte becomes the U+FFFD replacement character, while
    // toCodePage writes "?" for it.
    EXPECT_EQ(fromCodePage("\xCE\xA9\xFF", platform::kCodePageUtf8), "\xCE\xA9\xEF\xBF\xBD");
    // A code page without a table is treated as Windows-1252.
    EXPECT_FALSE(platform::isSupportedCodePage(932));
    EXPECT_EQ(toCodePage("\xE2\x82\xAC", 932), "\x80");
    EXPECT_EQ(fromCodePage("\x80", 932), "\xE2\x82\xAC");
}

}  // namespace
