/*
 * Implements MachineSystem, the System whose answers come from a machine directory. One
 * MachineStore is made for the directory's absolute path, and each facility object is given a
 * reference to it. The System calls forward to the facilities. MachineOperatingSystem reads its
 * values from the stored state through tryRead and falls back to fixed defaults when the machine
 * cannot be read.
 */
#include "machine_system.h"

#include <cstring>
#include <iostream>

#include "machine_facilities.h"
#include "tcpip_view.h"

namespace platform::sim {

// Any platformId other than 0, 1 or 2 gives OsFamily::Other, still with the stored version
// numbers.
OsVersion osVersionOf(const SimOs& os)
{
    OsFamily family = OsFamily::Other;
    switch (os.platformId) {
    case 0: family = OsFamily::Win32s; break;
    case 1: family = OsFamily::Windows9x; break;
    case 2: family = OsFamily::WindowsNT; break;
    default: break;
    }
    return {family, os.major, os.minor};
}

// store_ is declared first, so it is built before the facilities that keep a reference to it and
// is destroyed after them.
MachineSystem::MachineSystem(std::filesystem::path directory)
    : store_(std::make_unique<MachineStore>(std::filesystem::absolute(directory))),
      operatingSystem_(std::make_unique<MachineOperatingSystem>(*store_)),
      registry_(std::make_unique<MachineRegistry>(*store_)),
      network_(std::make_unique<MachineNetwork>(*store_)),
      devices_(std::make_unique<MachineDevices>(*store_)),
      phoneBook_(std::make_unique<MachinePhoneBook>(*store_)),
      internetOptions_(std::make_unique<MachineInternetOptions>(*store_)),
      services_(std::make_unique<MachineServices>(*store_)),
      shell_(std::make_unique<MachineShell>(*store_))
{
}

// Defined here, where the facility types are complete, because unique_ptr needs complete types to
// destroy them.
MachineSystem::~MachineSystem() = default;

OsVersion MachineSystem::osVersion() const { return operatingSystem_->version(); }

std::optional<std::vector<AdapterInfo>> MachineSystem::adapters() const { return network_->adapters(); }

bool MachineSystem::runHidden(const std::string& commandLine, const std::string& workingDirectory)
{
    return shell_->run(commandLine, workingDirectory, WindowState::Hidden);
}

// The error is printed first. A failure to log it is printed as well and not thrown, so reporting
// a file error never throws a MachineError.
void MachineSystem::reportFileError(const std::string& path, int error)
{
    std::cerr << path << ": " << std::strerror(error) << '\n';
    try {
        store_->appendLog({{"kind", "fileError"}, {"path", path}, {"error", error}});
    } catch (const MachineError& e) {
        std::cerr << e.what() << '\n';
    }
}

OperatingSystem& MachineSystem::operatingSystem() { return *operatingSystem_; }
Registry& MachineSystem::registry() { return *registry_; }
Network& MachineSystem::network() { return *network_; }
Devices& MachineSystem::devices() { return *devices_; }
PhoneBook& MachineSystem::phoneBook() { return *phoneBook_; }
InternetOptions& MachineSystem::internetOptions() { return *internetOptions_; }
Services& MachineSystem::services() { return *services_; }
Shell& MachineSystem::shell() { return *shell_; }

OsVersion MachineOperatingSystem::version() const
{
    // A null state means the failure has already been reported, and an empty OsVersion is
    // returned.
    const auto state = store_.tryRead();
    return state ? osVersionOf(state->os) : OsVersion{};
}

std::uint16_t MachineOperatingSystem::systemLanguage() const
{
    const auto state = store_.tryRead();
    return static_cast<std::uint16_t>(state ? state->os.language : 1033);
}

unsigned MachineOperatingSystem::ansiCodePage() const
{
    const auto state = store_.tryRead();
    return state ? state->os.ansiCodePage : 1252;
}

std::filesystem::path MachineOperatingSystem::windowsDirectory() const
{
    const auto state = store_.tryRead();
    // The folder from the state, or the default SimOs folder, is placed inside the machine
    // directory, where create made it.
    return store_.directory() / (state ? state->os.windowsDirectory : SimOs{}.windowsDirectory);
}

std::filesystem::path MachineOperatingSystem::systemDirectory() const
{
    const auto state = store_.tryRead();
    return store_.directory() / (state ? state->os.systemDirectory : SimOs{}.systemDirectory);
}

}  // namespace platform::sim
