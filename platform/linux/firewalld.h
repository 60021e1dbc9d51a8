#pragma once

#include <optional>
#include <string>
#include <vector>

namespace platform::firewalld {

// What firewalld answered when it did not do what was asked.
struct Failure {
    enum class Kind { NotRunning, NotAuthorized, Other };
    Kind kind = Kind::Other;
    std::string detail;  // firewalld's own words
};

// A port a zone lets in by the source port of what arrives ("64512/udp" from the router).
struct SourcePort {
    std::string zone;
    std::string port;
    std::string protocol;
    bool operator==(const SourcePort&) const = default;
};

// firewalld on the system bus (DBUS_SYSTEM_BUS_ADDRESS where set), through its documented D-Bus
// interface; runtime settings only, never the permanent ones. Calls block; a QCoreApplication
// must exist.
class Client {
public:
    bool running() const;
    // The zones that hold the PC's interfaces or sources, and the default zone, which takes
    // every interface that no zone names.
    std::optional<Failure> zonesInUse(std::vector<std::string>& zones) const;
    // added is false when the zone let the port in already (then it is not ours to remove).
    std::optional<Failure> addSourcePort(const SourcePort& port, bool& added) const;
    std::optional<Failure> removeSourcePort(const SourcePort& port) const;
    std::optional<Failure> hasSourcePort(const SourcePort& port, bool& present) const;
};

}  // namespace platform::firewalld
