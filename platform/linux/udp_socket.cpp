/*
 * Wraps one IPv4 UDP socket descriptor that a UdpSocket owns alone and hands on only by move, with
 * -1 meaning none. open() creates it able to broadcast. setReuseAddress, bind and bindToInterface
 * prepare it, and bindToInterface also records the address that sendTo stamps as each datagram's
 * source. waitReadable blocks for up to a timeout, and receive then reads without blocking.
 * Addresses and ports are in host byte order throughout the API and change order only in
 * toSockaddr and receive.
 */
#include "platform/udp_socket.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace platform {

namespace {

sockaddr_in toSockaddr(std::uint32_t address, std::uint16_t port)
{
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(address);
    sa.sin_port = htons(port);
    return sa;
}

}  // namespace

std::optional<std::uint32_t> parseIpv4(const std::string& dotted)
{
    // inet_pton would read only up to a NUL and take "10.0.0.1\0junk" for an address.
    if (dotted.find('\0') != std::string::npos)
        return std::nullopt;
    in_addr addr{};
    if (inet_pton(AF_INET, dotted.c_str(), &addr) != 1)
        return std::nullopt;
    return ntohl(addr.s_addr);
}

std::string formatIpv4(std::uint32_t address)
{
    return std::to_string(address >> 24) + "." + std::to_string((address >> 16) & 0xFF) + "." +
           std::to_string((address >> 8) & 0xFF) + "." + std::to_string(address & 0xFF);
}

UdpSocket::~UdpSocket() { close(); }

// The moved-from socket is left at -1, so its destructor closes nothing.
UdpSocket::UdpSocket(UdpSocket&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), sourceAddress_(other.sourceAddress_)
{
}

UdpSocket& UdpSocket::operator=(UdpSocket&& other) noexcept
{
    // Without the self check, close() would shut the descriptor and then take -1 back from itself.
    if (this != &other) {
        close();
        fd_ = std::exchange(other.fd_, -1);
        sourceAddress_ = other.sourceAddress_;
    }
    return *this;
}

std::optional<UdpSocket> UdpSocket::open()
{
    // SOCK_CLOEXEC keeps the descriptor out of programs started with exec.
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_UDP);
    if (fd < 0)
        return std::nullopt;
    // The descriptor is wrapped before setsockopt so that the destructor closes it if the option
    // fails.
    UdpSocket socket(fd);
    const int on = 1;
    // SO_BROADCAST lets sendTo reach a broadcast address; without it the kernel refuses such
    // datagrams.
    if (::setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &on, sizeof on) != 0)
        return std::nullopt;
    return socket;
}

void UdpSocket::close()
{
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

// The option takes effect only when this is called before bind.
bool UdpSocket::setReuseAddress()
{
    const int on = 1;
    return ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) == 0;
}

// Address 0 binds to every local address, and port 0 lets the kernel choose a port, which
// localPort then reports.
bool UdpSocket::bind(std::uint32_t address, std::uint16_t port)
{
    const sockaddr_in sa = toSockaddr(address, port);
    return ::bind(fd_, reinterpret_cast<const sockaddr*>(&sa), sizeof sa) == 0;
}

bool UdpSocket::bindToInterface(const std::string& interfaceName, std::uint32_t sourceAddress)
{
    if (::setsockopt(fd_, SOL_SOCKET, SO_BINDTODEVICE, interfaceName.c_str(),
                     static_cast<socklen_t>(interfaceName.size())) != 0)
        return false;
    // The address is recorded only on success; a nonzero value makes sendTo attach it as the
    // source of each datagram.
    sourceAddress_ = sourceAddress;
    return true;
}

std::uint16_t UdpSocket::localPort() const
{
    sockaddr_in sa{};
    socklen_t len = sizeof sa;
    // A result of 0 stands for failure, since no bound socket has port 0.
    if (::getsockname(fd_, reinterpret_cast<sockaddr*>(&sa), &len) != 0)
        return 0;
    return ntohs(sa.sin_port);
}

bool UdpSocket::waitReadable(long microseconds) const
{
    if (fd_ < 0)
        return false;
    pollfd pfd{fd_, POLLIN, 0};
    // Splits the wait into seconds and nanoseconds: 2500000 microseconds gives 2 s and 500000000
    // ns. Timeout, error and a closed socket all return false alike.
    const timespec timeout{microseconds / 1000000, (microseconds % 1000000) * 1000};
    return ::ppoll(&pfd, 1, &timeout, nullptr) > 0 && (pfd.revents & POLLIN) != 0;
}

std::optional<UdpSocket::Received> UdpSocket::receive(std::span<std::uint8_t> buffer) const
{
    sockaddr_in from{};
    socklen_t fromLength = sizeof from;
    // MSG_DONTWAIT keeps this call from blocking, so an empty queue gives nullopt; callers wait
    // with waitReadable first. A datagram longer than buffer is cut to the buffer's size.
    const ssize_t n = ::recvfrom(fd_, buffer.data(), buffer.size(), MSG_DONTWAIT,
                                 reinterpret_cast<sockaddr*>(&from), &fromLength);
    if (n < 0)
        return std::nullopt;
    return Received{static_cast<std::size_t>(n), {ntohl(from.sin_addr.s_addr), ntohs(from.sin_port)}};
}

bool UdpSocket::sendTo(std::span<const std::uint8_t> data, Ipv4Endpoint destination) const
{
    sockaddr_in to = toSockaddr(destination.address, destination.port);
    iovec iov{const_cast<std::uint8_t*>(data.data()), data.size()};
    msghdr msg{};
    msg.msg_name = &to;
    msg.msg_namelen = sizeof to;
    msg.msg_iov = &iov;
    msg.msg_iovlen = 1;

    // Declared outside the branch so that the control data still exists when sendmsg reads it.
    alignas(cmsghdr) unsigned char control[CMSG_SPACE(sizeof(in_pktinfo))] = {};
    if (sourceAddress_ != 0) {
        // The source address of a datagram that leaves through a bound interface is the
        // adapter's own, whatever address the kernel would have chosen.
        msg.msg_control = control;
        msg.msg_controllen = sizeof control;
        cmsghdr* cmsg = CMSG_FIRSTHDR(&msg);
        cmsg->cmsg_level = IPPROTO_IP;
        cmsg->cmsg_type = IP_PKTINFO;
        cmsg->cmsg_len = CMSG_LEN(sizeof(in_pktinfo));
        in_pktinfo info{};
        info.ipi_spec_dst.s_addr = htonl(sourceAddress_);
        std::memcpy(CMSG_DATA(cmsg), &info, sizeof info);
    }
    ssize_t n = ::sendmsg(fd_, &msg, 0);
    // Only a send that carried the source stamp is retried, and only for these three errors.
    if (n < 0 && msg.msg_control != nullptr && (errno == EINVAL || errno == EADDRNOTAVAIL || errno == ENETUNREACH)) {
        // The adapter was given another address since it was bound (the PC switched to the
        // router's DHCP server): the datagram leaves with the address it has now.
        msg.msg_control = nullptr;
        msg.msg_controllen = 0;
        n = ::sendmsg(fd_, &msg, 0);
    }
    // True only when the whole datagram went out; any other failure or a short send gives false.
    return n == static_cast<ssize_t>(data.size());
}

}  // namespace platform
