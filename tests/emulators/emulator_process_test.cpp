/*
 * Runs the emulator binary as a separate process through runToEnd and checks its exit code and
 * output for help, usage errors, unreadable files, an unknown adapter and shutdown by signal. Help
 * exits with 0, usage errors with 2, and files or adapters that cannot be used with 1. The tests
 * that need no network run without a lab. Those that must open sockets first get a peer lab
 * through REQUIRE_PEER_LAB and run the emulator inside its network namespace.
 */
#include <csignal>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "emulator_process.h"

namespace {

using emulatortest::runToEnd;

TEST(EmulatorProcess, HelpAndUsageErrors)
{
    const auto help = runToEnd({TRX510_EMU_PATH, "--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.out.find("--adapter IFNAME"), std::string::npos);

    // A usage error is one line naming the bad argument and the help, not the whole help.
    const std::vector<std::vector<std::string>> cases = {
        {TRX510_EMU_PATH, "--adapter", "vxp", "--drop-every"},
        {TRX510_EMU_PATH, "--adapter", "vxp", "--verbose"},
        {TRX510_EMU_PATH, "--adapter", "vxp", "--delay-ms", "soon"},
        {TRX510_EMU_PATH, "--adapter", "vxp", "--mac", "02:00"},
        {TRX510_EMU_PATH},
    };
    // named[k] is the text that must appear in the error for cases[k], so both lists must stay in
    // the same order. For example, "--drop-every" with no value after it must say "--drop-every
    // needs a value", and a bare program name must name "--adapter".
    const char* const named[] = {"--drop-every needs a value", "--verbose", "soon", "02:00", "--adapter"};
    for (std::size_t k = 0; k < cases.size(); ++k) {
        const auto usage = runToEnd(cases[k]);
        EXPECT_EQ(usage.exitCode, 2);
        EXPECT_NE(usage.err.find(named[k]), std::string::npos) << usage.err;
        // The first newline must be the last character, so the whole usage error is a single line
        // ending in a newline.
        EXPECT_EQ(usage.err.find('\n'), usage.err.size() - 1) << usage.err;
        EXPECT_NE(usage.err.find("; try 'trx510-emu --help'"), std::string::npos) << usage.err;
    }
}

// A state file that could never be saved is refused at start, before any socket opens.
TEST(EmulatorProcess, StateFileInAMissingFolderOrAFolderIsRefusedAtStart)
{
    const emulatortest::ScratchDir scratch;
    const auto missing = (scratch / "no-such-folder" / "state.json").string();
    const auto inMissing = runToEnd({TRX510_EMU_PATH, "--adapter", "vxp", "--state", missing});
    EXPECT_EQ(inMissing.exitCode, 1);
    EXPECT_NE(inMissing.err.find("the folder " + (scratch / "no-such-folder").string() + " does not exist"),
              std::string::npos)
        << inMissing.err;

    // Appending an empty part gives the scratch folder's own path with a trailing separator, so
    // the state path names a folder.
    const auto folder = (scratch / "").string();
    const auto aFolder = runToEnd({TRX510_EMU_PATH, "--adapter", "vxp", "--state", folder});
    EXPECT_EQ(aFolder.exitCode, 1);
    EXPECT_NE(aFolder.err.find("is a folder"), std::string::npos) << aFolder.err;

    const auto file = scratch.write("plain", "x");
    // The state path goes through a regular file as if it were a folder, which must be refused
    // differently from a missing folder.
    const auto underAFile = runToEnd({TRX510_EMU_PATH, "--adapter", "vxp", "--state", (file / "state.json").string()});
    EXPECT_EQ(underAFile.exitCode, 1);
    EXPECT_NE(underAFile.err.find("is not a folder"), std::string::npos) << underAFile.err;
}

// The files are read before any socket opens, so these runs need no network namespace.
TEST(EmulatorProcess, DamagedConfigOrStateStopsItNamingTheFile)
{
    const emulatortest::ScratchDir scratch;
    const auto config = scratch.write("router.json", "{\"groups\": [10, 11,");
    const auto state = scratch.write("state.json", "{\"settings\": {\"11.1.3\": \"maybe\"}}");
    // The state run gets a valid config, so the only failure left is the damaged state file.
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
    // The emulator runs inside the lab's peer namespace through "ip netns exec", where no adapter
    // named nosuch0 exists.
    const auto run = runToEnd({"ip", "netns", "exec", lab.peerNamespace, TRX510_EMU_PATH, "--adapter", "nosuch0"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("nosuch0"), std::string::npos) << run.err;
}

TEST(EmulatorProcess, EndsCleanlyOnSigintAndSigterm)
{
    REQUIRE_PEER_LAB(lab);
    for (const int signal : {SIGINT, SIGTERM}) {
        // Each signal gets a fresh emulator, because the first one has already stopped by the end
        // of its pass.
        emulatortest::EmulatorProcess emulator(lab, {});
        ASSERT_TRUE(emulator.ready());
        // stop sends the signal and returns the exit code, which must be 0 for both SIGINT and
        // SIGTERM.
        EXPECT_EQ(emulator.stop(signal), 0) << strsignal(signal);
        EXPECT_NE(emulator.log().find("stopped"), std::string::npos) << emulator.log();
    }
}

}  // namespace
