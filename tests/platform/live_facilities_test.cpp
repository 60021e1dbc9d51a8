#include <gtest/gtest.h>

#include <cerrno>

#include "host_program_traps.h"
#include "linux/live_facilities.h"
#include "linux/live_system.h"

TEST(LiveOperatingSystem, LocaleGivesTheLanguageAndCodePageOfAPcSetUpForIt)
{
    const struct {
        const char* locale;
        std::uint16_t language;
        unsigned codePage;
    } cases[] = {
        {"de_DE.UTF-8", 1031, 1252}, {"de", 1031, 1252},          {"pl_PL.UTF-8", 1045, 1250}, {"zh_TW.UTF-8", 1028, 950},
        {"zh_CN.UTF-8", 2052, 936},  {"pt_PT@euro", 2070, 1252},  {"el_GR", 1032, 1253},       {"en_GB.UTF-8", 1033, 1252},
        {"C", 1033, 1252},           {"", 1033, 1252},            {"dex_XX", 1033, 1252},      {"ja_JP.eucJP", 1041, 932},
    };
    for (const auto& c : cases) {
        const auto result = platform::languageOfLocale(c.locale);
        EXPECT_EQ(result.language, c.language) << c.locale;
        EXPECT_EQ(result.ansiCodePage, c.codePage) << c.locale;
    }
}

TEST(LiveNetwork, ResolverConfigurationGivesIpv4NameServersAndTheFirstDomain)
{
    const auto config = platform::parseResolvConf("# generated\n"
                                                  "search lan example.net\n"
                                                  "nameserver 192.168.1.1\n"
                                                  "nameserver fe80::1\n"
                                                  "  nameserver   10.0.0.53  \n"
                                                  "; nameserver 1.2.3.4\n"
                                                  "domain other\n"
                                                  "nameserver\n");
    EXPECT_EQ(config.nameServers, (std::vector<std::string>{"192.168.1.1", "10.0.0.53"}));
    EXPECT_EQ(config.domain, "lan");
}

TEST(LiveShell, WindowsProgramsAreNotFoundOrRunAsTheirLinuxMeaningAndNothingGoesThroughAShell)
{
    // Every program these command lines could reach, a shell included.
    HostProgramTraps traps({"netsh", "net", "command", "cmd", "ipconfig", "ping", "sh", "bash", "record"});
    platform::LiveSystem live;
    const char* windowsCommands[] = {
        "netsh firewall add allowedprogram \"C:\\Program Files\\Setup\\ostsetup.exe\" OSTWizard Enable",
        "net start SharedAccess",
        "command.com /C ipconfig /all >GetMac.Tmp",
        "cmd /c ipconfig",
        "ipconfig /all",
        "ping -t 192.0.2.1",
        "C:\\WINDOWS\\system32\\NETSH.EXE exec USER.SCP",
        "netsh.exe exec USER.SCP",
    };
    for (const char* command : windowsCommands) {
        errno = 0;
        EXPECT_FALSE(live.runHidden(command, traps.folder().string())) << command;
        EXPECT_EQ(errno, ENOENT) << command;
    }
    // The wake-up ping sends its echoes and ends, as Windows' does.
    EXPECT_TRUE(live.runHidden("ping -n 4 -w 1000 192.0.2.1", traps.folder().string()));
    EXPECT_EQ(traps.argumentsOf("ping"), (std::vector<std::string>{"-c", "4", "-W", "1", "-q", "192.0.2.1"}));
    // A program this host has starts directly: what a shell would take apart reaches it whole.
    EXPECT_TRUE(live.runHidden("record a;b c>d $HOME", traps.folder().string()));
    EXPECT_EQ(traps.argumentsOf("record"), (std::vector<std::string>{"a;b", "c>d", "$HOME"}));
    for (const auto& name : traps.names())
        EXPECT_TRUE(name == "record" || name == "ping" || !traps.ran(name)) << name << " was started";
}
