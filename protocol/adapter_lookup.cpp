/*
 * Resolves an adapter key to the address and hardware address a service binds to, choosing the
 * method by host generation. On the NT family it searches the adapter list the System reports. On
 * Windows 9x it runs ipconfig /all through the command interpreter into a file in the working
 * directory, waits for that file, reads it and parses its adapter sections with parseIpconfigAll
 * and adapterFromIpconfig.
 */
#include "adapter_lookup.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/clock.h"
#include "platform/system.h"

namespace vexo {

namespace {

constexpr std::size_t kMaxIpconfigRecords = 10;
constexpr const char* kIpconfigFile = "GetMac.Tmp";

std::string trim(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

std::optional<MacAddress> macFromBytes(const std::vector<std::uint8_t>& bytes)
{
    if (bytes.size() != 6)
        return std::nullopt;
    MacAddress mac;
    std::copy(bytes.begin(), bytes.end(), mac.begin());
    return mac;
}

// "00-A0-C9-14-C8-29" (or with ':') as six bytes; a text with anything more names no adapter.
std::optional<MacAddress> macFromPhysicalAddress(const std::string& text)
{
    MacAddress mac{};
    // Six pairs and five separators make 17 characters. Hex digits sit at positions 0, 3, …, 15
    // and separators at 2, 5, …, 14, and each separator may be '-' or ':'.
    if (text.size() != 3 * mac.size() - 1)
        return std::nullopt;
    for (std::size_t k = 0; k < mac.size(); ++k) {
        const std::size_t pos = 3 * k;
        if (k != 0 && text[pos - 1] != '-' && text[pos - 1] != ':')
            return std::nullopt;
        if (!std::isxdigit(static_cast<unsigned char>(text[pos])) ||
            !std::isxdigit(static_cast<unsigned char>(text[pos + 1])))
            return std::nullopt;
        mac[k] = static_cast<std::uint8_t>(std::stoul(text.substr(pos, 2), nullptr, 16));
    }
    return mac;
}

std::optional<AdapterAddress> lookupNt(platform::System& system, const std::string& adapterKey)
{
    const auto adapters = system.adapters();
    if (!adapters)
        return std::nullopt;
    for (const auto& adapter : *adapters) {
        // The first Ethernet adapter with exactly that name decides: if its hardware address is
        // not six bytes, the lookup fails without looking further.
        if (adapter.type != platform::kAdapterTypeEthernet || adapter.name != adapterKey)
            continue;
        const auto mac = macFromBytes(adapter.hardwareAddress);
        if (!mac)
            return std::nullopt;
        AdapterAddress result;
        // An adapter with no address binds as 0.0.0.0.
        result.ipAddress = adapter.addresses.empty() ? std::string("0.0.0.0") : adapter.addresses.front().address;
        result.hardwareAddress = *mac;
        result.interfaceName = adapter.name;
        return result;
    }
    return std::nullopt;
}

std::optional<AdapterAddress> lookupLegacy(platform::System& system, const std::string& adapterKey)
{
    std::error_code ignored;
    // A stale output file is removed first, so an earlier run's text is not parsed as this one's.
    std::filesystem::remove(kIpconfigFile, ignored);
    if (!system.runHidden(std::string("command.com /C ipconfig /all >") + kIpconfigFile, {}))
        return std::nullopt;
    platform::sleepMs(10);

    std::ifstream file;
    // Polls up to 499 times, 10 ms apart, so the file has about five seconds to appear after the
    // command starts.
    for (int attempt = 0; attempt < 499 && !file.is_open(); ++attempt) {
        file.open(kIpconfigFile);
        if (!file.is_open())
            platform::sleepMs(10);
    }
    if (!file.is_open())
        return std::nullopt;

    std::stringstream text;
    text << file.rdbuf();
    // A read error is reported, but whatever was read is still parsed.
    if (file.bad())
        system.reportFileError(kIpconfigFile, errno);
    file.close();
    std::filesystem::remove(kIpconfigFile, ignored);

    return adapterFromIpconfig(text.str(), adapterKey);
}

}  // namespace

std::vector<IpconfigRecord> parseIpconfigAll(const std::string& text)
{
    std::vector<IpconfigRecord> records;
    std::istringstream in(text);
    std::string raw;
    while (std::getline(in, raw)) {
        const std::string line = trim(raw);
        if (line.empty())
            continue;
        // Each line containing "Ethernet adapter" opens a new record; at the eleventh such line
        // parsing stops, dropping that line and every line after it.
        if (line.find("Ethernet adapter") != std::string::npos) {
            if (records.size() == kMaxIpconfigRecords)
                break;
            records.emplace_back();
            continue;
        }
        // Lines before the first section are ignored.
        if (records.empty())
            continue;
        const auto colon = line.find(':');
        if (colon == std::string::npos)
            continue;
        // The value is whatever follows the first colon. Field names are matched by substring, and
        // a later line for the same field overwrites an earlier one.
        const std::string value = trim(line.substr(colon + 1));
        IpconfigRecord& record = records.back();
        if (line.find("Physical Address") != std::string::npos)
            record.physicalAddress = value;
        else if (line.find("IP Address") != std::string::npos)
            record.ipAddress = value;
        else if (line.find("Subnet Mask") != std::string::npos)
            record.subnetMask = value;
        else if (line.find("Description") != std::string::npos)
            record.description = value;
    }
    return records;
}

std::optional<AdapterAddress> adapterFromIpconfig(const std::string& text, const std::string& adapterKey)
{
    for (const auto& record : parseIpconfigAll(text)) {
        // The comparison is exact text, so case and separators must match ipconfig's own spelling;
        // interfaceName is left empty on success.
        if (record.physicalAddress != adapterKey)
            continue;
        if (record.ipAddress.empty())
            return std::nullopt;
        const auto mac = macFromPhysicalAddress(record.physicalAddress);
        if (!mac)
            return std::nullopt;
        return AdapterAddress{record.ipAddress, *mac, {}};
    }
    return std::nullopt;
}

std::optional<AdapterAddress> lookupAdapter(platform::System& system, const std::string& adapterKey)
{
    const platform::OsVersion version = system.osVersion();
    switch (version.family) {
    case platform::OsFamily::WindowsNT:
        // NT versions below 4 report no adapter.
        return version.major >= 4 ? lookupNt(system, adapterKey) : std::nullopt;
    case platform::OsFamily::Windows9x:
        return lookupLegacy(system, adapterKey);
    default:
        return std::nullopt;
    }
}

}  // namespace vexo
