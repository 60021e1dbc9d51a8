// The checks of the settings pages (static IP, accounts, wireless) and what the pages take from
// the router's answers, without a window.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <map>

#include "logic/account_rules.h"
#include "logic/address_rules.h"
#include "logic/router_readings.h"
#include "logic/wireless_rules.h"

using address_rules::FieldKind;
using address_rules::FieldWarning;
using address_rules::Octets;

namespace {

std::uint32_t asNumber(const Octets& o)
{
    return static_cast<std::uint32_t>(o[0]) << 24 | static_cast<std::uint32_t>(o[1]) << 16 |
           static_cast<std::uint32_t>(o[2]) << 8 | static_cast<std::uint32_t>(o[3]);
}

}  // namespace

TEST(SubnetMaskRule, NamedMasks)
{
    struct Case {
        Octets mask;
        bool valid;
    };
    const Case cases[] = {
        {{255, 255, 255, 252}, true},  {{255, 255, 254, 0}, true},   {{128, 0, 0, 0}, true},
        {{255, 255, 255, 0}, true},    {{255, 0, 0, 0}, true},       {{255, 254, 0, 0}, true},
        {{255, 255, 255, 254}, false}, {{255, 255, 255, 255}, false}, {{255, 0, 255, 0}, false},
        {{0, 0, 0, 0}, false},         {{255, 255, 0, 1}, false},     {{0, 255, 255, 255}, false},
        {{255, 255, 128, 128}, false}, {{254, 255, 0, 0}, false},     {{255, 1, 0, 0}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(address_rules::subnetMaskValid(c.mask), c.valid)
            << c.mask[0] << '.' << c.mask[1] << '.' << c.mask[2] << '.' << c.mask[3];
}

// Every mask made of typical byte values: valid exactly when its ones are contiguous from the
// top and there are 1 to 30 of them.
TEST(SubnetMaskRule, ContiguousMasksOfOneToThirtyBits)
{
    // Every prefix byte from 128 to 255 plus 0 is listed, so each of the 32 prefix lengths can be
    // built; 1 and 127 add masks whose ones are not contiguous.
    const int bytes[] = {0, 1, 127, 128, 192, 224, 240, 248, 252, 254, 255};
    int valid = 0;
    for (int a : bytes)
        for (int b : bytes)
            for (int c : bytes)
                for (int d : bytes) {
                    const Octets mask{a, b, c, d};
                    const std::uint32_t m = asNumber(mask);
                    // The inverse of a contiguous mask is a run of low ones, and adding 1 to it
                    // gives a single bit with nothing in common: 0xFFFFFF00 gives 0xFF & 0x100 =
                    // 0, but 0xFF00FF00 gives 0x00FF00FF & 0x00FF0100 = 0x00FF0000.
                    const std::uint32_t inverse = ~m;
                    // For mask 0 the inverse is 0xFFFFFFFF, adding 1 wraps to 0 and the test reads
                    // as contiguous, so the bit count is what rules it out.
                    const bool contiguous = (inverse & (inverse + 1)) == 0;
                    const int bits = std::popcount(m);
                    const bool expected = contiguous && bits >= 1 && bits <= 30;
                    valid += expected ? 1 : 0;
                    // Of the 11^4 = 14641 combinations, ASSERT stops at the first mismatch instead
                    // of reporting thousands.
                    ASSERT_EQ(address_rules::subnetMaskValid(mask), expected) << a << '.' << b << '.' << c << '.' << d;
                }
    // Each prefix length from 1 to 30 is built from the listed bytes in exactly one way, so
    // exactly 30 combinations are valid.
    EXPECT_EQ(valid, 30);
}

TEST(SubnetMaskAutoFill, ByTheFirstOctet)
{
    const std::optional<Octets> a = Octets{255, 0, 0, 0}, b = Octets{255, 255, 0, 0}, c = Octets{255, 255, 255, 0};
    const std::pair<int, std::optional<Octets>> cases[] = {
        {0, a},   {10, a},  {126, a}, {127, std::nullopt}, {128, b}, {172, b},
        {191, b}, {192, c}, {223, c}, {255, c},
    };
    for (const auto& [first, mask] : cases)
        EXPECT_EQ(address_rules::autoFilledMask(first), mask) << first;
}

// recorded holds what was typed and current holds what the field shows after the control adjusted
// it. An address's first field is pulled into 1..223 (230 to 223, 0 to 1) and gets its own
// warning, while other fields are capped at 255. A value that only got shorter, such as 255
// becoming 25, draws no warning. Loopback is reported only for 127 in an address's first field. A
// mask's first field is capped at 255 like the rest.
TEST(AddressFieldCheck, WhatTheUserIsToldAboutACorrectedField)
{
    struct Case {
        const char* name;
        FieldKind kind;
        Octets recorded;
        Octets current;
        FieldWarning warning;
    };
    const FieldKind address = FieldKind::Address, mask = FieldKind::SubnetMask;
    // In "the last changed field counts" the first and fourth fields were both adjusted, and the
    // fourth field's 0-to-255 warning is expected rather than the first field's 1-to-223 one.
    const Case cases[] = {
        {"first field above 223", address, {230, 0, 0, 0}, {223, 0, 0, 0}, FieldWarning::Outside1To223},
        {"first field 0", address, {0, 0, 0, 0}, {1, 0, 0, 0}, FieldWarning::Outside1To223},
        {"third field above 255", address, {10, 0, 256, 0}, {10, 0, 255, 0}, FieldWarning::Outside0To255},
        {"second field above 255", address, {10, 300, 0, 0}, {10, 255, 0, 0}, FieldWarning::Outside0To255},
        {"the last changed field counts", address, {300, 0, 0, 300}, {223, 0, 0, 255}, FieldWarning::Outside0To255},
        {"a digit taken off", address, {10, 0, 255, 0}, {10, 0, 25, 0}, FieldWarning::None},
        {"a digit taken off the first", address, {230, 0, 0, 0}, {23, 0, 0, 0}, FieldWarning::None},
        {"a digit taken off after a first-field correction", address, {230, 0, 0, 255}, {223, 0, 0, 25},
         FieldWarning::None},
        {"nothing corrected", address, {10, 0, 0, 1}, {10, 0, 0, 1}, FieldWarning::None},
        {"loopback", address, {127, 0, 0, 0}, {127, 0, 0, 0}, FieldWarning::Loopback},
        {"loopback only in the first field", address, {10, 127, 0, 0}, {10, 127, 0, 0}, FieldWarning::None},
        {"mask: first field above 255", mask, {256, 0, 0, 0}, {255, 0, 0, 0}, FieldWarning::Outside0To255},
        {"mask: fourth field", mask, {255, 255, 255, 999}, {255, 255, 255, 255}, FieldWarning::Outside0To255},
        {"mask: a digit taken off", mask, {255, 0, 0, 0}, {25, 0, 0, 0}, FieldWarning::None},
        {"mask: 127 is no loopback", mask, {127, 0, 0, 0}, {127, 0, 0, 0}, FieldWarning::None},
    };
    for (const Case& c : cases)
        EXPECT_EQ(address_rules::fieldCheck(c.kind, c.recorded, c.current), c.warning) << c.name;

    // Each warning names a string-table key for its message; None has an empty key, so there is
    // nothing to show.
    EXPECT_EQ(address_rules::messageKey(FieldWarning::Outside1To223), QStringLiteral("IDS_IP_WARNING_MSG1"));
    EXPECT_EQ(address_rules::messageKey(FieldWarning::Outside0To255), QStringLiteral("IDS_IP_WARNING_MSG2"));
    EXPECT_EQ(address_rules::messageKey(FieldWarning::Loopback), QStringLiteral("IDS_IP_WARNING_MSG3"));
    EXPECT_TRUE(address_rules::messageKey(FieldWarning::None).isEmpty());
}

// Any non-digit separates the runs, so "1a2b3c4" reads as 1.2.3.4. Exactly four runs are needed:
// "vpn2.example.net" has one and "1.2.3.4.5" has five. 300 is expected to come out as 44, its low
// eight bits (300 - 256), and a long run of leading zeros still gives 1.
TEST(VpnServerText, FourRunsOfDigitsOrNothing)
{
    const std::pair<const char*, std::optional<Octets>> cases[] = {
        {"203.0.113.7", Octets{203, 0, 113, 7}},
        {" 10 . 1 . 2 . 3 ", Octets{10, 1, 2, 3}},
        {"server 10.0.0.1", Octets{10, 0, 0, 1}},
        {"1a2b3c4", Octets{1, 2, 3, 4}},
        {"10.0.0.300", Octets{10, 0, 0, 44}},
        {"10.0.0.00000000000000000000001", Octets{10, 0, 0, 1}},
        {"vpn.example.net", std::nullopt},
        {"vpn2.example.net", std::nullopt},
        {"10.0.0", std::nullopt},
        {"1.2.3.4.5", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [text, octets] : cases)
        EXPECT_EQ(address_rules::fourNumbers(QString::fromLatin1(text)), octets) << text;
}

// Empty fields are reported before a password mismatch. Passwords are compared exactly, so case
// and a trailing space both count as differences. A field holding only a space counts as filled.
TEST(AccountRules, EmptyFieldsBeforeMismatchingPasswords)
{
    using account_rules::AccountProblem;
    struct Case {
        const char* user;
        const char* password;
        const char* again;
        AccountProblem problem;
    };
    const Case cases[] = {
        {"", "pw", "pw", AccountProblem::FieldEmpty},
        {"jane", "", "", AccountProblem::FieldEmpty},
        {"jane", "pw", "", AccountProblem::FieldEmpty},
        {"jane", "Secret", "secret", AccountProblem::PasswordMismatch},
        {"jane", "pw", "pw ", AccountProblem::PasswordMismatch},
        {"jane", "pw", "pw", AccountProblem::None},
        {" ", " ", " ", AccountProblem::None},
    };
    for (const Case& c : cases) {
        // The same three texts go to both checks, so the plain account rule and the BigPond rule
        // with a login server given must agree on every case.
        const QString user = QString::fromLatin1(c.user), password = QString::fromLatin1(c.password),
                      again = QString::fromLatin1(c.again);
        EXPECT_EQ(account_rules::checkAccount(user, password, again), c.problem) << c.user << '/' << c.password;
        // BigPond with a login server decides the same.
        EXPECT_EQ(account_rules::checkBigPondAccount(user, password, again, QStringLiteral("x")), c.problem);
    }
    // Without a login server the fields are incomplete, whatever the passwords.
    EXPECT_EQ(account_rules::checkBigPondAccount(QStringLiteral("jane"), QStringLiteral("a"), QStringLiteral("b"), {}),
              AccountProblem::FieldEmpty);
    // These message keys are the same ones the wireless page uses for an empty field.
    EXPECT_EQ(account_rules::messageKey(AccountProblem::FieldEmpty), QStringLiteral("IDS_STRING_FIELD_EMPTY"));
    EXPECT_EQ(account_rules::messageKey(AccountProblem::PasswordMismatch), QStringLiteral("IDS_STRING_PW_DISMATCH"));
}

TEST(WirelessRules, ChannelsByCountry)
{
    // Only the US and TW codes give 11 channels, matched in any letter case; every other code, the
    // empty one included, gives 13.
    for (const auto& [code, count] : {std::pair{"US", 11}, {"tw", 11}, {"Us", 11}, {"DE", 13}, {"FR", 13}, {"", 13}})
        EXPECT_EQ(wireless_rules::channelCount(QString::fromLatin1(code)), count) << code;
}

TEST(WirelessRules, KeysAtTheirLimits)
{
    using namespace wireless_rules;
    // hex64 is built to be exactly 64 hex digits, and the ASSERT stops the test if the literal is
    // ever changed to another length.
    const QString hex64 = QStringLiteral("0123456789abcdefABCDEF0123456789abcdefABCDEF0123456789abcdef0123");
    ASSERT_EQ(hex64.size(), 64);
    QString oneNonHex = hex64;
    // One character at the same place is replaced in each copy, a non-hex letter here and a space
    // below, so the two keys differ from hex64 in that character only.
    oneNonHex[20] = QLatin1Char('g');
    QString spaceInHex = hex64;
    spaceInHex[20] = QLatin1Char(' ');
    const QString name = QStringLiteral("Home");
    struct Case {
        const char* what;
        int mode;
        QString name;
        QString key;
        WirelessProblem problem;
    };
    // The name is checked before the key. The open mode accepts any key. WEP 64 accepts exactly 5
    // characters and rejects 10 hex digits. Both PSK modes accept 8 to 63 characters. At 64
    // characters the 'g' copy is rejected while the copy with a space is accepted, and 65
    // characters are always rejected.
    const Case cases[] = {
        {"open, no name", kDisabled, {}, {}, WirelessProblem::NameEmpty},
        {"name before key", kWep64, {}, QStringLiteral("12345"), WirelessProblem::NameEmpty},
        {"open, any key", kDisabled, name, QStringLiteral("x"), WirelessProblem::None},
        {"WEP 0", kWep64, name, {}, WirelessProblem::WepKey},
        {"WEP 4", kWep64, name, QStringLiteral("home"), WirelessProblem::WepKey},
        {"WEP 5", kWep64, name, QStringLiteral("home1"), WirelessProblem::None},
        {"WEP 6", kWep64, name, QStringLiteral("home12"), WirelessProblem::WepKey},
        {"WEP 10 hex", kWep64, name, QStringLiteral("0123456789"), WirelessProblem::WepKey},
        {"WPA 7", kWpaPsk, name, QString(7, QLatin1Char('p')), WirelessProblem::Passphrase},
        {"WPA 8", kWpaPsk, name, QString(8, QLatin1Char('p')), WirelessProblem::None},
        {"WPA 63", kWpaPsk, name, QString(63, QLatin1Char('p')), WirelessProblem::None},
        {"WPA 64 hex", kWpaPsk, name, hex64, WirelessProblem::None},
        {"WPA 64, one not hex", kWpaPsk, name, oneNonHex, WirelessProblem::Passphrase},
        {"WPA 64 with a space", kWpaPsk, name, spaceInHex, WirelessProblem::None},
        {"WPA 65", kWpaPsk, name, hex64 + QLatin1Char('0'), WirelessProblem::Passphrase},
        {"WPA2 7", kWpa2Psk, name, QString(7, QLatin1Char('p')), WirelessProblem::Passphrase},
        {"WPA2 8", kWpa2Psk, name, QString(8, QLatin1Char('p')), WirelessProblem::None},
        {"WPA2 64, one not hex", kWpa2Psk, name, oneNonHex, WirelessProblem::Passphrase},
    };
    for (const Case& c : cases)
        EXPECT_EQ(checkWireless(c.mode, c.name, c.key), c.problem) << c.what;

    // keyLimit gives 0 for the open mode, 5 for WEP 64 and 63 for both PSK modes.
    EXPECT_EQ(keyLimit(kDisabled), 0);
    EXPECT_EQ(keyLimit(kWep64), 5);
    EXPECT_EQ(keyLimit(kWpaPsk), 63);
    EXPECT_EQ(keyLimit(kWpa2Psk), 63);
    EXPECT_EQ(messageKey(WirelessProblem::NameEmpty), QStringLiteral("IDS_STRING_FIELD_EMPTY"));
    EXPECT_EQ(messageKey(WirelessProblem::WepKey), QStringLiteral("IDS_STRING_WEP_10_HEX"));
    EXPECT_EQ(messageKey(WirelessProblem::Passphrase), QStringLiteral("IDS_STRING_PASSPHRASE_LENGTH"));
}

TEST(RouterReadings, StaticAddresses)
{
    WizardSettings settings;
    settings.secondaryDns = QStringLiteral("198.51.100.54");
    router_readings::applyStaticReading({"11.1.4", "203.0.113.10", "11.1.5", "255.255.255.0", "11.1.6", "203.0.113.1",
                                         "11.1.7", "0.0.0.0", "11.1.9", "ignored"},
                                        settings);
    EXPECT_EQ(settings.staticIpAddress, QStringLiteral("203.0.113.10"));
    EXPECT_EQ(settings.staticSubnetMask, QStringLiteral("255.255.255.0"));
    EXPECT_EQ(settings.staticGateway, QStringLiteral("203.0.113.1"));
    EXPECT_EQ(settings.primaryDns, QStringLiteral("0.0.0.0"));
    EXPECT_EQ(settings.secondaryDns, QStringLiteral("198.51.100.54"));  // not in the answer

    // No answer, or one cut short of its value: nothing changes.
    const WizardSettings before = settings;
    router_readings::applyStaticReading({}, settings);
    router_readings::applyStaticReading({"11.1.4"}, settings);
    EXPECT_EQ(settings.staticIpAddress, before.staticIpAddress);
}

TEST(RouterReadings, WirelessModeChannelAndKey)
{
    using Values = std::map<std::string, std::string>;
    // The router's answer in request order, every attribute given.
    auto answer = [](const Values& changes) {
        // Default answer: WEP (kind 0 with 12.3.2.2.1 set to 1), channel 6, automatic channel off,
        // WEP key "home1" and a WPA passphrase. Each case overrides only what it changes.
        Values values{{"12.3.1.5", "Tarvex"},   {"12.3.1.7", "6"},   {"12.3.1.9", "0"},    {"12.3.2.1", "0"},
                      {"12.3.2.2.1", "1"},       {"12.3.2.2.2", "1"}, {"12.3.2.2.3", "0"},  {"12.3.2.2.4", "64"},
                      {"12.3.2.2.5", "home1"},   {"12.3.2.4.1", "0"}, {"12.3.2.4.2", "a long passphrase"}};
        for (const auto& [id, value] : changes)
            values[id] = value;
        std::vector<std::string> list;
        // The list follows the order of kWirelessIds. operator[] gives an empty value for any id
        // there that has no default.
        for (const char* id : router_readings::kWirelessIds) {
            list.emplace_back(id);
            list.push_back(values[id]);
        }
        return list;
    };
    struct Case {
        const char* what;
        Values changes;
        const char* channel;
        const char* mode;
        const char* key;
    };
    // Kind 0 or 2 with the WEP flag set gives mode 1 with the WEP key. Kind 0 with the flag
    // cleared gives open mode 0 and leaves the key. Kind 4 gives mode 2 and kind 6 gives mode 3,
    // both with the passphrase even when it is empty. An automatic channel reads as channel "0".
    // With kind 9 the preset mode "2" stays, and the passphrase is still expected as the key.
    const Case cases[] = {
        {"WEP", {}, "6", "1", "home1"},
        {"automatic channel", {{"12.3.1.9", "1"}}, "0", "1", "home1"},
        {"channel 11", {{"12.3.1.7", "11"}}, "11", "1", "home1"},
        {"open", {{"12.3.2.2.1", "0"}}, "6", "0", "before"},
        {"WEP kind 2", {{"12.3.2.1", "2"}}, "6", "1", "home1"},
        {"WPA-PSK", {{"12.3.2.1", "4"}, {"12.3.2.2.1", "0"}}, "6", "2", "a long passphrase"},
        {"WPA2-PSK", {{"12.3.2.1", "6"}, {"12.3.2.2.1", "0"}}, "6", "3", "a long passphrase"},
        {"WPA2-PSK without a pass phrase", {{"12.3.2.1", "6"}, {"12.3.2.4.2", ""}}, "6", "3", ""},
        {"unknown kind keeps the mode", {{"12.3.2.1", "9"}}, "6", "2", "a long passphrase"},
    };
    for (const Case& c : cases) {
        // Fresh settings for each case, preset to mode 2 and key "before", so a kept value can be
        // told from one that was read.
        WizardSettings settings;
        settings.securityMode = QStringLiteral("2");
        settings.securityKey = QStringLiteral("before");
        router_readings::applyWirelessReading(answer(c.changes), settings);
        EXPECT_EQ(settings.ssid, QStringLiteral("Tarvex")) << c.what;
        EXPECT_EQ(settings.channel, QString::fromLatin1(c.channel)) << c.what;
        EXPECT_EQ(settings.securityMode, QString::fromLatin1(c.mode)) << c.what;
        EXPECT_EQ(settings.securityKey, QString::fromLatin1(c.key)) << c.what;
    }

    // No answer: name, channel and mode stay; the key of a keyed mode is emptied, an open one's stays.
    WizardSettings settings;
    settings.ssid = QStringLiteral("Mine");
    settings.channel = QStringLiteral("3");
    settings.securityMode = QStringLiteral("1");
    settings.securityKey = QStringLiteral("home1");
    router_readings::applyWirelessReading({}, settings);
    EXPECT_EQ(settings.ssid, QStringLiteral("Mine"));
    EXPECT_EQ(settings.channel, QStringLiteral("3"));
    EXPECT_EQ(settings.securityMode, QStringLiteral("1"));
    EXPECT_EQ(settings.securityKey, QString());
    settings.securityMode = QStringLiteral("0");
    settings.securityKey = QStringLiteral("kept");
    router_readings::applyWirelessReading({}, settings);
    EXPECT_EQ(settings.securityKey, QStringLiteral("kept"));
}
