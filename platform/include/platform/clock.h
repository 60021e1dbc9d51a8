#pragma once

#include <cstdint>

namespace platform {

// Milliseconds since an arbitrary fixed point; never goes backwards.
std::uint64_t tickMs();

void sleepMs(unsigned milliseconds);

}  // namespace platform
