// `vexo` end to end against trx510-emu in the peer namespace.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "emulator_process.h"

namespace {

using emulatortest::runToEnd;
using nlohmann::json;

constexpr const char* kMac = "02:00:5E:00:10:01";

emulatortest::Finished vexo(std::vector<std::string> arguments)
{
    arguments.insert(arguments.begin(), VEXO_CLI_PATH);
    return runToEnd(arguments);
}

TEST(VexoCli, DiscoverGetSetSaveRestartAndErrors)
{
    REQUIRE_PEER_LAB(lab);
    const emulatortest::ScratchDir scratch;
    emulatortest::EmulatorProcess router(
        lab, {"--mac", kMac, "--state", (scratch / "state.json").string(), "--restart-seconds", "1"});
    ASSERT_TRUE(router.ready());

    const auto discover = vexo({"--json", "discover"});
    ASSERT_EQ(discover.exitCode, 0) << discover.err;
    const json devices = json::parse(discover.out).at("devices");
    ASSERT_EQ(devices.size(), 1u) << discover.out;
    EXPECT_EQ(devices[0].at("mac"), kMac);
    EXPECT_EQ(devices[0].at("ip"), "192.0.2.2");
    EXPECT_EQ(devices[0].at("groups"), "101112");
    EXPECT_NE(devices[0].at("name").get<std::string>().find("TRX-510"), std::string::npos);

    const auto login = vexo({"--json", "get", "--mac", kMac, "11.1.1", "11.0.2"});
    ASSERT_EQ(login.exitCode, 0) << login.err;
    EXPECT_EQ(json::parse(login.out),
              json::parse(R"({"mac": "02:00:5E:00:10:01", "answered": true, "attributes":
                              [{"id": "11.1.1", "value": "TRX510"}, {"id": "11.0.2", "value": "1"}]})"));

    const auto set = vexo({"set", "--mac", kMac, "12.3.1.5=Lab net"});
    EXPECT_EQ(set.exitCode, 0) << set.err;
    EXPECT_EQ(set.out, "accepted\n");

    const auto save = vexo({"--json", "set", "--mac", kMac, "10.1.3=save", "10.1.1=restart"});
    EXPECT_EQ(save.exitCode, 0) << save.err;
    EXPECT_EQ(json::parse(save.out).at("accepted"), true);
    ASSERT_TRUE(router.waitForLog("restart: up again", std::chrono::seconds(10)));

    const auto readBack = vexo({"get", "--mac", kMac, "12.3.1.5"});
    EXPECT_EQ(readBack.exitCode, 0) << readBack.err;
    EXPECT_EQ(readBack.out, "12.3.1.5 = Lab net\n");

    const auto refusedSet = vexo({"set", "--mac", kMac, "11.0.2=0"});
    EXPECT_EQ(refusedSet.exitCode, 1);
    EXPECT_NE(refusedSet.err.find("result code 2"), std::string::npos) << refusedSet.err;

    const auto wrong = vexo({"--json", "get", "--mac", kMac, "--password", "nope", "--wait", "500", "11.1.1"});
    EXPECT_EQ(wrong.exitCode, 1);
    const json refused = json::parse(wrong.out);
    EXPECT_EQ(refused.at("answered"), false);
    EXPECT_EQ(refused.at("attributes"), json::array());
    EXPECT_NE(refused.at("error").get<std::string>().find("password"), std::string::npos);

    const auto usage = vexo({"get", "11.1.1"});
    EXPECT_EQ(usage.exitCode, 2);
    EXPECT_NE(usage.err.find("--mac"), std::string::npos) << usage.err;
}

TEST(VexoCli, NoAnswerFromAnAbsentDevice)
{
    REQUIRE_PEER_LAB(lab);
    const auto absent = vexo({"get", "--mac", "02:00:5E:00:10:09", "--wait", "300", "11.1.1"});
    EXPECT_EQ(absent.exitCode, 1);
    EXPECT_EQ(absent.out, "");
    EXPECT_NE(absent.err.find("no answer"), std::string::npos) << absent.err;
}

}  // namespace
