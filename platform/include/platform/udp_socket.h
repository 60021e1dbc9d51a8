#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace platform {

struct Ipv4Endpoint {
    std::uint32_t address = 0;  // host byte order
    std::uint16_t port = 0;
};

std::optional<std::uint32_t> parseIpv4(const std::string& dotted);
std::string formatIpv4(std::uint32_t address);

inline constexpr std::uint32_t kLimitedBroadcast = 0xFFFFFFFFu;

// A UDP socket over IPv4. Move-only; closes on destruction.
class UdpSocket {
public:
    UdpSocket() = default;
    ~UdpSocket();
    UdpSocket(UdpSocket&& other) noexcept;
    UdpSocket& operator=(UdpSocket&& other) noexcept;
    UdpSocket(const UdpSocket&) = delete;
    UdpSocket& operator=(const UdpSocket&) = delete;

    // A socket with broadcast enabled, not yet bound.
    static std::optional<UdpSocket> open();

    bool valid() const { return fd_ >= 0; }
    void close();

    bool setReuseAddress();

    // Binds to address:port (0 = any address, any port). The bound port is available afterwards.
    bool bind(std::uint32_t address, std::uint16_t port);

    // Ties the socket to one interface: it then receives what arrives there, limited broadcasts
    // included, and its datagrams leave through it with sourceAddress as their source.
    bool bindToInterface(const std::string& interfaceName, std::uint32_t sourceAddress);

    std::uint16_t localPort() const;

    // Waits up to `microseconds` for a datagram; false on time-out or failure.
    bool waitReadable(long microseconds) const;

    struct Received {
        std::size_t size = 0;
        Ipv4Endpoint source;
    };
    // Receives one datagram into buffer. A datagram larger than the buffer is cut to its size.
    std::optional<Received> receive(std::span<std::uint8_t> buffer) const;

    bool sendTo(std::span<const std::uint8_t> data, Ipv4Endpoint destination) const;

private:
    explicit UdpSocket(int fd) : fd_(fd) {}
    int fd_ = -1;
    std::uint32_t sourceAddress_ = 0;  // fixed source of datagrams sent through an interface
};

}  // namespace platform
