// The whole road in the Internet lab: from the start page to "Congratulations", the wizard finds
// the router, writes the settings, restarts it, switches the PC to automatic addressing and
// checks that the PC reaches the emulated Internet through it.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QProgressBar>
#include <QTest>
#include <QTimer>
#include <QWindow>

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
#include "system_input.h"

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
    // Escape and the window's close while the router and the PC are switched over end nothing.
    ASSERT_TRUE(waitUntil([&] { return setRequests(wizard.router->log()).size() >= 1; }, 20000));
    QTest::keyClick(frame.windowHandle(), Qt::Key_Escape);
    frame.windowHandle()->close();
    EXPECT_TRUE(frame.isVisible());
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

// Waits until the Internet check has ended: the finish page, or a failure the user declined to
// retry.
bool checkEnds(CWizardDlg& frame, int milliseconds = 120000)
{
    auto* check = qobject_cast<CInternetCheckPage*>(frame.page(18));
    return waitUntil(
        [&] {
            return frame.shownIndex() == 19 ||
                   (frame.shownIndex() == 18 && !check->running() && !frame.button(CWizardDlg::kNext)->isVisible());
        },
        milliseconds);
}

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

    bool ends(int milliseconds = 120000) { return checkEnds(*wizard.run.frame, milliseconds); }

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

TEST(RoadFailures, NoNameServerInTheLeaseAndTheUserStops)
{
    REQUIRE_PEER_LAB(lab);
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
    QTest::mouseClick(frame.button(CWizardDlg::kBack), Qt::LeftButton);
    EXPECT_EQ(frame.shownIndex(), 9);
    // The user can change the settings and go on: Next is there again.
    EXPECT_TRUE(frame.button(CWizardDlg::kNext)->isVisible());
    EXPECT_TRUE(frame.button(CWizardDlg::kNext)->isEnabled());
}

TEST(RoadFailures, AProxyThatDoesNotAnswer)
{
    REQUIRE_PEER_LAB(lab);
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

TEST(RoadFailures, WanCableOutAfterTheRestartPluggedInAgainAndARetryThatPasses)
{
    REQUIRE_PEER_LAB(lab);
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

namespace {

struct RouterFault {
    const char* name;
    json faults;
    const char* message;  // nullptr: the road reaches the finish page
};

const RouterFault kRouterFaults[] = {
    {"slow answers", {{"delay_ms", 1500}}, nullptr},
    {"every answer twice", {{"duplicate", true}}, nullptr},
    {"silent after the restart", {{"silent_after_restart", true}}, "IDS_STRING_ROUTER_NO_ANSWER"},
    // The fifth request, the save, is lost: the wizard pauses and restarts the router all the
    // same, which comes back with its factory settings, a dynamic address too.
    {"every fifth request lost", {{"drop_every", 5}}, nullptr},
};

class RouterFaults : public ::testing::TestWithParam<RouterFault> {};

}  // namespace

TEST_P(RouterFaults, GiveTheirMessageOrTheRoadGoesOn)
{
    REQUIRE_PEER_LAB(lab);
    const RouterFault& c = GetParam();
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

INSTANTIATE_TEST_SUITE_P(RoadFailures, RouterFaults, ::testing::ValuesIn(kRouterFaults),
                         [](const auto& row) { return rowName(row.param.name); });

namespace {

class SaveWait : public ::testing::TestWithParam<int> {};

}  // namespace

// The save page waits the router's restart time and 16 s more after the restart request before
// it moves on to the Internet check, and its bar is paced to fill in that time.
TEST_P(SaveWait, TheRoutersRestartTimeAndSixteenSecondsAfterTheRestartRequest)
{
    REQUIRE_PEER_LAB(lab);
    const int restartSeconds = GetParam();
    json router = json::object();
    if (restartSeconds != 50)
        router["restart_seconds"] = restartSeconds;
    else
        router["restart_seconds"] = nullptr;  // the emulator's own, the wizard's default too
    CheckRoad road(lab, labPc(), router);
    ASSERT_TRUE(road.started);
    const double wait = restartSeconds + 16;
    CWizardDlg& frame = road.wizard.open();
    road.opened = true;
    auto* bar = findControl<QProgressBar>(frame.page(17), 1041);
    ASSERT_NE(bar, nullptr);
    QElapsedTimer sinceRestart;
    double checkEnteredAfter = -1;
    int barHalfway = -1;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (!sinceRestart.isValid()) {
            if (setRequests(road.wizard.router->log()).size() == 3)  // the WAN, the save, the restart
                sinceRestart.start();
            return;
        }
        const double seconds = static_cast<double>(sinceRestart.elapsed()) / 1000.0;
        if (barHalfway < 0 && seconds >= wait / 2)
            barHalfway = bar->value() * 100 / bar->maximum();
        if (checkEnteredAfter < 0 && frame.shownIndex() == 18)
            checkEnteredAfter = seconds;
    });
    watch.start(20);
    road.drive();
    ASSERT_TRUE(waitUntil([&] { return checkEnteredAfter >= 0; }, static_cast<int>(wait * 1000) + 40000))
        << "page 18 was not entered; on page " << frame.shownIndex() << "\n" << road.wizard.router->log();
    EXPECT_GE(checkEnteredAfter, wait - 0.1) << "the Internet check began too early";
    EXPECT_LE(checkEnteredAfter, wait + 15) << "the Internet check began too late";
    // Halfway through the wait the bar is near the middle, not full.
    EXPECT_GE(barHalfway, 20) << "bar at " << barHalfway << "% halfway through " << wait << " s";
    EXPECT_LE(barHalfway, 80) << "bar at " << barHalfway << "% halfway through " << wait << " s";
    EXPECT_TRUE(road.ends());
}

INSTANTIATE_TEST_SUITE_P(Road, SaveWait, ::testing::Values(2, 50),
                         [](const auto& row) { return "RestartSeconds" + std::to_string(row.param); });

namespace {

// Requests the router received, whatever it did with them.
std::size_t routerRequests(const std::string& log)
{
    std::size_t count = 0;
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);)
        if (line.find(" seq=") != std::string::npos)
            ++count;
    return count;
}

int wanReadings(const std::string& log)
{
    int count = 0;
    for (auto at = log.find("ids=11.1.2 "); at != std::string::npos; at = log.find("ids=11.1.2 ", at + 1))
        ++count;
    return count;
}

std::size_t threadCount()
{
    return static_cast<std::size_t>(QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
}

struct CloseDuring {
    const char* name;
    CInternetCheckPage::Stage stage;
    json (*pc)();
    json router;
    int wanReadings = 0;  // sent before the click: the router has them before they are counted
};

// Each stage made to last: a router silent after its restart leaves both WAN readings unanswered
// (the name server is the router's, so the check gets that far); a silent name server, a silent
// proxy; the pause after the public host answered.
const CloseDuring kCloseDuring[] = {
    {"WanReading", CInternetCheckPage::Stage::WanReading, [] { return labPc(); },
     {{"faults", {{"silent_after_restart", true}}}}, 1},
    {"NameServers", CInternetCheckPage::Stage::NameServers, [] { return pcWithLease({"198.51.100.77"}); }, json::object()},
    {"Proxy", CInternetCheckPage::Stage::Proxy,
     [] { return pcWithLease({"198.51.100.53"}, {{"flags", 3}, {"proxyServer", "198.51.100.99:8080"}}); }, json::object()},
    {"WanReReading", CInternetCheckPage::Stage::WanReReading, [] { return pcWithLease({"192.0.2.2"}); },
     {{"faults", {{"silent_after_restart", true}}}}, 2},
    {"Reachability", CInternetCheckPage::Stage::Reachability, [] { return labPc(); }, json::object()},
};

void PrintTo(const CloseDuring& row, std::ostream* out) { *out << row.name; }

class ClosingDuringTheCheck : public ::testing::TestWithParam<CloseDuring> {};

}  // namespace

// The person presses Close while the check waits: the window closes at once, the check sends
// nothing more, no notice follows and no thread of it is left.
TEST_P(ClosingDuringTheCheck, EndsTheWizardAtOnce)
{
    REQUIRE_PEER_LAB(lab);
    const CloseDuring& row = GetParam();
    CheckRoad road(lab, row.pc(), row.router);
    ASSERT_TRUE(road.started);
    CWizardDlg& frame = road.wizard.open();
    road.opened = true;
    const std::size_t threadsBefore = threadCount();  // the toolkit's and the router service's
    auto* check = qobject_cast<CInternetCheckPage*>(frame.page(18));
    road.drive();
    ASSERT_TRUE(waitUntil([&] { return check->running() && check->stage() == row.stage; }, 120000))
        << "stage " << static_cast<int>(check->stage()) << ", page " << frame.shownIndex() << "\n"
        << road.wizard.router->log();
    ASSERT_TRUE(frame.button(CWizardDlg::kClose)->isEnabled());
    ASSERT_TRUE(waitUntil([&] { return wanReadings(road.wizard.router->log()) >= row.wanReadings; }, 5000));
    const std::size_t requests = routerRequests(road.wizard.router->log());
    const std::size_t commands = road.wizard.run.pc.commands().size();
    system_input::click(frame.button(CWizardDlg::kClose));
    ASSERT_TRUE(waitUntil([&] { return !frame.isVisible(); }, 5000));
    EXPECT_EQ(frame.result(), QDialog::Rejected);
    EXPECT_FALSE(check->running());
    EXPECT_EQ(check->stage(), row.stage);
    road.wizard.run.close();
    EXPECT_TRUE(road.wizard.user.seen().isEmpty());  // no notice after the close
    EXPECT_EQ(NoticeUser::shown(), nullptr);
    EXPECT_EQ(routerRequests(road.wizard.router->log()), requests) << road.wizard.router->log();
    // After the click only what every close does: the firewall exceptions are removed.
    const auto after = road.wizard.run.pc.commands();
    ASSERT_GT(after.size(), commands);
    for (auto command = after.begin() + static_cast<std::ptrdiff_t>(commands); command != after.end(); ++command)
        EXPECT_TRUE(command->rfind("netsh firewall delete ", 0) == 0 || *command == "net start SharedAccess") << *command;
    EXPECT_TRUE(waitUntil([&] { return threadCount() <= threadsBefore; }, 10000))
        << threadCount() << " threads, " << threadsBefore << " when the wizard had opened";
}

INSTANTIATE_TEST_SUITE_P(Road, ClosingDuringTheCheck, ::testing::ValuesIn(kCloseDuring),
                         [](const auto& row) { return std::string(row.param.name); });

namespace {

struct LockedWait {
    const char* name;
    int page;
};

void PrintTo(const LockedWait& row, std::ostream* out) { *out << row.name; }

class EscapeWhileLocked : public ::testing::TestWithParam<LockedWait> {};

}  // namespace

// Escape and the window system's close request while a page works with Close locked are refused
// as they come, and the road goes on to the finish page.
TEST_P(EscapeWhileLocked, IsRefusedAndTheRoadGoesOn)
{
    REQUIRE_PEER_LAB(lab);
    const LockedWait& row = GetParam();
    // Slow answers keep the detection and the WAN reading waiting.
    CheckRoad road(lab, labPc(), {{"faults", {{"delay_ms", 1500}}}});
    ASSERT_TRUE(road.started);
    CWizardDlg& frame = road.wizard.open();
    road.opened = true;
    bool tried = false;
    QTimer person;
    QObject::connect(&person, &QTimer::timeout, [&] {
        if (tried || frame.shownIndex() != row.page || frame.button(CWizardDlg::kClose)->isEnabled())
            return;
        tried = true;
        system_input::key(&frame, Qt::Key_Escape);
        system_input::closeRequest(&frame);
    });
    person.start(20);
    road.drive();
    ASSERT_TRUE(waitUntil([&] { return tried; }, 60000));
    ASSERT_TRUE(road.ends(180000)) << "page " << frame.shownIndex();
    EXPECT_TRUE(frame.isVisible());
    EXPECT_EQ(frame.shownIndex(), 19);
    EXPECT_TRUE(road.wizard.user.seen().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Road, EscapeWhileLocked,
                         ::testing::Values(LockedWait{"Detection", 7}, LockedWait{"WanReading", 8}, LockedWait{"Save", 17}),
                         [](const auto& row) { return std::string(row.param.name); });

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

namespace {

// How a person chooses and fills each type, in the order of roadTypes().
struct Driving {
    int radio;
    int wanTypeListEntry;  // -1: none; else the entry chosen on the PPTP page
    int wanPage;
    std::function<void(QWidget*)> fill;
};

Driving drivingFor(std::size_t road)
{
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
         [=](QWidget* page) {
             account(1035)(page);
             typeAddress(page, 1033, QStringLiteral("198.51.100.7"));
         }},
        {CConnectionTypePage::kOther, 1, 14,
         [=](QWidget* page) {
             account(1035)(page);
             typeAddress(page, 1033, QStringLiteral("198.51.100.8"));
         }},
        {CConnectionTypePage::kOther, 2, 15,
         [=](QWidget* page) {
             account(1035)(page);
             type(page, 1040, QStringLiteral("login.isp.example"));
         }},
    };
    static_assert(std::size(driving) == 6);
    return driving[road];
}

// As a person: from the start page through the pages of the road's type, typing its account,
// to the save page.
void driveToSaving(LabWizard& wizard, std::size_t k)
{
    ASSERT_EQ(roadTypes().size(), 6u);
    const RoadType& road = roadTypes()[k];
    const Driving c = drivingFor(k);
    CWizardDlg& frame = *wizard.run.frame;
    wizard.walkToDetection();
    ASSERT_TRUE(wizard.settlesOn(9));
    findControl<CSkinButton>(frame.page(9), c.radio)->click();
    frame.button(CWizardDlg::kNext)->click();
    if (c.wanTypeListEntry >= 0)
        frame.wanTypeList()->activated(c.wanTypeListEntry);
    // A page that reads the router when entered keeps Back and Next locked until the answer.
    ASSERT_TRUE(wizard.settlesOn(c.wanPage));
    if (c.fill) {
        c.fill(frame.page(c.wanPage));
        frame.button(CWizardDlg::kNext)->click();
    }
    if (road.wireless) {
        ASSERT_TRUE(wizard.settlesOn(16));
        QWidget* page = frame.page(16);
        type(page, 1021, QString::fromLatin1(kRoadNetwork));
        findControl<QComboBox>(page, 1024)->setCurrentIndex(3);  // WPA2-PSK
        type(page, 1022, QString::fromLatin1(kRoadKey));
        frame.button(CWizardDlg::kNext)->click();
        ASSERT_EQ(frame.shownIndex(), 6);
        frame.button(CWizardDlg::kNext)->click();
    }
    ASSERT_EQ(frame.shownIndex(), 17) << wizard.user.seen().join(QLatin1Char('|')).toStdString();
}

class RoadTypes : public ::testing::TestWithParam<std::size_t> {};

}  // namespace

// One road for each connection type, with and without the wireless part: the person types the
// account the emulated ISP expects, the wizard writes it, and the PC reaches the emulated
// Internet through the router.
TEST_P(RoadTypes, EveryConnectionTypeReachesTheFinishPage)
{
    REQUIRE_PEER_LAB(lab);
    ::setenv("OSTSETUP_MODULE_PATH", TAVCOR_DIR, 1);
    const RoadType& road = roadTypes()[GetParam()];
    LabWizard wizard(lab, labPc());
    ASSERT_TRUE(wizard.startRouter(routerFor(road)));
    CWizardDlg& frame = wizard.open();
    ASSERT_NO_FATAL_FAILURE(driveToSaving(wizard, GetParam()));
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

INSTANTIATE_TEST_SUITE_P(Each, RoadTypes, ::testing::Range<std::size_t>(0, roadTypes().size()),
                         [](const auto& row) { return rowName(roadTypes()[row.param].name); });

namespace {

class WanNeverUp : public ::testing::TestWithParam<std::size_t> {};

}  // namespace

// A router whose WAN never comes up, because its ISP serves another type: the address types are
// told that the WAN is disconnected, the account types that the router got no address.
TEST_P(WanNeverUp, EachConnectionTypeIsToldItsOwnMessage)
{
    REQUIRE_PEER_LAB(lab);
    ::setenv("OSTSETUP_MODULE_PATH", TAVCOR_DIR, 1);
    const RoadType& road = roadTypes()[GetParam()];
    json router = routerFor(road);
    const std::string type = road.isp["type"];
    router["isp"] = {{"type", type == "dhcp" ? "static" : "dhcp"}};
    // The router is the PC's name server, so that the check gets past the name servers.
    json pc = labPc();
    pc["adapters"][0]["dhcpServer"]["dns"] = {"192.0.2.2"};
    LabWizard wizard(lab, pc);
    ASSERT_TRUE(wizard.startRouter(router));
    wizard.user.answer(NoticeUser::Press::Cancel);
    wizard.open();
    ASSERT_NO_FATAL_FAILURE(driveToSaving(wizard, GetParam()));
    ASSERT_TRUE(checkEnds(*wizard.run.frame, 150000)) << "on page " << wizard.run.frame->shownIndex();
    const bool addressType = type == "dhcp" || type == "static";
    EXPECT_EQ(wizard.user.seen(),
              QStringList{wizard.text(addressType ? "IDS_STRING_WAN_DISCONNECTED" : "IDS_STRING_WAN_IP_FAIL")});
}

INSTANTIATE_TEST_SUITE_P(RoadFailures, WanNeverUp, ::testing::Range<std::size_t>(0, roadTypes().size()),
                         [](const auto& row) { return rowName(roadTypes()[row.param].name); });
