#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/result.h"

namespace platform {

// Status bits and problem number of a device node.
struct DeviceStatus {
    std::uint32_t status = 0;
    std::uint32_t problem = 0;
};

inline constexpr std::uint32_t kDeviceDriverLoaded = 0x00000002;
inline constexpr std::uint32_t kDeviceStarted = 0x00000008;
inline constexpr std::uint32_t kDeviceHasProblem = 0x00000400;
inline constexpr std::uint32_t kDeviceNoShowInDeviceManager = 0x40000000;
inline constexpr std::uint32_t kProblemDisabled = 22;
inline constexpr std::uint32_t kProblemReinstall = 29;

// Driver queries a network device answers, by object identifier.
inline constexpr std::uint32_t kOidSsid = 0x0D010102;
inline constexpr std::uint32_t kOidMediaConnectStatus = 0x00010114;
inline constexpr std::uint32_t kOidNative80211 = 0x0D01031B;
inline constexpr std::uint32_t kOidCurrentAddress = 0x01010102;
inline constexpr std::uint32_t kOidMediaSupported = 0x00010103;

inline constexpr std::uint32_t kMediaConnected = 0;
inline constexpr std::uint32_t kMediaDisconnected = 1;
inline constexpr std::uint32_t kMedium8023 = 0;
inline constexpr std::uint32_t kMediumFddi = 2;
inline constexpr std::uint32_t kMediumWan = 3;

// The device manager's view of network-class devices and their drivers.
class Devices {
public:
    virtual ~Devices() = default;

    // Instance identifiers ("PCI\VEN_10EC&DEV_8139&...\3&...") of the present network-class
    // devices, or nothing when the device set cannot be had.
    virtual std::optional<std::vector<std::string>> presentNetworkDevices() const = 0;

    virtual Result<DeviceStatus> status(const std::string& instanceId) const = 0;

    // Every MS-DOS device name of the host.
    virtual std::vector<std::string> dosDeviceNames() const = 0;

    // The answer of the driver behind an MS-DOS device name to one query: the bytes it returns,
    // or an error when the device does not open or the driver refuses the query.
    virtual Result<std::vector<std::uint8_t>> queryDriver(const std::string& dosDeviceName,
                                                          std::uint32_t oid) const = 0;
};

}  // namespace platform
