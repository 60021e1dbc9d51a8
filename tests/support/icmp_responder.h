/*
 * Answers ICMP echo requests in the peer namespace in place of its kernel. The constructor first
 * turns the peer's own echo replies off with sysctl. It then starts a thread that enters the
 * namespace and serves a raw ICMP socket, and it returns only once that thread has opened the
 * socket or failed to. The destructor stops and joins the thread, then turns the kernel's replies
 * back on. The counters are atomics because the test thread reads them while the serving thread
 * writes them.
 */
#pragma once

#include <netinet/in.h>
#include <netinet/ip.h>
#include <netinet/ip_icmp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>
#include <functional>
#include <thread>
#include <vector>

#include "network_namespace.h"

namespace testsupport {

// Answers ICMP echo requests on the lab's peer host by hand, in place of its kernel (which is
// told to stay silent meanwhile): up to `answers` requests, with the data that `reshape` makes of
// the request's data.
class IcmpResponder {
public:
    using Reshape = std::function<std::vector<std::uint8_t>(const std::vector<std::uint8_t>&)>;

    IcmpResponder(const NetworkLab& lab, int answers, Reshape reshape = {})
        : lab_(lab), answersLeft_(answers), reshape_(std::move(reshape))
    {
        // Silenced first, so a reply from the kernel cannot race the hand-made one.
        setKernelEcho(false);
        // The thread sets this local flag once its socket is open or has failed; the spin below
        // keeps the constructor in scope until then, so the captured reference never outlives
        // `ready`.
        std::atomic<bool> ready{false};
        thread_ = std::thread([this, &ready] {
            const int nsFd = ::open(("/run/netns/" + lab_.peerNamespace).c_str(), O_RDONLY | O_CLOEXEC);
            const bool entered = nsFd >= 0 && ::setns(nsFd, CLONE_NEWNET) == 0;
            if (nsFd >= 0)
                ::close(nsFd);
            // If the namespace cannot be entered or the socket fails, the thread ends at once and
            // nothing is answered while the kernel stays silent.
            const int fd = entered ? ::socket(AF_INET, SOCK_RAW, IPPROTO_ICMP) : -1;
            ready = true;
            if (fd >= 0) {
                serve(fd);
                ::close(fd);
            }
        });
        while (!ready)
            std::this_thread::yield();
    }

    ~IcmpResponder()
    {
        stop_ = true;
        thread_.join();
        setKernelEcho(true);
    }

    int requestsSeen() const { return seen_; }

private:
    void setKernelEcho(bool on)
    {
        const std::string command = "ip netns exec " + lab_.peerNamespace +
                                    " sysctl -qw net.ipv4.icmp_echo_ignore_all=" + (on ? "0" : "1");
        if (std::system(command.c_str()) != 0)
            throw std::runtime_error("cannot switch the peer's echo replies");
    }

    // Internet checksum: sums big-endian 16-bit words, takes an odd last byte as a high byte,
    // folds the carries back in, then inverts; e.g. bytes 00 01 F2 03 sum to 0xF204, giving
    // 0x0DFB.
    static std::uint16_t checksum(const std::uint8_t* data, std::size_t length)
    {
        std::uint32_t sum = 0;
        for (std::size_t k = 0; k + 1 < length; k += 2)
            sum += static_cast<std::uint32_t>(data[k] << 8 | data[k + 1]);
        if (length % 2 != 0)
            sum += static_cast<std::uint32_t>(data[length - 1] << 8);
        while (sum >> 16)
            sum = (sum & 0xFFFF) + (sum >> 16);
        return static_cast<std::uint16_t>(~sum);
    }

    void serve(int fd)
    {
        while (!stop_) {
            pollfd pfd{fd, POLLIN, 0};
            // The 50 ms timeout means stop_ is checked at least that often, which lets the
            // destructor's join finish.
            if (::poll(&pfd, 1, 50) <= 0)
                continue;
            std::vector<std::uint8_t> packet(2048);
            sockaddr_in from{};
            socklen_t fromLength = sizeof from;
            const ssize_t n = ::recvfrom(fd, packet.data(), packet.size(), 0, reinterpret_cast<sockaddr*>(&from), &fromLength);
            if (n < 20)
                continue;
            // Raw IPv4 sockets deliver the IP header too; its length is the low nibble times four,
            // e.g. 0x45 gives 20 bytes.
            const std::size_t headerLength = static_cast<std::size_t>(packet[0] & 0x0F) * 4;
            if (static_cast<std::size_t>(n) < headerLength + 8 || packet[headerLength] != ICMP_ECHO)
                continue;
            // Every echo request is counted, even after the answers have run out.
            ++seen_;
            if (answersLeft_ <= 0)
                continue;
            --answersLeft_;
            std::vector<std::uint8_t> data(packet.begin() + static_cast<long>(headerLength) + 8, packet.begin() + n);
            if (reshape_)
                data = reshape_(data);
            // The reply is the request's 8-byte ICMP header with its type changed to echo reply,
            // followed by the (reshaped) data; the checksum bytes stay zero while the sum is taken
            // over header and data.
            std::vector<std::uint8_t> reply(8 + data.size());
            std::memcpy(reply.data(), packet.data() + headerLength, 8);  // identifier and sequence
            reply[0] = ICMP_ECHOREPLY;
            reply[2] = reply[3] = 0;
            std::copy(data.begin(), data.end(), reply.begin() + 8);
            const std::uint16_t sum = checksum(reply.data(), reply.size());
            reply[2] = static_cast<std::uint8_t>(sum >> 8);
            reply[3] = static_cast<std::uint8_t>(sum);
            ::sendto(fd, reply.data(), reply.size(), 0, reinterpret_cast<sockaddr*>(&from), sizeof from);
        }
    }

    NetworkLab lab_;
    std::atomic<int> answersLeft_;
    std::atomic<int> seen_{0};
    Reshape reshape_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

}  // namespace testsupport
