#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/result.h"

namespace platform {

// Per-connection option numbers of the LAN connection.
enum class ConnectionOption : unsigned {
    Flags = 1,
    ProxyServer = 2,
    ProxyBypass = 3,
    AutoConfigUrl = 4,
    AutoDiscoveryFlags = 5,
};

inline constexpr std::uint32_t kConnectionDirect = 1;
inline constexpr std::uint32_t kConnectionProxy = 2;
inline constexpr std::uint32_t kConnectionAutoProxyUrl = 4;
inline constexpr std::uint32_t kConnectionAutoDetect = 8;

struct ConnectionOptionValue {
    ConnectionOption option = ConnectionOption::Flags;
    std::uint32_t number = 0;  // Flags and AutoDiscoveryFlags
    std::string text;          // the others
};

inline constexpr std::uint32_t kAccessDirect = 1;
inline constexpr std::uint32_t kAccessNamedProxy = 3;

// The answer to the proxy query.
struct ProxyInfo {
    std::uint32_t accessType = kAccessDirect;
    std::string proxy;
    std::string bypass;
};

// The browser's connection settings of the LAN connection.
class InternetOptions {
public:
    virtual ~InternetOptions() = default;

    // Whether the settings library can be loaded at all.
    virtual bool available() const = 0;

    virtual Result<ProxyInfo> proxy() const = 0;
    virtual Result<ConnectionOptionValue> queryOption(ConnectionOption option) const = 0;
    // Sets all the options or none.
    virtual unsigned setOptions(const std::vector<ConnectionOptionValue>& options) = 0;
    virtual bool settingsChanged() = 0;
    virtual bool refresh() = 0;
};

}  // namespace platform
