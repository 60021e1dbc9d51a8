// The report of "ipconfig /all" on Windows 95, 98 and Me, as the adapter lookup of libVEXO reads
// it to find the adapter with a given physical address.
//
// Input: the report's text.
//
// What must hold: at most ten adapters, each field its line's text after the first ':', trimmed,
// on one line; the records written out as a report of the same form read back the same, unless a
// field's own text holds one of the labels; looking an adapter up by its physical address finds
// the first adapter with that text, with its IP address, and a hardware address that the text
// spells exactly, six two-digit hexadecimal pairs and nothing else.

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "adapter_lookup.h"
#include "fuzz_check.h"

namespace {

const char* const kLabels[] = {"Physical Address", "IP Address", "Subnet Mask", "Description"};

bool trimmedLine(const std::string& field)
{
    const std::string blanks = " \t\r\n";
    return field.find('\n') == std::string::npos &&
           (field.empty() || (blanks.find(field.front()) == std::string::npos && blanks.find(field.back()) == std::string::npos));
}

bool holdsALabel(const vexo::IpconfigRecord& record)
{
    for (const std::string& field : {record.description, record.physicalAddress, record.ipAddress, record.subnetMask})
        for (const char* label : kLabels)
            if (field.find(label) != std::string::npos)
                return true;
    return false;
}

std::string report(const std::vector<vexo::IpconfigRecord>& records)
{
    std::string text = "\r\nWindows 98 IP Configuration\r\n\r\n";
    for (std::size_t k = 0; k < records.size(); ++k) {
        const auto& r = records[k];
        text += std::to_string(k) + " Ethernet adapter :\r\n\r\n";
        text += "        Description . . . . . . . . : " + r.description + "\r\n";
        text += "        Physical Address. . . . . . : " + r.physicalAddress + "\r\n";
        text += "        IP Address. . . . . . . . . : " + r.ipAddress + "\r\n";
        text += "        Subnet Mask . . . . . . . . : " + r.subnetMask + "\r\n\r\n";
    }
    return text;
}

bool sameRecords(const std::vector<vexo::IpconfigRecord>& a, const std::vector<vexo::IpconfigRecord>& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t k = 0; k < a.size(); ++k)
        if (a[k].description != b[k].description || a[k].physicalAddress != b[k].physicalAddress ||
            a[k].ipAddress != b[k].ipAddress || a[k].subnetMask != b[k].subnetMask)
            return false;
    return true;
}

// Six two-digit hexadecimal pairs separated by '-' (or ':'), and nothing else.
std::optional<vexo::MacAddress> macSpelledBy(const std::string& text)
{
    if (text.size() != 17)
        return std::nullopt;
    vexo::MacAddress mac{};
    for (std::size_t k = 0; k < 6; ++k) {
        const char* pair = text.c_str() + 3 * k;
        if (!std::isxdigit(static_cast<unsigned char>(pair[0])) || !std::isxdigit(static_cast<unsigned char>(pair[1])))
            return std::nullopt;
        if (k < 5 && pair[2] != '-' && pair[2] != ':')
            return std::nullopt;
        mac[k] = static_cast<std::uint8_t>(std::stoul(std::string(pair, 2), nullptr, 16));
    }
    return mac;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const auto records = vexo::parseIpconfigAll(text);
    FUZZ_CHECK(records.size() <= 10);
    bool labelled = false;
    for (const auto& r : records) {
        for (const std::string& field : {r.description, r.physicalAddress, r.ipAddress, r.subnetMask})
            FUZZ_CHECK(trimmedLine(field) && field.find("Ethernet adapter") == std::string::npos);
        labelled = labelled || holdsALabel(r);
    }
    if (!labelled)
        FUZZ_CHECK(sameRecords(vexo::parseIpconfigAll(report(records)), records));

    for (const auto& r : records) {
        const vexo::IpconfigRecord* first = nullptr;
        for (const auto& candidate : records)
            if (first == nullptr && candidate.physicalAddress == r.physicalAddress)
                first = &candidate;
        const auto found = vexo::adapterFromIpconfig(text, r.physicalAddress);
        const auto mac = macSpelledBy(r.physicalAddress);
        FUZZ_CHECK(found.has_value() == (mac.has_value() && !first->ipAddress.empty()));
        if (found)
            FUZZ_CHECK(found->ipAddress == first->ipAddress && found->hardwareAddress == *mac);
    }
    return 0;
}
