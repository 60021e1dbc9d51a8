/*
 * Drives RouterModel directly: value reads one attribute by its dotted ID, and set applies a list
 * of ID and value pairs and returns a result code, a restart flag and an error text. running and
 * saved expose the live and the stored settings, and restart reloads the stored ones. Several
 * tests write settings, save them with the 10.1.3 command and then read the WAN status attributes.
 * Those attributes depend on the saved settings, the configured ISP and whether the WAN cable is
 * plugged in.
 */
#include <gtest/gtest.h>

#include "emulator_process.h"
#include "router_model.h"

namespace {

using Values = std::vector<std::pair<std::string, std::string>>;

// Only groups 10 and 11 are configured, so any ID in group 12 must read as absent (nullopt) rather
// than empty.
TEST(RouterModel, ReadsKnownAttributesAndNothingForUnknownOrMissingGroups)
{
    RouterConfig config;
    config.groups = {10, 11};
    config.restartSeconds = 7;
    RouterModel model(config, StateFile(""));

    // 10.1.2 reads back the configured restartSeconds, here 7.
    EXPECT_EQ(model.value("10.1.2"), "7");
    EXPECT_EQ(model.value("11.1.3"), "1");
    EXPECT_EQ(model.value("10.1.3"), "");  // a command reads empty
    EXPECT_EQ(model.value("12.3.1.5"), std::nullopt);
    EXPECT_EQ(model.value("11.9.9"), std::nullopt);
    // A partial ID is unknown even though its group exists.
    EXPECT_EQ(model.value("11.1"), std::nullopt);
}

// One refused set: a label for the test name, the pairs sent, and the result code expected.
struct RefusedSet {
    const char* what;
    Values values;
    int resultCode;
};

// Lets gtest print a parameter by its label instead of its raw bytes.
void PrintTo(const RefusedSet& refused, std::ostream* out)
{
    *out << refused.what;
}

class RouterModelRefusedSet : public testing::TestWithParam<RefusedSet> {};

// Several cases put a valid pair (11.1.4) before the bad one, so a refused set must leave no
// earlier pair applied either.
TEST_P(RouterModelRefusedSet, ChangesNothing)
{
    RouterConfig config;
    config.groups = {10, 11};
    RouterModel model(config, StateFile(""));
    const RouterSettings before = model.running();

    // A refused set must never ask for a restart.
    const auto outcome = model.set(GetParam().values);

    EXPECT_EQ(outcome.resultCode, GetParam().resultCode);
    EXPECT_FALSE(outcome.restart);
    EXPECT_EQ(model.running(), before);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RouterModelRefusedSet,
    testing::Values(RefusedSet{"read-only", {{"11.1.4", "10.0.0.2"}, {"11.0.2", "0"}}, kResultUnknownAttribute},
                    RefusedSet{"unknown", {{"11.1.4", "10.0.0.2"}, {"11.7.7", "x"}}, kResultUnknownAttribute},
                    RefusedSet{"group absent", {{"12.3.1.5", "net"}}, kResultUnknownAttribute},
                    RefusedSet{"bad flag", {{"11.1.4", "10.0.0.2"}, {"11.1.11", "yes"}}, kResultBadValue},
                    RefusedSet{"bad command", {{"10.1.3", "store"}}, kResultBadValue},
                    RefusedSet{"restart with a bad value", {{"10.1.1", "reboot"}}, kResultBadValue},
                    RefusedSet{"bad PPP kind", {{"11.2.14", "3"}}, kResultBadValue}),
    [](const auto& testInfo) {
        // gtest names allow no spaces or hyphens, so "read-only" becomes "readonly" and "group
        // absent" becomes "groupabsent".
        std::string name = testInfo.param.what;
        std::erase(name, ' ');
        std::erase(name, '-');
        return name;
    });

TEST(RouterModel, RestartKeepsWhatWasSavedAndLosesTheRest)
{
    const emulatortest::ScratchDir scratch;
    const std::string state = (scratch / "state.json").string();
    RouterModel model(RouterConfig{}, StateFile(state));

    ASSERT_EQ(model.set({{"12.3.1.5", "Saved"}, {"10.1.3", "save"}, {"11.1.1", "Unsaved"}}).resultCode, kResultOk);
    // The restart command only sets outcome.restart; the model keeps its running settings until
    // restart is called.
    const auto outcome = model.set({{"10.1.1", "restart"}});
    EXPECT_EQ(outcome.resultCode, kResultOk);
    EXPECT_TRUE(outcome.restart);
    EXPECT_EQ(model.value("11.1.1"), "Unsaved");  // until the restart happens

    model.restart();
    EXPECT_EQ(model.value("12.3.1.5"), "Saved");
    // After restart, the unsaved 11.1.1 falls back to its default, "TRX510".
    EXPECT_EQ(model.value("11.1.1"), "TRX510");

    // A new router process on the same state file starts with the saved settings.
    RouterModel restarted(RouterConfig{}, StateFile(state));
    EXPECT_EQ(restarted.value("12.3.1.5"), "Saved");
    EXPECT_EQ(restarted.value("11.1.1"), "TRX510");
    // The save must leave no "state.json.tmp" file behind.
    EXPECT_FALSE(std::filesystem::exists(state + ".tmp"));
}

TEST(RouterModel, SaveThatCannotBeWrittenIsADeviceErrorAndKeepsTheOldSavedSettings)
{
    const emulatortest::ScratchDir scratch;
    // The state file's folder does not exist, so the save command cannot write it.
    RouterModel model(RouterConfig{}, StateFile((scratch / "missing-folder" / "state.json").string()));
    const RouterSettings saved = model.saved();

    const auto outcome = model.set({{"12.3.1.5", "New"}, {"10.1.3", "save"}});

    // The set fails as a device error, and its error text names the path.
    EXPECT_EQ(outcome.resultCode, kResultDeviceError);
    EXPECT_NE(outcome.error.find("missing-folder"), std::string::npos);
    EXPECT_EQ(model.saved(), saved);
}

// One WAN scenario: the ISP the router is wired to, whether the cable is plugged in, the settings
// saved, and the settings written after the save. It also holds the expected ethernet (11.1.2) and
// PPP (11.2.2) status.
struct WanCase {
    const char* what;
    IspConfig isp;
    bool cable;
    Values saved;    // written and saved
    Values unsaved;  // written afterwards, not saved
    const char* ethernetState;  // 11.1.2
    const char* pppState;       // 11.2.2
};

void PrintTo(const WanCase& wan, std::ostream* out)
{
    *out << wan.what;
}

class RouterModelWan : public testing::TestWithParam<WanCase> {};

// The cases expect status "2" where the name says a connection is made and "1" otherwise, so only
// saved settings count. In "PPPoE account not saved", the same pairs written without a save leave
// 11.2.2 at "1".
TEST_P(RouterModelWan, ConnectsOnceTheSavedSettingsMatchTheIsp)
{
    const WanCase& c = GetParam();
    RouterConfig config;
    config.isp = c.isp;
    config.wanCable = c.cable;
    RouterModel model(config, StateFile(""));
    Values saved = c.saved;
    // A save command is added after the scenario's pairs, so they become the saved settings.
    saved.emplace_back("10.1.3", "save");
    ASSERT_EQ(model.set(saved).resultCode, kResultOk);
    if (!c.unsaved.empty()) {
        ASSERT_EQ(model.set(c.unsaved).resultCode, kResultOk);
    }

    EXPECT_EQ(model.value("11.1.2"), c.ethernetState);
    EXPECT_EQ(model.value("11.2.2"), c.pppState);
    // 11.0.2 reads "1" or "0" after the cable flag.
    EXPECT_EQ(model.value("11.0.2"), c.cable ? "1" : "0");
}

// Builds an ISP of the given type; any field not passed stays empty.
IspConfig isp(const char* type, const char* user = "", const char* password = "", const char* server = "")
{
    IspConfig config;
    config.type = type;
    config.user = user;
    config.password = password;
    config.server = server;
    return config;
}

// These are the same address, mask and gateway that kStatic writes, so "static matching" connects.
IspConfig staticIsp()
{
    IspConfig config = isp("static");
    config.address = "198.51.100.20";
    config.mask = "255.255.255.0";
    config.gateway = "198.51.100.1";
    return config;
}

IspConfig clonedMacIsp()
{
    IspConfig config = isp("dhcp");
    config.mac = "00:11:22:33:44:55";
    return config;
}

// WAN settings for PPPoE with kind 0 and the account "anna" and "pw", which match isp("pppoe",
// "anna", "pw").
const Values kPppoe = {{"11.2.14", "0"}, {"11.2.4", "anna"}, {"11.2.5", "pw"}, {"11.2.16", ""}, {"11.2.17", "0"}};
// 11.1.3 "0" selects a static address. The "switching back" case uses "1" to return to dynamic.
const Values kStatic = {{"11.1.3", "0"},          {"11.1.4", "198.51.100.20"}, {"11.1.5", "255.255.255.0"},
                        {"11.1.6", "198.51.100.1"}, {"11.1.7", "198.51.100.53"}, {"11.1.8", ""}};

// Only settings that match the ISP connect. A wrong password, a wrong gateway, or PPTP settings
// sent to an L2TP ISP all leave the status at "1". BigPond connects through the ethernet status
// (11.1.2 "2") and not the PPP one.
INSTANTIATE_TEST_SUITE_P(
    Cases, RouterModelWan,
    testing::Values(
        WanCase{"factory dynamic on a DHCP ISP", isp("dhcp"), true, {}, {}, "2", "1"},
        WanCase{"cable unplugged", isp("dhcp"), false, {}, {}, "1", "1"},
        WanCase{"dynamic on a PPPoE ISP", isp("pppoe", "anna", "pw"), true, {}, {}, "1", "1"},
        WanCase{"PPPoE account saved", isp("pppoe", "anna", "pw"), true, kPppoe, {}, "1", "2"},
        WanCase{"PPPoE account not saved", isp("pppoe", "anna", "pw"), true, {}, kPppoe, "1", "1"},
        WanCase{"PPPoE wrong password",
                isp("pppoe", "anna", "other"), true, kPppoe, {}, "1", "1"},
        WanCase{"PPTP needs its server",
                isp("pptp", "anna", "pw", "203.0.113.7"), true,
                {{"11.2.12.1", "1"}, {"11.2.14", "1"}, {"11.2.12.5", "203.0.113.7"}, {"11.2.4", "anna"},
                 {"11.2.5", "pw"}},
                {}, "1", "2"},
        WanCase{"PPTP settings on an L2TP ISP",
                isp("l2tp", "anna", "pw", "203.0.113.7"), true,
                {{"11.2.12.1", "1"}, {"11.2.14", "1"}, {"11.2.12.5", "203.0.113.7"}, {"11.2.4", "anna"},
                 {"11.2.5", "pw"}},
                {}, "1", "1"},
        WanCase{"L2TP", isp("l2tp", "anna", "pw", "203.0.113.9"), true,
                {{"11.2.13.1", "1"}, {"11.2.14", "2"}, {"11.2.13.5", "203.0.113.9"}, {"11.2.4", "anna"},
                 {"11.2.5", "pw"}},
                {}, "1", "2"},
        WanCase{"static matching", staticIsp(), true, kStatic, {}, "2", "1"},
        WanCase{"static wrong gateway", staticIsp(), true,
                {{"11.1.3", "0"}, {"11.1.4", "198.51.100.20"}, {"11.1.5", "255.255.255.0"}, {"11.1.6", "198.51.100.9"}},
                {}, "1", "1"},
        WanCase{"BigPond", isp("bigpond", "bob", "pw", "sm-server"), true,
                {{"11.1.12.1", "1"}, {"11.1.12.2.1", "bob"}, {"11.1.12.2.2", "pw"}, {"11.1.12.2.3", "sm-server"},
                 {"11.1.12.2.4", "1"}},
                {}, "2", "1"},
        WanCase{"switching back from PPPoE to dynamic", isp("dhcp"), true,
                {{"11.2.14", "0"}, {"11.1.3", "1"}}, {}, "2", "1"},
        WanCase{"ISP bound to a MAC, not cloned", clonedMacIsp(), true, {}, {}, "1", "1"},
        WanCase{"ISP bound to a MAC, cloned", clonedMacIsp(), true,
                {{"11.1.3", "1"}, {"11.1.10", "00:11:22:33:44:55"}, {"11.1.11", "1"}}, {}, "2", "1"}),
    [](const auto& testInfo) {
        // Keeps only letters and digits, so "ISP bound to a MAC, cloned" becomes
        // "ISPboundtoaMACcloned". The cast to unsigned char keeps isalnum defined for bytes above
        // 127.
        std::string name;
        for (const char c : std::string(testInfo.param.what))
            if (std::isalnum(static_cast<unsigned char>(c)))
                name += c;
        return name;
    });

TEST(RouterModel, DetectionCodeFollowsWhatTheWanPortFinds)
{
    const std::vector<std::tuple<std::string, bool, std::string>> cases = {
        {"dhcp", true, "2"}, {"pppoe", true, "1"}, {"static", true, "0"}, {"pptp", true, "0"}, {"dhcp", false, "0"}};
    for (const auto& [type, cable, code] : cases) {
        RouterConfig config;
        config.isp.type = type;
        config.wanCable = cable;
        EXPECT_EQ(RouterModel(config, StateFile("")).value("11.0.1"), code) << type << " cable " << cable;
    }
    RouterConfig configured;
    // A detectionCode in the config is what 11.0.1 reads.
    configured.detectionCode = "1";
    EXPECT_EQ(RouterModel(configured, StateFile("")).value("11.0.1"), "1");
}

}  // namespace
