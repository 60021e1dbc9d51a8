#pragma once

// The facilities of a simulated PC, each a view of the machine's state.

#include "machine_store.h"
#include "platform/devices.h"
#include "platform/internet_options.h"
#include "platform/network.h"
#include "platform/operating_system.h"
#include "platform/phone_book.h"
#include "platform/registry.h"
#include "platform/services.h"
#include "platform/shell.h"

namespace platform::sim {

class MachineOperatingSystem final : public OperatingSystem {
public:
    explicit MachineOperatingSystem(MachineStore& store) : store_(store) {}
    OsVersion version() const override;
    std::uint16_t systemLanguage() const override;
    unsigned ansiCodePage() const override;
    std::filesystem::path windowsDirectory() const override;
    std::filesystem::path systemDirectory() const override;

private:
    // Shared with every other facility made from the same store; never owned here.
    MachineStore& store_;
};

class MachineRegistry final : public Registry {
public:
    explicit MachineRegistry(MachineStore& store) : store_(store) {}
    Result<RegistryKeyInfo> queryKey(RegistryRoot root, const std::string& path) const override;
    Result<std::string> subkeyAt(RegistryRoot root, const std::string& path, std::size_t index) const override;
    Result<RegistryValue> valueAt(RegistryRoot root, const std::string& path, std::size_t index) const override;
    Result<RegistryValue> readValue(RegistryRoot root, const std::string& path, const std::string& name) const override;
    unsigned createKey(RegistryRoot root, const std::string& path) override;
    unsigned writeValue(RegistryRoot root, const std::string& path, const RegistryValue& value) override;
    unsigned deleteValue(RegistryRoot root, const std::string& path, const std::string& name) override;

private:
    MachineStore& store_;
};

class MachineNetwork final : public Network {
public:
    explicit MachineNetwork(MachineStore& store) : store_(store) {}
    // Unlike the Result-returning calls, failure here is signalled only by an empty optional, with
    // no error code.
    std::optional<std::vector<AdapterInfo>> adapters() const override;
    Result<NetworkParams> networkParams() const override;
    Result<std::vector<InterfaceEntry>> interfaceTable() const override;
    unsigned releaseLease(const InterfaceEntry& entry) override;
    unsigned renewLease(const InterfaceEntry& entry) override;

private:
    unsigned lease(const InterfaceEntry& entry, bool renew);
    MachineStore& store_;
};

// Only present devices are visible to these queries; an absent device is reported as not found
// even when its id or MS-DOS name matches.
class MachineDevices final : public Devices {
public:
    explicit MachineDevices(MachineStore& store) : store_(store) {}
    std::optional<std::vector<std::string>> presentNetworkDevices() const override;
    Result<DeviceStatus> status(const std::string& instanceId) const override;
    std::vector<std::string> dosDeviceNames() const override;
    // Answers an OID with raw bytes as a driver would; the failures are not ready, file not found
    // when no present, openable device has that name, and not supported when the device has no
    // answer for the OID.
    Result<std::vector<std::uint8_t>> queryDriver(const std::string& dosDeviceName, std::uint32_t oid) const override;

private:
    MachineStore& store_;
};

class MachinePhoneBook final : public PhoneBook {
public:
    explicit MachinePhoneBook(MachineStore& store) : store_(store) {}
    Result<std::vector<std::string>> entryNames() const override;
    Result<PhoneBookEntry> entry(const std::string& name) const override;

private:
    MachineStore& store_;
};

// Connection flags are kept both in the state and in the current user's registry value; reads
// prefer the registry byte and writes update both, so the registry tree and these options stay in
// agreement.
class MachineInternetOptions final : public InternetOptions {
public:
    explicit MachineInternetOptions(MachineStore& store) : store_(store) {}
    bool available() const override;
    Result<ProxyInfo> proxy() const override;
    Result<ConnectionOptionValue> queryOption(ConnectionOption option) const override;
    unsigned setOptions(const std::vector<ConnectionOptionValue>& options) override;
    // settingsChanged succeeds whenever the options are loadable, while refresh can additionally
    // be switched to fail by the state.
    bool settingsChanged() override;
    bool refresh() override;

private:
    MachineStore& store_;
};

class MachineServices final : public Services {
public:
    explicit MachineServices(MachineStore& store) : store_(store) {}
    Result<std::uint32_t> state(const std::string& name) const override;
    unsigned start(const std::string& name) override;

private:
    MachineStore& store_;
};

// Runs only the machine's stand-ins (netsh, net, ping, command); everything is recorded in the command log.
class MachineShell final : public Shell {
public:
    explicit MachineShell(MachineStore& store) : store_(store) {}
    bool run(const std::string& commandLine, const std::string& workingDirectory, WindowState window) override;
    bool open(const std::string& verb, const std::string& file, const std::string& parameters,
              const std::string& workingDirectory, WindowState window) override;
    void pressKey(std::uint16_t virtualKey, std::uint16_t scanCode) override;

private:
    std::string asText(const std::string& given) const;
    bool start(const std::string& standIn, const std::vector<std::string>& arguments, const std::string& workingDirectory);
    MachineStore& store_;
};

// Where the program named by name ("netsh", "net", "ping", "command") is found, or an empty path for a
// program the machine does not have: the folder named by OSTSETUP_STANDINS alone when it is set,
// else the running program's own folder, its "standins" subfolder and the build's stand-ins.
std::filesystem::path locateStandIn(const std::string& name);

// The registry value that carries the connection flags of the LAN connection.
inline constexpr const char* kConnectionsKey =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings\\Connections";
// Value name under kConnectionsKey whose binary data carries the flags as a single byte at offset
// 8, read and written by the internet options.
inline constexpr const char* kDefaultConnectionSettings = "DefaultConnectionSettings";

}  // namespace platform::sim
