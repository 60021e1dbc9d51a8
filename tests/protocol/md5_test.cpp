/*
 * Checks vexo::Md5 and vexo::hmacMd5 against fixed known answers, and against the testsupport
 * reference functions on random data. hex renders each digest as lowercase text, so a failing
 * digest prints readably next to the expected one.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "md5.h"
#include "wire.h"

namespace {

using testsupport::Bytes;

// The high nibble comes first, so byte 0x9e becomes "9e".
std::string hex(std::span<const std::uint8_t> bytes)
{
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (auto b : bytes) {
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

Bytes text(const std::string& s) { return Bytes(s.begin(), s.end()); }

TEST(Md5, Rfc1321TestSuite)
{
    const std::pair<std::string, std::string> vectors[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const auto& [message, digest] : vectors)
        EXPECT_EQ(hex(vexo::Md5::of(text(message))), digest) << '"' << message << '"';
}

TEST(Md5, IncrementalUpdatesMatchOneShotAtEveryBlockBoundary)
{
    // A fixed seed keeps the 300 message bytes the same on every run.
    std::mt19937 random(7);
    Bytes message(300);
    for (auto& b : message)
        b = static_cast<std::uint8_t>(random());
    // The split moves in steps of 7 from 0 to 294, so the first chunk ends at many positions
    // within 64-byte blocks, including empty at 0. Md5 has to carry partial blocks across update
    // calls.
    for (std::size_t split = 0; split <= message.size(); split += 7) {
        vexo::Md5 md5;
        md5.update(std::span(message).first(split));
        md5.update(std::span(message).subspan(split));
        EXPECT_EQ(hex(md5.finish()), hex(testsupport::md5(message))) << "split at " << split;
    }
}

TEST(HmacMd5, Rfc2202TestCases)
{
    struct Case {
        Bytes key;
        Bytes data;
        const char* digest;
    };
    const Case cases[] = {
        {Bytes(16, 0x0b), text("Hi There"), "9294727a3638bb1c13f48ef8158bfc9d"},
        {text("Jefe"), text("what do ya want for nothing?"), "750c783e6ab0b503eaa86e310a5db738"},
        {Bytes(16, 0xaa), Bytes(50, 0xdd), "56be34521d144c88dbb8c733f0e8b3f6"},
        {[] { Bytes k; for (int i = 1; i <= 25; ++i) k.push_back(static_cast<std::uint8_t>(i)); return k; }(),
         Bytes(50, 0xcd), "697eaf0aca3a3aea3a75164746ffaa79"},
        {Bytes(16, 0x0c), text("Test With Truncation"), "56461ef2342edc00f9bab995690efd4c"},
        {Bytes(80, 0xaa), text("Test Using Larger Than Block-Size Key - Hash Key First"),
         "6b1ab7fe4bd7bf8f0b62e6ce61b9d0cd"},
        {Bytes(80, 0xaa), text("Test Using Larger Than Block-Size Key and Larger Than One Block-Size Data"),
         "6f630fad67cda0ee1fb1f562db3aa53e"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(hex(vexo::hmacMd5(c.key, c.data)), c.digest);
}

TEST(HmacMd5, AgreesWithOpenSslOnRandomKeysAndMessages)
{
    std::mt19937 random(2026);
    for (int round = 0; round < 200; ++round) {
        Bytes key(random() % 150);  // empty, short, exactly a block and longer than a block
        Bytes message(random() % 600);
        for (auto& b : key)
            b = static_cast<std::uint8_t>(random());
        for (auto& b : message)
            b = static_cast<std::uint8_t>(random());
        // ASSERT stops at the first mismatch, and the message reports the sizes that caused it.
        ASSERT_EQ(hex(vexo::hmacMd5(key, message)), hex(testsupport::hmacMd5(key, message)))
            << "key " << key.size() << " bytes, message " << message.size() << " bytes";
    }
}

}  // namespace
