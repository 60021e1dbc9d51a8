/*
 * Provides the Linux ICMP pieces used for IPv4 echo: a resolver that turns a dotted literal or a
 * host name into a host-order address, a move-only owner of a raw ICMP descriptor, and a one-shot
 * echo that opens its own datagram ICMP socket on each call. Both socket paths share endpoint,
 * which turns a host-order address into a sockaddr_in, and waitFor, which polls for input.
 * Addresses stay in host byte order throughout and are converted only where they meet the socket
 * calls.
 */
#include "platform/icmp.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/ip_icmp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <utility>

namespace platform {

namespace {

sockaddr_in endpoint(std::uint32_t address)
{
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(address);
    return sa;
}

WaitResult waitFor(int fd, int milliseconds)
{
    pollfd pfd{fd, POLLIN, 0};
    const int ready = ::poll(&pfd, 1, milliseconds);
    if (ready < 0)
        return WaitResult::Failed;
    // Only POLLIN counts as readable, so a wakeup carrying only error or hang-up flags is reported
    // as a time-out. A negative wait blocks until input arrives, as poll does.
    return ready > 0 && (pfd.revents & POLLIN) != 0 ? WaitResult::Readable : WaitResult::TimedOut;
}

}  // namespace

std::optional<std::uint32_t> resolveIpv4Host(const std::string& host)
{
    in_addr dotted{};
    if (inet_pton(AF_INET, host.c_str(), &dotted) == 1)
        return ntohl(dotted.s_addr);
    addrinfo hints{};
    hints.ai_family = AF_INET;
    addrinfo* found = nullptr;
    if (::getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || found == nullptr)
        return std::nullopt;
    sockaddr_in first{};
    std::memcpy(&first, found->ai_addr, sizeof first);
    ::freeaddrinfo(found);
    return ntohl(first.sin_addr.s_addr);
}

RawIcmpSocket::~RawIcmpSocket()
{
    if (fd_ >= 0)
        ::close(fd_);
}

// The moved-from object is left holding -1, so its destructor closes nothing.
RawIcmpSocket::RawIcmpSocket(RawIcmpSocket&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

RawIcmpSocket& RawIcmpSocket::operator=(RawIcmpSocket&& other) noexcept
{
    if (this != &other) {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

std::optional<RawIcmpSocket> RawIcmpSocket::open()
{
    const int fd = ::socket(AF_INET, SOCK_RAW | SOCK_CLOEXEC, IPPROTO_ICMP);
    if (fd < 0)
        return std::nullopt;
    return RawIcmpSocket(fd);
}

bool RawIcmpSocket::sendTo(std::span<const std::uint8_t> message, std::uint32_t address) const
{
    const sockaddr_in to = endpoint(address);
    // Returns true only when the whole message went out in one call; a short send and a failed
    // send both give false.
    return ::sendto(fd_, message.data(), message.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to) ==
           static_cast<ssize_t>(message.size());
}

WaitResult RawIcmpSocket::waitReadable(int milliseconds) const { return waitFor(fd_, milliseconds); }

std::optional<std::size_t> RawIcmpSocket::receive(std::span<std::uint8_t> buffer) const
{
    const ssize_t n = ::recv(fd_, buffer.data(), buffer.size(), 0);
    if (n < 0)
        return std::nullopt;
    return static_cast<std::size_t>(n);
}

std::vector<IcmpEchoReply> IcmpEchoService::echo(std::uint32_t address, std::span<const std::uint8_t> data, int ttl,
                                                 int timeoutMilliseconds)
{
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_ICMP);
    if (fd < 0)
        return {};
    std::vector<IcmpEchoReply> replies;
    ::setsockopt(fd, IPPROTO_IP, IP_TTL, &ttl, sizeof ttl);

    // The header is zero apart from the type byte, so the code and sequence number are 0. The
    // payload is copied in right after the header.
    std::vector<std::uint8_t> request(sizeof(icmphdr) + data.size(), 0);
    request[0] = ICMP_ECHO;  // identifier and checksum are the kernel's
    std::memcpy(request.data() + sizeof(icmphdr), data.data(), data.size());
    const sockaddr_in to = endpoint(address);
    if (::sendto(fd, request.data(), request.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to) < 0) {
        ::close(fd);
        return {};
    }

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMilliseconds);
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        // The time left is recomputed on every pass, so skipped packets never extend the wait.
        // With a 1000 ms time-out and 300 ms already spent, the next poll gets 700. Less than 1 ms
        // left truncates to 0 and ends the loop.
        if (left.count() <= 0 || waitFor(fd, static_cast<int>(left.count())) != WaitResult::Readable)
            break;
        std::vector<std::uint8_t> buffer(sizeof(icmphdr) + 65536);
        sockaddr_in from{};
        socklen_t fromLength = sizeof from;
        const ssize_t n = ::recvfrom(fd, buffer.data(), buffer.size(), 0, reinterpret_cast<sockaddr*>(&from), &fromLength);
        // A packet shorter than an ICMP header, or whose first byte is not the echo-reply type, is
        // dropped, and waiting goes on until the deadline.
        if (n < static_cast<ssize_t>(sizeof(icmphdr)) || buffer[0] != ICMP_ECHOREPLY)
            continue;
        replies.push_back({ntohl(from.sin_addr.s_addr),
                           std::vector<std::uint8_t>(buffer.begin() + sizeof(icmphdr), buffer.begin() + n)});
        break;  // one request, one reply: no need to wait out the time-out
    }
    ::close(fd);
    return replies;
}

}  // namespace platform
