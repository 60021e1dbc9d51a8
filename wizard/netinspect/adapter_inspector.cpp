#include "netinspect/adapter_inspector.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "net_adapter_registry.h"
#include "platform/system.h"

namespace {

constexpr std::size_t kEnumRootLength = 30;  // "SYSTEM\CurrentControlSet\Enum\"
constexpr std::size_t kHardwareIdStart = 17;
constexpr std::size_t kComparedLength = 20;
constexpr std::uint32_t kMediaDisconnected = 1;

std::string lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

std::string slashesToHashes(std::string text)
{
    std::replace(text.begin(), text.end(), '\\', '#');
    return text;
}

bool endsWithIgnoringCase(const std::string& text, const std::string& suffix)
{
    return text.size() >= suffix.size() && lower(text.substr(text.size() - suffix.size())) == lower(suffix);
}

std::optional<std::uint32_t> word(const platform::Result<std::vector<std::uint8_t>>& answer)
{
    if (!answer || answer.value.size() < 4)
        return std::nullopt;
    std::uint32_t value;
    std::memcpy(&value, answer.value.data(), 4);
    return value;
}

}  // namespace

CAdapterInspector::CAdapterInspector(platform::System& system) : system_(system) {}

int CAdapterInspector::DiscoverAdapters()
{
    const platform::OsVersion version = system_.osVersion();
    auto& devices = system_.devices();
    const auto present = devices.presentNetworkDevices();

    tavcor::NetAdapterRegistry registry(system_.registry(), version);
    registry.enumerate();
    for (std::size_t k = 0; k < registry.count(); ++k) {
        registryDevicePaths.push_back(registry.entry(k).devicePath);
        registryAdapterIds.push_back(registry.entry(k).driver.adapterId);
    }

    if (version.family != platform::OsFamily::WindowsNT || !present)
        return 1;
    for (const std::string& instanceId : *present) {
        const auto separator = instanceId.find('\\');
        const std::string enumerator = lower(instanceId.substr(0, separator == std::string::npos ? 0 : separator));
        if (enumerator == "bluetooth")
            continue;
        const bool busAdapter = enumerator == "pci" || enumerator == "usb" || enumerator == "pcmcia";
        if (!busAdapter && MediumCheck(instanceId) == 0)
            continue;
        for (std::size_t j = 0; j < registryDevicePaths.size(); ++j) {
            if (!endsWithIgnoringCase(registryDevicePaths[j], instanceId))
                continue;
            const auto status = devices.status(instanceId);
            if (!status || (status.value.status & platform::kDeviceNoShowInDeviceManager) != 0 ||
                status.value.problem != 0)
                continue;
            presentDevicePaths.push_back(registryDevicePaths[j]);
            presentAdapterIds.push_back(registryAdapterIds[j]);
        }
    }
    return 1;
}

std::string CAdapterInspector::DeviceNameForPath(const std::string& devicePath)
{
    const std::string rest = devicePath.size() > kEnumRootLength ? devicePath.substr(kEnumRootLength) : std::string();
    const auto separator = rest.find('\\');
    const std::size_t keep = separator == std::string::npos ? kHardwareIdStart : separator + 1 + kHardwareIdStart;
    return slashesToHashes(rest.substr(0, keep));
}

std::string CAdapterInspector::matchingDosName(const std::string& text) const
{
    const std::string wanted = lower(text.substr(0, kComparedLength));
    for (const std::string& name : system_.devices().dosDeviceNames())
        if (lower(name.substr(0, kComparedLength)) == wanted)
            return name;
    return {};
}

int CAdapterInspector::MediumCheck(const std::string& instanceId) const
{
    const std::string name = matchingDosName(slashesToHashes(instanceId));
    if (name.empty())
        return 0;
    const auto medium = word(system_.devices().queryDriver(name, platform::kOidMediaSupported));
    return medium && (*medium == platform::kMedium8023 || *medium == platform::kMediumFddi) ? 1 : 0;
}

int CAdapterInspector::QueryLinkState(const std::string& deviceNamePrefix)
{
    const std::string name = matchingDosName(deviceNamePrefix);
    if (name.empty())
        return kLinkNoDevice;
    const auto& devices = system_.devices();
    const bool ssid = static_cast<bool>(devices.queryDriver(name, platform::kOidSsid));
    const auto connect = word(devices.queryDriver(name, platform::kOidMediaConnectStatus));
    const bool native80211 =
        system_.osVersion().major >= 6 && static_cast<bool>(devices.queryDriver(name, platform::kOidNative80211));
    const auto address = devices.queryDriver(name, platform::kOidCurrentAddress);

    const bool disconnected = connect == kMediaDisconnected;
    if (ssid || native80211)
        return disconnected ? kLinkWirelessDisconnected : kLinkWirelessConnected;
    if (disconnected)
        return kLinkWiredUnplugged;
    if (address && address.value.size() >= 6) {
        const auto& b = address.value;
        char text[18];
        std::snprintf(text, sizeof text, "%02X:%02X:%02X:%02X:%02X:%02X", b[0], b[1], b[2], b[3], b[4], b[5]);
        macCloneAddress = text;
    }
    return kLinkWiredConnected;
}
