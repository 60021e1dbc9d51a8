/*
 * Checks row by row how linuxCommandFor turns a Windows command line into Linux arguments or into
 * a skip with a reason.
 */
#include <gtest/gtest.h>

#include "linux/windows_command.h"

namespace {

struct Row {
    std::vector<std::string> windows;
    std::vector<std::string> linux;  // empty: skipped
    const char* reason;               // part of the skip's reason
};

TEST(WindowsCommand, EachWindowsCommandMeansItsLinuxOneOrIsSkippedWithItsReason)
{
    // For example, -n 2 becomes -c 2 and a -w of 1500 appears as -W 2; a ping without -n gets -c
    // 4; uppercase PING is accepted.
    const Row rows[] = {
        // The wake-up of a dial-up link: one echo, never Linux's endless ping.
        {{"ping", "1.1.1.1", "-n", "1"}, {"ping", "-c", "1", "-W", "4", "-q", "1.1.1.1"}, ""},
        {{"PING", "-n", "2", "-w", "1500", "203.0.113.80"}, {"ping", "-c", "2", "-W", "2", "-q", "203.0.113.80"}, ""},
        {{"ping", "1.1.1.1"}, {"ping", "-c", "4", "-W", "4", "-q", "1.1.1.1"}, ""},
        {{"ping", "-c", "1", "1.1.1.1"}, {"ping", "-c", "1", "1.1.1.1"}, ""},  // already Linux's
        {{"ping", "1.1.1.1", "-t"}, {}, "option"},
        {{"ping", "1.1.1.1", "-n", "many"}, {}, "option"},
        {{"ping", "-n", "1"}, {}, "no host"},
        {{"net", "start", "MpsSvc"}, {}, "Windows services"},
        {{"NET.EXE", "stop", "SharedAccess"}, {}, "Windows"},
        {{"command.com", "/C", "ipconfig", "/all"}, {}, "Windows program"},
        {{"C:\\WINDOWS\\notepad.exe"}, {}, "Windows program"},
        {{"ipconfig", "/all"}, {}, "Windows program"},
        {{"xdg-open", "http://www.tarvex.example"}, {"xdg-open", "http://www.tarvex.example"}, ""},
    };
    // A skipped command must have no Linux arguments and a reason that contains both the expected
    // fragment and the first Windows word; a translated command must leave the reason empty.
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::PrintToString(row.windows));
        const auto command = platform::linuxCommandFor(row.windows);
        EXPECT_EQ(command.arguments, row.linux);
        if (row.linux.empty()) {
            EXPECT_NE(command.skipped.find(row.reason), std::string::npos) << command.skipped;
            EXPECT_NE(command.skipped.find(row.windows.front()), std::string::npos) << command.skipped;
        } else {
            EXPECT_EQ(command.skipped, "");
        }
    }
}

}  // namespace
