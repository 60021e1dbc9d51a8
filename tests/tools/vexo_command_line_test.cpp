/*
 * Checks parseVexoCommand and vexoUsageLine on argument lists alone, with no router or network:
 * the fields each command fills, the argument lists it refuses, the limits of the discovery window
 * and the form of the one-line usage message. A parse succeeds when its error string is empty.
 */
#include <gtest/gtest.h>

#include "vexo_command_line.h"

namespace {

using Kind = VexoCommand::Kind;

// Builds an ID of the given number of parts, each "1": idOfParts(3) is "1.1.1". An ID of 255 parts
// is accepted and one of 256 is refused.
std::string idOfParts(int parts)
{
    std::string id = "1";
    for (int k = 1; k < parts; ++k)
        id += ".1";
    return id;
}

TEST(VexoCommandLine, ParsesEachCommand)
{
    // Global options such as --json may come before the command, and --adapter may follow it.
    const auto discover = parseVexoCommand({"--json", "discover", "--adapter", "vxh"});
    ASSERT_EQ(discover.error, "");
    EXPECT_EQ(discover.command.kind, Kind::Discover);
    EXPECT_TRUE(discover.command.json);
    EXPECT_EQ(discover.command.adapter, "vxh");

    // The MAC is accepted in mixed case and an empty password is taken as given. --wait may sit
    // between IDs, and the IDs keep their order.
    const auto get = parseVexoCommand({"get", "--mac", "02:00:5e:00:10:0A", "--password", "", "11.1.1", "--wait",
                                       "250", "12.3.2.4.2"});
    ASSERT_EQ(get.error, "");
    EXPECT_EQ(get.command.kind, Kind::Get);
    EXPECT_EQ(get.command.mac, (std::array<std::uint8_t, 6>{0x02, 0x00, 0x5E, 0x00, 0x10, 0x0A}));
    EXPECT_EQ(get.command.ids, (std::vector<std::string>{"11.1.1", "12.3.2.4.2"}));
    EXPECT_EQ(get.command.waitMs, 250u);

    const auto set = parseVexoCommand({"set", "--mac", "02-00-5E-00-10-0A", "12.3.1.5=a=b", "11.1.7="});
    ASSERT_EQ(set.error, "");
    EXPECT_EQ(set.command.kind, Kind::Set);
    EXPECT_EQ(set.command.values,
              (std::vector<std::pair<std::string, std::string>>{{"12.3.1.5", "a=b"}, {"11.1.7", ""}}));

    EXPECT_EQ(parseVexoCommand({"get", "--help"}).command.kind, Kind::Help);
    EXPECT_EQ(parseVexoCommand({"get", "--mac", "02:00:5E:00:10:0A", idOfParts(255)}).error, "");
}

TEST(VexoCommandLine, RefusesUsageErrors)
{
    // Each list must give a non-empty error. A part above 255, such as "11.256", and an empty
    // part, as in "11..1", are both refused.
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"frobnicate"},
        {"discover", "11.1.1"},
        {"get", "11.1.1"},                                      // no --mac
        {"get", "--mac", "02:00:5E:00:10"},                     // short MAC
        {"get", "--mac", "02:00:5E:00:10:GG", "11.1.1"},
        {"get", "--mac", "02:00:5E:00:10:01"},                  // no ID
        {"get", "--mac", "02:00:5E:00:10:01", "11.x.1"},
        {"get", "--mac", "02:00:5E:00:10:01", "11.256"},
        {"get", "--mac", "02:00:5E:00:10:01", "11..1"},
        {"get", "--mac", "02:00:5E:00:10:01", idOfParts(256)},  // the wire takes at most 255 bytes
        {"set", "--mac", "02:00:5E:00:10:01", idOfParts(256) + "=x"},
        {"get", "--mac", "02:00:5E:00:10:01", "--wait", "soon", "11.1.1"},
        {"set", "--mac", "02:00:5E:00:10:01", "12.3.1.5"},      // no "="
        {"set", "--mac", "02:00:5E:00:10:01", "=x"},
        {"set", "--mac", "02:00:5E:00:10:01"},
        {"discover", "--verbose"},
        {"get", "--mac"},
        {"--adapter", "all", "get", "--mac", "02:00:5E:00:10:01", "11.1.1"},  // one device, one adapter
        {"--adapter", "all", "set", "--mac", "02:00:5E:00:10:01", "11.1.7=x"},
    };
    for (const auto& arguments : cases)
        EXPECT_NE(parseVexoCommand(arguments).error, "") << testing::PrintToString(arguments);
}

TEST(VexoCommandLine, DiscoverTakesItsWindowFromWait)
{
    // The discovery window defaults to 5000 ms and is accepted up to 50000 ms; 50001 is refused
    // with an error naming the limit. A get with --wait 60000 is accepted, since the limit applies
    // only to discover.
    EXPECT_EQ(parseVexoCommand({"discover"}).command.waitMs, 5000u);
    const auto shorter = parseVexoCommand({"discover", "--wait", "800"});
    ASSERT_EQ(shorter.error, "");
    EXPECT_EQ(shorter.command.waitMs, 800u);
    const auto longest = parseVexoCommand({"--wait", "50000", "discover"});
    ASSERT_EQ(longest.error, "");
    EXPECT_EQ(longest.command.waitMs, 50000u);
    // The library ends a discovery after 50 s: a longer window would wait for nothing.
    EXPECT_NE(parseVexoCommand({"discover", "--wait", "50001"}).error.find("50000"), std::string::npos);
    EXPECT_EQ(parseVexoCommand({"get", "--mac", "02:00:5E:00:10:01", "--wait", "60000", "11.1.1"}).error, "");
}

TEST(VexoCommandLine, UsageErrorsNameTheArgumentOnOneLine)
{
    const struct {
        std::vector<std::string> arguments;
        const char* named;
    } cases[] = {
        {{"discover", "--verbose"}, "--verbose"},
        {{"frobnicate"}, "frobnicate"},
        {{"discover", "11.1.1"}, "11.1.1"},
        {{"get", "--mac", "02:00:5E:00:10:GG", "11.1.1"}, "02:00:5E:00:10:GG"},
        {{"get", "--mac", "02:00:5E:00:10:01", "11.x.1"}, "11.x.1"},
        {{"get", "--mac", "02:00:5E:00:10:01", "--wait", "soon", "11.1.1"}, "soon"},
        {{"set", "--mac", "02:00:5E:00:10:01", "12.3.1.5"}, "12.3.1.5"},
        {{"get", "11.1.1"}, "--mac"},
        {{"get", "--mac"}, "--mac"},
    };
    // Every usage line starts with "vexo: ", names the bad argument, points to --help and contains
    // no newline.
    for (const auto& c : cases) {
        const std::string line = vexoUsageLine(parseVexoCommand(c.arguments).error);
        EXPECT_NE(line.find(c.named), std::string::npos) << line;
        EXPECT_EQ(line.find('\n'), std::string::npos) << line;
        EXPECT_EQ(line.rfind("vexo: ", 0), 0u) << line;
        EXPECT_NE(line.find("; try 'vexo --help'"), std::string::npos) << line;
    }
}

}  // namespace
