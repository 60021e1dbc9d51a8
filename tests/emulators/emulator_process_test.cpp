#include <csignal>

#include <gtest/gtest.h>

#include "emulator_process.h"

namespace {

using emulatortest::runToEnd;

TEST(EmulatorProcess, HelpAndUsageErrors)
{
    const auto help = runToEnd({TRX510_EMU_PATH, "--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.out.find("--adapter IFNAME"), std::string::npos);

    const auto usage = runToEnd({TRX510_EMU_PATH, "--adapter", "vxp", "--drop-every"});
    EXPECT_EQ(usage.exitCode, 2);
    EXPECT_NE(usage.err.find("--drop-every needs a value"), std::string::npos) << usage.err;
}

// The files are read before any socket opens, so these runs need no network namespace.
TEST(EmulatorProcess, DamagedConfigOrStateStopsItNamingTheFile)
{
    const emulatortest::ScratchDir scratch;
    const auto config = scratch.write("router.json", "{\"groups\": [10, 11,");
    const auto state = scratch.write("state.json", "{\"settings\": {\"11.1.3\": \"maybe\"}}");
    const auto goodConfig = scratch.write("good.json", "{}");

    const auto badConfig = runToEnd({TRX510_EMU_PATH, "--adapter", "vxp", "--config", config.string()});
    EXPECT_EQ(badConfig.exitCode, 1);
    EXPECT_NE(badConfig.err.find(config.string()), std::string::npos) << badConfig.err;

    const auto badState = runToEnd(
        {TRX510_EMU_PATH, "--adapter", "vxp", "--config", goodConfig.string(), "--state", state.string()});
    EXPECT_EQ(badState.exitCode, 1);
    EXPECT_NE(badState.err.find(state.string()), std::string::npos) << badState.err;
    EXPECT_EQ(emulatortest::readFile(state), "{\"settings\": {\"11.1.3\": \"maybe\"}}");  // left as it was
}

TEST(EmulatorProcess, UnknownAdapterIsReported)
{
    REQUIRE_PEER_LAB(lab);
    const auto run = runToEnd({"ip", "netns", "exec", lab.peerNamespace, TRX510_EMU_PATH, "--adapter", "nosuch0"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("nosuch0"), std::string::npos) << run.err;
}

TEST(EmulatorProcess, EndsCleanlyOnSigintAndSigterm)
{
    REQUIRE_PEER_LAB(lab);
    for (const int signal : {SIGINT, SIGTERM}) {
        emulatortest::EmulatorProcess emulator(lab, {});
        ASSERT_TRUE(emulator.ready());
        EXPECT_EQ(emulator.stop(signal), 0) << strsignal(signal);
        EXPECT_NE(emulator.log().find("stopped"), std::string::npos) << emulator.log();
    }
}

}  // namespace
