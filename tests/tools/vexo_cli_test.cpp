// `vexo` end to end against trx510-emu in the peer namespace.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <sstream>
#include <string>
#include <vector>

#include "emulator_process.h"

namespace {

using emulatortest::runToEnd;
using nlohmann::json;

// The emulated router is started with this MAC, and every get and set addresses it.
constexpr const char* kMac = "02:00:5E:00:10:01";

// Runs the vexo binary at VEXO_CLI_PATH with the given arguments and waits for it to finish,
// returning its exit code, stdout and stderr.
emulatortest::Finished vexo(std::vector<std::string> arguments)
{
    arguments.insert(arguments.begin(), VEXO_CLI_PATH);
    return runToEnd(arguments);
}

// The steps depend on their order: the value set here must read back after the save and the
// restart, which shows it survived in the state file. "--restart-seconds 1" keeps the restart well
// within the 10 s wait for its log line. Exit code 1 means the router refused or did not answer; 2
// means a usage error.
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

    // In JSON mode a get prints the MAC, whether the router answered, and an attributes object
    // keyed by the requested IDs.
    const auto login = vexo({"--json", "get", "--mac", kMac, "11.1.1", "11.0.2"});
    ASSERT_EQ(login.exitCode, 0) << login.err;
    EXPECT_EQ(json::parse(login.out),
              json::parse(R"({"mac": "02:00:5E:00:10:01", "answered": true, "attributes":
                              {"11.1.1": "TRX510", "11.0.2": "1"}})"));

    const auto set = vexo({"set", "--mac", kMac, "12.3.1.5=Lab net"});
    EXPECT_EQ(set.exitCode, 0) << set.err;
    EXPECT_EQ(set.out, "accepted\n");

    // A single set carries both the save value and the restart value. The test then blocks on the
    // emulator's log until it reports being up again, before reading back.
    const auto save = vexo({"--json", "set", "--mac", kMac, "10.1.3=save", "10.1.1=restart"});
    EXPECT_EQ(save.exitCode, 0) << save.err;
    EXPECT_EQ(json::parse(save.out).at("accepted"), true);
    ASSERT_TRUE(router.waitForLog("restart: up again", std::chrono::seconds(10)));

    const auto readBack = vexo({"get", "--mac", kMac, "12.3.1.5"});
    EXPECT_EQ(readBack.exitCode, 0) << readBack.err;
    EXPECT_EQ(readBack.out, "12.3.1.5 = Lab net\n");

    // A refused set exits 1 and writes the router's result code to stderr, prefixed by "vexo: "
    // and the MAC.
    const auto refusedSet = vexo({"set", "--mac", kMac, "11.0.2=0"});
    EXPECT_EQ(refusedSet.exitCode, 1);
    EXPECT_EQ(refusedSet.err, "vexo: 02:00:5E:00:10:01: refused by the router (result code 2)\n");

    // With a wrong password, JSON mode still prints a document to stdout, with answered false,
    // empty attributes and the error text. Text mode writes the same error to stderr. Both exit 1.
    const auto wrong = vexo({"--json", "get", "--mac", kMac, "--password", "nope", "--wait", "500", "11.1.1"});
    EXPECT_EQ(wrong.exitCode, 1);
    const json refused = json::parse(wrong.out);
    EXPECT_EQ(refused.at("answered"), false);
    EXPECT_EQ(refused.at("attributes"), json::object());
    EXPECT_EQ(refused.at("error"), "refused: the password did not verify (result code 1)");
    const auto wrongText = vexo({"get", "--mac", kMac, "--password", "nope", "--wait", "500", "11.1.1"});
    EXPECT_EQ(wrongText.exitCode, 1);
    EXPECT_EQ(wrongText.err, "vexo: 02:00:5E:00:10:01: refused: the password did not verify (result code 1)\n");

    const auto usage = vexo({"get", "11.1.1"});
    EXPECT_EQ(usage.exitCode, 2);
    EXPECT_NE(usage.err.find("--mac"), std::string::npos) << usage.err;
}

// An attribute the router leaves out of its answer (99.9.9, unknown to it) is told apart from
// one whose value is empty (11.1.7); the request's order is kept.
TEST(VexoCli, AttributesLeftOutOfTheAnswer)
{
    REQUIRE_PEER_LAB(lab);
    emulatortest::EmulatorProcess router(lab, {"--mac", kMac});
    ASSERT_TRUE(router.ready());

    const auto asJson = vexo({"--json", "get", "--mac", kMac, "11.1.7", "99.9.9", "11.1.1"});
    ASSERT_EQ(asJson.exitCode, 0) << asJson.err;
    // ordered_json keeps the keys in the order the output has them, so the dump comparison also
    // checks that the request's order is kept.
    const auto document = nlohmann::ordered_json::parse(asJson.out);
    EXPECT_EQ(document.at("attributes").dump(), R"({"11.1.7":"","99.9.9":null,"11.1.1":"TRX510"})");
    EXPECT_EQ(document.at("answered"), true);

    const auto asText = vexo({"get", "--mac", kMac, "11.1.7", "99.9.9", "11.1.1"});
    ASSERT_EQ(asText.exitCode, 0) << asText.err;
    EXPECT_EQ(asText.out, "11.1.7 = \n99.9.9 (no value in the answer)\n11.1.1 = TRX510\n");
}

// --wait sets the discovery window: shorter and longer than the default 5 s.
TEST(VexoCli, DiscoverWaitsAsLongAsAsked)
{
    REQUIRE_PEER_LAB(lab);
    emulatortest::EmulatorProcess router(lab, {"--mac", kMac});
    ASSERT_TRUE(router.ready());

    // Each window is timed from outside. For 1000 ms the upper bound of 4500 ms lies under the
    // default 5 s, so an ignored --wait would fail. For 6000 ms the lower bound lies above the
    // default.
    for (const int waitMs : {1000, 6000}) {
        const auto start = std::chrono::steady_clock::now();
        const auto found = vexo({"--json", "discover", "--wait", std::to_string(waitMs)});
        const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
        ASSERT_EQ(found.exitCode, 0) << found.err;
        EXPECT_EQ(json::parse(found.out).at("devices").size(), 1u) << found.out;
        EXPECT_GE(took.count(), waitMs);
        EXPECT_LT(took.count(), waitMs + 3500);  // for 1000: shorter than the default 5 s
    }
}

// A usage error is one line naming the bad argument and the help; no namespace is needed.
TEST(VexoCli, UsageErrorIsOneLine)
{
    // No lab is needed here; the last case is an empty argument list. For each case, the only
    // newline must be the last character of stderr.
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"discover", "--verbose"}, {"get", "11.1.1"}, {"discover", "--wait", "90000"}, {}}) {
        const auto usage = vexo(arguments);
        EXPECT_EQ(usage.exitCode, 2);
        EXPECT_EQ(usage.out, "");
        ASSERT_FALSE(usage.err.empty());
        EXPECT_EQ(usage.err.find('\n'), usage.err.size() - 1) << usage.err;
        EXPECT_NE(usage.err.find("; try 'vexo --help'"), std::string::npos) << usage.err;
        EXPECT_EQ(usage.err.find("Usage:"), std::string::npos) << usage.err;
    }
    EXPECT_NE(vexo({"discover", "--verbose"}).err.find("--verbose"), std::string::npos);
    const auto help = vexo({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.out.find("Usage: vexo"), std::string::npos);
}

TEST(VexoCli, NoAnswerFromAnAbsentDevice)
{
    REQUIRE_PEER_LAB(lab);
    // No emulator is started and the MAC is not kMac, so the get waits 300 ms and reports that no
    // answer came.
    const auto absent = vexo({"get", "--mac", "02:00:5E:00:10:09", "--wait", "300", "11.1.1"});
    EXPECT_EQ(absent.exitCode, 1);
    EXPECT_EQ(absent.out, "");
    EXPECT_NE(absent.err.find("no answer"), std::string::npos) << absent.err;
}

}  // namespace

namespace {

// Splits the arguments on whitespace and runs ip with them. ASSERT_EQ here returns only from ip,
// and the calling test goes on.
void ip(const std::string& arguments)
{
    std::vector<std::string> argv = {"ip"};
    std::istringstream words(arguments);
    for (std::string word; words >> word;)
        argv.push_back(word);
    const auto done = runToEnd(argv);
    ASSERT_EQ(done.exitCode, 0) << arguments << ": " << done.err;
}

// A desktop's PC: beside the adapter cabled to the router, a bridge, a cable to a network without
// the router (which the default route now takes), and an adapter without carrier. Only the
// router's adapter finds the router; an unbound discovery follows the default route and misses it.
TEST(VexoCli, DiscoverOnEveryWiredAdapterFindsTheRouterOnItsOwn)
{
    REQUIRE_PEER_LAB(lab);
    emulatortest::EmulatorProcess router(lab, {"--mac", kMac});
    ASSERT_TRUE(router.ready());
    // The bridge is later named with --adapter and refused, since it does not count as an Ethernet
    // adapter.
    ip("link add vxbr0 type bridge");
    ip("addr add 10.7.0.1/24 dev vxbr0");
    ip("link set vxbr0 up");
    ip("link add vxother type veth peer name vxfar");  // a cable to a LAN without the router
    ip("addr add 10.9.0.1/24 dev vxother");
    ip("link set vxfar up");
    ip("link set vxother up");
    ip("link add vxdark type veth peer name vxdark1");  // its other end is down: no carrier
    ip("addr add 10.8.0.1/24 dev vxdark");
    ip("link set vxdark up");
    // Moving the default route to vxother sends an unbound discovery onto the LAN without the
    // router.
    ip("route replace default dev vxother");

    // With "--adapter all", exactly one device must be found, and only through the lab's adapter,
    // despite the bridge, the far LAN and the dark adapter.
    const auto everywhere = vexo({"--json", "--adapter", "all", "discover", "--wait", "1500"});
    ASSERT_EQ(everywhere.exitCode, 0) << everywhere.err;
    const json devices = json::parse(everywhere.out).at("devices");
    ASSERT_EQ(devices.size(), 1u) << everywhere.out;
    EXPECT_EQ(devices[0].at("mac"), kMac);
    EXPECT_EQ(devices[0].at("adapter"), lab.adapter);

    // A text row lists the adapter between two-space gaps before the device name.
    const auto text = vexo({"--adapter", "all", "discover", "--wait", "1500"});
    ASSERT_EQ(text.exitCode, 0) << text.err;
    EXPECT_NE(text.out.find("  " + lab.adapter + "  TRX-510"), std::string::npos) << text.out;

    // The unbound discovery follows the default route, finds no router and exits 1.
    const auto unbound = vexo({"--json", "discover", "--wait", "1500"});
    EXPECT_EQ(unbound.exitCode, 1) << unbound.out;

    const auto bridge = vexo({"--adapter", "vxbr0", "discover", "--wait", "500"});
    EXPECT_EQ(bridge.exitCode, 2);
    EXPECT_NE(bridge.err.find("no Ethernet adapter of that name"), std::string::npos) << bridge.err;
}

}  // namespace
