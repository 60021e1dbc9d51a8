// The whole road in the Internet lab: from the start page to "Congratulations", the wizard finds
// the router, writes the settings, restarts it, switches the PC to automatic addressing and
// checks that the PC reaches the emulated Internet through it.
#include <gtest/gtest.h>

#include <sstream>

#include "app/control_id.h"
#include "controls/skin_button.h"
#include "lab_wizard.h"
#include "pages/connection_type_page.h"
#include "pages/internet_check_page.h"

using nlohmann::json;

namespace {

// The lab's PC: the XP profile whose LAN DHCP server is the lab's router.
json labPc()
{
    json pc = profile("xp");
    pc["adapters"][0]["dhcpServer"] = {{"server", "192.0.2.2"},
                                       {"address", "192.0.2.1"},
                                       {"mask", "255.255.255.0"},
                                       {"gateway", "192.0.2.2"},
                                       {"dns", {"198.51.100.53", "198.51.100.54"}}};
    return pc;
}

// The IDs of each set request in the router's log, in order.
std::vector<std::string> setRequests(const std::string& log)
{
    std::vector<std::string> requests;
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("set seq=", 0) != 0 || line.find(" ignored") != std::string::npos)
            continue;
        const auto ids = line.find("ids=");
        requests.push_back(line.substr(ids + 4, line.find(' ', ids) - ids - 4));
    }
    return requests;
}

}  // namespace

TEST(Road, DynamicAddressWithoutWirelessReachesTheFinishPage)
{
    REQUIRE_PEER_LAB(lab);
    ::setenv("OSTSETUP_MODULE_PATH", TAVCOR_DIR, 1);
    LabWizard wizard(lab, labPc());
    ASSERT_TRUE(wizard.startRouter({{"groups", {10, 11}}, {"restart_seconds", 2}, {"isp", {{"type", "dhcp"}}}}));
    CWizardDlg& frame = wizard.open();
    wizard.walkToDetection();
    ASSERT_TRUE(wizard.settlesOn(9));
    findControl<CSkinButton>(frame.page(9), CConnectionTypePage::kDynamic)->click();
    frame.button(CWizardDlg::kNext)->click();
    ASSERT_EQ(frame.shownIndex(), 17);
    EXPECT_FALSE(frame.button(CWizardDlg::kNext)->isEnabled());
    ASSERT_TRUE(waitUntil([&] { return frame.shownIndex() == 19; }, 60000))
        << "stuck on page " << frame.shownIndex() << "; notices: " << wizard.user.seen().join(QLatin1Char('|')).toStdString()
        << "\n" << wizard.router->log();
    EXPECT_TRUE(wizard.user.seen().isEmpty());

    EXPECT_EQ(setRequests(wizard.router->log()),
              (std::vector<std::string>{"11.1.3,11.1.7,11.1.8,11.1.10,11.1.11", "10.1.3", "10.1.1"}));
    const auto adapter = wizard.run.pc.state().adapters.at(0);
    EXPECT_TRUE(adapter.dhcp);
    const auto pinged = wizard.run.pc.commands();
    EXPECT_NE(std::find(pinged.begin(), pinged.end(), "ping 1.1.1.1 -n 1"), pinged.end());
}
