/*
 * Builds the process-wide System. The base class serves every facility from a set of defaults it
 * owns, and current() picks, once and under a mutex, either a simulated machine held in a
 * directory or the live Linux system.
 */
#include "platform/system.h"

#include <cstdlib>
#include <mutex>
#include <utility>

#include "default_facilities.h"
#include "linux/live_system.h"
#include "sim/machine_system.h"

namespace platform {

// Facilities that need the owning System receive it at construction. Because Defaults is held
// through a unique_ptr, System's destructor is defined in this file, where the type is complete.
class System::Defaults {
public:
    explicit Defaults(System& system) : operatingSystem(system), network(system), shell(system) {}

    BasicOperatingSystem operatingSystem;
    EmptyRegistry registry;
    AdapterOnlyNetwork network;
    NoDevices devices;
    EmptyPhoneBook phoneBook;
    NoInternetOptions internetOptions;
    NoServices services;
    HiddenOnlyShell shell;
};

System::System() : defaults_(std::make_unique<Defaults>(*this)) {}
System::~System() = default;

OperatingSystem& System::operatingSystem() { return defaults_->operatingSystem; }
Registry& System::registry() { return defaults_->registry; }
Network& System::network() { return defaults_->network; }
Devices& System::devices() { return defaults_->devices; }
PhoneBook& System::phoneBook() { return defaults_->phoneBook; }
InternetOptions& System::internetOptions() { return defaults_->internetOptions; }
Services& System::services() { return defaults_->services; }
Shell& System::shell() { return defaults_->shell; }

namespace {

std::mutex backendMutex;
std::unique_ptr<System> backend;

// A simulated PC held in a directory when OSTSETUP_MACHINE names one, else this Linux machine.
std::unique_ptr<System> backendFromEnvironment()
{
    const char* machine = std::getenv("OSTSETUP_MACHINE");
    // An empty value counts as unset.
    if (machine != nullptr && *machine != '\0')
        return openMachine(machine);
    return std::make_unique<LiveSystem>();
}

}  // namespace

// The backend is created on first call. The returned reference stays usable until replaceCurrent
// swaps the backend out and the caller drops the old one.
System& current()
{
    std::lock_guard lock(backendMutex);
    if (!backend)
        backend = backendFromEnvironment();
    return *backend;
}

std::unique_ptr<System> openMachine(const std::string& directory)
{
    return std::make_unique<sim::MachineSystem>(directory);
}

std::optional<std::string> machineProblem(const std::string& directory)
{
    try {
        // Only MachineError is turned into a message; any other exception from reading passes to
        // the caller.
        sim::MachineStore(directory).read();
        return std::nullopt;
    } catch (const sim::MachineError& error) {
        return std::string(error.what());
    }
}

std::unique_ptr<System> replaceCurrent(std::unique_ptr<System> system)
{
    std::lock_guard lock(backendMutex);
    // Hands the previous backend, possibly null, back to the caller, who then owns it.
    return std::exchange(backend, std::move(system));
}

}  // namespace platform
