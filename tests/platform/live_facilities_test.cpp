#include <gtest/gtest.h>

#include "linux/live_facilities.h"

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
