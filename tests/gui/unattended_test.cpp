// ostsetup --answers as an installer runs it: the program itself, on a simulated PC in the
// namespace lab, against the router emulator, judged by its exit code, its terminal and what
// the router and the PC hold afterwards.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <optional>
#include <sstream>

#include "emulator_process.h"
#include "temp_machine.h"
#include "road_types.h"

using nlohmann::json;

namespace {

// The English text of a message, on one line as the program prints it.
std::string message(const std::string& key)
{
    std::ifstream in(std::string(OSTSETUP_SOURCE_DIR) + "/resources/content/US/texts.json");
    std::string text = json::parse(in)["strings"].value(key, "");
    std::replace(text.begin(), text.end(), '\n', ' ');
    return text;
}

// One unattended run: a router (unless none is wanted), a PC, an answer file and the program.
class UnattendedRun {
public:
    UnattendedRun(const emulatortest::PeerLab& lab, const json& pc = labPc()) : lab_(lab), pc_(pc) {}

    [[nodiscard]] bool startRouter(const json& config)
    {
        const auto path = scratch_.write("router.json", config.dump());
        router.emplace(lab_, std::vector<std::string>{"--config", path.string(), "--state", (scratch_ / "state.json").string(),
                                                      "--wan", lab_.peerWan});
        return router->ready();
    }

    emulatortest::Finished run(const std::string& answers, std::vector<std::string> more = {})
    {
        const auto file = scratch_.write("answers.ini", answers);
        ::chmod(file.c_str(), 0600);
        std::vector<std::string> argv = {"env", "-u", "OSTSETUP_MACHINE", "QT_QPA_PLATFORM=offscreen", OSTSETUP_PROGRAM,
                                         "--machine", pc_.directory().string(), "--answers", file.string()};
        argv.insert(argv.end(), more.begin(), more.end());
        // A road takes well under a minute; a run that loops is ended with what it printed.
        return emulatortest::runToEnd(argv, std::chrono::seconds(90));
    }

    json savedState() const
    {
        const std::string text = emulatortest::readFile(scratch_ / "state.json");
        return text.empty() ? json() : json::parse(text, nullptr, false);
    }
    platform::sim::MachineState pcState() const { return pc_.state(); }
    std::filesystem::path scratch(const std::string& name) const { return scratch_ / name; }

    std::optional<emulatortest::EmulatorProcess> router;

private:
    emulatortest::PeerLab lab_;
    emulatortest::ScratchDir scratch_;
    TempMachine pc_;
};

std::string answersFor(const RoadType& road)
{
    std::string text = "[router]\npassword = factory\n\n[internet]\n" + road.internetAnswers;
    if (road.wireless)
        text += std::string("\n[wireless]\nname = ") + kRoadNetwork + "\nsecurity = wpa2-psk\nkey = " + kRoadKey + "\n";
    return text;
}

std::string both(const emulatortest::Finished& run) { return "stdout:\n" + run.out + "\nstderr:\n" + run.err; }

// The road of one type unattended: exit 0 on the finish page, the router left as the driven road
// leaves it, the PC on automatic addressing, and no password or key on the terminal.
void expectRoad(const emulatortest::PeerLab& lab, const RoadType& road, std::vector<std::string> more = {},
                const std::string& wizardSection = {})
{
    SCOPED_TRACE(road.name);
    UnattendedRun run(lab);
    ASSERT_TRUE(run.startRouter(routerFor(road)));
    const auto finished = run.run(wizardSection + answersFor(road), std::move(more));
    if (!wizardSection.empty()) {
        EXPECT_NE(finished.out.find("answers: language German"), std::string::npos) << finished.out;
    }
    ASSERT_EQ(finished.exitCode, 0) << both(finished) << run.router->log();
    EXPECT_NE(finished.out.find("page 19: Congratulations!"), std::string::npos) << finished.out;
    EXPECT_EQ(setRequests(run.router->log()), expectedSets(road));
    const json saved = run.savedState();
    EXPECT_EQ(saved.value("wan_type", ""), road.isp["type"].get<std::string>());
    if (road.wireless) {
        EXPECT_EQ(saved["settings"].value("12.3.1.5", ""), kRoadNetwork);
        EXPECT_EQ(saved["settings"].value("12.3.2.1", ""), "6") << "not WPA2-PSK";
        EXPECT_EQ(saved["settings"].value("12.3.2.4.2", ""), kRoadKey);
    }
    EXPECT_TRUE(run.pcState().adapters.at(0).dhcp);
    for (const char* secret : {kRoadPassword, kRoadKey})
        EXPECT_EQ(both(finished).find(secret), std::string::npos) << secret;
}

}  // namespace

TEST(Unattended, PppoeRoadWithPicturesOfEveryPage)
{
    REQUIRE_PEER_LAB(lab);
    const RoadType& pppoe = roadTypes()[2];
    const emulatortest::ScratchDir pictures;
    expectRoad(lab, pppoe, {"--screenshots", (pictures / "road").string()});
    // Every page of the road as it was left, the last one too.
    std::vector<std::string> taken;
    for (const auto& entry : std::filesystem::directory_iterator(pictures / "road"))
        taken.push_back(entry.path().filename().string());
    std::sort(taken.begin(), taken.end());
    EXPECT_EQ(taken, (std::vector<std::string>{"01-page00.png", "02-page01.png", "03-page02.png", "04-page03.png",
                                               "05-page07.png", "06-page08.png", "07-page09.png", "08-page12.png",
                                               "09-page16.png", "10-page06.png", "11-page17.png", "12-page18.png",
                                               "13-page19.png"}));
}

namespace {

class UnattendedTypes : public ::testing::TestWithParam<std::size_t> {};

}  // namespace

// The PPPoE road runs above, with pictures.
TEST_P(UnattendedTypes, EveryConnectionTypeLeavesTheRouterAsTheDrivenRoad)
{
    REQUIRE_PEER_LAB(lab);
    const RoadType& road = roadTypes()[GetParam()];
    // One road in German: the language is chosen on the start page, and the pages it builds
    // anew take the answers as well.
    const bool german = std::string(road.name) == "L2TP";
    expectRoad(lab, road, {}, german ? "[wizard]\nlanguage = German\n" : "");
}

INSTANTIATE_TEST_SUITE_P(Each, UnattendedTypes, ::testing::Values<std::size_t>(0, 1, 3, 4, 5),
                         [](const auto& row) { return rowName(roadTypes()[row.param].name); });

namespace {

struct Failure {
    const char* name;
    json pc;
    json router;  // null: no router at all
    std::string answers;
    int exitCode;
    std::string says;  // on stderr
    bool saved = false;  // the road got to the saving all the same
};

const std::vector<Failure>& failures()
{
    static const std::vector<Failure> cases = [] {
        const std::string pppoe = answersFor(roadTypes()[2]);
        auto pcWith = [](const json& changes) {
            json pc = labPc();
            pc.merge_patch(changes);
            return pc;
        };
        const json wiredUnplugged = {{{"id", "{FIRST}"}, {"hardwareId", "VEN_10EC&DEV_8139"}, {"cable", "unplugged"}}};
        const std::string staticAnswers = "[internet]\ntype = static\naddress = 203.0.113.20\nmask = 255.0.255.0\n"
                                          "gateway = 203.0.113.1\ndns1 = 198.51.100.53\n";
        json routerAsNameServer = labPc();
        routerAsNameServer["adapters"][0]["dhcpServer"]["dns"] = {"192.0.2.2"};
        json wrongAccount = roadTypes()[2].isp;
        wrongAccount["password"] = "another-password";
        return std::vector<Failure>{
            {"no wired adapter", pcWith({{"adapters", json::array({{{"kind", "wireless"}}})}}), json::object(), pppoe, 3,
             message("IDS_STRING_NO_ADAPTER")},
            {"the PC's cable out", pcWith({{"adapters", wiredUnplugged}}), json::object(), pppoe, 4,
             message("IDS_STRING_CABLE_ERROR")},
            {"the router's WAN cable out", labPc(), json{{"wan_cable", false}}, pppoe, 4,
             message("IDS_STRING_WAN_DISCONNECTED")},
            {"no router", labPc(), json(), pppoe, 5, message("IDS_STRING_NO_DEVICE")},
            {"the factory password refused", labPc(), json{{"password", "admin-2026"}}, pppoe, 6,
             message("IDS_STRING_LOGIN_PW_ERROR")},
            {"a wrong password refused", labPc(), json{{"password", "admin-2026"}},
             "[router]\npassword = admin-2025\n" + pppoe.substr(pppoe.find("[internet]")), 6,
             message("IDS_STRING_LOGIN_PW_ERROR")},
            {"a mask the page refuses", labPc(), json{{"groups", {10, 11}}}, staticAnswers, 7, "page 11: "},
            {"the WAN reading unanswered", labPc(), json{{"faults", {{"drop_every", 3}}}}, pppoe, 8,
             "get 11.0.1 11.0.2 10.1.2: no answer"},
            {"the router silent after its restart", labPc(),
             json{{"restart_seconds", 2}, {"isp", roadTypes()[2].isp}, {"faults", {{"silent_after_restart", true}}}},
             pppoe, 8, "page 18: " + message("IDS_STRING_ROUTER_NO_ANSWER"), true},
            // The router is the PC's name server, so that the check gets past the name servers.
            {"the ISP refuses the account", routerAsNameServer, json{{"restart_seconds", 2}, {"isp", wrongAccount}}, pppoe,
             9, "the Internet check failed at the router's WAN state, read again: " + message("IDS_STRING_WAN_IP_FAIL")},
        };
    }();
    return cases;
}

class UnattendedFailures : public ::testing::TestWithParam<std::size_t> {};

}  // namespace

TEST_P(UnattendedFailures, EachFailureEndsWithItsExitCodeAndMessage)
{
    REQUIRE_PEER_LAB(lab);
    const Failure& c = failures()[GetParam()];
    UnattendedRun run(lab, c.pc);
    if (!c.router.is_null()) {
        ASSERT_TRUE(run.startRouter(c.router));
    }
    const auto finished = run.run(c.answers);
    EXPECT_EQ(finished.exitCode, c.exitCode) << both(finished);
    EXPECT_NE(finished.err.find(c.says), std::string::npos) << both(finished);
    EXPECT_NE(finished.err.find("exit " + std::to_string(c.exitCode) + ": "), std::string::npos) << finished.err;
    EXPECT_EQ(finished.out.find("page 19"), std::string::npos);
    EXPECT_EQ(both(finished).find("admin-2025"), std::string::npos);
    // Nothing was saved on the router unless the road got to the saving.
    if (c.exitCode != 9 && !c.saved && run.router) {
        EXPECT_TRUE(setRequests(run.router->log()).empty()) << run.router->log();
    }
}

INSTANTIATE_TEST_SUITE_P(Each, UnattendedFailures, ::testing::Range<std::size_t>(0, failures().size()),
                         [](const auto& row) { return rowName(failures()[row.param].name); });

TEST(Unattended, BadAnswerFilesAreRefusedBeforeAnythingIsSent)
{
    REQUIRE_PEER_LAB(lab);
    UnattendedRun run(lab);
    ASSERT_TRUE(run.startRouter(json::object()));
    struct Case {
        const char* text;
        const char* says;  // after "answers.ini"
    };
    const Case cases[] = {
        {"[internet]\ntype = pppoe\nuser = a\npassword = b\nusr = c\n", ":5: unknown key \"usr\" in [internet]"},
        {"[internet]\ntype = cable\n", ":2: unknown connection type \"cable\""},
        {"[internet]\ntype = static\naddress = 10.0.0.300\nmask = 255.0.0.0\ngateway = 10.0.0.1\ndns1 = 10.0.0.1\n",
         ":3: \"address\" is \"10.0.0.300\", not an IPv4 address"},
        {"[wireless]\nchannel = 15\n[internet]\ntype = dynamic\n", ":2: \"channel\" is \"15\", not auto or a channel"},
        {"\n[internet]\ntype = pptp\nuser = a\npassword = b\n", ":3: type pptp needs \"server\""},
        {"[router]\npassword = x\n", ": [internet] needs \"type\""},
        {"[internet]\ntype = dynamic\nuser = a\n", ":3: \"user\" is not used with type dynamic"},
    };
    auto refused = [&](const std::string& text, const std::string& says) {
        SCOPED_TRACE(text);
        const auto finished = run.run(text);
        EXPECT_EQ(finished.exitCode, 2) << both(finished);
        EXPECT_NE(finished.err.find("answers.ini" + says), std::string::npos) << finished.err;
        EXPECT_TRUE(finished.out.empty()) << finished.out;
    };
    for (const Case& c : cases)
        refused(c.text, c.says);
    // Each value a connection type needs, left out in turn from a complete file of that type, is
    // asked for on the type's line.
    for (const RoadType& road : roadTypes()) {
        std::vector<std::string> lines;
        std::istringstream in(road.internetAnswers);
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        const std::string type = lines.front().substr(lines.front().find("= ") + 2);
        for (std::size_t left = 1; left < lines.size(); ++left) {
            std::string text = "[internet]\n";
            for (std::size_t i = 0; i < lines.size(); ++i)
                text += i == left ? "" : lines[i] + "\n";
            const std::string key = lines[left].substr(0, lines[left].find(' '));
            refused(text, ":2: type " + type + " needs \"" + key + "\"");
        }
    }
    // The router never heard of any of them.
    EXPECT_EQ(run.router->log().find(" seq="), std::string::npos) << run.router->log();
}

TEST(Unattended, AFileOthersCanReadIsWarnedAbout)
{
    const emulatortest::ScratchDir scratch;
    const auto file = scratch.write("answers.ini", "[router]\npassword = admin-2026\n[internet]\ntype = bogus\n");
    for (const mode_t mode : {mode_t{0644}, mode_t{0640}, mode_t{0600}}) {
        SCOPED_TRACE(mode);
        ::chmod(file.c_str(), mode);
        const auto finished = emulatortest::runToEnd({OSTSETUP_PROGRAM, "--answers", file.string()});
        EXPECT_EQ(finished.exitCode, 2);
        EXPECT_EQ(finished.err.find("other users can read") != std::string::npos, mode != mode_t{0600}) << finished.err;
        EXPECT_EQ(finished.err.find("admin-2026"), std::string::npos);
    }
}

// A language of another script, chosen by its code: the start page comes back in Greek and the
// road with a wireless part still ends on the finish page.
TEST(Unattended, GreekRoadReachesTheFinishPage)
{
    REQUIRE_PEER_LAB(lab);
    const RoadType& road = roadTypes()[0];
    ASSERT_TRUE(road.wireless);
    UnattendedRun run(lab);
    ASSERT_TRUE(run.startRouter(routerFor(road)));
    const auto finished = run.run("[wizard]\nlanguage = GK\n" + answersFor(road));
    EXPECT_NE(finished.out.find("answers: language Greek"), std::string::npos) << finished.out;
    ASSERT_EQ(finished.exitCode, 0) << both(finished) << run.router->log();
    EXPECT_NE(finished.out.find("page 19: Congratulations!"), std::string::npos) << finished.out;
    EXPECT_EQ(setRequests(run.router->log()), expectedSets(road));
}
