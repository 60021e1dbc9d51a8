#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/result.h"

namespace platform {

// One dial-up entry with its saved dialling parameters.
struct PhoneBookEntry {
    std::string name;
    std::string deviceType;   // "PPPoE", "vpn", "modem", ...
    std::string phoneNumber;  // for a VPN entry, the server's name or address
    std::array<std::uint8_t, 4> ipAddress{};   // fixed IPv4 address, 0.0.0.0 when none
    std::array<std::uint8_t, 4> dnsAddress{};
    std::string userName;
    std::string password;
};

// The user's default dial-up phone book.
class PhoneBook {
public:
    virtual ~PhoneBook() = default;

    virtual Result<std::vector<std::string>> entryNames() const = 0;
    virtual Result<PhoneBookEntry> entry(const std::string& name) const = 0;
};

}  // namespace platform
