/*
 * Opens a UDP socket on a thread that has entered the peer namespace, so the socket belongs to
 * that namespace for its whole life. The socket is then moved out, and the test thread uses it to
 * receive and broadcast by hand.
 */
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <vector>

#include "network_namespace.h"
#include "platform/udp_socket.h"

namespace testsupport {

struct ReceivedDatagram {
    std::vector<std::uint8_t> bytes;
    std::uint16_t sourcePort = 0;
};

// A plain UDP socket on the peer host of the lab: a hand-driven device or client.
class PeerSocket {
public:
    PeerSocket(const NetworkLab& lab, std::uint16_t port)
    {
        auto made = inNetworkNamespace(lab.peerNamespace, [port]() -> std::optional<platform::UdpSocket> {
            auto socket = platform::UdpSocket::open();
            if (!socket || !socket->setReuseAddress() || !socket->bind(0, port))
                return std::nullopt;
            return socket;
        });
        // `made` is empty when the namespace could not be entered, and `*made` is empty when
        // opening, reuse or binding failed.
        if (!made || !*made)
            throw std::runtime_error("cannot open a socket in the peer namespace");
        socket_ = std::move(**made);
    }

    std::uint16_t port() const { return socket_.localPort(); }

    std::optional<ReceivedDatagram> receive(std::chrono::milliseconds timeout = std::chrono::milliseconds(3000))
    {
        // The millisecond timeout is scaled by 1000 for waitReadable; an empty result means
        // nothing arrived in time or the read failed.
        if (!socket_.waitReadable(static_cast<long>(timeout.count()) * 1000))
            return std::nullopt;
        std::vector<std::uint8_t> buffer(9000);
        const auto got = socket_.receive(buffer);
        if (!got)
            return std::nullopt;
        // Trimmed to the size actually received.
        buffer.resize(got->size);
        return ReceivedDatagram{buffer, got->source.port};
    }

    void broadcast(const std::vector<std::uint8_t>& datagram, std::uint16_t port)
    {
        // Sent to the limited broadcast address; a failed send throws instead of returning.
        if (!socket_.sendTo(datagram, {platform::kLimitedBroadcast, port}))
            throw std::runtime_error("peer send failed");
    }

private:
    platform::UdpSocket socket_;
};

}  // namespace testsupport
