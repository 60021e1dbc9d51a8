#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/adapter_info.h"
#include "platform/os_version.h"

namespace platform {

// The host facilities that the programs would take from the operating system. The live backend
// reads the Linux machine it runs on; other backends stand in for a whole PC.
class System {
public:
    virtual ~System() = default;

    virtual OsVersion osVersion() const = 0;

    // The adapter table, or nothing when the host cannot report it.
    virtual std::optional<std::vector<AdapterInfo>> adapters() const = 0;

    // Starts a command line without a window and without waiting for it, in workingDirectory
    // (the current directory when empty). False when it could not be started.
    virtual bool runHidden(const std::string& commandLine, const std::string& workingDirectory) = 0;

    // Tells the user that a file could not be read, in the host's standard wording.
    virtual void reportFileError(const std::string& path, int error) = 0;
};

// The backend this process uses.
System& current();

// Replaces the backend for the rest of the process (tests, alternative hosts). Returns the old one.
std::unique_ptr<System> replaceCurrent(std::unique_ptr<System> system);

}  // namespace platform
