#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// Whether a host answers ICMP echo, by a raw socket the class drives itself or by the host's
// echo service.
class CPing {
public:
    static constexpr std::size_t kRequestSize = 45;

    // 1 when the last of `count` echo requests was answered; 0 also without raw-socket privilege
    // or when the host does not resolve. `stored` is kept and not otherwise used.
    int PingUsingRawSocket(const std::string& host, int count, int stored = 0);

    // 1 when exactly one reply came back and its data is the 32 'E' bytes that were sent.
    int PingUsingICMP(const std::string& host);

    // PingUsingICMP up to count times; 1 at the first success.
    int PingWithRetries(int count, const std::string& host);

    // What the raw-socket runs reported, for support; never shown to the user.
    const std::vector<std::string>& trace() const { return trace_; }

    // The echo request that the raw-socket method sends, stepping the process-wide counters.
    static std::array<std::uint8_t, kRequestSize> nextRequest(std::uint32_t tick);

    // The Internet checksum over data, as the host stores it in the message.
    static std::uint16_t checksum(const std::uint8_t* data, std::size_t length);

private:
    int stored_ = 0;
    std::vector<std::string> trace_;
};
