#pragma once

#include <memory>
#include <mutex>

#include "platform/devices.h"
#include "platform/registry.h"
#include "sim/registry_tree.h"
#include "sysfs_interfaces.h"

namespace platform {

// The network devices of this Linux machine as a Windows PC would list them: device and driver
// keys in a registry made up for them (the driver key's "NetCfgInstanceId" is the interface
// name, the adapter name everything else uses), and device nodes that answer the driver queries
// from what the kernel says.
struct LiveHardware {
    std::vector<SysfsInterface> interfaces;
    std::vector<std::string> instanceIds;  // same order
    sim::RegistryTree localMachine;
};

LiveHardware describeHardware(std::vector<SysfsInterface> interfaces);

// The hardware, read again when the last look is older than a second.
class LiveHardwareSource {
public:
    explicit LiveHardwareSource(std::filesystem::path classNet = "/sys/class/net", DriverQuery driverOf = kernelDriverOf)
        : classNet_(std::move(classNet)), driverOf_(std::move(driverOf))
    {
    }
    std::shared_ptr<const LiveHardware> get() const;

private:
    std::filesystem::path classNet_;
    DriverQuery driverOf_;
    mutable std::mutex mutex_;
    mutable std::shared_ptr<const LiveHardware> snapshot_;
    mutable std::uint64_t takenAt_ = 0;
};

// Read-only: the made-up keys cannot be changed, and the current user's hive is empty.
class LiveRegistry final : public Registry {
public:
    explicit LiveRegistry(const LiveHardwareSource& source) : source_(source) {}
    Result<RegistryKeyInfo> queryKey(RegistryRoot root, const std::string& path) const override;
    Result<std::string> subkeyAt(RegistryRoot root, const std::string& path, std::size_t index) const override;
    Result<RegistryValue> valueAt(RegistryRoot root, const std::string& path, std::size_t index) const override;
    Result<RegistryValue> readValue(RegistryRoot root, const std::string& path, const std::string& name) const override;
    unsigned createKey(RegistryRoot, const std::string&) override { return kErrorAccessDenied; }
    unsigned writeValue(RegistryRoot, const std::string&, const RegistryValue&) override { return kErrorAccessDenied; }
    unsigned deleteValue(RegistryRoot, const std::string&, const std::string&) override { return kErrorAccessDenied; }

private:
    const sim::RegistryTree::Key* key(RegistryRoot root, const std::string& path,
                                      std::shared_ptr<const LiveHardware>& hold) const;
    const LiveHardwareSource& source_;
};

// An interface that is down counts as a disabled device.
class LiveDevices final : public Devices {
public:
    explicit LiveDevices(const LiveHardwareSource& source) : source_(source) {}
    std::optional<std::vector<std::string>> presentNetworkDevices() const override;
    Result<DeviceStatus> status(const std::string& instanceId) const override;
    std::vector<std::string> dosDeviceNames() const override;
    Result<std::vector<std::uint8_t>> queryDriver(const std::string& dosDeviceName, std::uint32_t oid) const override;

private:
    const LiveHardwareSource& source_;
};

}  // namespace platform
