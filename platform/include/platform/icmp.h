#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace platform {

// The IPv4 address of a host given by dotted address or by name.
std::optional<std::uint32_t> resolveIpv4Host(const std::string& host);

enum class WaitResult { Readable, TimedOut, Failed };

// A raw ICMP socket: the caller builds whole ICMP messages and receives whole IPv4 datagrams.
// Needs the privilege to open raw sockets.
class RawIcmpSocket {
public:
    RawIcmpSocket() = default;
    ~RawIcmpSocket();
    RawIcmpSocket(RawIcmpSocket&& other) noexcept;
    RawIcmpSocket& operator=(RawIcmpSocket&& other) noexcept;
    RawIcmpSocket(const RawIcmpSocket&) = delete;
    RawIcmpSocket& operator=(const RawIcmpSocket&) = delete;

    static std::optional<RawIcmpSocket> open();

    bool sendTo(std::span<const std::uint8_t> message, std::uint32_t address) const;
    WaitResult waitReadable(int milliseconds) const;
    // One datagram, IPv4 header first, cut to the buffer's size.
    std::optional<std::size_t> receive(std::span<std::uint8_t> buffer) const;

private:
    explicit RawIcmpSocket(int fd) : fd_(fd) {}
    int fd_ = -1;
};

struct IcmpEchoReply {
    std::uint32_t source = 0;
    std::vector<std::uint8_t> data;  // the echoed data
};

// The host's own echo service, which needs no privilege: it builds the request around the data,
// matches the replies and hands back their data.
class IcmpEchoService {
public:
    // One echo request with the data and time to live; the replies that came back within the
    // time-out (none on failure).
    static std::vector<IcmpEchoReply> echo(std::uint32_t address, std::span<const std::uint8_t> data, int ttl,
                                           int timeoutMilliseconds);
};

}  // namespace platform
