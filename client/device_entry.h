#pragma once

#include <array>
#include <cstdint>
#include <string>

// One device found by a discovery.
struct DeviceEntry {
    std::string groups;                     // decimal text of every group byte, no separator ("101112")
    std::array<std::uint8_t, 6> mac{};
    std::array<std::uint8_t, 4> ipAddress{};  // first octet first
    std::string name;
    std::string adapter;  // the PC's adapter the answer came in on; empty when not tied to one
};
