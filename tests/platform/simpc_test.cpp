#include <stdlib.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

struct Outcome {
    int code = -1;
    std::string output;  // standard output and error together
};

Outcome simpc(const std::string& arguments)
{
    Outcome outcome;
    FILE* pipe = ::popen((std::string(SIMPC_PATH) + " " + arguments + " 2>&1").c_str(), "r");
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        outcome.output.append(buffer, n);
    const int status = ::pclose(pipe);
    outcome.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return outcome;
}

class Simpc : public testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "simpc-tool-XXXXXX").string();
        root_ = ::mkdtemp(pattern.data());
        ::setenv("OSTSETUP_STANDINS", STANDINS_DIR, 1);
    }
    void TearDown() override { fs::remove_all(root_); }
    std::string machine() const { return (root_ / "pc").string(); }

    fs::path root_;
};

}  // namespace

TEST_F(Simpc, MakesShowsAndChangesAMachine)
{
    ASSERT_EQ(simpc("create " + machine() + " vista").code, 0);
    const auto shown = simpc("show " + machine());
    ASSERT_EQ(shown.code, 0) << shown.output;
    EXPECT_NE(shown.output.find("NT family 6.0"), std::string::npos) << shown.output;
    EXPECT_NE(shown.output.find("service MpsSvc: running"), std::string::npos);
    EXPECT_NE(shown.output.find("proxy 10.0.0.5:8080"), std::string::npos);

    EXPECT_EQ(simpc("service " + machine() + " MpsSvc stopped").code, 0);
    EXPECT_NE(simpc("show " + machine() + " services").output.find("service MpsSvc: stopped"), std::string::npos);
    EXPECT_EQ(simpc("cable " + machine() + " {2F6C8A14-3B5D-4E7F-8091-A2B3C4D5E6F7} unplugged").code, 0);
    EXPECT_NE(simpc("show " + machine() + " adapters").output.find("address 0.0.0.0/0.0.0.0"), std::string::npos);
    EXPECT_EQ(simpc("switch " + machine() + " netshOutputDelayMs=2500").code, 0);

    const auto key = simpc("registry " + machine() + " \"HKLM\\SYSTEM\\CurrentControlSet\\Control\\Class\\{4D36E972-E325-11CE-BFC1-08002BE10318}\\0001\"");
    EXPECT_NE(key.output.find("NetCfgInstanceId = REG_SZ \"{2F6C8A14-3B5D-4E7F-8091-A2B3C4D5E6F7}\""), std::string::npos) << key.output;

    EXPECT_NE(simpc("cable " + machine() + " {NOPE} unplugged").code, 0);
    EXPECT_NE(simpc("switch " + machine() + " noSuchSwitch=1").code, 0);
    EXPECT_NE(simpc("service " + machine() + " MpsSvc paused").code, 0);
}

TEST_F(Simpc, NamesTheFileItCannotUse)
{
    const fs::path description = root_ / "broken.json";
    std::ofstream(description) << R"({"adapters": [{"dhcp": false, "address": "300.1.1.1"}]})";
    const auto made = simpc("create " + machine() + " " + description.string());
    EXPECT_NE(made.code, 0);
    EXPECT_NE(made.output.find(description.string()), std::string::npos) << made.output;

    EXPECT_NE(simpc("create " + machine() + " no-such-profile").code, 0);

    ASSERT_EQ(simpc("create " + machine() + " xp").code, 0);
    std::ofstream(fs::path(machine()) / "machine.json") << "{\"os\": ";
    const auto shown = simpc("show " + machine());
    EXPECT_NE(shown.code, 0);
    EXPECT_NE(shown.output.find(machine() + "/machine.json"), std::string::npos) << shown.output;
}
