/*
 * Builds a Windows-style view of the machine's network interfaces and serves it through a
 * generated registry and through device nodes. LiveHardwareSource reads sysfs and turns the
 * interfaces into an immutable LiveHardware snapshot with describeHardware, then keeps that
 * snapshot for about a second under a mutex. LiveRegistry and LiveDevices call get() on every
 * query, so each query sees one snapshot from start to end. They depend on instanceIds and
 * interfaces sharing the same index for the same adapter.
 */
#include "live_hardware.h"

#include <cstdio>

#include "platform/clock.h"

namespace platform {

namespace {

constexpr const char* kNetClassGuid = "{4D36E972-E325-11CE-BFC1-08002BE10318}";
constexpr const char* kNdisInterfaceGuid = "{ad498944-762f-11d0-8dcb-00c04fc3358c}";

// Replaces each backslash in the instance ID with '#', then appends '#' and the interface GUID, so
// "A\B\C" becomes "A#B#C#" followed by the GUID.
std::string dosName(const std::string& instanceId)
{
    std::string name = instanceId;
    for (auto& c : name)
        if (c == '\\')
            c = '#';
    return name + "#" + kNdisInterfaceGuid;
}

// Puts the least significant byte first, so 1 gives {1, 0, 0, 0}.
std::vector<std::uint8_t> littleEndian(std::uint32_t value)
{
    return {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
            static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 24)};
}

std::vector<std::uint8_t> macBytes(const std::string& text)
{
    std::vector<std::uint8_t> bytes;
    // Reads two hex digits every three characters and never checks the separators. A 17-character
    // "aa:bb:cc:dd:ee:ff" gives 6 bytes, with the last read at i = 15.
    for (std::size_t i = 0; i + 1 < text.size(); i += 3)
        bytes.push_back(static_cast<std::uint8_t>(std::stoul(text.substr(i, 2), nullptr, 16)));
    return bytes;
}

}  // namespace

LiveHardware describeHardware(std::vector<SysfsInterface> interfaces)
{
    LiveHardware hardware;
    hardware.interfaces = std::move(interfaces);
    unsigned index = 0;
    for (const auto& interface : hardware.interfaces) {
        const std::string instanceId = instanceIdOf(interface);
        hardware.instanceIds.push_back(instanceId);
        char classIndex[8];
        // Class subkeys count from 1 in four digits, so the first interface's driver key is the
        // class GUID followed by "\0001". The numbering follows the order in which the interfaces
        // were read.
        std::snprintf(classIndex, sizeof classIndex, "%04u", ++index);
        const std::string driverKey = std::string(kNetClassGuid) + "\\" + classIndex;
        // With driver "e1000e" and name "eno1", the description is "e1000e network adapter eno1";
        // without a driver it begins with "Linux".
        const std::string description = (interface.driver.empty() ? std::string("Linux") : interface.driver) +
                                        (interface.wireless ? " wireless adapter " : " network adapter ") + interface.name;
        const std::string device = "SYSTEM\\CurrentControlSet\\Enum\\" + instanceId;
        auto& r = hardware.localMachine;
        r.set(device, RegistryValue::text("DeviceDesc", description));
        r.set(device, RegistryValue::text("Class", "Net"));
        r.set(device, RegistryValue::text("ClassGUID", kNetClassGuid));
        r.set(device, RegistryValue::text("Driver", driverKey));
        r.set(device, RegistryValue::text("Mfg", "Linux"));
        // Service and LocationInformation fall back to the interface name when sysfs gave nothing.
        r.set(device, RegistryValue::text("Service", interface.driver.empty() ? interface.name : interface.driver));
        r.set(device, RegistryValue::text("LocationInformation", interface.location.empty() ? interface.name : interface.location));
        const std::string driver = "SYSTEM\\CurrentControlSet\\Control\\Class\\" + driverKey;
        r.set(driver, RegistryValue::text("DriverDesc", description));
        r.set(driver, RegistryValue::text("NetCfgInstanceId", interface.name));
        r.set(driver, RegistryValue::text("ProviderName", "Linux"));
    }
    return hardware;
}

std::shared_ptr<const LiveHardware> LiveHardwareSource::get() const
{
    std::lock_guard lock(mutex_);
    const auto now = tickMs();
    // A snapshot older than 1000 ms is replaced. If it was taken at 5000, a call at 5800 reuses it
    // and a call at 6001 reads sysfs again. The old snapshot stays alive for callers still holding
    // it.
    if (!snapshot_ || now - takenAt_ > 1000) {
        snapshot_ = std::make_shared<const LiveHardware>(describeHardware(readSysfsInterfaces(classNet_, driverOf_)));
        takenAt_ = now;
    }
    return snapshot_;
}

const sim::RegistryTree::Key* LiveRegistry::key(RegistryRoot root, const std::string& path,
                                                std::shared_ptr<const LiveHardware>& hold) const
{
    // Only the local machine hive has keys; every other root reads as missing.
    if (root != RegistryRoot::LocalMachine)
        return nullptr;
    // The returned pointer points into the snapshot, so the caller's hold must outlive any use of
    // the key, including when another thread refreshes the source.
    hold = source_.get();
    return hold->localMachine.find(path);
}

Result<RegistryKeyInfo> LiveRegistry::queryKey(RegistryRoot root, const std::string& path) const
{
    std::shared_ptr<const LiveHardware> hold;
    const auto* k = key(root, path, hold);
    if (k == nullptr)
        return Result<RegistryKeyInfo>::failure(kErrorFileNotFound);
    RegistryKeyInfo info{k->subkeys().size(), k->values().size(), 0, 0, 0};
    // The maxima are raised from 0 over every subkey and value, so an empty key reports 0 for
    // each.
    for (const auto& s : k->subkeys())
        info.maxSubkeyNameLength = std::max(info.maxSubkeyNameLength, s.name().size());
    for (const auto& v : k->values()) {
        info.maxValueNameLength = std::max(info.maxValueNameLength, v.name.size());
        info.maxValueDataLength = std::max(info.maxValueDataLength, v.data.size());
    }
    return Result<RegistryKeyInfo>::success(info);
}

Result<std::string> LiveRegistry::subkeyAt(RegistryRoot root, const std::string& path, std::size_t index) const
{
    std::shared_ptr<const LiveHardware> hold;
    const auto* k = key(root, path, hold);
    if (k == nullptr)
        return Result<std::string>::failure(kErrorFileNotFound);
    // An index past the end fails as no more items, which ends an enumeration. With two subkeys,
    // index 2 fails this way.
    if (index >= k->subkeys().size())
        return Result<std::string>::failure(kErrorNoMoreItems);
    return Result<std::string>::success(k->subkeys()[index].name());
}

Result<RegistryValue> LiveRegistry::valueAt(RegistryRoot root, const std::string& path, std::size_t index) const
{
    std::shared_ptr<const LiveHardware> hold;
    const auto* k = key(root, path, hold);
    if (k == nullptr)
        return Result<RegistryValue>::failure(kErrorFileNotFound);
    if (index >= k->values().size())
        return Result<RegistryValue>::failure(kErrorNoMoreItems);
    return Result<RegistryValue>::success(k->values()[index]);
}

Result<RegistryValue> LiveRegistry::readValue(RegistryRoot root, const std::string& path, const std::string& name) const
{
    std::shared_ptr<const LiveHardware> hold;
    const auto* k = key(root, path, hold);
    // A missing key and a missing value both fail as file not found.
    const auto* value = k == nullptr ? nullptr : k->value(name);
    if (value == nullptr)
        return Result<RegistryValue>::failure(kErrorFileNotFound);
    return Result<RegistryValue>::success(*value);
}

// Always returns a list, possibly empty, and never nullopt.
std::optional<std::vector<std::string>> LiveDevices::presentNetworkDevices() const { return source_.get()->instanceIds; }

Result<DeviceStatus> LiveDevices::status(const std::string& instanceId) const
{
    const auto hardware = source_.get();
    for (std::size_t i = 0; i < hardware->instanceIds.size(); ++i) {
        // Instance IDs are compared without regard to case, and the first match decides.
        if (!sim::equalsIgnoringCase(hardware->instanceIds[i], instanceId))
            continue;
        if (!hardware->interfaces[i].up)
            return Result<DeviceStatus>::success({kDeviceDriverLoaded | kDeviceHasProblem, kProblemDisabled});
        return Result<DeviceStatus>::success({kDeviceDriverLoaded | kDeviceStarted, 0});
    }
    return Result<DeviceStatus>::failure(kErrorFileNotFound);
}

std::vector<std::string> LiveDevices::dosDeviceNames() const
{
    const auto hardware = source_.get();
    std::vector<std::string> names;
    // Each device is listed under two names, its derived device name and its interface name, and
    // queryDriver accepts either one.
    for (std::size_t i = 0; i < hardware->instanceIds.size(); ++i) {
        names.push_back(dosName(hardware->instanceIds[i]));
        names.push_back(hardware->interfaces[i].name);
    }
    return names;
}

Result<std::vector<std::uint8_t>> LiveDevices::queryDriver(const std::string& dosDeviceName, std::uint32_t oid) const
{
    const auto hardware = source_.get();
    for (std::size_t i = 0; i < hardware->instanceIds.size(); ++i) {
        const SysfsInterface& interface = hardware->interfaces[i];
        if (!sim::equalsIgnoringCase(dosName(hardware->instanceIds[i]), dosDeviceName) &&
            !sim::equalsIgnoringCase(interface.name, dosDeviceName))
            continue;
        switch (oid) {
        case kOidSsid:
            // The network's name is not asked for; answering at all marks a wireless adapter.
            if (interface.wireless)
                return Result<std::vector<std::uint8_t>>::success(std::vector<std::uint8_t>(36, 0));
            break;
        case kOidNative80211:
            if (interface.wireless)
                return Result<std::vector<std::uint8_t>>::success(littleEndian(1));
            break;
        case kOidMediaConnectStatus:
            return Result<std::vector<std::uint8_t>>::success(
                littleEndian(interface.up && interface.carrier.value_or(false) ? kMediaConnected : kMediaDisconnected));
        case kOidCurrentAddress:
            // The address is returned only in the 17-character colon form that macBytes reads; any
            // other form is unsupported.
            if (interface.mac.size() == 17)
                return Result<std::vector<std::uint8_t>>::success(macBytes(interface.mac));
            break;
        case kOidMediaSupported:
            // Every interface, wireless or not, reports the same 802.3 medium.
            return Result<std::vector<std::uint8_t>>::success(littleEndian(kMedium8023));
        default:
            break;
        }
        // An OID that is not handled, or a wireless OID asked of a wired adapter, ends here and
        // fails as not supported. An unknown device name fails as file not found instead.
        return Result<std::vector<std::uint8_t>>::failure(kErrorNotSupported);
    }
    return Result<std::vector<std::uint8_t>>::failure(kErrorFileNotFound);
}

}  // namespace platform
