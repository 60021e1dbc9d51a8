#include <gtest/gtest.h>

#include <map>

#include "linux/desktop_proxy.h"

namespace {

using platform::DesktopProxy;

TEST(DesktopProxy, GsettingsPrintedValues)
{
    const struct {
        const char* printed;
        std::vector<std::string> values;
    } cases[] = {
        {"'manual'\n", {"manual"}},
        {"3128\n", {"3128"}},
        {"''\n", {""}},
        {"['localhost', '127.0.0.0/8', '::1']\n", {"localhost", "127.0.0.0/8", "::1"}},
        {"@as []\n", {}},
        {"['it\\'s', 'a,b']\n", {"it's", "a,b"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::gsettingsValues(c.printed), c.values) << c.printed;
}

// GNOME's settings and the environment, each as the desktop would give them, and what the
// browser's connection settings then say.
TEST(DesktopProxy, DesktopSettingsInTheBrowsersTerms)
{
    using Settings = std::map<std::string, std::string>;
    const struct {
        const char* name;
        std::optional<Settings> gsettings;  // "schema key" -> printed; nothing: no gsettings
        Settings environment;
        unsigned access;
        const char* server;
        const char* bypass;
        const char* autoConfig;
    } cases[] = {
        {"GNOME without a proxy", Settings{{"org.gnome.system.proxy mode", "'none'\n"}}, {{"http_proxy", "http://env:1/"}},
         platform::kAccessDirect, "", "", ""},
        {"GNOME with one proxy for all",
         Settings{{"org.gnome.system.proxy mode", "'manual'\n"},
                  {"org.gnome.system.proxy.http host", "'proxy.example'\n"},
                  {"org.gnome.system.proxy.http port", "3128\n"},
                  {"org.gnome.system.proxy.https host", "'proxy.example'\n"},
                  {"org.gnome.system.proxy.https port", "3128\n"},
                  {"org.gnome.system.proxy.ftp host", "'proxy.example'\n"},
                  {"org.gnome.system.proxy.ftp port", "3128\n"},
                  {"org.gnome.system.proxy.socks host", "''\n"},
                  {"org.gnome.system.proxy.socks port", "0\n"},
                  {"org.gnome.system.proxy ignore-hosts", "['localhost', '127.0.0.0/8', '::1', '*.corp.example']\n"}},
         {}, platform::kAccessNamedProxy, "proxy.example:3128", "*.corp.example;<local>", ""},
        {"GNOME with proxies per protocol",
         Settings{{"org.gnome.system.proxy mode", "'manual'\n"},
                  {"org.gnome.system.proxy.http host", "'web.example'\n"},
                  {"org.gnome.system.proxy.http port", "8080\n"},
                  {"org.gnome.system.proxy.socks host", "'socks.example'\n"},
                  {"org.gnome.system.proxy.socks port", "1080\n"},
                  {"org.gnome.system.proxy ignore-hosts", "@as []\n"}},
         {}, platform::kAccessNamedProxy, "http=web.example:8080;socks=socks.example:1080", "", ""},
        {"GNOME with a script",
         Settings{{"org.gnome.system.proxy mode", "'auto'\n"},
                  {"org.gnome.system.proxy autoconfig-url", "'http://wpad.example/wpad.dat'\n"}},
         {}, platform::kAccessDirect, "", "", "http://wpad.example/wpad.dat"},
        {"no gsettings: the environment", std::nullopt,
         {{"http_proxy", "http://user:secret@proxy.example:3128/"}, {"HTTPS_PROXY", "proxy.example:3128"},
          {"ftp_proxy", "proxy.example:3128"}, {"no_proxy", "localhost, .corp.example"}},
         platform::kAccessNamedProxy, "proxy.example:3128", ".corp.example;<local>", ""},
        {"no gsettings, all_proxy only", std::nullopt, {{"all_proxy", "socks5://gate.example:1080"}},
         platform::kAccessNamedProxy, "gate.example:1080", "", ""},
        {"nothing set anywhere", std::nullopt, {}, platform::kAccessDirect, "", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<DesktopProxy> proxy;
        if (c.gsettings) {
            proxy = platform::proxyFromGsettings([&](const std::string& schema, const std::string& key) -> std::optional<std::string> {
                const auto it = c.gsettings->find(schema + " " + key);
                return it == c.gsettings->end() ? std::nullopt : std::optional<std::string>(it->second);
            });
            ASSERT_TRUE(proxy.has_value());
        } else {
            proxy = platform::proxyFromEnvironment([&](const char* name) -> const char* {
                const auto it = c.environment.find(name);
                return it == c.environment.end() ? nullptr : it->second.c_str();
            });
        }
        EXPECT_EQ(platform::proxyServerText(*proxy), c.server);
        EXPECT_EQ(platform::proxyServerText(*proxy).empty(), c.access == platform::kAccessDirect);
        EXPECT_EQ(platform::proxyBypassText(*proxy), c.bypass);
        EXPECT_EQ(proxy->autoConfigUrl, c.autoConfig);
        // No password of a proxy address reaches the settings.
        EXPECT_EQ(platform::proxyServerText(*proxy).find("secret"), std::string::npos);
    }
    // A desktop whose gsettings knows no proxy schema falls back to the environment.
    EXPECT_FALSE(platform::proxyFromGsettings([](const std::string&, const std::string&) { return std::nullopt; }));
}

}  // namespace
