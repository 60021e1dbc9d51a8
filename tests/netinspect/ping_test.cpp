#include <gtest/gtest.h>

#include <cstring>

#include "icmp_responder.h"
#include "netinspect/ping.h"
#include "network_namespace.h"

namespace {

// A host on the lab's segment that nobody answers for.
constexpr const char* kSilentHost = "192.0.2.99";
constexpr const char* kPeerHost = "192.0.2.2";

std::uint16_t at(const std::array<std::uint8_t, CPing::kRequestSize>& m, std::size_t offset)
{
    std::uint16_t v;
    std::memcpy(&v, &m[offset], 2);
    return v;
}

TEST(PingRequest, LayoutChecksumAndStepCounters)
{
    const auto first = CPing::nextRequest(0x11223344);
    const auto second = CPing::nextRequest(0x11223345);
    EXPECT_EQ(first[0], 8);
    EXPECT_EQ(first[1], 0);
    EXPECT_EQ(first[8], 0);
    std::uint32_t tick;
    std::memcpy(&tick, &first[9], 4);
    EXPECT_EQ(tick, 0x11223344u);
    for (std::size_t k = 0; k < 32; ++k)
        EXPECT_EQ(first[13 + k], 32 + k);
    EXPECT_EQ(static_cast<std::uint16_t>(at(second, 4) - at(first, 4)), 1);
    EXPECT_EQ(static_cast<std::uint16_t>(at(second, 6) - at(first, 6)), 1);
    // A message carrying its checksum sums to zero, whatever the byte order.
    EXPECT_EQ(CPing::checksum(first.data(), first.size()), 0);
    EXPECT_EQ(CPing::checksum(second.data(), second.size()), 0);
}

TEST(PingRequest, ChecksumOfRfc1071Example)
{
    // The example words of RFC 1071 sum to ddf2 (in memory order), so the checksum is its complement.
    const std::uint8_t data[] = {0x00, 0x01, 0xf2, 0x03, 0xf4, 0xf5, 0xf6, 0xf7};
    std::uint16_t expected;
    const std::uint8_t complement[] = {0x22, 0x0d};
    std::memcpy(&expected, complement, 2);
    EXPECT_EQ(CPing::checksum(data, sizeof data), expected);
}

TEST(PingRequest, ChecksumOfAnOddLengthPadsTheLastByteWithZero)
{
    // RFC 1071: a trailing byte counts as a word with a zero byte after it in memory, here
    // 01 02 | 03 00. In network order 0102 + 0300 = 0402, so the checksum is fbfd, stored as the
    // bytes fb fd; counting the byte as the word's other half (0003 in network order) would give
    // fefa instead.
    const std::uint8_t data[] = {0x01, 0x02, 0x03};
    const std::uint8_t stored[] = {0xfb, 0xfd};
    std::uint16_t expected;
    std::memcpy(&expected, stored, 2);
    EXPECT_EQ(CPing::checksum(data, sizeof data), expected);

    // The same as the even length with the zero byte written out.
    const std::uint8_t padded[] = {0x01, 0x02, 0x03, 0x00};
    EXPECT_EQ(CPing::checksum(data, sizeof data), CPing::checksum(padded, sizeof padded));
    // A single byte alone.
    const std::uint8_t one[] = {0xff};
    const std::uint8_t oneStored[] = {0x00, 0xff};
    std::memcpy(&expected, oneStored, 2);
    EXPECT_EQ(CPing::checksum(one, sizeof one), expected);
}

class PingOnTheLab : public ::testing::Test {
protected:
    void SetUp() override
    {
        lab_ = testsupport::NetworkLab::fromEnvironment();
        if (!lab_)
            GTEST_SKIP() << "needs the network namespaces of scripts/test (VEXO_TEST_PEER_NETNS unset)";
    }
    std::optional<testsupport::NetworkLab> lab_;
};

TEST_F(PingOnTheLab, AnsweringAndSilentHostsBothWays)
{
    CPing ping;
    EXPECT_EQ(ping.PingUsingRawSocket(kPeerHost, 2), 1);
    EXPECT_EQ(ping.PingUsingICMP(kPeerHost), 1);
    EXPECT_EQ(ping.PingUsingRawSocket(kSilentHost, 1), 0);
    EXPECT_EQ(ping.PingWithRetries(1, kSilentHost), 0);
    EXPECT_EQ(ping.trace().front(), "Pinging 192.0.2.2 [192.0.2.2] with 32 bytes of data:");
}

TEST_F(PingOnTheLab, TheLastRequestDecides)
{
    testsupport::IcmpResponder responder(*lab_, 3);
    CPing ping;
    EXPECT_EQ(ping.PingUsingRawSocket(kPeerHost, 4), 0);
    EXPECT_EQ(responder.requestsSeen(), 4);
    int replies = 0;
    for (const auto& line : ping.trace())
        replies += line.rfind("Reply[", 0) == 0 ? 1 : 0;
    EXPECT_EQ(replies, 3);
    EXPECT_EQ(ping.trace().back(), "Request Timed Out");
}

TEST_F(PingOnTheLab, EchoServiceRefusesRepliesWithOtherData)
{
    testsupport::IcmpResponder responder(*lab_, 1, [](std::vector<std::uint8_t> data) {
        data.back() = 'F';
        return data;
    });
    CPing ping;
    EXPECT_EQ(ping.PingUsingICMP(kPeerHost), 0);
    EXPECT_EQ(responder.requestsSeen(), 1);
}

}  // namespace
