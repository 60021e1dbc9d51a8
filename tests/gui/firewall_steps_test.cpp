/*
 * Checks the pure helpers in firewall_steps: which firewall service name a Windows version maps
 * to, and the exact command strings built for the program and its library when the wizard starts
 * and exits. Each version row also goes through COSVersion, so its NT flag is checked alongside
 * the service lookup.
 */
#include <gtest/gtest.h>

#include "logic/firewall_steps.h"

using platform::OsFamily;

TEST(FirewallSteps, ServiceOfEachWindowsGeneration)
{
    // Each row pairs a version with the expected service, or null when serviceName must return an
    // empty optional, and the expected isNT answer.
    struct Case {
        platform::OsVersion version;
        const char* service;  // null: none
        bool nt;
    };
    const Case cases[] = {
        {{OsFamily::WindowsNT, 5, 1}, "SharedAccess", true},  // XP
        {{OsFamily::WindowsNT, 5, 2}, "SharedAccess", true},  // Server 2003
        {{OsFamily::WindowsNT, 6, 0}, "MpsSvc", true},        // Vista: minor 0 is not the XP family
        {{OsFamily::WindowsNT, 6, 1}, "SharedAccess", true},  // the XP test comes first
        {{OsFamily::WindowsNT, 5, 0}, nullptr, true},         // 2000
        {{OsFamily::WindowsNT, 4, 0}, nullptr, true},
        {{OsFamily::Windows9x, 4, 10}, nullptr, false},
    };
    for (const auto& c : cases) {
        const COSVersion version(c.version);
        const auto service = firewall_steps::serviceName(version);
        // The version is streamed into the failure message so that a failing row can be told apart
        // from the others.
        EXPECT_EQ(service.has_value(), c.service != nullptr) << c.version.major << "." << c.version.minor;
        // The value is read only when both sides have one, so a mismatch is reported once, by the
        // check above, and nothing empty is dereferenced.
        if (service && c.service) {
            EXPECT_EQ(*service, c.service);
        }
        EXPECT_EQ(version.isNT(), c.nt);
    }
}

TEST(FirewallSteps, CommandTexts)
{
    // Paths that contain a space show that each path is wrapped in double quotes inside the
    // command.
    EXPECT_EQ(firewall_steps::startCommands("/opt/w s/ostsetup", "/opt/w s/libvexo.so.1"),
              (std::vector<std::string>{
                  "netsh firewall add allowedprogram \"/opt/w s/ostsetup\" OSTWizard Enable",
                  "netsh firewall add allowedprogram \"/opt/w s/libvexo.so.1\" OSTlibrary Enable"}));
    // The exit list starts the named service first, then deletes the two allowed-program entries
    // in the order the paths are given.
    EXPECT_EQ(firewall_steps::exitCommands("MpsSvc", "/p/ostsetup", "/p/libvexo.so.1"),
              (std::vector<std::string>{"net start MpsSvc", "netsh firewall delete allowedprogram \"/p/ostsetup\"",
                                        "netsh firewall delete allowedprogram \"/p/libvexo.so.1\""}));
}
