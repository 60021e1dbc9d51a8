#pragma once

#include <string>

#include "netsh_interpreter.h"

namespace netsh {

// Carries a script out on the adapters NetworkManager manages: every line runs against the
// profile's settings first, and only a script that ran through changes the profile, in one update,
// and reactivates it. A refusal or a failed activation leaves the profile as it was. The output
// is netsh's, line by line; what NetworkManager refused is answered on the first command line.
ScriptRun runOnNetworkManager(const std::string& script);

}  // namespace netsh
