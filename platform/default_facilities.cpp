/*
 * Implements the fallback facilities. The registry, devices, phone book, internet options and
 * services answer with fixed error codes or empty lists and change nothing. The network, operating
 * system and shell objects forward to the System they were built with, for adapters, version and
 * hidden command runs. Beyond that reference, no object keeps state.
 */
#include "default_facilities.h"

#include <unistd.h>

#include <cstdlib>

namespace platform {

// Every read reports kErrorFileNotFound, so each key looks absent, and enumeration ends with that
// code rather than kErrorNoMoreItems.
Result<RegistryKeyInfo> EmptyRegistry::queryKey(RegistryRoot, const std::string&) const
{
    return Result<RegistryKeyInfo>::failure(kErrorFileNotFound);
}

Result<std::string> EmptyRegistry::subkeyAt(RegistryRoot, const std::string&, std::size_t) const
{
    return Result<std::string>::failure(kErrorFileNotFound);
}

Result<RegistryValue> EmptyRegistry::valueAt(RegistryRoot, const std::string&, std::size_t) const
{
    return Result<RegistryValue>::failure(kErrorFileNotFound);
}

Result<RegistryValue> EmptyRegistry::readValue(RegistryRoot, const std::string&, const std::string&) const
{
    return Result<RegistryValue>::failure(kErrorFileNotFound);
}

// Changes are refused with kErrorAccessDenied, while deleting a value reports kErrorFileNotFound,
// as for a value that does not exist.
unsigned EmptyRegistry::createKey(RegistryRoot, const std::string&) { return kErrorAccessDenied; }
unsigned EmptyRegistry::writeValue(RegistryRoot, const std::string&, const RegistryValue&) { return kErrorAccessDenied; }
unsigned EmptyRegistry::deleteValue(RegistryRoot, const std::string&, const std::string&) { return kErrorFileNotFound; }

std::optional<std::vector<std::string>> NoDevices::presentNetworkDevices() const
{
    // An empty list, not nothing: callers see a device set that was read and holds no devices.
    return std::vector<std::string>{};
}

Result<DeviceStatus> NoDevices::status(const std::string&) const
{
    return Result<DeviceStatus>::failure(kErrorFileNotFound);
}

std::vector<std::string> NoDevices::dosDeviceNames() const { return {}; }

Result<std::vector<std::uint8_t>> NoDevices::queryDriver(const std::string&, std::uint32_t) const
{
    return Result<std::vector<std::uint8_t>>::failure(kErrorFileNotFound);
}

Result<std::vector<std::string>> EmptyPhoneBook::entryNames() const
{
    // Listing succeeds with no names, yet asking for any one entry fails with
    // kErrorCannotFindPhoneBook.
    return Result<std::vector<std::string>>::success({});
}

Result<PhoneBookEntry> EmptyPhoneBook::entry(const std::string&) const
{
    return Result<PhoneBookEntry>::failure(kErrorCannotFindPhoneBook);
}

Result<ProxyInfo> NoInternetOptions::proxy() const { return Result<ProxyInfo>::failure(kErrorNotSupported); }

Result<ConnectionOptionValue> NoInternetOptions::queryOption(ConnectionOption) const
{
    return Result<ConnectionOptionValue>::failure(kErrorNotSupported);
}

unsigned NoInternetOptions::setOptions(const std::vector<ConnectionOptionValue>&) { return kErrorNotSupported; }

Result<std::uint32_t> NoServices::state(const std::string&) const
{
    return Result<std::uint32_t>::failure(kErrorServiceDoesNotExist);
}

unsigned NoServices::start(const std::string&) { return kErrorServiceDoesNotExist; }

std::optional<std::vector<AdapterInfo>> AdapterOnlyNetwork::adapters() const { return system_.adapters(); }

Result<NetworkParams> AdapterOnlyNetwork::networkParams() const
{
    return Result<NetworkParams>::failure(kErrorNotSupported);
}

Result<std::vector<InterfaceEntry>> AdapterOnlyNetwork::interfaceTable() const
{
    const auto list = system_.adapters();
    if (!list)
        return Result<std::vector<InterfaceEntry>>::failure(kErrorNotSupported);
    std::vector<InterfaceEntry> table;
    // Indexes start at 1 and follow the adapter order: adapters eth0 and wlan0 give {1,
    // \DEVICE\TCPIP_eth0} and {2, \DEVICE\TCPIP_wlan0}. An empty adapter list gives an empty table
    // with success.
    std::uint32_t index = 1;
    for (const auto& adapter : *list)
        table.push_back({index++, "\\DEVICE\\TCPIP_" + adapter.name});
    return Result<std::vector<InterfaceEntry>>::success(std::move(table));
}

unsigned AdapterOnlyNetwork::releaseLease(const InterfaceEntry&) { return kErrorNotSupported; }
unsigned AdapterOnlyNetwork::renewLease(const InterfaceEntry&) { return kErrorNotSupported; }

OsVersion BasicOperatingSystem::version() const { return system_.osVersion(); }

std::filesystem::path BasicOperatingSystem::windowsDirectory() const
{
    // An unset or empty TMPDIR falls back to /tmp; with uid 1000 and no TMPDIR the result is
    // /tmp/ostsetup-1000/Windows.
    const char* tmp = std::getenv("TMPDIR");
    std::filesystem::path dir = std::filesystem::path(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") /
                                ("ostsetup-" + std::to_string(::getuid())) / "Windows";
    // Creation failures are dropped, so the path comes back whether or not the folder exists; each
    // call tries again.
    std::error_code ignored;
    std::filesystem::create_directories(dir, ignored);
    return dir;
}

std::filesystem::path BasicOperatingSystem::systemDirectory() const
{
    // The call to windowsDirectory creates the parent tree before system32 is added.
    std::filesystem::path dir = windowsDirectory() / "system32";
    std::error_code ignored;
    std::filesystem::create_directories(dir, ignored);
    return dir;
}

bool HiddenOnlyShell::run(const std::string& commandLine, const std::string& workingDirectory, WindowState)
{
    // The window state is not passed on; every command runs hidden, with the backend's result.
    return system_.runHidden(commandLine, workingDirectory);
}

bool HiddenOnlyShell::open(const std::string&, const std::string&, const std::string&, const std::string&,
                           WindowState)
{
    return false;
}

}  // namespace platform
