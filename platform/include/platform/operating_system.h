#pragma once

#include <cstdint>
#include <filesystem>

#include "platform/os_version.h"

namespace platform {

// Version, language and folders of the host operating system.
class OperatingSystem {
public:
    virtual ~OperatingSystem() = default;

    virtual OsVersion version() const = 0;

    // The system default language identifier (1033 for US English).
    virtual std::uint16_t systemLanguage() const = 0;

    // The code page that 8-bit text of the host's programs is in (1252 for Western Europe).
    virtual unsigned ansiCodePage() const = 0;

    // Real folders: the host's programs write files there.
    virtual std::filesystem::path windowsDirectory() const = 0;
    virtual std::filesystem::path systemDirectory() const = 0;
};

}  // namespace platform
