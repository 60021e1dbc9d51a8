/*
 * Checks the NetworkManager settings helpers. withIpv4Config must replace only the IPv4 addressing
 * of a wired profile, ipv4ConfigOf must read that addressing back unchanged, and maskOfPrefix and
 * prefixOfMask must be exact inverses over every valid prefix.
 */
#include <gtest/gtest.h>

#include <QDBusArgument>

#include "linux/network_manager.h"

namespace {

using platform::nm::Ipv4Config;
using platform::nm::Settings;

// A wired profile as NetworkManager hands it out, with properties the addressing commands must
// leave alone.
Settings wiredProfile()
{
    Settings settings;
    settings[QStringLiteral("connection")] = {{QStringLiteral("id"), QStringLiteral("Wired connection 1")},
                                             {QStringLiteral("type"), QStringLiteral("802-3-ethernet")}};
    // The ipv4 section holds both the address-data list and the older addresses form, plus
    // may-fail and route-metric, so the tests can see which keys a rewrite drops and which it
    // keeps.
    settings[QStringLiteral("ipv4")] = {
        {QStringLiteral("method"), QStringLiteral("manual")},
        {QStringLiteral("address-data"),
         QVariant::fromValue(QList<QVariantMap>{{{QStringLiteral("address"), QStringLiteral("192.168.0.50")},
                                                 {QStringLiteral("prefix"), 24u}}})},
        {QStringLiteral("addresses"), QVariant::fromValue(QList<QList<uint>>{{0x3200a8c0u, 24u, 0x0100a8c0u}})},
        {QStringLiteral("gateway"), QStringLiteral("192.168.0.1")},
        {QStringLiteral("may-fail"), false},
        {QStringLiteral("route-metric"), qlonglong{50}},
    };
    return settings;
}

TEST(NetworkManagerSettings, AddressingReplacedAndTheRestKept)
{
    const struct {
        const char* name;
        Ipv4Config config;
    } cases[] = {
        {"automatic", {true, {}, "", {}}},
        {"automatic with name servers of its own", {true, {}, "", {"198.51.100.53", "198.51.100.54"}}},
        {"fixed with a gateway", {false, {{"192.168.1.100", "255.255.255.0"}}, "192.168.1.1", {"192.168.1.1"}}},
        {"fixed without a gateway", {false, {{"10.1.2.3", "255.0.0.0"}}, "", {}}},
        {"fixed on a host route", {false, {{"203.0.113.9", "255.255.255.255"}}, "", {}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case rewrites a fresh profile and must read back exactly the Ipv4Config it was
        // given.
        const Settings changed = platform::nm::withIpv4Config(wiredProfile(), c.config);
        EXPECT_EQ(platform::nm::ipv4ConfigOf(changed), c.config);
        const QVariantMap ipv4 = changed.value(QStringLiteral("ipv4"));
        EXPECT_FALSE(ipv4.contains(QStringLiteral("addresses"))) << "the older form would contradict the new one";
        EXPECT_EQ(ipv4.value(QStringLiteral("may-fail")), QVariant(false));
        EXPECT_EQ(ipv4.value(QStringLiteral("route-metric")), QVariant(qlonglong{50}));
        EXPECT_EQ(ipv4.value(QStringLiteral("ignore-auto-dns")).toBool(), c.config.automatic && !c.config.dns.empty());
        EXPECT_EQ(changed.value(QStringLiteral("connection")), wiredProfile().value(QStringLiteral("connection")));
    }
}

TEST(NetworkManagerSettings, NameServersInNetworkOrder)
{
    const Settings changed = platform::nm::withIpv4Config(wiredProfile(), {true, {}, "", {"192.0.2.53"}});
    const auto dns = changed.value(QStringLiteral("ipv4")).value(QStringLiteral("dns")).value<QList<uint>>();
    ASSERT_EQ(dns.size(), 1);
    const auto* bytes = reinterpret_cast<const unsigned char*>(&dns.front());
    EXPECT_EQ((std::vector<int>{bytes[0], bytes[1], bytes[2], bytes[3]}), (std::vector<int>{192, 0, 2, 53}));
}

TEST(NetworkManagerSettings, MasksAndPrefixes)
{
    // Every prefix from 0 to 32 must survive a trip through its mask. A mask with a gap in its
    // ones, or text that is no address, yields no prefix.
    for (unsigned prefix = 0; prefix <= 32; ++prefix)
        EXPECT_EQ(platform::nm::prefixOfMask(platform::nm::maskOfPrefix(prefix)), prefix);
    EXPECT_FALSE(platform::nm::prefixOfMask("255.0.255.0"));
    EXPECT_FALSE(platform::nm::prefixOfMask("not a mask"));
}

}  // namespace
