/*
 * Checks that CProfileFile reads an ini-style file the way the profile functions do. Each test
 * first writes its bytes into a temporary directory. The cases cover lookup of sections and keys
 * regardless of case, trimmed blanks and quotes, defaults, integer parsing, listings, cutting to a
 * buffer, text decoding and a missing file. The last test checks two text-rule helpers.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <fstream>

#include "logic/profile_file.h"
#include "logic/text_rules.h"

namespace {

class ProfileFileTest : public ::testing::Test {
protected:
    // Each call replaces the same VIVEVI.DAT; the unnamed stream closes at the end of its
    // statement, so the bytes are on disk before the path is returned.
    std::filesystem::path write(const std::string& bytes)
    {
        const auto path = std::filesystem::path(dir_.path().toStdString()) / "VIVEVI.DAT";
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    QTemporaryDir dir_;
};

TEST_F(ProfileFileTest, ReadsAsTheProfileFunctionsDo)
{
    const CProfileFile file(write("; made by hand\r\n[OstString]\r\n  ids_string_passwd =  Password:  \r\n"
                                  "QUOTED=\"  spaced  \"\r\nSINGLE='x'\r\nHALF=\"open\r\nEMPTY=\r\n"
                                  "[OSTSTRING]\r\nIDS_STRING_PASSWD=second section of the same name\r\n"
                                  "[BUTTON]\r\nBTN_NEXT_N=next.png\r\nNUMBER=  42abc\r\nNEG=-7\r\n"));
    QString out;
    struct Case {
        const char* section;
        const char* key;
        const char* expected;
    };
    // A lookup that misses gives the default with its trailing blanks cut, so "fallback  " reads
    // as "fallback"; a lone opening quote, as in HALF, stays part of the value.
    const Case cases[] = {
        {"OSTSTRING", "IDS_STRING_PASSWD", "Password:"},  // case, blanks, first section wins
        {"oststring", "QUOTED", "  spaced  "},
        {"OSTSTRING", "SINGLE", "x"},
        {"OSTSTRING", "HALF", "\"open"},
        {"OSTSTRING", "EMPTY", ""},
        {"BUTTON", "BTN_NEXT_N", "next.png"},
        {"BUTTON", "IDS_STRING_PASSWD", "fallback"},
        {"NOSECTION", "BTN_NEXT_N", "fallback"},
    };
    for (const auto& c : cases) {
        file.readText(QString::fromLatin1(c.section), QString::fromLatin1(c.key), QStringLiteral("fallback  "), out);
        EXPECT_EQ(out.toStdString(), c.expected) << c.section << "/" << c.key;
    }
    // Leading blanks are skipped and digits are read up to the first other character: "  42abc"
    // gives 42, and a missing key gives the default 5.
    EXPECT_EQ(file.readInt(QStringLiteral("BUTTON"), QStringLiteral("NUMBER"), 5), 42);
    EXPECT_EQ(file.readInt(QStringLiteral("BUTTON"), QStringLiteral("NEG"), 5), -7);
    EXPECT_EQ(file.readInt(QStringLiteral("BUTTON"), QStringLiteral("MISSING"), 5), 5);
    // Both sections of the same name are listed, in file order and with their own spelling.
    EXPECT_EQ(file.sectionNames(), (QStringList{"OstString", "OSTSTRING", "BUTTON"}));
    EXPECT_EQ(file.keys(QStringLiteral("button")), (QStringList{"BTN_NEXT_N", "NUMBER", "NEG"}));
}

TEST_F(ProfileFileTest, CutsToTheBufferAndSaysSo)
{
    const CProfileFile file(write("[S]\nK=" + std::string(1500, 'a') + "\nSHORT=" + std::string(1022, 'b') + "\n"));
    QString out;
    // The result is the count of characters written, at most the buffer size less one: the
    // 1500-character value gives 1023, and a buffer of 512 gives 511.
    EXPECT_EQ(file.readText(QStringLiteral("S"), QStringLiteral("K"), {}, out), 1023);
    EXPECT_EQ(out.size(), 1023);
    EXPECT_EQ(file.readText(QStringLiteral("S"), QStringLiteral("SHORT"), {}, out), 1022);
    EXPECT_EQ(file.readText(QStringLiteral("S"), QStringLiteral("K"), {}, out, 512), 511);
}

TEST_F(ProfileFileTest, DecodesUtf8Utf16AndTheAnsiCodePage)
{
    QString out;
    CProfileFile utf8(write("[S]\nK=Schlüssel\n"));
    utf8.readText(QStringLiteral("S"), QStringLiteral("K"), {}, out);
    EXPECT_EQ(out, QStringLiteral("Schlüssel"));

    // The byte 0xFC on its own is not valid UTF-8, so the file is read through the ANSI code page.
    CProfileFile ansi(write("[S]\nK=Schl\xFC" "ssel\n"));
    ansi.readText(QStringLiteral("S"), QStringLiteral("K"), {}, out);
    EXPECT_EQ(out, QStringLiteral("Schlüssel"));

    // The FF FE mark followed by a zero after each ASCII byte makes little-endian UTF-16.
    std::string utf16 = "\xFF\xFE";
    for (char c : std::string("[S]\r\nK=v\r\n")) {
        utf16.push_back(c);
        utf16.push_back('\0');
    }
    CProfileFile wide(write(utf16));
    wide.readText(QStringLiteral("S"), QStringLiteral("K"), {}, out);
    EXPECT_EQ(out, QStringLiteral("v"));

    // A surrogate without its partner is no character: it reads as the replacement character.
    CProfileFile broken(write(std::string("\xFE\xFF\0[\0S\0]\0\n\0K\0=\xDC\x00\0v\xD8\x3D\xDE\x00", 22)));
    broken.readText(QStringLiteral("S"), QStringLiteral("K"), {}, out);
    EXPECT_EQ(out, QString::fromUtf16(u"\uFFFDv\U0001F600"));
}

TEST_F(ProfileFileTest, MissingFileGivesDefaultsAndDoesNotExist)
{
    const CProfileFile file(std::filesystem::path(dir_.path().toStdString()) / "absent.DAT");
    QString out;
    EXPECT_FALSE(file.exists());
    // Even for a missing file the count covers the one-character default.
    EXPECT_EQ(file.readText(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("d"), out), 1);
    EXPECT_EQ(out, QStringLiteral("d"));
    EXPECT_TRUE(file.sectionNames().isEmpty());
}

TEST(TextRules, BackslashNBecomesALineBreak)
{
    EXPECT_EQ(expandLineBreaks(QStringLiteral("one\\ntwo\\n\\nthree")), QStringLiteral("one\ntwo\n\nthree"));
    // Of two backslashes the first stays and the second still starts a line break; other escapes
    // such as \t are left as they are.
    EXPECT_EQ(expandLineBreaks(QStringLiteral("a\\\\nb")), QStringLiteral("a\\\nb"));
    EXPECT_EQ(expandLineBreaks(QStringLiteral("no breaks \\t")), QStringLiteral("no breaks \\t"));
    EXPECT_EQ(imagePathIn(QStringLiteral("/p/Resource/DE"), QString()), QStringLiteral("/p/Resource/DE/"));
}

}  // namespace
