/*
 * Calls the parsers directly, without starting the emulator. parseRouterConfig turns JSON into a
 * RouterConfig, StateFile saves and loads RouterSettings, and parseEmulatorOptions with
 * applyOverrides turns command-line arguments into changes to a RouterConfig. Refused JSON throws
 * ConfigError, and its message must name the file. Command-line problems come back as error
 * strings instead, where an empty string means success.
 */
#include <gtest/gtest.h>

#include "emulator_options.h"
#include "emulator_process.h"
#include "router_config.h"
#include "state_file.h"

namespace {

TEST(RouterConfig, ReadsEveryKey)
{
    // The file name passed as the second argument is used only in error messages.
    const RouterConfig config = parseRouterConfig(R"({
        "name": "XR-300 Access Point", "mac": "02:00:5e:00:10:01", "groups": [10, 11],
        "password": "admin", "restart_seconds": 3, "wan_cable": false, "detection_code": "1",
        "isp": {"type": "pppoe", "user": "anna", "password": "pw", "mac": "00:11:22:33:44:55"},
        "factory": {"11.1.1": "lab"},
        "faults": {"silent": true, "delay_ms": 250, "drop_every": 3, "duplicate": true}})",
                                                  "lab.json");
    EXPECT_EQ(config.name, "XR-300 Access Point");
    // The top-level mac is parsed into bytes, with lowercase hex accepted ("5e" becomes 0x5E).
    EXPECT_EQ(config.mac, (MacAddress{0x02, 0x00, 0x5E, 0x00, 0x10, 0x01}));
    EXPECT_EQ(config.groups, (std::vector<std::uint8_t>{10, 11}));
    EXPECT_EQ(config.password, "admin");
    EXPECT_EQ(config.restartSeconds, 3u);
    EXPECT_FALSE(config.wanCable);
    EXPECT_EQ(config.detectionCode, "1");
    EXPECT_EQ(config.isp.type, "pppoe");
    // The ISP's mac is kept as text, unlike the router's own mac.
    EXPECT_EQ(config.isp.mac, "00:11:22:33:44:55");
    EXPECT_EQ(config.factory.at("11.1.1"), "lab");
    EXPECT_TRUE(config.faults.silent);
    EXPECT_EQ(config.faults.delayMs, 250u);
    EXPECT_EQ(config.faults.dropEvery, 3u);
    EXPECT_TRUE(config.faults.duplicate);
}

TEST(RouterConfig, RefusesDamagedConfigurationNamingTheFile)
{
    // Each pair is the JSON text and a fragment its error message must contain. This covers broken
    // syntax, the wrong top-level type, unknown keys including nested ones ("isp.usr"), negative
    // and quoted numbers, a group out of byte range (300), short MACs, an unknown ISP type and
    // factory values for attributes that are refused.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"{\"name\": \"TRX-510\"", "not valid JSON"},
        {"[1, 2]", "must be an object"},
        {"{\"nmae\": \"typo\"}", "unknown key \"nmae\""},
        {"{\"restart_seconds\": -5}", "restart_seconds"},
        {"{\"restart_seconds\": \"50\"}", "restart_seconds"},
        {"{\"groups\": [10, 300]}", "groups"},
        {"{\"mac\": \"02:00:5e\"}", "not a MAC address"},
        {"{\"isp\": {\"type\": \"cable\"}}", "isp.type"},
        {"{\"isp\": {\"usr\": \"x\"}}", "isp.usr"},
        {"{\"factory\": {\"11.0.2\": \"0\"}}", "11.0.2"},
        {"{\"factory\": {\"11.1.11\": \"on\"}}", "11.1.11"},
        {"{\"faults\": {\"silent\": \"yes\"}}", "silent"},
        {"{\"restart_seconds\": 1e400}", "not valid JSON"},  // a number no double holds
    };
    for (const auto& [text, reason] : cases) {
        try {
            parseRouterConfig(text, "/etc/lab/router.json");
            // This is reached only if parsing did not throw. The loop goes on, so one accepted
            // case does not hide the others.
            ADD_FAILURE() << "accepted: " << text;
        } catch (const ConfigError& error) {
            const std::string message = error.what();
            // rfind with position 0 only matches at the start, so the message must begin with the
            // path followed by ": ".
            EXPECT_EQ(message.rfind("/etc/lab/router.json: ", 0), 0u) << message;
            EXPECT_NE(message.find(reason), std::string::npos) << message;
        }
    }
}

TEST(StateFile, RefusesDamagedStateNamingTheFile)
{
    const emulatortest::ScratchDir scratch;
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"{\"settings\": {\"11.1.1\": ", "not valid JSON"},
        {"{\"wan_type\": \"dhcp\"}", "no \"settings\""},
        {"{\"settings\": {\"11.0.1\": \"2\"}}", "11.0.1"},
        {"{\"settings\": {\"11.1.3\": 1}}", "11.1.3"},
        {"{\"settings\": {}, \"wan_type\": \"cable\"}", "wan_type"},
        {"{\"settings\": {\"12.3.1.7\": -6e76114}}", "not valid JSON"},
    };
    for (const auto& [text, reason] : cases) {
        // The same scratch file is overwritten for every case.
        const auto path = scratch.write("state.json", text);
        try {
            StateFile(path.string()).load(RouterSettings{});
            ADD_FAILURE() << "accepted: " << text;
        } catch (const ConfigError& error) {
            const std::string message = error.what();
            // Here the path only has to appear somewhere in the message, not as a prefix.
            EXPECT_NE(message.find(path.string()), std::string::npos) << message;
            EXPECT_NE(message.find(reason), std::string::npos) << message;
        }
    }
}

TEST(StateFile, KeepsTextThatIsNotAscii)
{
    const emulatortest::ScratchDir scratch;
    const StateFile file((scratch / "state.json").string());
    RouterSettings settings;
    // UTF-8 bytes, which must come back byte for byte after a save and a load.
    settings.values["12.3.1.5"] = "Caf\xC3\xA9 \xE2\x82\xAC";  // "Café €"
    settings.wanType = "pppoe";
    std::string error;
    // save reports failure through its return value and puts the reason into error.
    ASSERT_TRUE(file.save(settings, error)) << error;
    // The loaded settings must equal the saved ones in full, both values and wanType.
    EXPECT_EQ(file.load(RouterSettings{}), settings);
}

TEST(EmulatorOptions, ParsesOverridesAndRefusesUsageErrors)
{
    // "--password" followed by "" must be taken as an empty value, not as a missing one.
    const auto parsed = parseEmulatorOptions({"--adapter", "vxp", "--mac", "02:00:5e:00:10:02", "--groups",
                                              "10,11", "--drop-every", "3", "--duplicate", "--password", ""});
    ASSERT_EQ(parsed.error, "");
    RouterConfig config;
    // applyOverrides returns an empty string when every override applies.
    EXPECT_EQ(applyOverrides(parsed.options, config), "");
    EXPECT_EQ(config.mac, (MacAddress{0x02, 0x00, 0x5E, 0x00, 0x10, 0x02}));
    EXPECT_EQ(config.groups, (std::vector<std::uint8_t>{10, 11}));
    EXPECT_EQ(config.faults.dropEvery, 3u);
    EXPECT_TRUE(config.faults.duplicate);

    // The usage errors are no arguments at all, --adapter without its value, a delay that is not a
    // number, an empty entry in the group list, and an unknown flag.
    for (const std::vector<std::string>& bad :
         {std::vector<std::string>{}, {"--adapter"}, {"--adapter", "vxp", "--delay-ms", "soon"},
          {"--adapter", "vxp", "--groups", "10,,12"}, {"--adapter", "vxp", "--verbose"}})
        EXPECT_NE(parseEmulatorOptions(bad).error, "") << testing::PrintToString(bad);

    // "02-00" gets through argument parsing, so the MAC is only refused when applyOverrides
    // applies it.
    const auto badMac = parseEmulatorOptions({"--adapter", "vxp", "--mac", "02-00"});
    RouterConfig unchanged;
    EXPECT_NE(applyOverrides(badMac.options, unchanged), "");
}

}  // namespace
