#include <stdlib.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "sim/machine_store.h"

namespace fs = std::filesystem;

namespace {

struct Outcome {
    // -1 stands for a child that did not exit normally, such as one ended by a signal, so it never
    // equals a real exit code, which runs from 0 to 255.
    int code = -1;
    std::string output;  // standard output and error together
};

// The arguments are pasted into a shell command line, so an argument holding spaces or backslashes
// must carry its own quotes, as the registry key in the first test does.
Outcome simpc(const std::string& arguments)
{
    Outcome outcome;
    FILE* pipe = ::popen((std::string(SIMPC_PATH) + " " + arguments + " 2>&1").c_str(), "r");
    char buffer[4096];
    std::size_t n;
    // The loop reads until fread returns 0 at end of stream, so it ends only once the tool closes
    // its output; pclose then waits for the tool to exit.
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        outcome.output.append(buffer, n);
    const int status = ::pclose(pipe);
    // pclose returns a wait status rather than an exit code; WEXITSTATUS gives the code only when
    // WIFEXITED holds.
    outcome.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return outcome;
}

class Simpc : public testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp rewrites the trailing XXXXXX in place, which the writable data() of a
        // std::string allows; the pointer it returns is that buffer, now naming the created
        // directory. setenv with 1 overwrites any earlier value, and every simpc child inherits
        // it.
        std::string pattern = (fs::temp_directory_path() / "simpc-tool-XXXXXX").string();
        root_ = ::mkdtemp(pattern.data());
        ::setenv("OSTSETUP_STANDINS", STANDINS_DIR, 1);
    }
    void TearDown() override { fs::remove_all(root_); }
    // This names a subdirectory of the fresh root that does not exist yet; each test's create
    // command is what makes it.
    std::string machine() const { return (root_ / "pc").string(); }

    fs::path root_;
};

}  // namespace

TEST_F(Simpc, MakesShowsAndChangesAMachine)
{
    // ASSERT stops the test here, so later commands never run against a machine that was not made.
    ASSERT_EQ(simpc("create " + machine() + " vista").code, 0);
    const auto shown = simpc("show " + machine());
    ASSERT_EQ(shown.code, 0) << shown.output;
    EXPECT_NE(shown.output.find("NT family 6.0"), std::string::npos) << shown.output;
    EXPECT_NE(shown.output.find("service MpsSvc: running"), std::string::npos);
    EXPECT_NE(shown.output.find("proxy 10.0.0.5:8080"), std::string::npos);

    // Each change is checked by a later, separate show process that asks only for the relevant
    // section, so the change must have been saved in the machine directory.
    EXPECT_EQ(simpc("service " + machine() + " MpsSvc stopped").code, 0);
    EXPECT_NE(simpc("show " + machine() + " services").output.find("service MpsSvc: stopped"), std::string::npos);
    EXPECT_EQ(simpc("cable " + machine() + " {2F6C8A14-3B5D-4E7F-8091-A2B3C4D5E6F7} unplugged").code, 0);
    // An unplugged cable shows as the all-zero address and mask.
    EXPECT_NE(simpc("show " + machine() + " adapters").output.find("address 0.0.0.0/0.0.0.0"), std::string::npos);
    EXPECT_EQ(simpc("switch " + machine() + " netshOutputDelayMs=2500").code, 0);

    // The escaped quotes keep the whole key, with its backslashes and braces, as one shell
    // argument.
    const auto key = simpc("registry " + machine() + " \"HKLM\\SYSTEM\\CurrentControlSet\\Control\\Class\\{4D36E972-E325-11CE-BFC1-08002BE10318}\\0001\"");
    EXPECT_NE(key.output.find("NetCfgInstanceId = REG_SZ \"{2F6C8A14-3B5D-4E7F-8091-A2B3C4D5E6F7}\""), std::string::npos) << key.output;

    // An unknown adapter, an unknown switch and an unknown service state must each end with a
    // nonzero code.
    EXPECT_NE(simpc("cable " + machine() + " {NOPE} unplugged").code, 0);
    EXPECT_NE(simpc("switch " + machine() + " noSuchSwitch=1").code, 0);
    EXPECT_NE(simpc("service " + machine() + " MpsSvc paused").code, 0);
}

TEST_F(Simpc, NamesTheFileItCannotUse)
{
    const fs::path description = root_ / "broken.json";
    // The temporary ofstream is flushed and closed at the end of this statement, before simpc
    // reads the file; the address has a part above 255.
    std::ofstream(description) << R"({"adapters": [{"dhcp": false, "address": "300.1.1.1"}]})";
    const auto made = simpc("create " + machine() + " " + description.string());
    EXPECT_NE(made.code, 0);
    // The error must name the description file by its full path.
    EXPECT_NE(made.output.find(description.string()), std::string::npos) << made.output;

    EXPECT_NE(simpc("create " + machine() + " no-such-profile").code, 0);

    ASSERT_EQ(simpc("create " + machine() + " xp").code, 0);
    // This truncates machine.json to an incomplete JSON text, so show must fail and name that
    // file.
    std::ofstream(fs::path(machine()) / "machine.json") << "{\"os\": ";
    const auto shown = simpc("show " + machine());
    EXPECT_NE(shown.code, 0);
    EXPECT_NE(shown.output.find(machine() + "/machine.json"), std::string::npos) << shown.output;
}

// A usage error exits 2 with one line that names the bad argument and the help.
TEST_F(Simpc, UsageErrorsAreOneLineAndExitTwo)
{
    // The machine is created first, so cases that name it fail on their arguments and not on a
    // missing machine.
    ASSERT_EQ(simpc("create " + machine() + " xp").code, 0);
    const struct {
        std::string arguments;
        std::string named;
    } cases[] = {
        {"", "a command is needed"},
        {"frobnicate", "frobnicate"},
        {"show", "show"},
        {"show " + machine() + " bogus", "bogus"},
        {"create " + machine(), "create"},
        {"create --fast " + machine() + " xp", "--fast"},
        {"switch " + machine() + " netshOutputDelayMs", "netshOutputDelayMs"},
        {"switch " + machine() + " noSuchSwitch=1", "noSuchSwitch"},
        {"cable " + machine() + " {X} loose", "loose"},
        {"service " + machine() + " MpsSvc paused", "paused"},
    };
    for (const auto& c : cases) {
        const auto outcome = simpc(c.arguments);
        EXPECT_EQ(outcome.code, 2) << c.arguments << ": " << outcome.output;
        // The first newline must be the last character, which makes the output exactly one line;
        // for empty output size() - 1 wraps to npos and matches find's npos, so only the next
        // check rejects it.
        EXPECT_EQ(outcome.output.find('\n'), outcome.output.size() - 1) << outcome.output;
        EXPECT_NE(outcome.output.find(c.named), std::string::npos) << outcome.output;
        EXPECT_NE(outcome.output.find("try 'simpc --help'"), std::string::npos) << outcome.output;
    }
    const auto help = simpc("--help");
    EXPECT_EQ(help.code, 0);
    // --help exits 0, unlike the usage errors, and its usage line lists create's --force option.
    EXPECT_NE(help.output.find("usage: simpc create [--force] DIR PROFILE"), std::string::npos) << help.output;
}

// A switch value that is negative, not a number or not a truth value is refused and leaves the
// machine as it was.
TEST_F(Simpc, SwitchRefusesUnusableValues)
{
    ASSERT_EQ(simpc("create " + machine() + " xp").code, 0);
    // Known values are set first, and the store must still show them after every refused attempt.
    ASSERT_EQ(simpc("switch " + machine() + " netshOutputDelayMs=250").code, 0);
    ASSERT_EQ(simpc("switch " + machine() + " netshAccessDenied=true").code, 0);
    // The values cover a negative number, letters, an empty value, a number with a suffix and a
    // very large number; each must exit 2 and quote the value back, so for the empty value the
    // check looks for two adjacent quotes.
    for (const std::string value : {"-3", "abc", "", "12ms", "99999999999"}) {
        const auto outcome = simpc("switch " + machine() + " netshOutputDelayMs=" + value);
        EXPECT_EQ(outcome.code, 2) << value;
        EXPECT_NE(outcome.output.find("netshOutputDelayMs needs"), std::string::npos) << outcome.output;
        EXPECT_NE(outcome.output.find("\"" + value + "\""), std::string::npos) << outcome.output;
        // No raw text of a failed std::stoul conversion may show through in the message.
        EXPECT_EQ(outcome.output.find("stoul"), std::string::npos) << outcome.output;
    }
    // Only 0, 1, true and false are accepted, spelled exactly so; 7, yes, an empty value and
    // uppercase TRUE are refused.
    for (const std::string value : {"7", "yes", "", "TRUE"}) {
        const auto outcome = simpc("switch " + machine() + " netshAccessDenied=" + value);
        EXPECT_EQ(outcome.code, 2) << value;
        EXPECT_NE(outcome.output.find("netshAccessDenied needs 0, 1, true or false"), std::string::npos)
            << outcome.output;
    }
    // The state is read straight from the store, without simpc, to prove that the refused switches
    // wrote nothing.
    const auto state = platform::sim::MachineStore(machine()).read();
    EXPECT_EQ(state->switches.netshOutputDelayMs, 250u);
    EXPECT_TRUE(state->switches.netshAccessDenied);

    ASSERT_EQ(simpc("switch " + machine() + " netshAccessDenied=0").code, 0);
    // Zero and false are accepted, so the refusals above turn on form and sign and not on the
    // values being zero or false.
    ASSERT_EQ(simpc("switch " + machine() + " netshOutputDelayMs=0").code, 0);
    const auto after = platform::sim::MachineStore(machine()).read();
    EXPECT_EQ(after->switches.netshOutputDelayMs, 0u);
    EXPECT_FALSE(after->switches.netshAccessDenied);
}

// create onto an existing machine refuses; --force replaces it and starts a fresh command log.
TEST_F(Simpc, CreateOntoAMachineNeedsForce)
{
    ASSERT_EQ(simpc("create " + machine() + " vista").code, 0);
    // The log entry is written directly so the test can tell whether create keeps the log or
    // clears it.
    platform::sim::MachineStore(machine()).appendLog({{"command", "netsh firewall show state"}});
    ASSERT_EQ(platform::sim::MachineStore(machine()).log().size(), 1u);

    const auto refused = simpc("create " + machine() + " xp");
    // A refusal exits 1, not the usage code 2, and its message points at --force.
    EXPECT_EQ(refused.code, 1);
    EXPECT_NE(refused.output.find("--force"), std::string::npos) << refused.output;
    // The vista machine and its single log entry must survive the refused create.
    EXPECT_NE(simpc("show " + machine() + " os").output.find("NT family 6.0"), std::string::npos);
    EXPECT_EQ(platform::sim::MachineStore(machine()).log().size(), 1u);

    const auto forced = simpc("create --force " + machine() + " xp");
    EXPECT_EQ(forced.code, 0) << forced.output;
    EXPECT_NE(simpc("show " + machine() + " os").output.find("NT family 5.1"), std::string::npos);
    // A forced create starts an empty log, and show log then prints nothing at all.
    EXPECT_TRUE(platform::sim::MachineStore(machine()).log().empty());
    EXPECT_EQ(simpc("show " + machine() + " log").output, "");

    // A forced create that cannot read its profile leaves the machine and its log alone.
    platform::sim::MachineStore(machine()).appendLog({{"command", "ping 1.1.1.1 -n 1"}});
    // --force is accepted after the profile too; the unknown profile makes the create fail, and
    // the xp machine and its one new log entry must survive.
    EXPECT_NE(simpc("create " + machine() + " no-such-profile --force").code, 0);
    EXPECT_NE(simpc("show " + machine() + " os").output.find("NT family 5.1"), std::string::npos);
    EXPECT_EQ(platform::sim::MachineStore(machine()).log().size(), 1u);
}
