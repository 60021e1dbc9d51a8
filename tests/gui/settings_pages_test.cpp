// The static-IP page (11) and the wireless page (16) against the router emulator in the
// namespace lab: what they read from the router, and what they make of typed entries, driven as
// a person would from the connection-type page.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include "app/control_id.h"
#include "controls/ip_address_ctrl.h"
#include "controls/skin_button.h"
#include "lab_wizard.h"
#include "mouse_click.h"
#include "pages/connection_type_page.h"
#include "pages/pending_page.h"
#include "pages/static_ip_page.h"
#include "pages/wireless_page.h"
#include "settings_typing.h"

using nlohmann::json;

namespace {

// Logs in to the router as a person does and picks the connection type on page 9.
[[nodiscard]] bool walkTo(LabWizard& wizard, int radio)
{
    // Only the connection-type page, page 9, has the radio to click, so a wizard that settles
    // anywhere else ends the walk with false and the caller's ASSERT stops the test there.
    CWizardDlg& frame = wizard.open();
    wizard.walkToDetection();
    if (!wizard.settlesOn(9))
        return false;
    // The radio is picked by its control ID and Next pressed at once; callers then wait with
    // entered(), because the page after 9 reads from the router before it unlocks Next.
    findControl<CSkinButton>(frame.page(9), radio)->click();
    frame.button(CWizardDlg::kNext)->click();
    return true;
}

// Looks only on page 11, so it serves the static-IP controls alone; other pages' address controls
// are found with findControl directly.
CIPAddressCtrl* address(CWizardDlg& frame, int id) { return findControl<CIPAddressCtrl>(frame.page(11), id); }

void next(CWizardDlg& frame)
{
    frame.button(CWizardDlg::kNext)->click();
    // Callers count wizard.user.seen() right after this, so the notice Next raises, if any, has to
    // be handled before they do.
    NoticeUser::settle();
}

// The page is shown, and what it reads from the router when entered forward has come: Next is
// locked until then.
[[nodiscard]] bool entered(CWizardDlg& frame, int page)
{
    // Both conditions are needed: the index alone is already 11 or 16 while the router's reply is
    // still on its way. The index is read once, and only the Next button is waited for; if it
    // stays locked past the 20000 limit the result is false and the caller's assertion fails.
    return frame.shownIndex() == page && waitUntil([&] { return frame.button(CWizardDlg::kNext)->isEnabled(); }, 20000);
}

// Types a complete set of static entries that passes.
void typeValidStaticEntries(CWizardDlg& frame)
{
    typeAddress(address(frame, CStaticIpPage::kIpAddress), QStringLiteral("10.0.0.2"));
    typeAddress(address(frame, CStaticIpPage::kSubnetMask), QStringLiteral("255.0.0.0"));
    typeAddress(address(frame, CStaticIpPage::kGateway), QStringLiteral("10.0.0.1"));
    typeAddress(address(frame, CStaticIpPage::kPrimaryDns), QStringLiteral("10.0.0.1"));
    // Typing an empty string clears the control, so a secondary DNS left by an earlier case does
    // not linger; the set still passes, so a blank secondary DNS is accepted.
    typeAddress(address(frame, CStaticIpPage::kSecondaryDns), QString());
}

// 64 characters, every one a hexadecimal digit, in both letter cases; the WPA2 row below expects
// it shown and stored unchanged.
const QString kHex64 = QStringLiteral("00112233445566778899aabbccddeeffAABBCCDDEEFF00112233445566778899");

}  // namespace

TEST(StaticIpPage, ShowsTheRoutersAddressesAndStoresWhatIsOnThePage)
{
    REQUIRE_PEER_LAB(lab);
    const json factory = {{"11.1.4", "203.0.113.10"}, {"11.1.5", "255.255.255.0"}, {"11.1.6", "203.0.113.1"},
                          {"11.1.7", "198.51.100.53"}, {"11.1.8", "0.0.0.0"}};
    // Run once with group 12 in the router and once without; without it, Next from page 11 passes
    // over the wireless page.
    for (const bool wireless : {true, false}) {
        SCOPED_TRACE(wireless ? "router with a wireless part" : "router without one");
        LabWizard wizard(lab);
        ASSERT_TRUE(wizard.startRouter({{"factory", factory},
                                        {"groups", wireless ? json{10, 11, 12} : json{10, 11}}}));
        ASSERT_TRUE(walkTo(wizard, CConnectionTypePage::kStatic));
        CWizardDlg& frame = *wizard.run.frame;
        ASSERT_TRUE(entered(frame, 11));
        // Entering the page forward reads all five IDs in one request, in this order.
        EXPECT_NE(wizard.router->log().find("ids=11.1.4,11.1.5,11.1.6,11.1.7,11.1.8"), std::string::npos);

        EXPECT_EQ(address(frame, CStaticIpPage::kIpAddress)->address(), QStringLiteral("203.0.113.10"));
        EXPECT_EQ(address(frame, CStaticIpPage::kSubnetMask)->address(), QStringLiteral("255.255.255.0"));
        EXPECT_EQ(address(frame, CStaticIpPage::kGateway)->address(), QStringLiteral("203.0.113.1"));
        EXPECT_EQ(address(frame, CStaticIpPage::kPrimaryDns)->address(), QStringLiteral("198.51.100.53"));
        EXPECT_TRUE(address(frame, CStaticIpPage::kSecondaryDns)->isBlank());
        EXPECT_EQ(wizard.settings().secondaryDns, QStringLiteral("0.0.0.0"));

        // The page, not the router, has the last word.
        typeAddress(address(frame, CStaticIpPage::kGateway), QStringLiteral("203.0.113.254"));
        // Without a wireless part Next goes to page 17 instead of 16, and this test puts a
        // CPendingPage there before stepping on.
        if (!wireless)
            frame.setPage(17, new CPendingPage(frame, 17));
        next(frame);
        EXPECT_EQ(frame.shownIndex(), wireless ? 16 : 17);
        const WizardSettings& settings = wizard.settings();
        // The untouched fields keep the router's values, while the gateway holds what was typed
        // over 203.0.113.1.
        EXPECT_EQ(settings.staticIpAddress, QStringLiteral("203.0.113.10"));
        EXPECT_EQ(settings.staticSubnetMask, QStringLiteral("255.255.255.0"));
        EXPECT_EQ(settings.staticGateway, QStringLiteral("203.0.113.254"));
        EXPECT_EQ(settings.primaryDns, QStringLiteral("198.51.100.53"));
        EXPECT_EQ(settings.secondaryDns, QStringLiteral("0.0.0.0"));
        EXPECT_EQ(settings.wanType, 2);
        // Values read from the router passed every check, so no notice was raised on the way.
        EXPECT_TRUE(wizard.user.seen().isEmpty());
    }
}

// Back to the connection type and on again: the addresses the user typed stay, also where the
// router holds another or none; the router fills what was not typed.
TEST(StaticIpPage, TypedAddressesAreKeptWhenThePageIsEnteredAgain)
{
    REQUIRE_PEER_LAB(lab);
    LabWizard wizard(lab);
    // The router holds no primary DNS ("") here, so the typed one cannot come from the router when
    // the page is entered again.
    ASSERT_TRUE(wizard.startRouter({{"factory", {{"11.1.4", "203.0.113.10"}, {"11.1.5", "255.255.255.0"},
                                                 {"11.1.6", "203.0.113.1"}, {"11.1.7", ""}, {"11.1.8", "0.0.0.0"}}}}));
    ASSERT_TRUE(walkTo(wizard, CConnectionTypePage::kStatic));
    CWizardDlg& frame = *wizard.run.frame;
    ASSERT_TRUE(entered(frame, 11));
    typeAddress(address(frame, CStaticIpPage::kGateway), QStringLiteral("203.0.113.254"));
    typeAddress(address(frame, CStaticIpPage::kPrimaryDns), QStringLiteral("198.51.100.53"));
    // The check of the typed fields has to finish before Back is pressed, or a late notice could
    // land on the connection-type page.
    ASSERT_TRUE(fieldCheckDone(frame.page(11)));
    clickOn(frame.button(CWizardDlg::kBack));
    ASSERT_EQ(frame.shownIndex(), 9);
    // Static has to be picked again on page 9 before Next leads back to page 11.
    clickOn(findControl<CSkinButton>(frame.page(9), CConnectionTypePage::kStatic));
    clickOn(frame.button(CWizardDlg::kNext));
    ASSERT_TRUE(entered(frame, 11));
    // Not typed, so the router's value fills it again; the two typed fields below keep the user's
    // entries.
    EXPECT_EQ(address(frame, CStaticIpPage::kIpAddress)->address(), QStringLiteral("203.0.113.10"));
    EXPECT_EQ(address(frame, CStaticIpPage::kGateway)->address(), QStringLiteral("203.0.113.254"));
    EXPECT_EQ(address(frame, CStaticIpPage::kPrimaryDns)->address(), QStringLiteral("198.51.100.53"));
    EXPECT_TRUE(wizard.user.seen().isEmpty());
}

TEST(StaticIpPage, FieldCheckTellsWhyTheControlChangedAField)
{
    REQUIRE_PEER_LAB(lab);
    LabWizard wizard(lab);
    ASSERT_TRUE(wizard.startRouter());
    ASSERT_TRUE(walkTo(wizard, CConnectionTypePage::kStatic));
    CWizardDlg& frame = *wizard.run.frame;
    ASSERT_TRUE(entered(frame, 11));
    QWidget* page = frame.page(11);
    CIPAddressCtrl* ip = address(frame, CStaticIpPage::kIpAddress);
    CIPAddressCtrl* gateway = address(frame, CStaticIpPage::kGateway);
    // The default router leaves the IP address blank, so the first field receives the typed digits
    // as they are.
    ASSERT_TRUE(ip->isBlank());

    // 230 is above 223 in the first field: the control lowers it to 223 and tells MSG1, the first
    // notice of this test.
    QTest::keyClicks(ip->field(0), QStringLiteral("230"));
    ASSERT_TRUE(fieldCheckDone(page));
    EXPECT_EQ(wizard.user.seen(), QStringList{wizard.text("IDS_IP_WARNING_MSG1")});
    EXPECT_EQ(ip->field(0)->text(), QStringLiteral("223"));

    // 256 in the third field is lowered to 255, with MSG2.
    QTest::keyClicks(gateway->field(2), QStringLiteral("256"));
    ASSERT_TRUE(fieldCheckDone(page));
    EXPECT_EQ(lastSeen(wizard.user), wizard.text("IDS_IP_WARNING_MSG2"));
    EXPECT_EQ(gateway->field(2)->text(), QStringLiteral("255"));

    // Taking the last digit off 255 leaves 25: an edit, nothing to tell.
    QTest::keyClick(gateway->field(2), Qt::Key_End);
    // Removing a digit is only an edit: the field shows 25 and the notice count stays at 2.
    QTest::keyClick(gateway->field(2), Qt::Key_Backspace);
    ASSERT_TRUE(fieldCheckDone(page));
    EXPECT_EQ(gateway->field(2)->text(), QStringLiteral("25"));
    EXPECT_EQ(wizard.user.seen().size(), 2);

    // 127 is told once the third digit has moved the user on, and does not block Next.
    gateway->field(0)->setFocus();
    QTest::keyClicks(gateway->field(0), QStringLiteral("127"));
    // Three digits fill the field, so focus moves on to the second field, and the 127 warning
    // follows from there.
    EXPECT_EQ(frame.focusWidget(), gateway->field(1));
    ASSERT_TRUE(fieldCheckDone(page));
    EXPECT_EQ(lastSeen(wizard.user), wizard.text("IDS_IP_WARNING_MSG3"));
    EXPECT_EQ(wizard.user.seen().size(), 3);

    typeValidStaticEntries(frame);
    typeAddress(gateway, QStringLiteral("127.0.0.1"));
    ASSERT_TRUE(fieldCheckDone(page));
    const auto told = wizard.user.seen().size();
    next(frame);
    EXPECT_TRUE(entered(frame, 16));
    EXPECT_EQ(wizard.user.seen().size(), told);
    EXPECT_EQ(wizard.settings().staticGateway, QStringLiteral("127.0.0.1"));
}

TEST(StaticIpPage, SubnetMaskProposedFromTheAddressAndCheckedOnNext)
{
    REQUIRE_PEER_LAB(lab);
    LabWizard wizard(lab);
    ASSERT_TRUE(wizard.startRouter());
    ASSERT_TRUE(walkTo(wizard, CConnectionTypePage::kStatic));
    CWizardDlg& frame = *wizard.run.frame;
    ASSERT_TRUE(entered(frame, 11));
    CIPAddressCtrl* ip = address(frame, CStaticIpPage::kIpAddress);
    CIPAddressCtrl* mask = address(frame, CStaticIpPage::kSubnetMask);

    const std::pair<const char*, const char*> proposals[] = {
        {"10.0.0.2", "255.0.0.0"}, {"172.16.0.2", "255.255.0.0"}, {"192.168.1.2", "255.255.255.0"}, {"127.0.0.2", ""}};
    for (const auto& [typed, proposed] : proposals) {
        SCOPED_TRACE(typed);
        // Both controls are cleared first so that each row starts with a blank mask and nothing
        // proposed by the row before.
        typeAddress(ip, QString());
        typeAddress(mask, QString());
        typeAddress(ip, QString::fromLatin1(typed));
        ASSERT_TRUE(fieldCheckDone(frame.page(11)));
        // A blank mask is compared as an empty string, which is how the 127 row expects "no
        // proposal".
        EXPECT_EQ(mask->isBlank() ? QString() : mask->address(), QString::fromLatin1(proposed));
    }
    // One field of the mask typed by the user is never overwritten.
    typeAddress(ip, QString());
    typeAddress(mask, QStringLiteral("255"));
    typeAddress(ip, QStringLiteral("10.0.0.2"));
    EXPECT_EQ(mask->filledFieldCount(), 1);
    EXPECT_EQ(mask->field(0)->text(), QStringLiteral("255"));
    ASSERT_TRUE(fieldCheckDone(frame.page(11)));

    struct Case {
        const char* mask;
        bool passes;
    };
    const Case masks[] = {
        {"255.255.255.252", true},  {"255.255.254.0", true},    {"128.0.0.0", true},
        {"255.255.255.254", false}, {"255.255.255.255", false}, {"255.0.255.0", false},
        {"0.0.0.0", false},         {"255.255.0.1", false},
    };
    for (const Case& c : masks) {
        SCOPED_TRACE(c.mask);
        // A passing mask leaves the wizard on page 16, so the next row first walks back to page 9
        // and into page 11 again.
        if (frame.shownIndex() != 11) {
            // Back from the wireless page to the connection type, and static once more.
            frame.button(CWizardDlg::kBack)->click();
            findControl<CSkinButton>(frame.page(9), CConnectionTypePage::kStatic)->click();
            next(frame);
            ASSERT_TRUE(entered(frame, 11));
        }
        // The valid set is typed again each row, so only the mask under test can be refused.
        typeValidStaticEntries(frame);
        typeAddress(mask, QString::fromLatin1(c.mask));
        const auto told = wizard.user.seen().size();
        // The settings are compared even for refused masks: Next stores the typed values first and
        // only then judges the mask.
        next(frame);
        // The addresses are stored before the mask is judged.
        EXPECT_EQ(wizard.settings().staticSubnetMask, QString::fromLatin1(c.mask));
        EXPECT_EQ(wizard.settings().staticIpAddress, QStringLiteral("10.0.0.2"));
        if (c.passes) {
            EXPECT_TRUE(entered(frame, 16));
            EXPECT_EQ(wizard.user.seen().size(), told);
        } else {
            // A refused mask keeps the wizard on page 11 and adds exactly one notice, MSG4.
            EXPECT_TRUE(entered(frame, 11));
            ASSERT_EQ(wizard.user.seen().size(), told + 1);
            EXPECT_EQ(lastSeen(wizard.user), wizard.text("IDS_IP_WARNING_MSG4"));
        }
    }
}

TEST(StaticIpPage, IncompleteAddressesAreToldInTheirOrder)
{
    REQUIRE_PEER_LAB(lab);
    LabWizard wizard(lab);
    ASSERT_TRUE(wizard.startRouter());
    ASSERT_TRUE(walkTo(wizard, CConnectionTypePage::kStatic));
    CWizardDlg& frame = *wizard.run.frame;
    ASSERT_TRUE(entered(frame, 11));
    struct Case {
        std::initializer_list<int> partial;  // controls with three of their fields typed
        const char* message;
    };
    // Where two controls are partial, only the one earlier in the page's order is told: the IP
    // address before the gateway, and the gateway before the secondary DNS.
    const Case cases[] = {
        {{CStaticIpPage::kIpAddress, CStaticIpPage::kGateway}, "IDS_MESSAGE_IP_ADDRESS_INVALID"},
        {{CStaticIpPage::kSubnetMask}, "IDS_MESSAGE_SUBNET_INVALIID"},
        {{CStaticIpPage::kGateway, CStaticIpPage::kSecondaryDns}, "IDS_MESSAGE_GATEWAY"},
        {{CStaticIpPage::kPrimaryDns}, "IDS_MESSAGE_DNS1"},
        {{CStaticIpPage::kSecondaryDns}, "IDS_MESSAGE_DNS2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        // Reset to the valid set first, so the controls left partial by the previous case are
        // whole again.
        typeValidStaticEntries(frame);
        for (int id : c.partial)
            typeAddress(address(frame, id), QStringLiteral("10.0.0"));
        const auto told = wizard.user.seen().size();
        next(frame);
        EXPECT_TRUE(entered(frame, 11));
        ASSERT_EQ(wizard.user.seen().size(), told + 1);
        EXPECT_EQ(lastSeen(wizard.user), wizard.text(c.message));
    }
    // After all those refusals, Back still leaves page 11 without a check, going to page 9.
    frame.button(CWizardDlg::kBack)->click();
    EXPECT_EQ(frame.shownIndex(), 9);
}

TEST(WirelessPage, PreselectsWhatTheRouterHolds)
{
    REQUIRE_PEER_LAB(lab);
    struct Case {
        const char* name;
        json factory;
        int channel;
        int security;
        QString key;
        const char* refusal;  // what Next says, or nothing
    };
    // 63 hexadecimal digits and a 'g': 64 characters that are not all hexadecimal, so Next refuses
    // it with the passphrase-length notice.
    const QString oneNotHex = kHex64.left(63) + QLatin1Char('g');
    const Case cases[] = {
        {"automatic channel, open", {{"12.3.1.9", "1"}, {"12.3.1.7", "6"}}, 0, 0, {}, nullptr},
        {"channel 6, WPA2 with 64 hexadecimal digits",
         {{"12.3.1.9", "0"}, {"12.3.1.7", "6"}, {"12.3.2.1", "6"}, {"12.3.2.2.1", "0"}, {"12.3.2.4.2", kHex64.toStdString()}},
         6, 3, kHex64, nullptr},
        {"channel 11, WEP",
         {{"12.3.1.9", "0"}, {"12.3.1.7", "11"}, {"12.3.2.1", "0"}, {"12.3.2.2.1", "1"}, {"12.3.2.2.5", "home1"}},
         11, 1, QStringLiteral("home1"), nullptr},
        // Channel 13 is not offered on a US PC: the router is left to choose.
        {"channel 13, WPA with 64 characters, one not hexadecimal",
         {{"12.3.1.9", "0"}, {"12.3.1.7", "13"}, {"12.3.2.1", "4"}, {"12.3.2.2.1", "0"},
          {"12.3.2.4.2", oneNotHex.toStdString()}},
         0, 2, oneNotHex, "IDS_STRING_PASSPHRASE_LENGTH"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LabWizard wizard(lab);
        json factory = c.factory;
        // Every row adds the same network name, which the name edit must show.
        factory["12.3.1.5"] = "Office";
        ASSERT_TRUE(wizard.startRouter({{"factory", factory}}));
        // Dynamic has no settings page of its own here, so Next from page 9 leads straight to the
        // wireless page.
        ASSERT_TRUE(walkTo(wizard, CConnectionTypePage::kDynamic));
        CWizardDlg& frame = *wizard.run.frame;
        ASSERT_TRUE(entered(frame, 16));
        QWidget* page = frame.page(16);
        // Entering the page forward reads every wireless ID in one request, in this order.
        EXPECT_NE(wizard.router->log().find("ids=12.3.1.5,12.3.1.7,12.3.1.9,12.3.2.1,12.3.2.2.1,12.3.2.2.2,12.3.2.2.3,"
                                            "12.3.2.2.4,12.3.2.2.5,12.3.2.4.1,12.3.2.4.2"),
                  std::string::npos);
        EXPECT_EQ(findControl<QLineEdit>(page, CWirelessPage::kNetworkName)->text(), QStringLiteral("Office"));
        EXPECT_EQ(findControl<QComboBox>(page, CWirelessPage::kChannel)->currentIndex(), c.channel);
        EXPECT_EQ(findControl<QComboBox>(page, CWirelessPage::kSecurity)->currentIndex(), c.security);
        auto* key = findControl<QLineEdit>(page, CWirelessPage::kKey);
        // The key edit and its label are shown only for a security index other than 0.
        EXPECT_EQ(key->isVisible(), c.security != 0);
        EXPECT_EQ(findControl<QLabel>(page, CWirelessPage::kKeyLabel)->isVisible(), c.security != 0);
        if (c.security != 0) {
            EXPECT_EQ(key->text(), c.key);
        }

        next(frame);
        // A refused row stays on page 16 with that single notice, and its settings are not
        // checked.
        if (c.refusal != nullptr) {
            EXPECT_TRUE(entered(frame, 16));
            EXPECT_EQ(wizard.user.seen(), QStringList{wizard.text(c.refusal)});
            continue;
        }
        // An accepted wireless page leads on to page 6.
        EXPECT_EQ(frame.shownIndex(), 6);
        EXPECT_TRUE(wizard.user.seen().isEmpty());
        EXPECT_EQ(wizard.settings().ssid, QStringLiteral("Office"));
        // Channel and security are stored as their combo indexes in decimal: the channel 11 row
        // stores "11", and the open row stores "0" for both.
        EXPECT_EQ(wizard.settings().channel, QString::number(c.channel));
        EXPECT_EQ(wizard.settings().securityMode, QString::number(c.security));
        if (c.security != 0) {
            EXPECT_EQ(wizard.settings().securityKey, c.key);
        }
    }
}

// Back to the connection type and on again: the name, channel, security and key the user chose
// stay over what the router holds.
TEST(WirelessPage, TypedSettingsAreKeptWhenThePageIsEnteredAgain)
{
    REQUIRE_PEER_LAB(lab);
    LabWizard wizard(lab);
    ASSERT_TRUE(wizard.startRouter({{"factory", {{"12.3.1.5", "Office"}, {"12.3.1.9", "1"}, {"12.3.2.1", "0"},
                                                 {"12.3.2.2.1", "0"}}}}));
    ASSERT_TRUE(walkTo(wizard, CConnectionTypePage::kDynamic));
    CWizardDlg& frame = *wizard.run.frame;
    ASSERT_TRUE(entered(frame, 16));
    QWidget* page = frame.page(16);
    auto* security = findControl<QComboBox>(page, CWirelessPage::kSecurity);
    auto* channels = findControl<QComboBox>(page, CWirelessPage::kChannel);
    ASSERT_EQ(security->currentIndex(), 0);
    retype(findControl<QLineEdit>(page, CWirelessPage::kNetworkName), QStringLiteral("Home"));
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(security, Qt::Key_Down);
    ASSERT_EQ(security->currentIndex(), 3);
    retype(findControl<QLineEdit>(page, CWirelessPage::kKey), QStringLiteral("correct horse"));
    // One Down press moves the channel combo from index 0 to index 1.
    QTest::keyClick(channels, Qt::Key_Down);
    clickOn(frame.button(CWizardDlg::kBack));
    ASSERT_EQ(frame.shownIndex(), 9);
    // Static is not picked again: the connection type chosen earlier still holds, so Next leads
    // back to page 16.
    clickOn(frame.button(CWizardDlg::kNext));
    ASSERT_TRUE(entered(frame, 16));
    EXPECT_EQ(findControl<QLineEdit>(page, CWirelessPage::kNetworkName)->text(), QStringLiteral("Home"));
    EXPECT_EQ(security->currentIndex(), 3);
    EXPECT_EQ(findControl<QLineEdit>(page, CWirelessPage::kKey)->text(), QStringLiteral("correct horse"));
    EXPECT_EQ(channels->currentIndex(), 1);
    EXPECT_TRUE(wizard.user.seen().isEmpty());
}

TEST(WirelessPage, KeyRulesAsTypedAndTheSettingsStored)
{
    REQUIRE_PEER_LAB(lab);
    LabWizard wizard(lab);
    // An empty network name, so an open network is refused until one is typed.
    ASSERT_TRUE(wizard.startRouter({{"factory", {{"12.3.1.5", ""}}}}));
    ASSERT_TRUE(walkTo(wizard, CConnectionTypePage::kDynamic));
    CWizardDlg& frame = *wizard.run.frame;
    ASSERT_TRUE(entered(frame, 16));
    QWidget* page = frame.page(16);
    auto* name = findControl<QLineEdit>(page, CWirelessPage::kNetworkName);
    auto* key = findControl<QLineEdit>(page, CWirelessPage::kKey);
    auto* channels = findControl<QComboBox>(page, CWirelessPage::kChannel);
    auto* security = findControl<QComboBox>(page, CWirelessPage::kSecurity);
    // Entering the page has unlocked Next, and Back and Close are usable too.
    for (int id : {CWizardDlg::kNext, CWizardDlg::kBack, CWizardDlg::kClose})
        EXPECT_TRUE(frame.button(id)->isEnabled()) << id;
    ASSERT_EQ(security->currentIndex(), 0);
    EXPECT_FALSE(key->isVisible());

    // An open network still needs a name.
    next(frame);
    EXPECT_EQ(wizard.user.seen(), QStringList{wizard.text("IDS_STRING_FIELD_EMPTY")});
    // 33 characters typed, 32 kept: the edit refuses the last one.
    retype(name, QString(33, QLatin1Char('n')));
    EXPECT_EQ(name->text().size(), 32);
    retype(name, QStringLiteral("Home network"));

    // WEP64: exactly five characters; a sixth is refused by the edit.
    QTest::keyClick(security, Qt::Key_Down);
    ASSERT_EQ(security->currentIndex(), 1);
    EXPECT_TRUE(key->isVisible());
    // Four characters are refused on Next with the WEP notice.
    retype(key, QStringLiteral("home"));
    next(frame);
    EXPECT_EQ(lastSeen(wizard.user), wizard.text("IDS_STRING_WEP_10_HEX"));
    // A sixth character typed is refused by the edit, leaving five.
    retype(key, QStringLiteral("home12"));
    EXPECT_EQ(key->text(), QStringLiteral("home1"));

    // Another mode empties the key.
    QTest::keyClick(security, Qt::Key_Down);
    ASSERT_EQ(security->currentIndex(), 2);
    EXPECT_TRUE(key->text().isEmpty());

    // WPA: 8 to 63 characters; a 64th typed is refused.
    for (const auto& [length, passes] : {std::pair{7, false}, {8, true}, {63, true}, {64, true}}) {
        SCOPED_TRACE(length);
        retype(key, QString(length, QLatin1Char('p')));
        EXPECT_EQ(key->text().size(), std::min(length, 63));
        const auto told = wizard.user.seen().size();
        next(frame);
        if (!passes) {
            EXPECT_TRUE(entered(frame, 16));
            EXPECT_EQ(lastSeen(wizard.user), wizard.text("IDS_STRING_PASSPHRASE_LENGTH"));
            continue;
        }
        EXPECT_EQ(wizard.user.seen().size(), told);
        ASSERT_EQ(frame.shownIndex(), 6);
        // Back from page 6 returns to page 16 so that the next length can be tried.
        frame.button(CWizardDlg::kBack)->click();
        ASSERT_TRUE(entered(frame, 16));
        EXPECT_EQ(key->text().size(), std::min(length, 63));  // still there after Back
    }

    // Two Down presses take the channel to index 2, stored below as "2".
    QTest::keyClick(channels, Qt::Key_Down);
    QTest::keyClick(channels, Qt::Key_Down);
    retype(key, QStringLiteral("correct horse battery"));
    next(frame);
    ASSERT_EQ(frame.shownIndex(), 6);
    const WizardSettings& settings = wizard.settings();
    EXPECT_EQ(settings.ssid, QStringLiteral("Home network"));
    // Security is still index 2, the WPA mode picked above.
    EXPECT_EQ(settings.securityMode, QStringLiteral("2"));
    EXPECT_EQ(settings.securityKey, QStringLiteral("correct horse battery"));
    EXPECT_EQ(settings.channel, QStringLiteral("2"));

    // Two Backs: page 6 to 16, then 16 to 9.
    frame.button(CWizardDlg::kBack)->click();
    frame.button(CWizardDlg::kBack)->click();
    EXPECT_EQ(frame.shownIndex(), 9);
}
