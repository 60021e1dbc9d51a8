#pragma once

#include <optional>
#include <string>
#include <vector>

#include "logic/os_version.h"

// The firewall exceptions that let the program and the device protocol library through while
// the wizard runs, and their removal at exit.
namespace firewall_steps {

// "SharedAccess" on the XP family, "MpsSvc" on the Vista family, none before.
std::optional<std::string> serviceName(const COSVersion& version);

// Whether the service currently runs; a service that cannot be queried counts as stopped.
bool serviceRunning(const std::string& service);

std::vector<std::string> startCommands(const std::string& programFile, const std::string& libraryFile);
std::vector<std::string> exitCommands(const std::string& service, const std::string& programFile,
                                      const std::string& libraryFile);

// Runs each command hidden, without waiting for it.
void runHidden(const std::vector<std::string>& commands);

}  // namespace firewall_steps
