#pragma once

#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "platform/udp_socket.h"

// The header fields of a received request that the library does not hand to a request handler:
// its sequence number and the device it is addressed to.
struct TappedRequest {
    std::uint8_t opcode = 0;
    std::uint8_t sequence = 0;
    std::array<std::uint8_t, 6> targetMac{};
    std::vector<std::string> ids;  // ID texts, in request order
    std::uint64_t receivedAt = 0;
};

// Decodes what the tap needs from a datagram; nothing for a datagram that is not a well-formed
// request.
std::optional<TappedRequest> tapRequest(std::span<const std::uint8_t> datagram);

// A second socket on the device port that sees the same broadcast requests as the library's,
// so that each request the handler receives can be paired with its header.
class RequestTap {
public:
    RequestTap() = default;
    ~RequestTap();
    RequestTap(const RequestTap&) = delete;
    RequestTap& operator=(const RequestTap&) = delete;

    bool start(const std::string& interfaceName, std::uint32_t address);
    void stop();

    // The oldest tapped request with this opcode and these IDs, waiting a little for the tap to
    // catch up; older requests that the library never handed on are discarded.
    std::optional<TappedRequest> take(std::uint8_t opcode, const std::vector<std::string>& ids);

private:
    void run(std::stop_token stop);

    std::optional<platform::UdpSocket> socket_;
    std::mutex mutex_;
    std::condition_variable_any arrived_;
    std::deque<TappedRequest> requests_;
    std::jthread reader_;
};
