// The detection road against the router emulator in the namespace lab: adapter check, discovery
// and login (page 7), WAN detection (page 8), connection type (page 9) and the wireless summary
// (page 6), driven as a person would.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include <utility>

#include "app/control_id.h"
#include "app/progress_pacer.h"
#include "controls/skin_button.h"
#include "lab_wizard.h"
#include "pages/connection_type_page.h"
#include "pages/detection_page.h"
#include "pages/pending_page.h"

using nlohmann::json;

namespace {

// Builds one wired entry for the emulated PC's adapter list from the given id, hardware id and
// cable state, so a case table can mix plugged and unplugged adapters in a chosen order.
json wired(const std::string& id, const std::string& hardware, const std::string& cable)
{
    return {{"id", id}, {"hardwareId", hardware}, {"cable", cable}};
}

}  // namespace

// Each case gets a fresh wizard with its own adapter list; the adapter check must raise exactly
// one notice and leave the wizard settled on page 2.
TEST(DetectionPage, AdapterChecksSendTheUserBackToTheCablingPage)
{
    REQUIRE_PEER_LAB(lab);
    struct Case {
        const char* name;
        json adapters;
        const char* message;
    };
    // There are two ways to have no usable cable: no wired adapter at all gives the no-adapter
    // message, and wired adapters that are all unplugged give the cable message.
    const Case cases[] = {
        {"only wireless", json::array({{{"kind", "wireless"}}}), "IDS_STRING_NO_ADAPTER"},
        {"every wired one unplugged", json::array({wired("{FIRST}", "VEN_10EC&DEV_8139", "unplugged"),
                                                   wired("{SECOND}", "VEN_8086&DEV_100E", "unplugged")}),
         "IDS_STRING_CABLE_ERROR"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LabWizard wizard(lab, xpWith({{"adapters", c.adapters}}));
        // The answer is queued before the walk starts, ready for the single notice the adapter
        // check raises.
        wizard.user.answer(NoticeUser::Press::Ok);
        // A router is started so that one could answer; the log check at the end then shows that
        // the adapter check stopped the road before any discovery was sent.
        ASSERT_TRUE(wizard.startRouter());
        wizard.open();
        wizard.walkToDetection();
        ASSERT_TRUE(wizard.settlesOn(2, 10000));
        // The expected list has exactly one entry, so a second notice of any kind fails the case.
        EXPECT_EQ(wizard.user.seen(), QStringList{wizard.text(c.message)});
        // Nothing was asked of the router.
        EXPECT_EQ(wizard.router->log().find("discover seq"), std::string::npos);
    }
}

// A PC with two wired adapters needs only one of them cabled, whichever comes first.
TEST(DetectionPage, AnUnpluggedAdapterBesideThePluggedOneIsPassedOver)
{
    REQUIRE_PEER_LAB(lab);
    // The unplugged adapter comes first in the list, so reaching page 9 shows the check goes past
    // it to the plugged second one instead of giving up.
    LabWizard wizard(lab, xpWith({{"adapters", json::array({wired("{FIRST}", "VEN_10EC&DEV_8139", "unplugged"),
                                                            wired("{SECOND}", "VEN_8086&DEV_100E", "connected")})}}));
    ASSERT_TRUE(wizard.startRouter());
    wizard.open();
    wizard.walkToDetection();
    ASSERT_TRUE(wizard.settlesOn(9, 15000));
    // Any notice here is unexpected; joining them with " | " puts every text in the failure
    // output.
    EXPECT_TRUE(wizard.user.seen().isEmpty()) << wizard.user.seen().join(QStringLiteral(" | ")).toStdString();
}

TEST(DetectionPage, NoTrx510AnswersAndTheUserIsBackAtTheStart)
{
    REQUIRE_PEER_LAB(lab);
    // The true case starts a router under another model name, and the false case starts no router
    // at all. Both must end on page 1 with the no-device message.
    for (const bool anotherModel : {true, false}) {
        SCOPED_TRACE(anotherModel ? "another model answers" : "nothing answers");
        LabWizard wizard(lab);
        wizard.user.answer(NoticeUser::Press::Ok);
        if (anotherModel) {
            ASSERT_TRUE(wizard.startRouter({{"name", "XR-200 Wireless Router"}}));
        }
        wizard.open();
        wizard.walkToDetection();
        ASSERT_TRUE(wizard.settlesOn(1, 15000));
        EXPECT_EQ(wizard.user.seen(), QStringList{wizard.text("IDS_STRING_NO_DEVICE")});
        // An empty device group string shows that nothing from the other model was stored as a
        // detection result.
        EXPECT_TRUE(wizard.settings().deviceGroups.isEmpty());
    }
}

TEST(DetectionPage, FactoryPasswordLogsInWithoutAPromptAndTheWindowKeepsPainting)
{
    REQUIRE_PEER_LAB(lab);
    LabWizard wizard(lab);
    // Detection code 1 has the router report PPPoE, which the page 9 checks at the end rely on.
    ASSERT_TRUE(wizard.startRouter({{"detection_code", "1"}}));
    CWizardDlg& frame = wizard.open();

    // While the page waits for the discovery, ask for a repaint every 100 ms and count what the
    // window thread paints: a frozen window paints nothing.
    auto* detection = qobject_cast<CDetectionPage*>(frame.page(7));
    ASSERT_NE(detection, nullptr);
    QWidget* bar = findControl(detection, CDetectionPage::kProgress);
    ASSERT_NE(bar, nullptr);
    // Counts the paint events that reach the progress bar; returning false lets each event
    // through, so the bar still paints normally.
    struct PaintCounter : QObject {
        int paints = 0;
        bool eventFilter(QObject*, QEvent* event) override
        {
            paints += event->type() == QEvent::Paint ? 1 : 0;
            return false;
        }
    } counter;
    bar->installEventFilter(&counter);
    QTimer poke;
    // Each timeout only asks for a repaint. A paint happens only if the event loop is free to
    // deliver it, so a blocked loop adds nothing to the count.
    QObject::connect(&poke, &QTimer::timeout, bar, [bar] { bar->update(); });
    poke.start(100);
    int paintsAtStart = -1, paintsAtEnd = -1, pageDuring = -1, barDuring = -1;
    bool lockedDuring = false;
    // The discovery runs from about 1 s to 6 s after the page is shown.
    QTimer::singleShot(1500, [&] { paintsAtStart = counter.paints; });
    // This sample also records the shown page, the pacer's counter and whether Next, Back and
    // Close are all disabled while the wait is still running.
    QTimer::singleShot(5000, [&] {
        paintsAtEnd = counter.paints;
        pageDuring = frame.shownIndex();
        barDuring = detection->pacer()->counter();
        takePicture(frame, QStringLiteral("US-page07-detection"));
        lockedDuring = !frame.button(CWizardDlg::kNext)->isEnabled() && !frame.button(CWizardDlg::kBack)->isEnabled() &&
                       !frame.button(CWizardDlg::kClose)->isEnabled();
    });
    // Both single shots are timed from before the walk. They can only fire if the event loop keeps
    // turning during detection.
    wizard.walkToDetection();
    ASSERT_TRUE(wizard.settlesOn(9));
    poke.stop();
    bar->removeEventFilter(&counter);
    EXPECT_EQ(pageDuring, 7);
    // All three buttons must be off at the 5 s sample, so the user cannot leave page 7 during the
    // wait.
    EXPECT_TRUE(lockedDuring);
    EXPECT_GE(barDuring, 100);  // 5 every 50 ms: full long before the window ends
    EXPECT_GE(paintsAtEnd - paintsAtStart, 15);
    EXPECT_TRUE(wizard.user.seen().isEmpty());
    // These three values come from the emulated router and adapter: the device groups it reports,
    // the adapter's id and its MAC offered for cloning.
    EXPECT_EQ(wizard.settings().deviceGroups, QStringLiteral("101112"));
    EXPECT_EQ(frame.adapterName, QStringLiteral("{6B3F1A2C-8D4E-4F50-9A61-2B7C3D4E5F60}"));
    EXPECT_EQ(wizard.settings().macCloneAddress, QStringLiteral("00:1A:2B:3C:4D:5E"));
    // The router reported PPPoE: its radio is chosen and the background says so.
    EXPECT_TRUE(findControl<CSkinButton>(frame.page(9), CConnectionTypePage::kPppoe)->isChecked());
    EXPECT_TRUE(frame.page(9)->background().source().endsWith(QStringLiteral("page06b.png")));
    takePicture(frame, QStringLiteral("US-page09-pppoe-proposed"));
}

// The login waits ten seconds for the router's answer: a router that answers after 3 s is logged
// in with the factory password, and a silent one is asked for its password only after the ten
// seconds.
TEST(DetectionPage, TheLoginWaitsTenSecondsForTheRoutersAnswer)
{
    REQUIRE_PEER_LAB(lab);
    {
        SCOPED_TRACE("an answer after 3 s");
        LabWizard wizard(lab);
        // A 3000 ms delay stays well inside the ten-second wait, so the login must still succeed
        // without a prompt.
        ASSERT_TRUE(wizard.startRouter({{"faults", {{"delay_ms", 3000}}}}));
        wizard.open();
        wizard.walkToDetection();
        ASSERT_TRUE(wizard.settlesOn(9, 60000));
        EXPECT_EQ(wizard.user.seen(), QStringList());
        // This log entry records the login request with ids 11.1.1 being accepted, and the log is
        // printed on failure.
        EXPECT_NE(wizard.router->log().find("ids=11.1.1 digest=ok"), std::string::npos) << wizard.router->log();
    }
    {
        SCOPED_TRACE("no answer to the login");
        LabWizard wizard(lab);
        // The discovery is answered, the login, the second request, is not.
        ASSERT_TRUE(wizard.startRouter({{"faults", {{"drop_every", 2}}}}));
        QElapsedTimer sinceLogin;
        QTimer watch;
        // Polls the router log every 20 ms and starts the clock the first time the login request
        // shows up, so the measured delay can be up to 20 ms short.
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (!sinceLogin.isValid() && wizard.router->log().find("ids=11.1.1") != std::string::npos)
                sinceLogin.start();
        });
        watch.start(20);
        qint64 promptAfter = -1;
        // The Action answer goes to the password prompt, and its callback records how long after
        // the login request the prompt appeared. If the login was never seen, the value is -1,
        // which fails the check below.
        wizard.user.answer(NoticeUser::Press::Action, {}, [&] { promptAfter = sinceLogin.isValid() ? sinceLogin.elapsed() : -1; });
        // The Ok answer closes the factory-default warning that follows the Action press.
        wizard.user.answer(NoticeUser::Press::Ok);
        wizard.open();
        wizard.walkToDetection();
        ASSERT_TRUE(wizard.settlesOn(2, 60000));
        EXPECT_EQ(wizard.user.seen(), QStringList({wizard.text("IDS_STRING_LOGIN_PW_ERROR"),
                                                   wizard.text("IDS_STRING_WARNING_FACTORY_DEFAULT")}));
        // A limit of 9500 rather than 10000 leaves half a second for timer and polling slack.
        EXPECT_GE(promptAfter, 9500) << "the password prompt came " << promptAfter << " ms after the login request";
    }
}

TEST(DetectionPage, PasswordPromptUntilAPasswordWorksOrTheUserGivesUp)
{
    REQUIRE_PEER_LAB(lab);
    {
        SCOPED_TRACE("a wrong password, the prompt closed (the same one again), then the right one");
        LabWizard wizard(lab);
        // Detection code 2 is expected to end on the dynamic choice, checked at the end of this
        // block as connection choice 1.
        ASSERT_TRUE(wizard.startRouter({{"password", "s3cret"}, {"detection_code", "2"}}));
        wizard.open();
        wizard.user.picture = [](QWidget& box, int n) { takePicture(box, QStringLiteral("US-password-prompt-%1").arg(n)); };
        // The answers are used in order: a wrong-case password, closing the prompt, then the right
        // password. That gives three prompts in all.
        wizard.user.typePassword(QStringLiteral("Secret"));
        wizard.user.answer(NoticeUser::Press::Close);
        wizard.user.typePassword(QStringLiteral("s3cret"));
        wizard.walkToDetection();
        ASSERT_TRUE(wizard.settlesOn(9, 60000));
        const QString prompt = wizard.text("IDS_STRING_LOGIN_PW_ERROR");
        EXPECT_EQ(wizard.user.seen(), QStringList({prompt, prompt, prompt}));
        EXPECT_EQ(wizard.user.unexpected(), 0);
        // The password that finally worked is the one kept on the application.
        EXPECT_EQ(wizard.run.app->routerPassword, QStringLiteral("s3cret"));
        // The empty password once with "11.1.1", then "11.0.1": refused twice, then accepted.
        const std::string log = wizard.router->log();
        // Counts occurrences, not just presence, by restarting each search one character past the
        // last hit, so a repeated request changes the numbers.
        auto count = [&](const std::string& text) {
            std::size_t n = 0;
            for (auto at = log.find(text); at != std::string::npos; at = log.find(text, at + 1))
                ++n;
            return n;
        };
        EXPECT_EQ(count("ids=11.1.1 digest=bad"), 1u);
        EXPECT_EQ(count("ids=11.0.1 digest=bad"), 2u);
        EXPECT_EQ(count("ids=11.0.1 digest=ok"), 1u);
        EXPECT_EQ(wizard.settings().connectionChoice, 1);
    }
    {
        SCOPED_TRACE("forgotten password");
        LabWizard wizard(lab);
        ASSERT_TRUE(wizard.startRouter({{"password", "s3cret"}}));
        wizard.open();
        // With no password typed, the Action press on the prompt leads to the factory-default
        // warning, which the Ok answer closes.
        wizard.user.answer(NoticeUser::Press::Action);
        wizard.user.answer(NoticeUser::Press::Ok);
        wizard.walkToDetection();
        ASSERT_TRUE(wizard.settlesOn(2, 30000));
        EXPECT_EQ(wizard.user.seen(), QStringList({wizard.text("IDS_STRING_LOGIN_PW_ERROR"),
                                                   wizard.text("IDS_STRING_WARNING_FACTORY_DEFAULT")}));
    }
}

// Each case pairs the WAN type the router reports with a phone book; a VPN entry in the phone book
// gives choice 4 whatever the router reports.
TEST(WanDetectionPage, ProposalsFromTheRoutersWanAndThePhoneBook)
{
    REQUIRE_PEER_LAB(lab);
    const json vpnEntry = json::array({{{"name", "Office"}, {"deviceType", "VPN"}, {"phoneNumber", "203.0.113.7"},
                                        {"userName", "alice"}, {"password", "pw"}}});
    struct Case {
        const char* name;
        json router;
        json phoneBook;
        int choice;
        // This is the router's restart_seconds when a case sets it, and 50 in every other case.
        int bootSeconds;
    };
    const Case cases[] = {
        {"PPPoE reported", {{"detection_code", "1"}}, json::array(), 3, 50},
        {"static reported", {{"detection_code", "0"}, {"restart_seconds", 30}}, json::array(), 2, 30},
        {"dynamic reported", {{"detection_code", "2"}}, json::array(), 1, 50},
        {"static with a VPN entry", {{"detection_code", "0"}}, vpnEntry, 4, 50},
        {"dynamic with a VPN entry", {{"detection_code", "2"}}, vpnEntry, 4, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LabWizard wizard(lab, xpWith({{"phoneBook", c.phoneBook}}));
        ASSERT_TRUE(wizard.startRouter(c.router));
        CWizardDlg& frame = wizard.open();
        wizard.walkToDetection();
        ASSERT_TRUE(wizard.settlesOn(9));
        EXPECT_TRUE(wizard.user.seen().isEmpty());
        EXPECT_EQ(wizard.settings().connectionChoice, c.choice);
        EXPECT_EQ(wizard.settings().routerBootSeconds, c.bootSeconds);
        // The VPN user name is taken from the phone book entry only when the case has one;
        // otherwise it stays empty.
        EXPECT_EQ(wizard.settings().phoneBookVpnUser, c.phoneBook.empty() ? QString() : QStringLiteral("alice"));
        // Maps choices 1 to 3 onto the dynamic, static and PPPoE radios, and anything else, here
        // 4, onto the other radio.
        const int radio = c.choice == 1 ? CConnectionTypePage::kDynamic
                          : c.choice == 2 ? CConnectionTypePage::kStatic
                          : c.choice == 3 ? CConnectionTypePage::kPppoe
                                          : CConnectionTypePage::kOther;
        EXPECT_TRUE(findControl<CSkinButton>(frame.page(9), radio)->isChecked());
        // One reading of the three attributes.
        EXPECT_NE(wizard.router->log().find("ids=11.0.1,11.0.2,10.1.2"), std::string::npos);
    }
}

TEST(WanDetectionPage, UnpluggedWanCableOrNoAnswerEndsOnTheFirstPage)
{
    REQUIRE_PEER_LAB(lab);
    {
        SCOPED_TRACE("WAN cable out");
        LabWizard wizard(lab);
        wizard.user.answer(NoticeUser::Press::Ok);
        ASSERT_TRUE(wizard.startRouter({{"wan_cable", false}}));
        wizard.open();
        wizard.walkToDetection();
        ASSERT_TRUE(wizard.settlesOn(1));
        EXPECT_EQ(wizard.user.seen(), QStringList{wizard.text("IDS_STRING_WAN_DISCONNECTED")});
    }
    {
        SCOPED_TRACE("the router answers the login, then nothing");
        LabWizard wizard(lab);
        // Every third request is ignored: discovery and login get through, the WAN reading does not.
        ASSERT_TRUE(wizard.startRouter({{"faults", {{"drop_every", 3}}}}));
        wizard.open();
        wizard.walkToDetection();
        ASSERT_TRUE(wizard.settlesOn(1, 40000));
        // Unlike the unplugged cable, silence ends on page 1 without any notice.
        EXPECT_TRUE(wizard.user.seen().isEmpty());
    }
}

TEST(ConnectionTypePage, EachChoiceLeadsToItsPageAndWanType)
{
    struct Case {
        int radio;
        bool wireless;
        int page;
        int wanType;
        int choice;
    };
    // Dynamic goes to page 16 with the wireless device groups and to 17 without them. Every other
    // choice lands on a single page, and the other radio sets WAN type 5 with choice 4.
    const Case cases[] = {
        {CConnectionTypePage::kDynamic, true, 16, 1, 1}, {CConnectionTypePage::kDynamic, false, 17, 1, 1},
        {CConnectionTypePage::kStatic, true, 11, 2, 2},  {CConnectionTypePage::kPppoe, false, 12, 3, 3},
        {CConnectionTypePage::kOther, true, 13, 5, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.radio);
        WizardRun run;
        CWizardDlg& frame = run.open();
        // The pages it leads to would read from or write to a router: here only where it leads counts.
        for (int target : {11, 12, 13, 16, 17})
            frame.setPage(target, new CPendingPage(frame, target));
        // The case's wireless flag is expressed only through the device group string: "101112"
        // when wireless, "1011" when not.
        run.app->wizardSettings.deviceGroups = c.wireless ? QStringLiteral("101112") : QStringLiteral("1011");
        frame.jumpTo(9);
        findControl<CSkinButton>(frame.page(9), c.radio)->click();
        frame.button(CWizardDlg::kNext)->click();
        EXPECT_EQ(frame.shownIndex(), c.page);
        EXPECT_EQ(run.app->wizardSettings.wanType, c.wanType);
        EXPECT_EQ(run.app->wizardSettings.connectionChoice, c.choice);
        // The WAN type list is visible only when the other radio leads to page 13.
        EXPECT_EQ(frame.wanTypeList()->isVisible(), c.page == 13);
    }
}

TEST(ConnectionTypePage, MacCloneFillsFromTheAdapterMovesTheFocusAndJoinsTheEdits)
{
    WizardRun run;
    CWizardDlg& frame = run.open();
    frame.jumpTo(9);
    QWidget* page = frame.page(9);
    auto* clone = findControl<QCheckBox>(page, CConnectionTypePage::kMacClone);
    // The six MAC edits have consecutive control ids, so edit(i) is the i-th byte.
    auto edit = [&](int i) { return findControl<QLineEdit>(page, CConnectionTypePage::kFirstMacEdit + i); };
    ASSERT_NE(clone, nullptr);
    EXPECT_FALSE(edit(0)->isVisible());

    // No adapter MAC known yet: the edits open empty; typing two characters moves on.
    clone->click();
    EXPECT_TRUE(edit(0)->isVisible());
    EXPECT_TRUE(findControl(page, CConnectionTypePage::kMacLabel)->isVisible());
    EXPECT_EQ(edit(0)->text(), QString());
    edit(0)->setFocus();
    QTest::keyClicks(edit(0), QStringLiteral("00"));
    EXPECT_TRUE(edit(1)->hasFocus());
    // Each edit holds two characters, so the third keystroke is dropped once focus has already
    // moved on.
    QTest::keyClicks(edit(1), QStringLiteral("1A2"));  // the third character finds no room
    EXPECT_EQ(edit(1)->text(), QStringLiteral("1A"));
    // Unchecking hides the edits again, ready for the next check to refill them.
    clone->click();
    EXPECT_FALSE(edit(0)->isVisible());

    run.app->wizardSettings.macCloneAddress = QStringLiteral("00:1A:2B:3C:4D:5E");
    // Now that an address is known, checking fills the six edits with its bytes in order.
    clone->click();
    QStringList shown;
    for (int i = 0; i < 6; ++i)
        shown << edit(i)->text();
    EXPECT_EQ(shown.join(QLatin1Char(':')), QStringLiteral("00:1A:2B:3C:4D:5E"));
    edit(5)->clear();
    QTest::keyClicks(edit(5), QStringLiteral("x"));  // not checked: joined as typed
    findControl<CSkinButton>(page, CConnectionTypePage::kPppoe)->click();
    // Leaving the page with Next stores the clone flag as 1 and the six edits joined with colons.
    frame.button(CWizardDlg::kNext)->click();
    EXPECT_EQ(run.app->wizardSettings.macCloneEnabled, 1);
    EXPECT_EQ(run.app->wizardSettings.macCloneAddress, QStringLiteral("00:1A:2B:3C:4D:x"));
}

TEST(WirelessSummaryPage, NameAndKeyWrappedAndTheBackgroundOfTheSecurityMode)
{
    WizardRun run;
    CWizardDlg& frame = run.open();
    struct Case {
        const char* mode;
        const char* background;
        bool keyShown;
    };
    // The security mode picks the background and whether control 1066 is shown; mode 0 hides it.
    for (const Case& c : {Case{"0", "page09a.png", false}, Case{"1", "page09b.png", true}, Case{"3", "page09c.png", true}}) {
        SCOPED_TRACE(c.mode);
        run.app->wizardSettings.securityMode = QString::fromLatin1(c.mode);
        run.app->wizardSettings.ssid = QStringLiteral("HomeNetwork");
        run.app->wizardSettings.securityKey = QStringLiteral("home1");
        frame.jumpTo(6);
        EXPECT_TRUE(frame.page(6)->background().source().endsWith(QString::fromLatin1(c.background)));
        EXPECT_EQ(findControl(frame.page(6), 1066)->isVisible(), c.keyShown);
        EXPECT_EQ(findControl<QLabel>(frame.page(6), 1065)->text(), QStringLiteral("HomeNetwork"));
    }
    // A 32-character name wider than its label comes on several lines, each within the label.
    run.app->wizardSettings.ssid = QStringLiteral("WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW");
    frame.jumpTo(6);
    auto* name = findControl<QLabel>(frame.page(6), 1065);
    const QStringList lines = name->text().split(QLatin1Char('\n'));
    EXPECT_GT(lines.size(), 1);
    // Wrapping only inserts line breaks, so joining the lines must give back the original name
    // unchanged.
    EXPECT_EQ(lines.join(QString()), run.app->wizardSettings.ssid);
    for (const QString& line : lines)
        EXPECT_LE(QFontMetrics(name->font()).horizontalAdvance(line), name->width());
}

// Pictures of the detection road with real data, in both languages, for people to look at
// (build/screenshots/road/); the test also checks what the pictures show.
TEST(DetectionPicture, PagesAndMessagesInBothLanguages)
{
    REQUIRE_PEER_LAB(lab);
    // Each language gets two runs: one with no router, which ends on the no-device notice, and one
    // with a router reporting PPPoE.
    for (const auto& [language, code] : {std::pair{1033, "US"}, std::pair{1031, "DE"}}) {
        SCOPED_TRACE(code);
        const QString prefix = QString::fromLatin1(code);
        {
            LabWizard wizard(lab, xpWith({{"language", language}}));
            wizard.user.answer(NoticeUser::Press::Ok);
            // Captures the notice box under the language prefix before the queued Ok closes it.
            wizard.user.picture = [&](QWidget& box, int) { takePicture(box, prefix + QStringLiteral("-no-device")); };
            wizard.open();
            wizard.walkToDetection();
            ASSERT_TRUE(wizard.settlesOn(1, 15000));
            ASSERT_EQ(wizard.user.seen(), QStringList{wizard.text("IDS_STRING_NO_DEVICE")});
        }
        LabWizard wizard(lab, xpWith({{"language", language}}));
        ASSERT_TRUE(wizard.startRouter({{"detection_code", "1"}}));
        CWizardDlg& frame = wizard.open();
        wizard.walkToDetection();
        ASSERT_TRUE(wizard.settlesOn(9));
        QWidget* page = frame.page(9);
        findControl<QCheckBox>(page, CConnectionTypePage::kMacClone)->click();
        // The last edit shows the last byte of the adapter MAC the router reported, which proves
        // the clone fields were filled from detection.
        EXPECT_EQ(findControl<QLineEdit>(page, CConnectionTypePage::kFirstMacEdit + 5)->text(), QStringLiteral("5E"));
        takePicture(frame, prefix + QStringLiteral("-page09-mac-clone"));
        // Dynamic last: the jump to page 6 below asks page 9 to leave, as Next would.
        const std::pair<int, const char*> radios[] = {{CConnectionTypePage::kOther, "other"},
                                                      {CConnectionTypePage::kStatic, "static"},
                                                      {CConnectionTypePage::kDynamic, "dynamic"}};
        for (const auto& [radio, name] : radios) {
            findControl<CSkinButton>(page, radio)->click();
            takePicture(frame, prefix + QStringLiteral("-page09-") + QString::fromLatin1(name));
        }
        WizardSettings& settings = wizard.settings();
        settings.ssid = QStringLiteral("Tarvex-Wohnzimmer-und-Kueche-5G");
        settings.securityMode = QStringLiteral("2");
        // Both the name and the key are longer than their labels, so the key text must wrap onto
        // at least two lines.
        settings.securityKey = QStringLiteral("a long passphrase that is hard to guess and longer than its label");
        frame.jumpTo(6);
        EXPECT_GT(findControl<QLabel>(frame.page(6), 1066)->text().count(QLatin1Char('\n')), 0);
        takePicture(frame, prefix + QStringLiteral("-page06-wpa"));
    }
}
