/*
 * Declares MachineSystem, the System that owns one MachineStore and one facility object for each
 * area, all working on that store. The facility classes are only forward-declared here, so each
 * one is held by unique_ptr and the destructor is defined out of line, where they are complete.
 */
#pragma once

#include <filesystem>
#include <memory>

#include "machine_store.h"
#include "platform/system.h"

namespace platform::sim {

class MachineRegistry;
class MachineNetwork;
class MachineDevices;
class MachinePhoneBook;
class MachineInternetOptions;
class MachineServices;
class MachineShell;
class MachineOperatingSystem;

// The whole PC kept in a machine directory, as the host of the programs.
class MachineSystem final : public System {
public:
    explicit MachineSystem(std::filesystem::path directory);
    ~MachineSystem() override;

    OsVersion osVersion() const override;
    std::optional<std::vector<AdapterInfo>> adapters() const override;
    bool runHidden(const std::string& commandLine, const std::string& workingDirectory) override;
    void reportFileError(const std::string& path, int error) override;

    OperatingSystem& operatingSystem() override;
    Registry& registry() override;
    Network& network() override;
    Devices& devices() override;
    PhoneBook& phoneBook() override;
    InternetOptions& internetOptions() override;
    Services& services() override;
    Shell& shell() override;

    // Gives direct access to the store that the facilities share, going around them.
    MachineStore& store() { return *store_; }

private:
    // Must stay first among the members, because the facilities below are built with a reference
    // to it.
    std::unique_ptr<MachineStore> store_;
    std::unique_ptr<MachineOperatingSystem> operatingSystem_;
    std::unique_ptr<MachineRegistry> registry_;
    std::unique_ptr<MachineNetwork> network_;
    std::unique_ptr<MachineDevices> devices_;
    std::unique_ptr<MachinePhoneBook> phoneBook_;
    std::unique_ptr<MachineInternetOptions> internetOptions_;
    std::unique_ptr<MachineServices> services_;
    std::unique_ptr<MachineShell> shell_;
};

OsVersion osVersionOf(const SimOs& os);

}  // namespace platform::sim
