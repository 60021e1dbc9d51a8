#pragma once

#include <string>
#include <vector>

namespace platform {
class System;
}

// Link-state codes of one adapter.
inline constexpr int kLinkWiredConnected = 1;
inline constexpr int kLinkWirelessConnected = 2;
inline constexpr int kLinkWiredUnplugged = 3;
inline constexpr int kLinkWirelessDisconnected = 4;
// No device answers to the name: not an adapter at all.
inline constexpr int kLinkNoDevice = 0;

// The PC's network adapters that are present and working, and the link state of each.
class CAdapterInspector {
public:
    explicit CAdapterInspector(platform::System& system);

    // Fills the four lists (emptied first); returns 1.
    int DiscoverAdapters();

    // The device-name prefix that QueryLinkState takes, for an entry of presentDevicePaths.
    static std::string DeviceNameForPath(const std::string& devicePath);

    // Asks the adapter's driver whether it is wireless and connected; a wired, connected adapter
    // leaves its MAC address in macCloneAddress.
    int QueryLinkState(const std::string& deviceNamePrefix);

    // 1 when the device's driver reports an Ethernet-like medium.
    int MediumCheck(const std::string& instanceId) const;

    std::vector<std::string> registryDevicePaths;
    std::vector<std::string> registryAdapterIds;
    std::vector<std::string> presentDevicePaths;
    std::vector<std::string> presentAdapterIds;
    std::string macCloneAddress;

private:
    // The first MS-DOS device name whose first 20 characters are those of the text, ignoring case.
    std::string matchingDosName(const std::string& text) const;

    platform::System& system_;
};
