#pragma once

#include "platform/os_version.h"

namespace tavcor {

// What the library's code paths need to know of the host's Windows generation.
struct HostGeneration {
    bool ntFamily = false;
    bool windows98 = false;
    bool windowsMe = false;
    // netsh can be told to write what it carried out into a file (not on 5.0 and 6.0).
    bool scriptOutput = false;

    static HostGeneration of(const platform::OsVersion& version)
    {
        HostGeneration g;
        g.ntFamily = version.family == platform::OsFamily::WindowsNT;
        g.windows98 = !g.ntFamily && version.minor == 10;
        g.windowsMe = !g.ntFamily && version.minor == 90;
        g.scriptOutput = g.ntFamily && version.major >= 5 && version.minor >= 1;
        return g;
    }

    bool legacy() const { return windows98 || windowsMe; }
};

}  // namespace tavcor
