/*
 * Declares the fallback facility classes, each a final implementation of one platform interface.
 * Five of them hold no data and answer with failures or nothing. AdapterOnlyNetwork,
 * BasicOperatingSystem and HiddenOnlyShell keep a reference to the System passed to their
 * constructor and forward part of their work to it, so that System must outlive them.
 */
#pragma once

#include <memory>

#include "platform/system.h"

namespace platform {

// What a backend without its own facility answers: nothing there, nothing possible.
class EmptyRegistry final : public Registry {
public:
    Result<RegistryKeyInfo> queryKey(RegistryRoot, const std::string&) const override;
    Result<std::string> subkeyAt(RegistryRoot, const std::string&, std::size_t) const override;
    Result<RegistryValue> valueAt(RegistryRoot, const std::string&, std::size_t) const override;
    Result<RegistryValue> readValue(RegistryRoot, const std::string&, const std::string&) const override;
    unsigned createKey(RegistryRoot, const std::string&) override;
    unsigned writeValue(RegistryRoot, const std::string&, const RegistryValue&) override;
    unsigned deleteValue(RegistryRoot, const std::string&, const std::string&) override;
};

// Reports a readable device set with no devices and no MS-DOS device names, and fails any status
// or driver query.
class NoDevices final : public Devices {
public:
    std::optional<std::vector<std::string>> presentNetworkDevices() const override;
    Result<DeviceStatus> status(const std::string&) const override;
    std::vector<std::string> dosDeviceNames() const override;
    Result<std::vector<std::uint8_t>> queryDriver(const std::string&, std::uint32_t) const override;
};

// Lists no entries, yet fails to find any named entry.
class EmptyPhoneBook final : public PhoneBook {
public:
    Result<std::vector<std::string>> entryNames() const override;
    Result<PhoneBookEntry> entry(const std::string&) const override;
};

// Declares the settings library unavailable; queries and changes fail with kErrorNotSupported, and
// the change and refresh notices report false.
class NoInternetOptions final : public InternetOptions {
public:
    bool available() const override { return false; }
    Result<ProxyInfo> proxy() const override;
    Result<ConnectionOptionValue> queryOption(ConnectionOption) const override;
    unsigned setOptions(const std::vector<ConnectionOptionValue>&) override;
    bool settingsChanged() override { return false; }
    bool refresh() override { return false; }
};

// Every service is reported as not existing, for queries and starts alike.
class NoServices final : public Services {
public:
    Result<std::uint32_t> state(const std::string&) const override;
    unsigned start(const std::string&) override;
};

// The adapter table of the backend, without host parameters or leases.
class AdapterOnlyNetwork final : public Network {
public:
    explicit AdapterOnlyNetwork(const System& system) : system_(system) {}
    std::optional<std::vector<AdapterInfo>> adapters() const override;
    Result<NetworkParams> networkParams() const override;
    // Built from the backend's adapter list, numbered from 1; fails with kErrorNotSupported when
    // that list cannot be had.
    Result<std::vector<InterfaceEntry>> interfaceTable() const override;
    unsigned releaseLease(const InterfaceEntry&) override;
    unsigned renewLease(const InterfaceEntry&) override;

private:
    const System& system_;
};

// The backend's version, US English, and folders under the user's temporary directory.
class BasicOperatingSystem final : public OperatingSystem {
public:
    explicit BasicOperatingSystem(const System& system) : system_(system) {}
    OsVersion version() const override;
    std::uint16_t systemLanguage() const override { return 1033; }
    unsigned ansiCodePage() const override { return 1252; }
    // Both folders lie under the temporary directory, are created on each call and are returned
    // even if creation fails.
    std::filesystem::path windowsDirectory() const override;
    std::filesystem::path systemDirectory() const override;

private:
    const System& system_;
};

// Runs hidden commands through the backend; opens nothing.
class HiddenOnlyShell final : public Shell {
public:
    explicit HiddenOnlyShell(System& system) : system_(system) {}
    bool run(const std::string& commandLine, const std::string& workingDirectory, WindowState window) override;
    // Always answers false without doing anything.
    bool open(const std::string&, const std::string&, const std::string&, const std::string&, WindowState) override;
    // Key presses are discarded.
    void pressKey(std::uint16_t, std::uint16_t) override {}

private:
    System& system_;
};

}  // namespace platform
