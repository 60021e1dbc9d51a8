#pragma once

#include <string>
#include <vector>

#include "logic/wizard_settings.h"

// What the static-IP and wireless pages take from the router's answer to their reading (ID,
// value, ID, value ... as the device client returns it; empty when nothing answered). IDs are
// compared without regard to case.
namespace router_readings {

// "11.1.4" to "11.1.8" into the five static addresses; IDs not asked for are passed over.
void applyStaticReading(const std::vector<std::string>& answer, WizardSettings& settings);

// The static addresses in the order of the page's controls, each with its attribute.
inline constexpr const char* kStaticIds[] = {"11.1.4", "11.1.5", "11.1.6", "11.1.7", "11.1.8"};

// The network name, the channel ("0" automatic), the security mode ("0" to "3") and the key of
// that mode. Without an answer the name, channel and mode stay; the key follows the mode.
void applyWirelessReading(const std::vector<std::string>& answer, WizardSettings& settings);

inline constexpr const char* kWirelessIds[] = {"12.3.1.5",   "12.3.1.7",   "12.3.1.9",   "12.3.2.1",
                                               "12.3.2.2.1", "12.3.2.2.2", "12.3.2.2.3", "12.3.2.2.4",
                                               "12.3.2.2.5", "12.3.2.4.1", "12.3.2.4.2"};

}  // namespace router_readings
