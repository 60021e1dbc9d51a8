#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/adapter_info.h"
#include "platform/devices.h"
#include "platform/internet_options.h"
#include "platform/network.h"
#include "platform/operating_system.h"
#include "platform/os_version.h"
#include "platform/phone_book.h"
#include "platform/registry.h"
#include "platform/services.h"
#include "platform/shell.h"

namespace platform {

// The host facilities that the programs would take from the operating system. The live backend
// reads the Linux machine it runs on; other backends stand in for a whole PC.
class System {
public:
    System();
    virtual ~System();
    System(const System&) = delete;
    System& operator=(const System&) = delete;

    virtual OsVersion osVersion() const = 0;

    // The adapter table, or nothing when the host cannot report it.
    virtual std::optional<std::vector<AdapterInfo>> adapters() const = 0;

    // Starts a command line without a window and without waiting for it, in workingDirectory
    // (the current directory when empty). False when it could not be started.
    virtual bool runHidden(const std::string& commandLine, const std::string& workingDirectory) = 0;

    // Tells the user that a file could not be read, in the host's standard wording.
    virtual void reportFileError(const std::string& path, int error) = 0;

    // The facilities. A backend that lacks one gets an empty stand-in: an empty registry and
    // phone book, no devices, no services, no settings library, host parameters unavailable.
    virtual OperatingSystem& operatingSystem();
    virtual Registry& registry();
    virtual Network& network();
    virtual Devices& devices();
    virtual PhoneBook& phoneBook();
    virtual InternetOptions& internetOptions();
    virtual Services& services();
    virtual Shell& shell();

private:
    class Defaults;
    std::unique_ptr<Defaults> defaults_;
};

// The backend this process uses.
System& current();

// Replaces the backend for the rest of the process (tests, alternative hosts). Returns the old one.
std::unique_ptr<System> replaceCurrent(std::unique_ptr<System> system);

// The simulated PC kept in a machine directory, as a backend (what OSTSETUP_MACHINE selects).
// A program that chooses it with replaceCurrent before anything else asks for the platform
// shares it with every library it loads.
std::unique_ptr<System> openMachine(const std::string& directory);

// Why the directory cannot serve as a simulated PC (its machine file is missing, unreadable or
// damaged), or nothing when it can.
std::optional<std::string> machineProblem(const std::string& directory);

}  // namespace platform
