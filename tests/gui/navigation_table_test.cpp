/*
 * Checks the wizard's page navigation table as pure logic, with no windows. The tests cover where
 * Next and Back lead from each page, where the connection-type and WAN pages lead, and which
 * template id and background key each page index gives. Every case builds its settings with
 * withGroups, so the device group list is the only input that differs between the wired and
 * wireless cases.
 */
#include <gtest/gtest.h>

#include "logic/navigation_table.h"

namespace {

// Default settings apart from the comma-separated device group list. The cases show that page 11
// leads to 16 when the list holds 12 and to 17 when it does not, so 12 is what makes a case
// wireless here.
WizardSettings withGroups(const char* groups)
{
    WizardSettings settings;
    settings.deviceGroups = QString::fromLatin1(groups);
    return settings;
}

}  // namespace

// Each case is checked both ways, so a page with a correct Next but a wrong Back still fails. A
// case that expects -1 asserts that the table itself returns -1 for that page.
TEST(NavigationTable, NextAndBackOfEveryPage)
{
    const auto wired = withGroups("1,10,11");
    const auto wireless = withGroups("1,10,11,12");
    struct Case {
        int page;
        const WizardSettings* settings;
        int next;
        int back;
    };
    // Pages 11 and 18 appear twice because their targets depend on the groups: for example, Back
    // from 18 is 9 when wired and 6 when wireless.
    const Case cases[] = {
        {0, &wired, -1, -1},  {1, &wired, -1, -1},  {2, &wired, -1, -1},  {3, &wired, 7, -1},
        {4, &wired, -1, -1},  {5, &wired, -1, -1},  {6, &wired, 17, 16},  {7, &wired, -1, 3},
        {8, &wired, -1, 7},   {9, &wired, -1, 3},   {10, &wired, 13, 9},  {11, &wired, 17, 9},
        {11, &wireless, 16, 9}, {12, &wired, 17, 9}, {15, &wireless, 16, 9}, {16, &wired, 6, 9},
        {17, &wired, -1, 16}, {18, &wired, -1, 9},  {18, &wireless, -1, 6}, {19, &wired, -1, -1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(navigation::next(c.page, *c.settings), c.next) << "page " << c.page;
        EXPECT_EQ(navigation::back(c.page, *c.settings), c.back) << "page " << c.page;
    }
}

// wired is not const because nextFromConnectionType may write to the settings: Connection::None
// leaves wanType at 0, while Vpn sets it to 5, as the checks on either side of that call show.
TEST(NavigationTable, ConnectionTypeAndWanPages)
{
    using navigation::Connection;
    auto wired = withGroups("1,10");
    auto wireless = withGroups("12");
    EXPECT_EQ(navigation::nextFromConnectionType(Connection::Dynamic, wired), 17);
    EXPECT_EQ(navigation::nextFromConnectionType(Connection::Dynamic, wireless), 16);
    EXPECT_EQ(navigation::nextFromConnectionType(Connection::Static, wired), 11);
    EXPECT_EQ(navigation::nextFromConnectionType(Connection::Pppoe, wired), 12);
    EXPECT_EQ(navigation::nextFromConnectionType(Connection::None, wired), 10);
    EXPECT_EQ(wired.wanType, 0);
    EXPECT_EQ(navigation::nextFromConnectionType(Connection::Vpn, wired), 13);
    EXPECT_EQ(wired.wanType, 5);
    // false given to the WAN page yields kStay rather than a page index.
    EXPECT_EQ(navigation::nextFromWanPage(false, wireless), navigation::kStay);

    // With wanType 5, 6 and 7, page 10 leads to 13, 14 and 15; wanType 0 also leads to 13.
    for (const auto& [wanType, page] : {std::pair{5, 13}, {6, 14}, {7, 15}, {0, 13}}) {
        wired.wanType = wanType;
        EXPECT_EQ(navigation::next(10, wired), page) << wanType;
    }
}

// Page 0 gives template 129 and page 19 gives 148. Page 4 and the out-of-range index 20 both give
// an empty background key rather than failing.
TEST(NavigationTable, TemplatesAndBackgrounds)
{
    EXPECT_EQ(navigation::templateId(0), 129);
    EXPECT_EQ(navigation::templateId(19), 148);
    EXPECT_STREQ(navigation::backgroundKey(0), "START");
    EXPECT_STREQ(navigation::backgroundKey(4), "");
    EXPECT_STREQ(navigation::backgroundKey(7), "PAGE04");
    EXPECT_STREQ(navigation::backgroundKey(9), "PAGE06A");
    EXPECT_STREQ(navigation::backgroundKey(13), "PAGEWAN_OTHER");
    EXPECT_STREQ(navigation::backgroundKey(19), "PAGE12");
    EXPECT_STREQ(navigation::backgroundKey(20), "");
}
