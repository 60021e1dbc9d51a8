/*
 * Finds network adapters in the registry and builds an entry for each with its driver details,
 * choosing key paths and value names by Windows generation. walk visits keys depth first, reports
 * values and subkeys to callbacks, and stops as soon as a callback returns false. enumerate walks
 * the generation's starting key. For each value that is a "Class" of "Net" or a "ServiceName", the
 * key holding it becomes a device entry, kept only if its driver key can be read. Text values that
 * are missing or not text read as "N/A".
 */
#include "net_adapter_registry.h"

namespace tavcor {

namespace {

using platform::RegistryRoot;

constexpr const char* kMissing = "N/A";
constexpr RegistryRoot kRoot = RegistryRoot::LocalMachine;

// The text after the last ';' (an indirect resource reference followed by a plain name).
std::string afterLastSemicolon(const std::string& text)
{
    const auto at = text.rfind(';');
    // With no ';' or a trailing ';', the text is returned whole. For example, "@x.inf,%a%;Adapter"
    // becomes "Adapter".
    return at == std::string::npos || at + 1 == text.size() ? text : text.substr(at + 1);
}

bool walk(const platform::Registry& registry, RegistryRoot root, const std::string& path, unsigned flags,
          const RegistryValueVisitor& onValue, const RegistrySubkeyVisitor& onSubkey, int depth)
{
    // A false result here ends the walk only at the top level, because subkeys are checked before
    // walk recurses into them.
    if (!registry.queryKey(root, path))
        return false;
    if ((flags & kReportValues) != 0) {
        for (std::size_t index = 0;; ++index) {
            const auto value = registry.valueAt(root, path, index);
            // Enumeration ends on kErrorNoMoreItems; any other error skips that index and goes on.
            if (value.error == platform::kErrorNoMoreItems)
                break;
            if (!value)
                continue;
            // A callback that returns false stops the whole walk, and every caller up the
            // recursion returns false in turn.
            if (onValue && !onValue(path, value.value, depth))
                return false;
        }
    }
    for (std::size_t index = 0;; ++index) {
        const auto name = registry.subkeyAt(root, path, index);
        if (name.error == platform::kErrorNoMoreItems)
            break;
        if (!name)
            continue;
        // A subkey is reported at its parent's depth, before the walk descends into it.
        if ((flags & kReportSubkeys) != 0 && onSubkey && !onSubkey(path, name.value, depth))
            return false;
        const std::string subkey = path + "\\" + name.value;
        // A subkey that cannot be opened is skipped silently.
        if (!registry.queryKey(root, subkey))
            continue;
        if (!walk(registry, root, subkey, flags, onValue, onSubkey, depth + 1))
            return false;
    }
    return true;
}

}  // namespace

bool walkRegistry(const platform::Registry& registry, platform::RegistryRoot root, const std::string& startPath,
                  unsigned flags, const RegistryValueVisitor& onValue, const RegistrySubkeyVisitor& onSubkey)
{
    return walk(registry, root, startPath, flags, onValue, onSubkey, 0);
}

NetAdapterRegistry::NetAdapterRegistry(const platform::Registry& registry, platform::OsVersion version)
    : registry_(registry)
{
    // Version 5.1 gives Nt5, 6.x and later give Nt6, and anything older on the NT family gives
    // Nt4.
    if (version.family != platform::OsFamily::WindowsNT)
        generation_ = Generation::Windows9x;
    else if (version.major >= 6)
        generation_ = Generation::Nt6;
    else if (version.major == 5)
        generation_ = Generation::Nt5;
    else
        generation_ = Generation::Nt4;
}

void NetAdapterRegistry::enumerate()
{
    // The list is cleared so that repeated calls do not pile up entries.
    entries_.clear();
    const char* start = generation_ == Generation::Windows9x ? "Enum"
                        : generation_ == Generation::Nt4 ? "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\NetworkCards"
                                                         : "SYSTEM\\CurrentControlSet\\Enum";
    // The walk's result is ignored; a missing start key just leaves the list empty.
    walkRegistry(registry_, kRoot, start, kReportValues,
                 [this](const std::string& keyPath, const platform::RegistryValue& value, int) {
                     const auto text = value.asText();
                     if (text && ((value.name == "Class" && *text == "Net") || value.name == "ServiceName")) {
                         NetDeviceEntry entry = deviceEntry(keyPath);
                         if (entry.valid)
                             entries_.push_back(std::move(entry));
                     }
                     return true;
                 });
}

std::optional<std::string> NetAdapterRegistry::devicePath(std::size_t index) const
{
    const NetDeviceEntry& e = entry(index);
    // Only valid entries give an answer.
    return e.valid ? std::optional(e.devicePath) : std::nullopt;
}

std::optional<std::string> NetAdapterRegistry::adapterId(std::size_t index) const
{
    const NetDriverEntry& d = entry(index).driver;
    return d.valid ? std::optional(d.adapterId) : std::nullopt;
}

std::string NetAdapterRegistry::text(const std::string& keyPath, const std::string& name) const
{
    const auto value = registry_.readValue(kRoot, keyPath, name);
    if (!value)
        return kMissing;
    return value.value.asText().value_or(kMissing);
}

NetDeviceEntry NetAdapterRegistry::deviceEntry(const std::string& keyPath) const
{
    NetDeviceEntry entry;
    entry.devicePath = keyPath;
    // A key that cannot be opened yields an entry that is not valid.
    if (!registry_.queryKey(kRoot, keyPath))
        return entry;

    std::string driverPath;
    switch (generation_) {
    case Generation::Windows9x:
        entry.description = text(keyPath, "DeviceDesc");
        entry.driverKey = text(keyPath, "Driver");
        entry.location = kMissing;
        entry.manufacturer = text(keyPath, "Mfg");
        driverPath = "SYSTEM\\CurrentControlSet\\Services\\Class\\" + entry.driverKey;
        break;
    case Generation::Nt4:
        entry.description = text(keyPath, "Description");
        entry.driverKey = text(keyPath, "ServiceName");
        entry.location = kMissing;
        entry.manufacturer = text(keyPath, "Manufacturer");
        entry.serviceName = text(keyPath, "ProductName");
        driverPath = "SYSTEM\\CurrentControlSet\\Services\\" + entry.driverKey;
        break;
    case Generation::Nt5:
    case Generation::Nt6:
        entry.description = text(keyPath, "DeviceDesc");
        entry.driverKey = text(keyPath, "Driver");
        entry.location = text(keyPath, "LocationInformation");
        entry.manufacturer = text(keyPath, "Mfg");
        entry.serviceName = text(keyPath, "Service");
        if (generation_ == Generation::Nt6) {
            // Nt6 values may start with an indirect reference, so only the plain name after it is
            // kept.
            entry.description = afterLastSemicolon(entry.description);
            entry.manufacturer = afterLastSemicolon(entry.manufacturer);
        }
        driverPath = "SYSTEM\\CurrentControlSet\\Control\\Class\\" + entry.driverKey;
        break;
    }

    entry.driver = driverEntry(driverPath);
    if (!entry.driver.valid) {
        // The partly filled driver data is discarded, and the entry stays invalid.
        entry.driver = NetDriverEntry{};
        return entry;
    }
    if (generation_ == Generation::Windows9x)
        entry.serviceName = text(entry.driver.driverPath + "\\NDIS", "LogDriverName");
    entry.valid = true;
    return entry;
}

NetDriverEntry NetAdapterRegistry::driverEntry(const std::string& keyPath) const
{
    NetDriverEntry driver;
    driver.driverPath = keyPath;
    if (!registry_.queryKey(kRoot, keyPath))
        return driver;

    if (generation_ == Generation::Nt4) {
        // The adapter instance's service is the driver's service name and one more character.
        const std::string servicePath = keyPath.substr(0, keyPath.empty() ? 0 : keyPath.size() - 1);
        if (!registry_.queryKey(kRoot, servicePath))
            return driver;
        driver.driverDescription = text(servicePath, "DisplayName");
        // The last path component is kept, "abc1" in the example above. With no backslash, rfind
        // gives npos, npos + 1 wraps to 0, and the whole path is kept.
        driver.adapterId = keyPath.substr(keyPath.rfind('\\') + 1);
        driver.driverPath = keyPath + "\\Parameters";
        driver.valid = true;
        return driver;
    }

    driver.driverDescription = text(keyPath, "DriverDesc");
    driver.infPath = text(keyPath, "InfPath");
    driver.infSection = text(keyPath, "InfSection");
    driver.provider = text(keyPath, "ProviderName");
    driver.driverDate = text(keyPath, "DriverDate");
    driver.driverVersion = text(keyPath, "DriverVersion");
    // On Windows9x the last four characters of the path are used, for example "0003" from
    // "...\\Net\\0003". A shorter path is kept whole.
    driver.adapterId = generation_ == Generation::Windows9x ? keyPath.substr(keyPath.size() < 4 ? 0 : keyPath.size() - 4)
                                                            : text(keyPath, "NetCfgInstanceId");
    driver.valid = true;
    return driver;
}

}  // namespace tavcor
