#pragma once

#include <filesystem>
#include <memory>

#include "desktop_proxy.h"
#include "live_facilities.h"
#include "live_hardware.h"
#include "live_shell.h"
#include "network_service.h"
#include "platform/system.h"

namespace platform {

// The program of ours that does on this host what a Windows program of the command line does
// (netsh: ostsetup-netsh beside the running program, which works on NetworkManager), or empty.
// Found only there, never on PATH, so that the system's own commands never run in its place.
std::filesystem::path programStandingFor(const std::vector<std::string>& arguments);

// The Linux machine the program runs on, presented as an NT-family host. Hidden commands start
// directly, never through a shell.
class LiveSystem final : public System {
public:
    LiveSystem() = default;
    // With the desktop's network service, where the program can reach it.
    explicit LiveSystem(std::unique_ptr<NetworkService> service);
    ~LiveSystem() override;

    OsVersion osVersion() const override;
    std::optional<std::vector<AdapterInfo>> adapters() const override;
    bool runHidden(const std::string& commandLine, const std::string& workingDirectory) override;
    void reportFileError(const std::string& path, int error) override;

    OperatingSystem& operatingSystem() override { return operatingSystem_; }
    Network& network() override { return network_; }
    Registry& registry() override { return registry_; }
    Devices& devices() override { return devices_; }
    Shell& shell() override { return shell_; }
    PhoneBook& phoneBook() override { return phoneBook_; }
    InternetOptions& internetOptions() override { return internetOptions_; }
    Services& services() override { return services_; }

    const NetworkService* networkService() const { return service_.get(); }

private:
    std::unique_ptr<NetworkService> service_;
    LiveOperatingSystem operatingSystem_{*this};
    LiveNetwork network_{*this, service_};
    LiveHardwareSource hardware_;
    LiveRegistry registry_{hardware_};
    LiveDevices devices_{hardware_};
    LiveShell shell_{*this};
    LivePhoneBook phoneBook_{service_};
    LiveInternetOptions internetOptions_;
    LiveServices services_{service_};
};

}  // namespace platform
