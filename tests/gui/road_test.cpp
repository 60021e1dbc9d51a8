// The whole road in the Internet lab: from the start page to "Congratulations", the wizard finds
// the router, writes the settings, restarts it, switches the PC to automatic addressing and
// checks that the PC reaches the emulated Internet through it.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include <csignal>
#include <functional>
#include <sstream>

#include "app/control_id.h"
#include "controls/ip_address_ctrl.h"
#include "controls/skin_button.h"
#include "lab_wizard.h"
#include "pages/connection_type_page.h"
#include "pages/internet_check_page.h"
#include "road_types.h"

using nlohmann::json;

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

namespace {

// A road with the dynamic address and no wireless part, up to the Internet check.
struct CheckRoad {
    CheckRoad(const emulatortest::PeerLab& lab, const json& pc, const json& router) : wizard(lab, pc)
    {
        ::setenv("OSTSETUP_MODULE_PATH", TAVCOR_DIR, 1);
        json config = {{"groups", {10, 11}}, {"restart_seconds", 2}, {"isp", {{"type", "dhcp"}}}};
        config.merge_patch(router);
        started = wizard.startRouter(config);
    }

    // As a person: through detection, the dynamic address, then the save page does its work.
    void drive()
    {
        CWizardDlg& frame = opened ? *wizard.run.frame : wizard.open();
        wizard.walkToDetection();
        ASSERT_TRUE(wizard.settlesOn(9));
        findControl<CSkinButton>(frame.page(9), CConnectionTypePage::kDynamic)->click();
        frame.button(CWizardDlg::kNext)->click();
        ASSERT_EQ(frame.shownIndex(), 17);
    }

    // Waits until the check has ended: the finish page, or a failure the user declined to retry.
    bool ends(int milliseconds = 120000)
    {
        CWizardDlg& frame = *wizard.run.frame;
        auto* check = qobject_cast<CInternetCheckPage*>(frame.page(18));
        return waitUntil(
            [&] {
                return frame.shownIndex() == 19 ||
                       (frame.shownIndex() == 18 && !check->running() && !frame.button(CWizardDlg::kNext)->isVisible());
            },
            milliseconds);
    }

    LabWizard wizard;
    bool started = false;
    bool opened = false;
};

json pcWithLease(const json& dns, const json& internet = json::object())
{
    json pc = labPc();
    pc["adapters"][0]["dhcpServer"]["dns"] = dns;
    if (!internet.empty())
        pc["internet"] = internet;
    return pc;
}

}  // namespace

TEST(RoadFailures, EachFailureWithTheUsersWayOut)
{
    REQUIRE_PEER_LAB(lab);
    {
        SCOPED_TRACE("no name server in the lease; the user stops");
        CheckRoad road(lab, pcWithLease(json::array()), json::object());
        ASSERT_TRUE(road.started);
        road.wizard.user.answer(NoticeUser::Press::Cancel);
        road.drive();
        ASSERT_TRUE(road.ends());
        CWizardDlg& frame = *road.wizard.run.frame;
        EXPECT_EQ(road.wizard.user.seen(), QStringList{road.wizard.text("IDS_STRING_DNS_ERROR")});
        EXPECT_EQ(frame.shownIndex(), 18);
        EXPECT_TRUE(findControl(frame.page(18), CInternetCheckPage::kFailureIndicator)->isVisible());
        EXPECT_FALSE(frame.button(CWizardDlg::kNext)->isVisible());
        EXPECT_TRUE(frame.button(CWizardDlg::kBack)->isEnabled());
        EXPECT_TRUE(frame.button(CWizardDlg::kClose)->isEnabled());
        frame.button(CWizardDlg::kBack)->click();
        EXPECT_EQ(frame.shownIndex(), 9);
    }
    {
        SCOPED_TRACE("a proxy that does not answer");
        CheckRoad road(lab, pcWithLease({"198.51.100.53"}, {{"flags", 3}, {"proxyServer", "198.51.100.99:8080"}}),
                       json::object());
        ASSERT_TRUE(road.started);
        road.wizard.user.answer(NoticeUser::Press::Ok);      // the proxy notice
        road.wizard.user.answer(NoticeUser::Press::Cancel);  // the failure notice
        road.drive();
        ASSERT_TRUE(road.ends());
        const QString proxy = road.wizard.text("IDS_STRING_PROXY_ERROR");
        EXPECT_EQ(road.wizard.user.seen(), QStringList({proxy, proxy}));
    }
    {
        SCOPED_TRACE("the WAN cable out after the restart, plugged in again, and a retry that passes");
        // The router is the PC's name server, so the name servers answer while the WAN is down.
        CheckRoad road(lab, pcWithLease({"192.0.2.2"}), json::object());
        ASSERT_TRUE(road.started);
        auto& router = *road.wizard.router;
        QTimer pullCable;
        QObject::connect(&pullCable, &QTimer::timeout, [&] {
            if (router.log().find("restart: silent") != std::string::npos) {
                router.signal(SIGUSR1);
                pullCable.stop();
            }
        });
        pullCable.start(50);
        road.wizard.user.answer(NoticeUser::Press::Ok, {}, [&] {
            router.signal(SIGUSR1);
            ASSERT_TRUE(router.waitForLog("WAN cable plugged in", std::chrono::seconds(5)));
        });
        road.drive();
        ASSERT_TRUE(road.ends(180000));
        EXPECT_EQ(road.wizard.user.seen(), QStringList{road.wizard.text("IDS_STRING_WAN_DISCONNECTED")});
        EXPECT_EQ(road.wizard.run.frame->shownIndex(), 19);
    }
}

TEST(RoadFailures, RouterFaultsGiveTheirMessageOrTheRoadGoesOn)
{
    REQUIRE_PEER_LAB(lab);
    struct Case {
        const char* name;
        json faults;
        const char* message;  // nullptr: the road reaches the finish page
    };
    const Case cases[] = {
        {"slow answers", {{"delay_ms", 1500}}, nullptr},
        {"every answer twice", {{"duplicate", true}}, nullptr},
        {"silent after the restart", {{"silent_after_restart", true}}, "IDS_STRING_WAN_DISCONNECTED"},
        // The fifth request, the save, is lost: the wizard pauses and restarts the router all the
        // same, which comes back with its factory settings, a dynamic address too.
        {"every fifth request lost", {{"drop_every", 5}}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CheckRoad road(lab, labPc(), {{"faults", c.faults}});
        ASSERT_TRUE(road.started);
        road.wizard.user.answer(NoticeUser::Press::Cancel);
        road.drive();
        ASSERT_TRUE(road.ends());
        if (c.faults.contains("drop_every")) {
            EXPECT_NE(road.wizard.router->log().find("ids=10.1.3 ignored: dropped"), std::string::npos);
        }
        if (c.message == nullptr) {
            EXPECT_EQ(road.wizard.run.frame->shownIndex(), 19);
            EXPECT_TRUE(road.wizard.user.seen().isEmpty());
        } else {
            EXPECT_EQ(road.wizard.user.seen(), QStringList{road.wizard.text(c.message)});
        }
    }
}

TEST(Road, ClosingTheWizardDuringTheCheckEndsIt)
{
    REQUIRE_PEER_LAB(lab);
    CheckRoad road(lab, pcWithLease({"198.51.100.53"}, {{"flags", 3}, {"proxyServer", "198.51.100.99:8080"}}),
                   json::object());
    ASSERT_TRUE(road.started);
    CWizardDlg& frame = road.wizard.open();
    road.opened = true;
    auto* check = qobject_cast<CInternetCheckPage*>(frame.page(18));
    // The person closes the wizard while the silent proxy is being tested.
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (check->stage() == CInternetCheckPage::Stage::Proxy && check->running()) {
            closer.stop();
            EXPECT_TRUE(frame.button(CWizardDlg::kClose)->isEnabled());
            frame.button(CWizardDlg::kClose)->click();
        }
    });
    closer.start(50);
    road.drive();
    ASSERT_TRUE(waitUntil([&] { return !check->running() && check->stage() != CInternetCheckPage::Stage::Idle; }, 120000));
    EXPECT_EQ(frame.result(), QDialog::Rejected);
    EXPECT_FALSE(frame.isVisible());
    EXPECT_TRUE(road.wizard.user.seen().isEmpty());  // no notice after the close
    EXPECT_EQ(check->stage(), CInternetCheckPage::Stage::Proxy);
    road.wizard.run.close();
}

namespace {

void type(QWidget* page, int id, const QString& text)
{
    auto* edit = findControl<QLineEdit>(page, id);
    ASSERT_NE(edit, nullptr) << id;
    edit->clear();
    QTest::keyClicks(edit, text);
}

void typeAddress(QWidget* page, int id, const QString& address)
{
    auto* control = findControl<CIPAddressCtrl>(page, id);
    ASSERT_NE(control, nullptr) << id;
    control->setAddress(address);
}

}  // namespace

// One road for each connection type, with and without the wireless part: the person types the
// account the emulated ISP expects, the wizard writes it, and the PC reaches the emulated
// Internet through the router.
TEST(RoadTypes, EveryConnectionTypeReachesTheFinishPage)
{
    REQUIRE_PEER_LAB(lab);
    ::setenv("OSTSETUP_MODULE_PATH", TAVCOR_DIR, 1);
    // How a person chooses and fills each type, in the order of roadTypes().
    struct Driving {
        int radio;
        int wanTypeListEntry;  // -1: none; else the entry chosen on the PPTP page
        int wanPage;
        std::function<void(QWidget*)> fill;
    };
    const auto account = [](int passwordId) {
        return [passwordId](QWidget* page) {
            type(page, 1018, QString::fromLatin1(kRoadUser));
            type(page, passwordId, QString::fromLatin1(kRoadPassword));
            type(page, 1020, QString::fromLatin1(kRoadPassword));
        };
    };
    const Driving driving[] = {
        {CConnectionTypePage::kDynamic, -1, 16, nullptr},
        {CConnectionTypePage::kStatic, -1, 11,
         [](QWidget* page) {
             typeAddress(page, 1025, QStringLiteral("203.0.113.20"));
             typeAddress(page, 1026, QStringLiteral("255.255.255.0"));
             typeAddress(page, 1027, QStringLiteral("203.0.113.1"));
             typeAddress(page, 1028, QStringLiteral("198.51.100.53"));
         }},
        {CConnectionTypePage::kPppoe, -1, 12, account(1010)},
        {CConnectionTypePage::kOther, -1, 13,
         [&](QWidget* page) {
             account(1035)(page);
             typeAddress(page, 1033, QStringLiteral("198.51.100.7"));
         }},
        {CConnectionTypePage::kOther, 1, 14,
         [&](QWidget* page) {
             account(1035)(page);
             typeAddress(page, 1033, QStringLiteral("198.51.100.8"));
         }},
        {CConnectionTypePage::kOther, 2, 15,
         [&](QWidget* page) {
             account(1035)(page);
             type(page, 1040, QStringLiteral("login.isp.example"));
         }},
    };
    ASSERT_EQ(std::size(driving), roadTypes().size());
    for (std::size_t k = 0; k < roadTypes().size(); ++k) {
        const RoadType& road = roadTypes()[k];
        const Driving& c = driving[k];
        SCOPED_TRACE(road.name);
        LabWizard wizard(lab, labPc());
        ASSERT_TRUE(wizard.startRouter(routerFor(road)));
        CWizardDlg& frame = wizard.open();
        wizard.walkToDetection();
        ASSERT_TRUE(wizard.settlesOn(9));
        findControl<CSkinButton>(frame.page(9), c.radio)->click();
        frame.button(CWizardDlg::kNext)->click();
        if (c.wanTypeListEntry >= 0)
            frame.wanTypeList()->activated(c.wanTypeListEntry);
        ASSERT_EQ(frame.shownIndex(), c.wanPage);
        if (c.fill) {
            c.fill(frame.page(c.wanPage));
            frame.button(CWizardDlg::kNext)->click();
        }
        if (road.wireless) {
            ASSERT_EQ(frame.shownIndex(), 16);
            QWidget* page = frame.page(16);
            type(page, 1021, QString::fromLatin1(kRoadNetwork));
            findControl<QComboBox>(page, 1024)->setCurrentIndex(3);  // WPA2-PSK
            type(page, 1022, QString::fromLatin1(kRoadKey));
            frame.button(CWizardDlg::kNext)->click();
            ASSERT_EQ(frame.shownIndex(), 6);
            frame.button(CWizardDlg::kNext)->click();
        }
        ASSERT_EQ(frame.shownIndex(), 17) << wizard.user.seen().join(QLatin1Char('|')).toStdString();
        ASSERT_TRUE(waitUntil([&] { return frame.shownIndex() == 19; }, 90000))
            << "stuck on page " << frame.shownIndex() << "; notices: "
            << wizard.user.seen().join(QLatin1Char('|')).toStdString() << "\n" << wizard.router->log();
        EXPECT_TRUE(wizard.user.seen().isEmpty());

        // The set requests in order, and what the router saved.
        EXPECT_EQ(setRequests(wizard.router->log()), expectedSets(road));
        const json saved = wizard.savedState();
        EXPECT_EQ(saved.value("wan_type", ""), road.isp["type"].get<std::string>());
        if (road.wireless) {
            EXPECT_EQ(saved["settings"].value("12.3.1.5", ""), kRoadNetwork);
            EXPECT_EQ(saved["settings"].value("12.3.2.1", ""), "6");
        }
        const auto adapter = wizard.run.pc.state().adapters.at(0);
        EXPECT_TRUE(adapter.dhcp);
    }
}
