#pragma once

#include <string>

#include "tavcor.h"

namespace platform {
class System;
}

namespace tavcor {

// Applies the request to the adapter: a netsh script on the NT family, registry values of the
// legacy stack on Windows 98 and Me.
int32_t applyTcpipParam(platform::System& system, const std::string& adapterName, const TcpipParam& request);

// Whether a read-back shows what was requested.
bool settingsMatch(const TcpipParam& requested, const TcpipParam& current);

}  // namespace tavcor
