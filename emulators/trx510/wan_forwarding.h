#pragma once

#include <optional>
#include <ostream>
#include <string>

// The router's forwarding between its LAN and WAN ports, in the network namespace it runs in:
// on while the emulated WAN is up, off otherwise, so that a PC behind it reaches the emulated
// Internet only when the router was set up right.
class WanForwarding {
public:
    // The switch file is the namespace's IPv4 forwarding setting unless a test names another.
    WanForwarding(std::string wanAdapter, std::ostream& log,
                  std::string switchFile = "/proc/sys/net/ipv4/ip_forward");

    // An error message when the WAN adapter does not exist or forwarding cannot be switched.
    std::string check() const;

    // Switches forwarding when the WAN state changed since the last call.
    void follow(bool wanUp);

private:
    bool write(bool on) const;

    std::string wanAdapter_;
    std::ostream& log_;
    std::string switchFile_;
    std::optional<bool> on_;
};
