/*
 * Answers device questions from a snapshot of the machine state: which devices are present, a
 * device's status, the MS-DOS device names, and driver queries by OID. Each method takes its own
 * snapshot through tryRead and reports not-ready, nullopt or an empty list when none is available,
 * so no call order is needed between them. A driver query finds a present device by MS-DOS name,
 * ignoring case, then builds the answer bytes from the device's fields, letting a linked adapter's
 * cable state replace the device's own connect status.
 */
#include <algorithm>
#include <cctype>

#include "machine_facilities.h"

namespace platform::sim {

namespace {

// Packs value low byte first, so 0x12345678 becomes 78 56 34 12; each cast keeps only the low
// eight bits of its shifted value.
std::vector<std::uint8_t> littleEndian(std::uint32_t value)
{
    return {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
            static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 24)};
}

// Returns the first present device owning a matching name, ignoring case; absent devices are
// skipped even when a name matches, and nullptr means no match.
const SimDevice* deviceByDosName(const MachineState& state, const std::string& dosName)
{
    for (const auto& device : state.devices)
        for (const auto& name : device.dosNames)
            if (device.present && equalsIgnoringCase(name, dosName))
                return &device;
    return nullptr;
}

// Gives the bytes a driver would return for oid, or nullopt when the device has nothing for it,
// which queryDriver reports as not supported.
std::optional<std::vector<std::uint8_t>> answer(const MachineState& state, const SimDevice& device, std::uint32_t oid)
{
    // The medium of a device that drives an adapter is that adapter's.
    std::optional<std::uint32_t> connectStatus = device.connectStatus;
    // When several adapters share the name, the last one in the list decides; a device with no
    // adapter name keeps its own status.
    for (const auto& adapter : state.adapters)
        if (!device.adapter.empty() && adapter.name == device.adapter)
            connectStatus = adapter.mediaConnected ? kMediaConnected : kMediaDisconnected;
    switch (oid) {
    case kOidSsid:
        // A disconnected wireless device answers with 36 zero bytes, that is a zero length word
        // and an empty name.
        if (device.ssid && connectStatus == kMediaDisconnected)
            return std::vector<std::uint8_t>(36, 0);
        if (device.ssid) {
            // Length word and 32 bytes of name.
            auto bytes = littleEndian(static_cast<std::uint32_t>(std::min<std::size_t>(device.ssid->size(), 32)));
            bytes.resize(36, 0);
            std::copy_n(device.ssid->begin(), std::min<std::size_t>(device.ssid->size(), 32), bytes.begin() + 4);
            return bytes;
        }
        return std::nullopt;
    case kOidMediaConnectStatus:
        if (connectStatus)
            return littleEndian(*connectStatus);
        return std::nullopt;
    case kOidNative80211:
        if (device.native80211)
            return littleEndian(*device.native80211);
        return std::nullopt;
    case kOidCurrentAddress:
        if (device.currentAddress) {
            std::vector<std::uint8_t> mac;
            std::string digits;
            // Only hex digits are kept, so separators are ignored: "00-1A-2B-3C-4D-5E" yields
            // twelve digits and six bytes.
            for (char c : *device.currentAddress)
                if (std::isxdigit(static_cast<unsigned char>(c)))
                    digits += c;
            // Any other digit count gives no answer at all rather than a partial address.
            if (digits.size() != 12)
                return std::nullopt;
            for (std::size_t i = 0; i < 12; i += 2)
                mac.push_back(static_cast<std::uint8_t>(std::stoul(digits.substr(i, 2), nullptr, 16)));
            return mac;
        }
        return std::nullopt;
    case kOidMediaSupported:
        if (device.medium)
            return littleEndian(*device.medium);
        return std::nullopt;
    default:
        return std::nullopt;
    }
}

}  // namespace

// Lists the instance ids of all present devices in state order; nullopt means the state could not
// be read, unlike an empty list.
std::optional<std::vector<std::string>> MachineDevices::presentNetworkDevices() const
{
    const auto state = store_.tryRead();
    if (!state)
        return std::nullopt;
    std::vector<std::string> ids;
    for (const auto& device : state->devices)
        if (device.present)
            ids.push_back(device.instanceId);
    return ids;
}

// Matches the instance id ignoring case; an absent device counts as not found.
Result<DeviceStatus> MachineDevices::status(const std::string& instanceId) const
{
    const auto state = store_.tryRead();
    if (!state)
        return Result<DeviceStatus>::failure(kErrorNotReady);
    for (const auto& device : state->devices)
        if (device.present && equalsIgnoringCase(device.instanceId, instanceId))
            return Result<DeviceStatus>::success({device.status, device.problem});
    return Result<DeviceStatus>::failure(kErrorFileNotFound);
}

// Starts with the names not tied to devices, then appends each present device's names; an
// unreadable state gives an empty list, which looks the same as a machine with no names.
std::vector<std::string> MachineDevices::dosDeviceNames() const
{
    const auto state = store_.tryRead();
    if (!state)
        return {};
    std::vector<std::string> names = state->otherDosNames;
    for (const auto& device : state->devices)
        if (device.present)
            names.insert(names.end(), device.dosNames.begin(), device.dosNames.end());
    return names;
}

Result<std::vector<std::uint8_t>> MachineDevices::queryDriver(const std::string& dosDeviceName, std::uint32_t oid) const
{
    const auto state = store_.tryRead();
    if (!state)
        return Result<std::vector<std::uint8_t>>::failure(kErrorNotReady);
    const SimDevice* device = deviceByDosName(*state, dosDeviceName);
    // A present device that does not open fails exactly like a missing one.
    if (device == nullptr || !device->opens)
        return Result<std::vector<std::uint8_t>>::failure(kErrorFileNotFound);
    auto bytes = answer(*state, *device, oid);
    if (!bytes)
        return Result<std::vector<std::uint8_t>>::failure(kErrorNotSupported);
    return Result<std::vector<std::uint8_t>>::success(std::move(*bytes));
}

}  // namespace platform::sim
