#include "netinspect/ping.h"

#include <arpa/inet.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "platform/clock.h"
#include "platform/icmp.h"
#include "platform/udp_socket.h"

namespace {

constexpr int kReplyWaitMs = 1000;
constexpr int kPauseAfterReplyMs = 500;
constexpr std::size_t kReplyBufferSize = 321;
constexpr std::size_t kPayloadSize = 32;
constexpr int kEchoTtl = 30;
constexpr int kEchoTimeoutMs = 4000;

// Process-wide, as every run of every object shares them.
std::uint32_t identifierCounter = 1;
std::uint32_t sequenceCounter = 1;

__attribute__((format(printf, 1, 2))) std::string format(const char* pattern, ...)
{
    char text[256];
    va_list args;
    va_start(args, pattern);
    std::vsnprintf(text, sizeof text, pattern, args);
    va_end(args);
    return text;
}

}  // namespace

std::uint16_t CPing::checksum(const std::uint8_t* data, std::size_t length)
{
    std::uint32_t sum = 0;
    for (; length > 1; data += 2, length -= 2) {
        std::uint16_t word;
        std::memcpy(&word, data, 2);
        sum += word;
    }
    if (length == 1)
        sum += *data;
    sum = (sum >> 16) + (sum & 0xFFFF);
    sum += sum >> 16;
    return static_cast<std::uint16_t>(~sum);
}

std::array<std::uint8_t, CPing::kRequestSize> CPing::nextRequest(std::uint32_t tick)
{
    std::array<std::uint8_t, kRequestSize> request{};
    request[0] = 8;  // echo request
    const auto identifier = static_cast<std::uint16_t>(identifierCounter++);
    const auto sequence = static_cast<std::uint16_t>(sequenceCounter++);
    std::memcpy(&request[4], &identifier, 2);
    std::memcpy(&request[6], &sequence, 2);
    std::memcpy(&request[9], &tick, 4);
    for (std::size_t k = 0; k < kPayloadSize; ++k)
        request[13 + k] = static_cast<std::uint8_t>(32 + k);
    const std::uint16_t sum = checksum(request.data(), request.size());
    std::memcpy(&request[2], &sum, 2);
    return request;
}

int CPing::PingUsingRawSocket(const std::string& host, int count, int stored)
{
    stored_ = stored;
    auto socket = platform::RawIcmpSocket::open();
    if (!socket) {
        trace_.push_back(format("%s - WSAError: %ld", "socket()", static_cast<long>(errno)));
        return 0;
    }
    const auto address = platform::resolveIpv4Host(host);
    if (!address) {
        trace_.push_back(format("Host not found: %s", host.c_str()));
        return 0;
    }
    const std::string dotted = platform::formatIpv4(*address);
    trace_.push_back(format("Pinging %s [%s] with %d bytes of data:", host.c_str(), dotted.c_str(), 32));

    bool answered = false;
    for (int request = 1; request <= count; ++request) {
        const auto message = nextRequest(static_cast<std::uint32_t>(platform::tickMs()));
        if (!socket->sendTo(message, *address))
            trace_.push_back(format("%s - WSAError: %ld", "sendto()", static_cast<long>(errno)));

        // Only the host's echo reply to this very request counts: a router's "unreachable", or
        // another program's echo traffic that the raw socket also sees, is no answer.
        const auto deadline = platform::tickMs() + kReplyWaitMs;
        std::array<std::uint8_t, kReplyBufferSize> reply{};
        std::size_t header = 0;
        bool replied = false;
        bool failed = false;
        while (!replied) {
            const auto now = platform::tickMs();
            if (now >= deadline)
                break;
            const platform::WaitResult wait = socket->waitReadable(static_cast<int>(deadline - now));
            if (wait == platform::WaitResult::Failed) {
                trace_.push_back(format("%s - WSAError: %ld", "select()", static_cast<long>(errno)));
                failed = true;
                break;
            }
            if (wait == platform::WaitResult::TimedOut)
                break;
            reply.fill(0);
            const auto received = socket->receive(reply);
            if (!received) {
                trace_.push_back(format("%s - WSAError: %ld", "recvfrom()", static_cast<long>(errno)));
                continue;
            }
            header = static_cast<std::size_t>(reply[0] & 0x0F) * 4;
            std::uint32_t source = 0;
            std::memcpy(&source, &reply[12], 4);
            replied = *received >= header + 8 && header >= 20 && reply[header] == 0 && ntohl(source) == *address &&
                      std::memcmp(&reply[header + 4], &message[4], 4) == 0;
        }
        if (failed)
            break;
        if (!replied) {
            trace_.push_back("Request Timed Out");
            answered = false;
            continue;
        }
        std::uint32_t echoedTick = 0;
        std::memcpy(&echoedTick, &reply[header + 9], 4);
        const long elapsed = static_cast<long>(static_cast<std::uint32_t>(platform::tickMs()) - echoedTick);
        std::uint32_t source = 0;
        std::memcpy(&source, &reply[12], 4);
        trace_.push_back(format("Reply[%d] from: %s: bytes=%d time=%ldms TTL=%d", request,
                                platform::formatIpv4(ntohl(source)).c_str(), 32, elapsed, int(reply[8])));
        answered = true;
        platform::sleepMs(kPauseAfterReplyMs);
    }
    return answered ? 1 : 0;
}

int CPing::PingUsingICMP(const std::string& host)
{
    const auto address = platform::resolveIpv4Host(host);
    if (!address)
        return 0;
    const std::vector<std::uint8_t> data(kPayloadSize, 'E');
    const auto replies = platform::IcmpEchoService::echo(*address, data, kEchoTtl, kEchoTimeoutMs);
    if (replies.size() != 1)
        return 0;
    // A reply counts only when it carries back exactly what was sent.
    return replies.front().data == data ? 1 : 0;
}

int CPing::PingWithRetries(int count, const std::string& host)
{
    for (int attempt = 0; attempt < count; ++attempt)
        if (PingUsingICMP(host) == 1)
            return 1;
    return 0;
}
