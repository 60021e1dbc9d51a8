// Pictures of the settings pages (10 to 16) in English and German, with typed entries and with
// each of their messages up, in build/screenshots/settings/, to be looked at. The pages are shown
// without being entered, so nothing asks the router; the test still runs in the lab so that a
// slip cannot send a request on the machine's own network.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include "app/control_id.h"
#include "controls/ip_address_ctrl.h"
#include "controls/skin_button.h"
#include "emulator_process.h"
#include "pages/account_pages.h"
#include "pages/static_ip_page.h"
#include "pages/wireless_page.h"
#include "settings_typing.h"

namespace {

// Takes a picture of the frame with each notice over it, then answers it with OK.
class Photographer {
public:
    // The constructor creates the folder and starts a 20 ms poll for notices; the timer still
    // fires while a modal notice blocks the test's own call.
    Photographer(CWizardDlg& frame, QString folder) : frame_(frame), folder_(std::move(folder))
    {
        QDir().mkpath(folder_);
        timer_.setInterval(20);
        QObject::connect(&timer_, &QTimer::timeout, [this] { look(); });
        timer_.start();
    }

    // The name of the next picture, of the frame alone or with the next notice.
    void name(const QString& name) { name_ = name; }
    // processEvents lets pending repaints land, so the grab shows the latest typed entries.
    bool frameAlone()
    {
        QCoreApplication::processEvents();
        return save(frame_.grab().toImage());
    }
    const QStringList& noticesSeen() const { return seen_; }
    int written() const { return written_; }

private:
    // Called by the timer; a notice is pictured and answered only once.
    void look()
    {
        auto* box = qobject_cast<CNoticeDlg*>(QApplication::activeModalWidget());
        // The timer can fire again while the answered box is still closing; answered_ is a
        // QPointer, which becomes null once that box is deleted, so a later box at the same
        // address is not mistaken for it.
        if (box == nullptr || box == answered_)
            return;
        answered_ = box;
        // An empty string is recorded when control 1008 is not a QLabel, so noticesSeen() still
        // grows by one per notice.
        auto* message = qobject_cast<QLabel*>(box->control(1008));
        seen_.append(message != nullptr ? message->text() : QString());
        QImage picture = frame_.grab().toImage();
        {
            QPainter painter(&picture);
            // The notice's position is taken relative to the frame, because frame_.grab() does not
            // contain the notice's window; a translucent shadow 4 pixels down and right goes
            // first, then the notice is drawn on top.
            const QPoint at = box->mapToGlobal(QPoint()) - frame_.mapToGlobal(QPoint());
            painter.fillRect(QRect(at + QPoint(4, 4), box->size()), QColor(0, 0, 0, 60));
            painter.drawPixmap(at, box->grab());
        }
        save(picture);
        // Clicking OK closes the notice, which lets the blocked call in the test return.
        if (auto* ok = qobject_cast<QPushButton*>(box->control(1)))
            ok->click();
    }
    bool save(const QImage& picture)
    {
        // The picture is named from name_, so a name that is not changed between pictures is
        // overwritten; written_ counts only saves that succeeded.
        const bool saved = picture.save(QDir(folder_).filePath(name_ + QStringLiteral(".png")));
        written_ += saved ? 1 : 0;
        return saved;
    }

    CWizardDlg& frame_;
    QString folder_;
    QString name_;
    QTimer timer_;
    QPointer<CNoticeDlg> answered_;
    QStringList seen_;
    int written_ = 0;
};

class PictureRun {
public:
    // Members start in declaration order: run opens frame on page 10, and camera then watches that
    // frame, so these three must stay declared in this order.
    PictureRun(const char* language, int languageId)
        : run(xpWith({{"language", languageId}})), frame(run.open({QStringLiteral("/page10")})),
          camera(frame, QStringLiteral(OSTSETUP_SCREENSHOT_DIR "/settings")), language_(QString::fromLatin1(language))
    {
    }

    QWidget* show(int page)
    {
        frame.showPageOnly(page);
        // Pages 13, 14 and 15 show the WAN type list at index 0, 1 and 2; on other pages the
        // clamped index is set but the list is hidden.
        frame.wanTypeList()->setCurrentIndex(std::clamp(page - 13, 0, 2));
        frame.wanTypeList()->setVisible(page >= 13 && page <= 15);
        return frame.page(page);
    }
    void picture(int page, const QString& what)
    {
        // For example "US-page11-typed".
        camera.name(QStringLiteral("%1-page%2-%3").arg(language_).arg(page).arg(what));
        EXPECT_TRUE(camera.frameAlone()) << what.toStdString();
    }
    // Does what raises the message of key and checks that it was the one shown.
    void message(int page, const char* key, const std::function<void()>& action)
    {
        camera.name(QStringLiteral("%1-page%2-%3").arg(language_).arg(page).arg(QString::fromLatin1(key)));
        const auto before = camera.noticesSeen().size();
        action();
        ASSERT_TRUE(waitUntil([&] { return camera.noticesSeen().size() > before; }, 2000)) << key;
        EXPECT_EQ(camera.noticesSeen().last(), run.app->text(QString::fromLatin1(key)));
        // Nothing left for the field check to tell before the next step.
        if (frame.page(page)->findChild<CAddressFieldCheck*>() != nullptr) {
            ASSERT_TRUE(fieldCheckDone(frame.page(page))) << key;
        }
    }
    void next()
    {
        frame.button(CWizardDlg::kNext)->click();
        NoticeUser::settle();
    }

    WizardRun run;
    CWizardDlg& frame;
    Photographer camera;

private:
    QString language_;
};

void takeSettingsPictures(const char* language, int languageId)
{
    PictureRun p(language, languageId);
    auto control = [&](int page, int id) { return findControl<CIPAddressCtrl>(p.frame.page(page), id); };
    auto edit = [&](int page, int id) { return findControl<QLineEdit>(p.frame.page(page), id); };

    p.show(10);
    p.picture(10, QStringLiteral("default"));

    // Static IP.
    p.show(11);
    // Leaves the subnet mask alone: the cases below set it themselves.
    auto typeStatic = [&] {
        typeAddress(control(11, CStaticIpPage::kIpAddress), QStringLiteral("203.0.113.10"));
        typeAddress(control(11, CStaticIpPage::kGateway), QStringLiteral("203.0.113.1"));
        typeAddress(control(11, CStaticIpPage::kPrimaryDns), QStringLiteral("198.51.100.53"));
        typeAddress(control(11, CStaticIpPage::kSecondaryDns), QStringLiteral("198.51.100.54"));
        fieldCheckDone(p.frame.page(11));
    };
    typeStatic();
    p.picture(11, QStringLiteral("typed"));
    p.message(11, "IDS_IP_WARNING_MSG1",
              [&] { retype(control(11, CStaticIpPage::kIpAddress)->field(0), QStringLiteral("230")); });
    p.message(11, "IDS_IP_WARNING_MSG2",
              [&] { retype(control(11, CStaticIpPage::kGateway)->field(2), QStringLiteral("256")); });
    p.message(11, "IDS_IP_WARNING_MSG3",
              [&] { retype(control(11, CStaticIpPage::kGateway)->field(0), QStringLiteral("127")); });
    struct Partial {
        int id;
        const char* key;
    };
    // Each case types the full set, then the valid mask, then cuts one control to three fields, so
    // the mask case overwrites the mask just typed and only that control is incomplete.
    for (const Partial& partial : {Partial{CStaticIpPage::kIpAddress, "IDS_MESSAGE_IP_ADDRESS_INVALID"},
                                   Partial{CStaticIpPage::kSubnetMask, "IDS_MESSAGE_SUBNET_INVALIID"},
                                   Partial{CStaticIpPage::kGateway, "IDS_MESSAGE_GATEWAY"},
                                   Partial{CStaticIpPage::kPrimaryDns, "IDS_MESSAGE_DNS1"},
                                   Partial{CStaticIpPage::kSecondaryDns, "IDS_MESSAGE_DNS2"}}) {
        typeStatic();
        typeAddress(control(11, CStaticIpPage::kSubnetMask), QStringLiteral("255.255.255.0"));
        typeAddress(control(11, partial.id), QStringLiteral("203.0.113"));
        fieldCheckDone(p.frame.page(11));
        p.message(11, partial.key, [&] { p.next(); });
    }
    typeStatic();
    // A mask with a gap passes the field check and is refused only on Next, with MSG4.
    typeAddress(control(11, CStaticIpPage::kSubnetMask), QStringLiteral("255.0.255.0"));
    p.message(11, "IDS_IP_WARNING_MSG4", [&] { p.next(); });

    // PPPoE.
    p.show(12);
    // Only the user name is typed, so Next finds an empty field.
    retype(edit(12, CPppoePage::kUserName), QStringLiteral("jane@isp.example"));
    p.message(12, "IDS_STRING_FIELD_EMPTY", [&] { p.next(); });
    retype(edit(12, CPppoePage::kPassword), QStringLiteral("Secret"));
    // The two passwords differ only in letter case, and the page still shows the mismatch notice.
    retype(edit(12, CPppoePage::kPasswordAgain), QStringLiteral("secret"));
    p.picture(12, QStringLiteral("typed"));
    p.message(12, "IDS_STRING_PW_DISMATCH", [&] { p.next(); });

    // PPTP, L2TP.
    for (const int page : {13, 14}) {
        p.show(page);
        if (page == 13) {
            p.message(page, "IDS_MESSAGE_SERVER", [&] { p.next(); });
            p.message(page, "IDS_IP_WARNING_MSG1",
                      [&] { retype(control(page, CVpnAccountPage::kServer)->field(0), QStringLiteral("230")); });
        }
        typeAddress(control(page, CVpnAccountPage::kServer), QStringLiteral("203.0.113.7"));
        retype(edit(page, CVpnAccountPage::kUserName), QStringLiteral("alice"));
        if (page == 13)
            p.message(page, "IDS_STRING_FIELD_EMPTY", [&] { p.next(); });
        retype(edit(page, CVpnAccountPage::kPassword), QStringLiteral("pw1"));
        retype(edit(page, CVpnAccountPage::kPasswordAgain), QStringLiteral("pw2"));
        p.picture(page, QStringLiteral("typed"));
        if (page == 13)
            p.message(page, "IDS_STRING_PW_DISMATCH", [&] { p.next(); });
    }

    // BigPond.
    p.show(15);
    retype(edit(15, CBigPondPage::kUserName), QStringLiteral("jane"));
    retype(edit(15, CBigPondPage::kPassword), QStringLiteral("pw1"));
    retype(edit(15, CBigPondPage::kPasswordAgain), QStringLiteral("pw2"));
    // The login server is still empty, so FIELD_EMPTY comes before the password mismatch below.
    p.message(15, "IDS_STRING_FIELD_EMPTY", [&] { p.next(); });
    retype(edit(15, CBigPondPage::kLoginServer), QStringLiteral("sm-server"));
    p.picture(15, QStringLiteral("typed"));
    p.message(15, "IDS_STRING_PW_DISMATCH", [&] { p.next(); });

    // Wireless.
    p.show(16);
    auto* security = findControl<QComboBox>(p.frame.page(16), CWirelessPage::kSecurity);
    // The page was shown without being entered, so the security mode is set directly on the combo.
    security->setCurrentIndex(0);
    p.picture(16, QStringLiteral("open"));
    p.message(16, "IDS_STRING_FIELD_EMPTY", [&] { p.next(); });
    retype(edit(16, CWirelessPage::kNetworkName), QStringLiteral("Home network"));
    security->setCurrentIndex(1);
    // Four characters, which Next refuses for WEP.
    retype(edit(16, CWirelessPage::kKey), QStringLiteral("home"));
    p.picture(16, QStringLiteral("wep"));
    p.message(16, "IDS_STRING_WEP_10_HEX", [&] { p.next(); });
    security->setCurrentIndex(3);
    // Five characters, under the eight that WPA2 needs.
    retype(edit(16, CWirelessPage::kKey), QStringLiteral("short"));
    findControl<QComboBox>(p.frame.page(16), CWirelessPage::kChannel)->setCurrentIndex(6);
    p.picture(16, QStringLiteral("wpa2"));
    p.message(16, "IDS_STRING_PASSPHRASE_LENGTH", [&] { p.next(); });
    // The last notice was a refusal, so the wizard is still on page 16.
    EXPECT_EQ(p.frame.shownIndex(), 16);
}

}  // namespace

TEST(SettingsPagePictures, EnglishAndGermanWithTypedEntriesAndEveryMessage)
{
    REQUIRE_PEER_LAB(lab);
    // Each language gets its own run; the language prefix keeps both sets of pictures apart in the
    // one folder.
    takeSettingsPictures("US", 1033);
    takeSettingsPictures("DE", 1031);
}
