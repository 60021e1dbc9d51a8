#pragma once

#include <memory>

#include "live_facilities.h"
#include "live_hardware.h"
#include "platform/system.h"

namespace platform {

// The Linux machine the program runs on, presented as an NT-family host.
class LiveSystem final : public System {
public:
    OsVersion osVersion() const override;
    std::optional<std::vector<AdapterInfo>> adapters() const override;
    bool runHidden(const std::string& commandLine, const std::string& workingDirectory) override;
    void reportFileError(const std::string& path, int error) override;

    OperatingSystem& operatingSystem() override { return operatingSystem_; }
    Network& network() override { return network_; }
    Registry& registry() override { return registry_; }
    Devices& devices() override { return devices_; }

private:
    LiveOperatingSystem operatingSystem_{*this};
    LiveNetwork network_{*this};
    LiveHardwareSource hardware_;
    LiveRegistry registry_{hardware_};
    LiveDevices devices_{hardware_};
};

}  // namespace platform
