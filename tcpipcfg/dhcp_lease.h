#pragma once

#include <string>

#include "tavcor.h"

namespace platform {
class System;
}

namespace tavcor {

enum class LeaseOperation { Release, Renew };

// Releases or renews the lease of every interface whose name ends with the adapter's identifier;
// the last such interface decides the result.
int32_t changeLease(platform::System& system, const std::string& adapterName, LeaseOperation operation);

}  // namespace tavcor
