#include <gtest/gtest.h>

#include "logic/my_command_line.h"

TEST(CommandLine, PageSwitch)
{
    struct Case {
        QStringList arguments;
        int page;
    };
    const Case cases[] = {
        {{"/page3"}, 3},
        {{"-page5"}, 5},
        {{"/page"}, 0},
        {{"/pagex"}, 0},
        {{"/page12abc"}, 12},
        {{"page3"}, 0},         // not a switch
        {{"/Page3"}, 0},        // "page" is matched with its case
        {{"/xpage3"}, 0},       // the number is read from the fifth character: "e3"
        {{"/page-2"}, -2},
        {{"/page4", "/other", "file.txt"}, 4},
        {{"/page4", "/page7"}, 7},
        {{}, 0},
    };
    for (const auto& c : cases) {
        CMyCommandLine line;
        line.parse(c.arguments);
        EXPECT_EQ(line.page(), c.page) << c.arguments.join(QLatin1Char(' ')).toStdString();
    }
}
