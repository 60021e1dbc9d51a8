// The chooser of the other connection types (page 10) and the account pages: PPPoE (12), PPTP
// (13), L2TP (14) and BigPond (15), typed into and clicked through as a person would. None of
// them talks to the router; the wireless and save pages after them, which do, are stand-ins.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QTest>

#include "app/control_id.h"
#include "controls/ip_address_ctrl.h"
#include "controls/skin_button.h"
#include "mouse_click.h"
#include "notice_user.h"
#include "pages/account_pages.h"
#include "pages/connection_type_page.h"
#include "pages/other_type_page.h"
#include "pages/pending_page.h"
#include "pages/wireless_page.h"
#include "settings_typing.h"

namespace {

// Opens the wizard for a machine profile and drives it as a user would. Pages 16 and 17 become
// CPendingPage, so leaving an account page only changes the shown index the tests read. Device
// groups "101112" send Next from an account page to 16; the PPPoE test sets "1011" and reaches 17.
class AccountWizard {
public:
    explicit AccountWizard(const nlohmann::json& machine = profile("xp")) : run(machine)
    {
        // frame points into run, which owns the opened dialog, so it is valid only while this
        // object lives.
        frame = &run.open();
        for (int page : {16, 17})
            frame->setPage(page, new CPendingPage(*frame, page));
        settings().deviceGroups = QStringLiteral("101112");
    }

    QString text(const char* key) const { return run.app->text(QString::fromLatin1(key)); }
    WizardSettings& settings() { return run.app->wizardSettings; }
    // Looks up the page shown at the moment of the call, so a pointer taken before next() or
    // back() may belong to another page; the tests fetch it again after each move.
    QLineEdit* edit(int id) const { return findControl<QLineEdit>(frame->page(frame->shownIndex()), id); }
    CIPAddressCtrl* server() const
    {
        return findControl<CIPAddressCtrl>(frame->page(frame->shownIndex()), CVpnAccountPage::kServer);
    }
    // settle() runs before returning, so the caller's checks on user.seen() and the shown index
    // come after it.
    void next()
    {
        frame->button(CWizardDlg::kNext)->click();
        NoticeUser::settle();
    }
    void back() { frame->button(CWizardDlg::kBack)->click(); }
    // Goes back and on with mouse clicks rather than click(), choosing the radio on page 9 again.
    // A failing ASSERT_EQ only leaves this helper, so callers check the shown index again
    // themselves.
    void backAndChooseAgain(int radio)
    {
        clickOn(frame->button(CWizardDlg::kBack));
        ASSERT_EQ(frame->shownIndex(), 9);
        clickOn(findControl<CSkinButton>(frame->page(9), radio));
        clickOn(frame->button(CWizardDlg::kNext));
    }

    // From the connection-type page, as the user picks a type there.
    void chooseOnPage9(int radio)
    {
        // jumpTo(9) first, so the helper works from any page, including one past the account
        // pages.
        frame->jumpTo(9);
        findControl<CSkinButton>(frame->page(9), radio)->click();
        next();
    }
    // The name and repeat edits are found by the fixed ids 1018 and 1020 on the shown page; only
    // the password edit's id comes from the caller, for example CPppoePage::kPassword.
    void typeAccount(const QString& name, const QString& password, const QString& again, int passwordId)
    {
        retype(edit(1018), name);
        retype(edit(passwordId), password);
        retype(edit(1020), again);
    }

    WizardRun run;
    CWizardDlg* frame = nullptr;
    // Records each notice shown to the user; the tests compare seen() and its size before and
    // after a step.
    NoticeUser user;
};

}  // namespace

TEST(OtherTypePage, NextLeadsToTheChosenTypeWithItsWanType)
{
    // One way through page 10: the radio to click, then the page Next must show and the WAN type
    // stored in the settings.
    struct Case {
        int radio;  // 0: the user leaves the default
        int page;
        int wanType;
    };
    // The default and PPTP both lead to page 13 with WAN type 5; L2TP gives 14 and 6, BigPond 15
    // and 7.
    for (const Case& c : {Case{0, 13, 5}, Case{COtherTypePage::kL2tp, 14, 6}, Case{COtherTypePage::kBigPond, 15, 7},
                          Case{COtherTypePage::kPptp, 13, 5}}) {
        SCOPED_TRACE(c.radio);
        AccountWizard wizard;
        // No type proposed and none picked on page 9: Next goes on to the chooser.
        wizard.settings().connectionChoice = 0;
        wizard.frame->jumpTo(9);
        wizard.next();
        ASSERT_EQ(wizard.frame->shownIndex(), 10);
        // L2TP is clicked first, so picking PPTP is a real change of radio and not the default
        // left as it was.
        if (c.radio == COtherTypePage::kPptp)
            findControl<CSkinButton>(wizard.frame->page(10), COtherTypePage::kL2tp)->click();
        if (c.radio != 0)
            findControl<CSkinButton>(wizard.frame->page(10), c.radio)->click();
        wizard.next();
        EXPECT_EQ(wizard.frame->shownIndex(), c.page);
        EXPECT_EQ(wizard.settings().wanType, c.wanType);
        // The WAN-type list is there to change the type, with this one chosen.
        EXPECT_TRUE(wizard.frame->wanTypeList()->isVisible());
        // The list's index follows the page: 13 is index 0, 14 is 1, 15 is 2.
        EXPECT_EQ(wizard.frame->wanTypeList()->currentIndex(), c.page - 13);
        EXPECT_TRUE(wizard.user.seen().isEmpty());
    }
    // A fresh wizard, so Back from page 10 is checked with no choice made there.
    AccountWizard wizard;
    wizard.frame->jumpTo(10);
    wizard.back();
    EXPECT_EQ(wizard.frame->shownIndex(), 9);
}

TEST(PppoePage, ChecksInOrderAndStoresTheAccountOnlyWhenItPasses)
{
    AccountWizard wizard;
    wizard.chooseOnPage9(CConnectionTypePage::kPppoe);
    ASSERT_EQ(wizard.frame->shownIndex(), 12);
    struct Case {
        const char* user;
        const char* password;
        const char* again;
        const char* message;
    };
    // Refused in the order the page checks: an empty name even with matching passwords, an empty
    // password, an empty repeat, then a repeat differing only in case or by a trailing space, so
    // the repeat is compared exactly.
    const Case refused[] = {
        {"", "pw", "pw", "IDS_STRING_FIELD_EMPTY"},
        {"jane@isp", "", "", "IDS_STRING_FIELD_EMPTY"},
        {"jane@isp", "Secret", "", "IDS_STRING_FIELD_EMPTY"},
        {"jane@isp", "Secret", "secret", "IDS_STRING_PW_DISMATCH"},
        {"jane@isp", "secret", "secret ", "IDS_STRING_PW_DISMATCH"},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.password);
        wizard.typeAccount(QString::fromLatin1(c.user), QString::fromLatin1(c.password), QString::fromLatin1(c.again),
                           CPppoePage::kPassword);
        // The count before Next, so each refusal must add exactly one notice, and the last one
        // must be its message.
        const auto seen = wizard.user.seen().size();
        wizard.next();
        EXPECT_EQ(wizard.frame->shownIndex(), 12);
        ASSERT_EQ(wizard.user.seen().size(), seen + 1);
        EXPECT_EQ(lastSeen(wizard.user), wizard.text(c.message));
        EXPECT_TRUE(wizard.settings().accountUserName.isEmpty());
        EXPECT_TRUE(wizard.settings().accountPassword.isEmpty());
    }

    // A router without a wireless part goes straight to the save page.
    wizard.settings().deviceGroups = QStringLiteral("1011");
    wizard.typeAccount(QStringLiteral("jane@isp"), QStringLiteral("S3cret pw"), QStringLiteral("S3cret pw"),
                       CPppoePage::kPassword);
    wizard.next();
    EXPECT_EQ(wizard.frame->shownIndex(), 17);
    EXPECT_EQ(wizard.settings().accountUserName, QStringLiteral("jane@isp"));
    EXPECT_EQ(wizard.settings().accountPassword, QStringLiteral("S3cret pw"));
    // WAN type 3 is the one the PPPoE page stores.
    EXPECT_EQ(wizard.settings().wanType, 3);

    // Back on "101112", PPPoE chosen again shows the page with the account it took, so Next passes
    // straight to 16 without retyping.
    wizard.settings().deviceGroups = QStringLiteral("101112");
    wizard.chooseOnPage9(CConnectionTypePage::kPppoe);
    wizard.next();
    EXPECT_EQ(wizard.frame->shownIndex(), 16);
}

TEST(PppoePage, UserNameFromTheDialUpEntryUntilTheUserTypedOne)
{
    AccountWizard wizard;
    // What the WAN detection page copied from the PC's PPPoE dial-up entry.
    wizard.settings().phoneBookPppoeUser = QStringLiteral("jane@isp");
    wizard.chooseOnPage9(CConnectionTypePage::kPppoe);
    EXPECT_EQ(wizard.edit(CPppoePage::kUserName)->text(), QStringLiteral("jane@isp"));
    // Only the user name comes from the dial-up entry; the password stays empty.
    EXPECT_TRUE(wizard.edit(CPppoePage::kPassword)->text().isEmpty());

    wizard.typeAccount(QStringLiteral("john@isp"), QStringLiteral("pw"), QStringLiteral("pw"), CPppoePage::kPassword);
    // Next takes the typed name; from then on the dial-up entry's name no longer fills the edit
    // when page 12 is shown again.
    wizard.next();
    ASSERT_EQ(wizard.frame->shownIndex(), 16);
    wizard.back();
    wizard.chooseOnPage9(CConnectionTypePage::kPppoe);
    EXPECT_EQ(wizard.edit(CPppoePage::kUserName)->text(), QStringLiteral("john@isp"));
}

// Back to the connection type and on again: the name the user typed, not yet taken by Next,
// stays over the dial-up entry's.
TEST(PppoePage, ATypedUserNameIsKeptWhenThePageIsEnteredAgain)
{
    AccountWizard wizard;
    wizard.settings().phoneBookPppoeUser = QStringLiteral("jane@isp");
    wizard.chooseOnPage9(CConnectionTypePage::kPppoe);
    ASSERT_EQ(wizard.edit(CPppoePage::kUserName)->text(), QStringLiteral("jane@isp"));
    retype(wizard.edit(CPppoePage::kUserName), QStringLiteral("john@isp"));
    wizard.backAndChooseAgain(CConnectionTypePage::kPppoe);
    ASSERT_EQ(wizard.frame->shownIndex(), 12);
    EXPECT_EQ(wizard.edit(CPppoePage::kUserName)->text(), QStringLiteral("john@isp"));
    // Leaving and entering again without Next runs no check, so no notice is shown.
    EXPECT_TRUE(wizard.user.seen().isEmpty());
}

TEST(AccountPages, EditsRefuseACharacterBeyondTheirLimit)
{
    struct Case {
        int page;
        // Ids of the three edits on that page and the most characters each accepts.
        std::initializer_list<int> edits;
        int limit;
    };
    // PPPoE and BigPond edits take 63 characters, the PPTP and L2TP edits 31.
    const Case cases[] = {
        {12, {CPppoePage::kUserName, CPppoePage::kPassword, CPppoePage::kPasswordAgain}, 63},
        {13, {CVpnAccountPage::kUserName, CVpnAccountPage::kPassword, CVpnAccountPage::kPasswordAgain}, 31},
        {14, {CVpnAccountPage::kUserName, CVpnAccountPage::kPassword, CVpnAccountPage::kPasswordAgain}, 31},
        {15, {CBigPondPage::kUserName, CBigPondPage::kPassword, CBigPondPage::kPasswordAgain}, 63},
    };
    AccountWizard wizard;
    for (const Case& c : cases) {
        // Each page is reached from page 9, and back() at the end of the loop returns there before
        // the next case; one wizard serves all four pages.
        wizard.frame->jumpTo(9);
        wizard.frame->jumpTo(c.page);
        ASSERT_EQ(wizard.frame->shownIndex(), c.page);
        for (int id : c.edits) {
            SCOPED_TRACE(testing::Message() << "page " << c.page << ", edit " << id);
            // One character over the limit, e.g. 64 x's on page 12, must leave 63.
            retype(wizard.edit(id), QString(c.limit + 1, QLatin1Char('x')));
            EXPECT_EQ(wizard.edit(id)->text().size(), c.limit);
        }
        wizard.back();
    }
    EXPECT_TRUE(wizard.user.seen().isEmpty());
}

TEST(VpnPages, ServerAddressFirstThenTheAccount)
{
    for (const int page : {13, 14}) {
        SCOPED_TRACE(page);
        AccountWizard wizard;
        wizard.chooseOnPage9(CConnectionTypePage::kOther);
        // Other on page 9 shows page 13; activating list index 1 moves to page 14.
        if (page == 14)
            emit wizard.frame->wanTypeList()->activated(1);  // "L2TP"
        ASSERT_EQ(wizard.frame->shownIndex(), page);
        EXPECT_TRUE(wizard.frame->wanTypeList()->isVisible());

        // A partly typed server fails before the empty account is looked at.
        typeAddress(wizard.server(), QStringLiteral("203.0.."));
        wizard.next();
        // Exactly one notice, the server message, so the empty user name was not reported.
        EXPECT_EQ(wizard.user.seen(), QStringList{wizard.text("IDS_MESSAGE_SERVER")});
        // primaryDns is where these pages keep the server; a refused server leaves it empty.
        EXPECT_TRUE(wizard.settings().primaryDns.isEmpty());

        // A complete server is kept even when the passwords then differ.
        typeAddress(wizard.server(), QStringLiteral("203.0.113.7"));
        wizard.typeAccount(QStringLiteral("alice"), QStringLiteral("pw1"), QStringLiteral("pw2"), CVpnAccountPage::kPassword);
        // The server check passes, and its value is stored before the password mismatch stops the
        // page.
        wizard.next();
        EXPECT_EQ(lastSeen(wizard.user), wizard.text("IDS_STRING_PW_DISMATCH"));
        EXPECT_EQ(wizard.settings().primaryDns, QStringLiteral("203.0.113.7"));
        EXPECT_TRUE(wizard.settings().accountUserName.isEmpty());
        EXPECT_EQ(wizard.frame->shownIndex(), page);

        // Only the repeat is corrected; the server and name typed before are still in their
        // controls.
        retype(wizard.edit(CVpnAccountPage::kPasswordAgain), QStringLiteral("pw1"));
        wizard.next();
        EXPECT_EQ(wizard.frame->shownIndex(), 16);
        EXPECT_EQ(wizard.settings().accountUserName, QStringLiteral("alice"));
        EXPECT_EQ(wizard.settings().accountPassword, QStringLiteral("pw1"));
        EXPECT_EQ(wizard.settings().wanType, page == 13 ? 5 : 6);
        EXPECT_FALSE(wizard.frame->wanTypeList()->isVisible());
        // Two notices in all: the server one and the mismatch.
        EXPECT_EQ(wizard.user.seen().size(), 2);
    }
}

TEST(VpnPages, UserAndServerFromTheVpnDialUpEntryUnlessTyped)
{
    // Dial-up entry values put into the settings, and what the user name edit and the server
    // control must then hold.
    struct Case {
        const char* name;
        const char* vpnUser;
        const char* vpnServer;
        const char* user;    // in the edit once the page is shown
        const char* server;  // in the server control, which held 198.51.100.9 before
    };
    // A numeric server is copied into the control; a server given by name is not, so the control
    // keeps 198.51.100.9. With no VPN user, neither the name nor a numeric server is taken.
    const Case cases[] = {
        {"server by number", "alice", "203.0.113.7", "alice", "203.0.113.7"},
        {"server by name", "alice", "vpn.example.net", "alice", "198.51.100.9"},
        {"no VPN user", "", "203.0.113.7", "", "198.51.100.9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AccountWizard wizard;
        wizard.settings().phoneBookVpnUser = QString::fromLatin1(c.vpnUser);
        wizard.settings().phoneBookVpnServer = QString::fromLatin1(c.vpnServer);
        wizard.chooseOnPage9(CConnectionTypePage::kOther);
        ASSERT_EQ(wizard.frame->shownIndex(), 13);
        EXPECT_EQ(wizard.edit(CVpnAccountPage::kUserName)->text(), QString::fromLatin1(c.user));
        // A server set by the page, not typed, is the dial-up entry's again on the next show.
        wizard.server()->setAddress(QStringLiteral("198.51.100.9"));
        wizard.backAndChooseAgain(CConnectionTypePage::kOther);
        ASSERT_EQ(wizard.frame->shownIndex(), 13);
        EXPECT_EQ(wizard.edit(CVpnAccountPage::kUserName)->text(), QString::fromLatin1(c.user));
        EXPECT_EQ(wizard.server()->address(), QString::fromLatin1(c.server));

        // What the user typed stays when the page is shown again.
        retype(wizard.edit(CVpnAccountPage::kUserName), QStringLiteral("bob"));
        // typeAddress counts as typing, so unlike setAddress above it survives the next show.
        typeAddress(wizard.server(), QStringLiteral("198.51.100.77"));
        wizard.backAndChooseAgain(CConnectionTypePage::kOther);
        ASSERT_EQ(wizard.frame->shownIndex(), 13);
        EXPECT_EQ(wizard.edit(CVpnAccountPage::kUserName)->text(), QStringLiteral("bob"));
        EXPECT_EQ(wizard.server()->address(), QStringLiteral("198.51.100.77"));
    }
}

TEST(VpnPages, ServerFieldCheckThroughTypedKeys)
{
    AccountWizard wizard;
    wizard.chooseOnPage9(CConnectionTypePage::kOther);
    CIPAddressCtrl* server = wizard.server();
    QWidget* page = wizard.frame->page(13);

    // 230 is over what the first field takes: IDS_IP_WARNING_MSG1 is shown, and the field becomes
    // 223.
    QTest::keyClicks(server->field(0), QStringLiteral("230"));
    ASSERT_TRUE(fieldCheckDone(page));
    EXPECT_EQ(wizard.user.seen(), QStringList{wizard.text("IDS_IP_WARNING_MSG1")});
    EXPECT_EQ(server->field(0)->text(), QStringLiteral("223"));

    retype(server->field(0), QStringLiteral("127"));
    ASSERT_TRUE(fieldCheckDone(page));
    EXPECT_EQ(lastSeen(wizard.user), wizard.text("IDS_IP_WARNING_MSG3"));

    // 999 in the last field gives IDS_IP_WARNING_MSG2.
    QTest::keyClicks(server->field(3), QStringLiteral("999"));
    ASSERT_TRUE(fieldCheckDone(page));
    EXPECT_EQ(lastSeen(wizard.user), wizard.text("IDS_IP_WARNING_MSG2"));
    EXPECT_EQ(wizard.user.seen().size(), 3);
}

TEST(BigPondPage, LoginServerIsRequiredFreeText)
{
    AccountWizard wizard;
    wizard.chooseOnPage9(CConnectionTypePage::kOther);
    // List index 2 moves from page 13 to the BigPond page 15.
    emit wizard.frame->wanTypeList()->activated(2);  // "BigPond"
    ASSERT_EQ(wizard.frame->shownIndex(), 15);
    wizard.typeAccount(QStringLiteral("jane"), QStringLiteral("pw"), QStringLiteral("pw"), CBigPondPage::kPassword);
    // Name and passwords are complete, so the one notice is for the empty login server.
    wizard.next();
    EXPECT_EQ(wizard.user.seen(), QStringList{wizard.text("IDS_STRING_FIELD_EMPTY")});
    EXPECT_EQ(wizard.frame->shownIndex(), 15);

    // Spaces inside and around the text are accepted and stored unchanged in primaryDns.
    retype(wizard.edit(CBigPondPage::kLoginServer), QStringLiteral(" login-server 1 "));
    wizard.next();
    EXPECT_EQ(wizard.frame->shownIndex(), 16);
    EXPECT_EQ(wizard.settings().primaryDns, QStringLiteral(" login-server 1 "));
    EXPECT_EQ(wizard.settings().accountUserName, QStringLiteral("jane"));
    EXPECT_EQ(wizard.settings().wanType, 7);
    EXPECT_FALSE(wizard.frame->wanTypeList()->isVisible());
}

TEST(AccountPages, BackGoesToTheConnectionTypeAndHidesTheWanTypeList)
{
    AccountWizard wizard;
    // The same wizard runs all three selections, so each pass starts where the last left page 9.
    for (const int selection : {0, 1, 2}) {
        SCOPED_TRACE(selection);
        wizard.chooseOnPage9(CConnectionTypePage::kOther);
        emit wizard.frame->wanTypeList()->activated(selection);
        // Selections 0, 1 and 2 show pages 13, 14 and 15.
        ASSERT_EQ(wizard.frame->shownIndex(), 13 + selection);
        ASSERT_TRUE(wizard.frame->wanTypeList()->isVisible());
        wizard.back();
        // Coming back shows the list with PPTP chosen, as page 9 leads to PPTP.
        wizard.chooseOnPage9(CConnectionTypePage::kOther);
        // The index is 0 whichever selection was active before Back.
        EXPECT_EQ(wizard.frame->wanTypeList()->currentIndex(), 0);
        wizard.back();
        EXPECT_EQ(wizard.frame->shownIndex(), 9);
        EXPECT_FALSE(wizard.frame->wanTypeList()->isVisible());
    }
    wizard.chooseOnPage9(CConnectionTypePage::kPppoe);
    wizard.back();
    EXPECT_EQ(wizard.frame->shownIndex(), 9);
    EXPECT_TRUE(wizard.user.seen().isEmpty());
}

// The wireless page fills its lists when it is made; what it reads from the router is tested
// in the lab.
TEST(WirelessPage, ChannelsOfTheSystemsCountryAndTheSecurityModes)
{
    struct Case {
        int language;
        int channels;
        const char* automatic;
        const char* disabled;
    };
    // Three language settings: two with 11 channels and one with 13. The words for automatic and
    // disabled follow the language.
    for (const Case& c : {Case{1033, 11, "Automatic", "Disabled"}, Case{1028, 11, "自動", "不加密"},
                          Case{1031, 13, "Automatisch", "Deaktiviert"}}) {
        SCOPED_TRACE(c.language);
        WizardRun run(xpWith({{"language", c.language}}));
        CWizardDlg& frame = run.open();
        auto* channels = findControl<QComboBox>(frame.page(16), CWirelessPage::kChannel);
        ASSERT_NE(channels, nullptr);
        // One more entry than channels: item 0 is the automatic choice and the last item is the
        // highest channel number, e.g. 13 at index 13.
        ASSERT_EQ(channels->count(), c.channels + 1);
        EXPECT_EQ(channels->itemText(0), QString::fromUtf8(c.automatic));
        EXPECT_EQ(channels->itemText(c.channels), QString::number(c.channels));
        EXPECT_EQ(channels->currentIndex(), 0);
        auto* security = findControl<QComboBox>(frame.page(16), CWirelessPage::kSecurity);
        // Four security modes, the first the translated word for disabled and the last WPA2-PSK.
        ASSERT_EQ(security->count(), 4);
        EXPECT_EQ(security->itemText(0), QString::fromUtf8(c.disabled));
        EXPECT_EQ(security->itemText(3), QStringLiteral("WPA2-PSK"));
    }
}
