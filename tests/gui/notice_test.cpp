/*
 * Drives CNoticeDlg, the wizard's notice box, through a started WizardRun. The tests check which
 * controls each mode shows and how tall the box is, where the confirmation buttons sit, and what
 * the password, question, proxy and loading modes report back through result(), enteredText(),
 * actionFlag(), yesFlag() and progress(). NoticeTest::notice builds each box already shown with
 * its events handled, and the tests then press its buttons directly. The proxy test reads the
 * simulated PC's log to see what the box asked Windows to run.
 */
#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QTest>
#include <QTimer>

#include <QLineEdit>
#include <QPushButton>

#include "app/notice_dlg.h"
#include "wizard_fixture.h"

namespace {

// Ids passed to CNoticeDlg::control. Control 1007 is checked on its own in
// EachModeShowsItsControls because it is shown but disabled in every mode.
constexpr int kOk = 1, kCancel = 2, kPasswordLabel = 1009, kPasswordEdit = 1010, kAction = 1011, kYes = 1042,
              kNo = 1043, kProgress = 1054;

class NoticeTest : public ::testing::Test {
protected:
    // Every test needs a started application; if start() returns anything other than Run, the test
    // stops before any box is built.
    void SetUp() override { ASSERT_EQ(run.start(), CWizardApp::StartUp::Run); }

    // The box has no parent and its unique_ptr owns it, so it is destroyed when the test ends.
    // processEvents runs after show so that visibility and layout are settled before the test
    // reads them.
    std::unique_ptr<CNoticeDlg> notice(int mode, const QString& text = QStringLiteral("Message"))
    {
        auto box = std::make_unique<CNoticeDlg>(*run.app, nullptr);
        box->setMode(mode);
        box->setText(text);
        box->show();
        QCoreApplication::processEvents();
        return box;
    }
    // Returns null when the control with that id is not a QPushButton.
    QPushButton* button(CNoticeDlg& box, int id) { return qobject_cast<QPushButton*>(box.control(id)); }

    WizardRun run;
};

// Each case lists the only controls its mode may show. All eight ids are checked in every case, so
// a control that shows in the wrong mode also fails. Each mode's picture is saved as
// notice-modeN.png.
TEST_F(NoticeTest, EachModeShowsItsControls)
{
    struct Case {
        int mode;
        std::vector<int> shown;
    };
    const Case cases[] = {
        {0, {kOk}},
        {1, {kOk, kPasswordLabel, kPasswordEdit, kAction}},
        {2, {kOk, kAction}},
        {4, {kYes, kNo}},
        {5, {kProgress}},
        {6, {kOk, kCancel}},
    };
    for (const auto& c : cases) {
        auto box = notice(c.mode, run.app->text(QStringLiteral("IDS_STRING_CABLE_ERROR")));
        for (int id : {kOk, kCancel, kPasswordLabel, kPasswordEdit, kAction, kYes, kNo, kProgress}) {
            const bool expected = std::find(c.shown.begin(), c.shown.end(), id) != c.shown.end();
            EXPECT_EQ(box->control(id)->isVisible(), expected) << "mode " << c.mode << " control " << id;
        }
        EXPECT_TRUE(box->control(1007)->isVisible());
        EXPECT_FALSE(box->control(1007)->isEnabled());
        // The loading mode (5) is a short 110-pixel box; every other mode is 230 pixels tall.
        EXPECT_EQ(box->height(), c.mode == 5 ? 110 : 230) << c.mode;
        QDir().mkpath(QStringLiteral(OSTSETUP_SCREENSHOT_DIR));
        box->grab().save(QStringLiteral(OSTSETUP_SCREENSHOT_DIR "/notice-mode%1.png").arg(c.mode));
        // Closes each box before the next case builds its own.
        box->reject();
    }
}

// Confirmation mode 6 shifts both OK and Cancel 150 pixels to the right of where plain mode puts
// them. Cancel then rejects the box.
TEST_F(NoticeTest, ConfirmationMovesOkAndCancelRight)
{
    auto plain = notice(0);
    auto confirm = notice(6);
    EXPECT_EQ(button(*confirm, kOk)->x(), button(*plain, kOk)->x() + 150);
    EXPECT_EQ(button(*confirm, kCancel)->x(), button(*plain, kCancel)->x() + 150);
    button(*confirm, kCancel)->click();
    EXPECT_EQ(confirm->result(), QDialog::Rejected);
}

// OK accepts the box with the typed password and action flag 0. The forgotten-password button
// instead rejects the box, sets the action flag to 1 and leaves the entered text empty.
TEST_F(NoticeTest, PasswordPromptReturnsTheTextOrTheForgottenPassword)
{
    auto box = notice(1, run.app->text(QStringLiteral("IDS_STRING_LOGIN_PW_ERROR")));
    EXPECT_EQ(button(*box, kAction)->text(), run.app->text(QStringLiteral("IDS_STRING_FORGET_PASSWD")));
    EXPECT_EQ(qobject_cast<QLineEdit*>(box->control(kPasswordEdit))->echoMode(), QLineEdit::Password);
    // A screen reader names the field by its label.
    QAccessibleInterface* field = QAccessible::queryAccessibleInterface(box->control(kPasswordEdit));
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->text(QAccessible::Name), run.app->text(QStringLiteral("IDS_STRING_PASSWD")));
    qobject_cast<QLineEdit*>(box->control(kPasswordEdit))->setText(QStringLiteral("s3cret"));
    button(*box, kOk)->click();
    EXPECT_EQ(box->result(), QDialog::Accepted);
    EXPECT_EQ(box->enteredText(), QStringLiteral("s3cret"));
    EXPECT_EQ(box->actionFlag(), 0);

    auto forgot = notice(1);
    button(*forgot, kAction)->click();
    EXPECT_EQ(forgot->result(), QDialog::Rejected);
    EXPECT_EQ(forgot->actionFlag(), 1);
    EXPECT_TRUE(forgot->enteredText().isEmpty());
}

TEST_F(NoticeTest, QuestionSetsTheYesFlag)
{
    auto yes = notice(4);
    button(*yes, kYes)->click();
    EXPECT_EQ(yes->result(), QDialog::Accepted);
    EXPECT_EQ(yes->yesFlag(), 1);
    auto no = notice(4);
    button(*no, kNo)->click();
    EXPECT_EQ(no->result(), QDialog::Rejected);
    EXPECT_EQ(no->yesFlag(), 0);
}

// In proxy mode the action button runs the Internet Options control panel and leaves the box open.
// The simulated PC logs that command, run with its window shown, as the entry before last, and
// logs a key event as the last entry.
TEST_F(NoticeTest, ProxyLinkOpensInternetOptionsAndStaysOpen)
{
    auto box = notice(2);
    EXPECT_EQ(button(*box, kAction)->text(), QStringLiteral("[ Check Proxy ]"));
    button(*box, kAction)->click();
    EXPECT_TRUE(box->isVisible());
    const auto log = run.pc.log();
    ASSERT_GE(log.size(), 2u);
    const auto& run_ = log[log.size() - 2];
    EXPECT_EQ(run_.value("command", ""), "rundll32.exe shell32.dll,Control_RunDLL Inetcpl.cpl ,4");
    EXPECT_EQ(run_.value("window", ""), "shown");
    EXPECT_EQ(log.back().value("kind", ""), "key");
    EXPECT_EQ(log.back().value("virtualKey", 0), 76);
    EXPECT_EQ(log.back().value("scanCode", 0), 76);
}

// While the loading box fills, Escape and close() are both ignored. setLoadingFlag's int is set to
// 1 as soon as the box shows. hurry() moves progress to at least 90; the box then closes itself at
// 100 as Rejected, with the count in its title.
TEST_F(NoticeTest, LoadingBoxFillsAndClosesItself)
{
    int loadingUp = 0;
    auto box = std::make_unique<CNoticeDlg>(*run.app, nullptr);
    box->setMode(CNoticeDlg::Loading);
    box->setLoadingFlag(&loadingUp);
    box->show();
    EXPECT_EQ(loadingUp, 1);
    QTest::keyClick(box.get(), Qt::Key_Escape);
    box->close();
    EXPECT_TRUE(box->isVisible());  // not before it is full
    ASSERT_TRUE(waitUntil([&] { return box->progress() >= 3; }));
    EXPECT_LT(box->progress(), 90);
    EXPECT_TRUE(box->windowTitle().startsWith(QStringLiteral("Tarvex Ostrel Loading ")));
    box->hurry();
    EXPECT_GE(box->progress(), 90);
    ASSERT_TRUE(waitUntil([&] { return !box->isVisible(); }));
    EXPECT_EQ(box->progress(), 100);
    EXPECT_EQ(box->result(), QDialog::Rejected);
    EXPECT_EQ(box->windowTitle(), QStringLiteral("Tarvex Ostrel Loading 100 %"));
}

// A worker thread asks the window thread for the notice and gets the user's answer back.
}  // namespace
