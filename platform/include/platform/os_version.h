#pragma once

namespace platform {

// The platform identifier of a Windows version query, which decides the code paths that
// differ between Windows generations.
enum class OsFamily {
    Win32s,     // 16-bit Windows with the 32-bit extension
    Windows9x,  // Windows 95, 98 and Me
    WindowsNT,  // NT 4, 2000, XP, Vista and later
    Other,
};

struct OsVersion {
    OsFamily family = OsFamily::Other;
    unsigned major = 0;
    unsigned minor = 0;
};

}  // namespace platform
