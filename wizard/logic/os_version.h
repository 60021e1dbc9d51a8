#pragma once

#include "platform/os_version.h"

// The operating-system version of the host, taken once, and the tests the wizard makes on it.
class COSVersion {
public:
    COSVersion();
    explicit COSVersion(platform::OsVersion version) : version_(version) {}

    bool isNT() const { return version_.family == platform::OsFamily::WindowsNT; }
    bool isXPFamily() const { return isNT() && version_.major > 4 && version_.minor != 0; }
    bool isVistaFamily() const { return isNT() && version_.major > 5; }

private:
    platform::OsVersion version_;
};
