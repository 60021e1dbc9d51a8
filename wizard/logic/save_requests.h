#pragma once

#include <string>
#include <utility>
#include <vector>

#include "logic/wizard_settings.h"

// The set requests that write the wizard's settings to the router, each an ordered list of
// (attribute ID, value).
namespace save_requests {

using Attributes = std::vector<std::pair<std::string, std::string>>;

// The WAN settings of the chosen WAN type with its MAC-clone pair; empty for an unknown type.
Attributes wan(const WizardSettings& settings);
// Network name, channel and security of the wireless part.
Attributes wireless(const WizardSettings& settings);

inline const Attributes kSave = {{"10.1.3", "save"}};
inline const Attributes kRestart = {{"10.1.1", "restart"}};

}  // namespace save_requests
