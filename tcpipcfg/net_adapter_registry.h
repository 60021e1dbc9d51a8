#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/os_version.h"
#include "platform/registry.h"

namespace tavcor {

// Walks a registry tree depth first: the values of a key, then each subkey in turn. Reports go to
// the visitors (flag 1: values, flag 2: subkey names); a visitor answering false stops the walk,
// which then fails, as does a key that cannot be queried.
inline constexpr unsigned kReportValues = 1;
inline constexpr unsigned kReportSubkeys = 2;
using RegistryValueVisitor =
    std::function<bool(const std::string& keyPath, const platform::RegistryValue& value, int depth)>;
using RegistrySubkeyVisitor = std::function<bool(const std::string& keyPath, const std::string& name, int depth)>;
bool walkRegistry(const platform::Registry& registry, platform::RegistryRoot root, const std::string& startPath,
                  unsigned flags, const RegistryValueVisitor& onValue, const RegistrySubkeyVisitor& onSubkey = {});

// What a network adapter's driver key says. Missing values read "N/A".
struct NetDriverEntry {
    bool valid = false;
    std::string driverPath;
    std::string driverDescription;
    std::string infPath;
    std::string infSection;
    std::string adapterId;  // the name by which the rest of the system addresses the adapter
    std::string provider;
    std::string driverDate;
    std::string driverVersion;
};

// What a network adapter's device key says, with its driver record.
struct NetDeviceEntry {
    bool valid = false;
    std::string devicePath;
    std::string description;
    std::string driverKey;
    std::string location;
    std::string manufacturer;
    std::string serviceName;
    NetDriverEntry driver;
};

// Every network adapter the registry knows, on each Windows generation's registry layout.
class NetAdapterRegistry {
public:
    NetAdapterRegistry(const platform::Registry& registry, platform::OsVersion version);

    // Runs the enumeration, replacing what an earlier run found.
    void enumerate();

    std::size_t count() const { return entries_.size(); }
    const NetDeviceEntry& entry(std::size_t index) const { return entries_.at(index); }
    std::optional<std::string> devicePath(std::size_t index) const;
    std::optional<std::string> adapterId(std::size_t index) const;

private:
    enum class Generation { Windows9x, Nt4, Nt5, Nt6 };

    NetDeviceEntry deviceEntry(const std::string& keyPath) const;
    NetDriverEntry driverEntry(const std::string& keyPath) const;
    std::string text(const std::string& keyPath, const std::string& name) const;

    const platform::Registry& registry_;
    Generation generation_;
    std::vector<NetDeviceEntry> entries_;
};

}  // namespace tavcor
