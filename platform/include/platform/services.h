#pragma once

#include <cstdint>
#include <string>

#include "platform/result.h"

namespace platform {

inline constexpr std::uint32_t kServiceStopped = 1;
inline constexpr std::uint32_t kServiceStartPending = 2;
inline constexpr std::uint32_t kServiceStopPending = 3;
inline constexpr std::uint32_t kServiceRunning = 4;

// The service manager.
class Services {
public:
    virtual ~Services() = default;

    // The current state of a service, or why it cannot be opened.
    virtual Result<std::uint32_t> state(const std::string& name) const = 0;
    virtual unsigned start(const std::string& name) = 0;
};

}  // namespace platform
