#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLayout>
#include <QWindow>
#include <QLabel>
#include <QTest>

#include "app/control_id.h"
#include "app/page_pictures.h"
#include "app/wizard_page.h"
#include "controls/ip_address_ctrl.h"
#include "controls/skin_button.h"
#include "logic/navigation_table.h"
#include "mouse_click.h"
#include "pages/connection_type_page.h"
#include "pages/pending_page.h"
#include "pages/start_page.h"
#include "wizard_fixture.h"

namespace {

// A page whose leave operations answer what the test says and count their calls.
class ProbePage : public CWizardPage {
public:
    // answer is what OnLeaveNext returns; in these tests -1 lets the frame move on and -2 keeps
    // the page shown.
    ProbePage(CWizardDlg& frame, int index, int answer) : CWizardPage(frame, index), answer_(answer) {}
    int OnLeaveNext() override
    {
        // Counting the calls lets a test tell whether the frame asked the page before leaving it:
        // a Next click and a jump ask, the WAN type list does not.
        ++leaveNextCalls;
        return answer_;
    }
    void OnEnterForward() override { ++enterForwardCalls; }
    void OnEnterBack() override { ++enterBackCalls; }
    int leaveNextCalls = 0;
    int enterForwardCalls = 0;
    int enterBackCalls = 0;
    // shownCount and hiddenCount are bumped by onShown and onHidden, so a test can see a
    // hide-and-show cycle that visibility alone would not reveal.
    int shownCount = 0;
    int hiddenCount = 0;

protected:
    void onShown() override { ++shownCount; }
    void onHidden() override { ++hiddenCount; }

private:
    int answer_;
};

// Expected visibility of the five frame buttons and the language list, in the order expectButtons
// checks them.
struct Buttons {
    bool quickInstall, next, back, close, bigExit, languageList;
};

// The label where goes into each failure message so that it names the state under test.
void expectButtons(CWizardDlg& frame, const Buttons& expected, const char* where)
{
    EXPECT_EQ(frame.button(CWizardDlg::kQuickInstall)->isVisible(), expected.quickInstall) << where;
    EXPECT_EQ(frame.button(CWizardDlg::kNext)->isVisible(), expected.next) << where;
    EXPECT_EQ(frame.button(CWizardDlg::kBack)->isVisible(), expected.back) << where;
    EXPECT_EQ(frame.button(CWizardDlg::kClose)->isVisible(), expected.close) << where;
    EXPECT_EQ(frame.button(CWizardDlg::kBigExit)->isVisible(), expected.bigExit) << where;
    EXPECT_EQ(frame.languageList()->isVisible(), expected.languageList) << where;
}

// Start page: Quick Install, Close and the language list.
constexpr Buttons kStartButtons{true, false, false, true, false, true};
// Inner pages: Next, Back and Close.
constexpr Buttons kInnerButtons{false, true, true, true, false, false};
// Finish page: the big exit button alone.
constexpr Buttons kFinishButtons{false, false, false, false, true, false};

TEST(Frame, MainRoadThroughTheIntroductionAndBack)
{
    WizardRun run;
    CWizardDlg& frame = run.open();
    EXPECT_EQ(frame.windowTitle(), QStringLiteral("Tarvex Ostrel"));
    // Item data is the numeric language value of each entry; German at position 7 carries 1031,
    // the same value that opens the wizard in German in a later test.
    ASSERT_EQ(frame.languageList()->count(), 18);
    EXPECT_EQ(frame.languageList()->currentIndex(), 0);
    EXPECT_EQ(frame.languageList()->itemText(7), QStringLiteral("German"));
    EXPECT_EQ(frame.languageList()->itemData(7).toInt(), 1031);
    EXPECT_EQ(frame.languageList()->itemData(16).toInt(), 3082);
    EXPECT_EQ(frame.wanTypeList()->count(), 3);
    EXPECT_FALSE(frame.wanTypeList()->isVisible());
    // A negative index leaves the start page shown.
    frame.jumpTo(-1);
    EXPECT_EQ(frame.shownIndex(), 0);
    EXPECT_EQ(frame.shownIndex(), 0);
    expectButtons(frame, kStartButtons, "start page");

    frame.back();  // nothing before the start page
    EXPECT_EQ(frame.shownIndex(), 0);
    // Page 1 becomes a probe answering -1, so leaving it needs no real input.
    auto* first = new ProbePage(frame, 1, -1);
    frame.setPage(1, first);
    // The detection page would start looking for a router; only its transitions count here.
    frame.setPage(7, new CPendingPage(frame, 7));

    // Quick Install lands on page 1 without calling its OnEnterForward, as the counter below
    // checks.
    frame.button(CWizardDlg::kQuickInstall)->click();
    EXPECT_EQ(frame.shownIndex(), 1);
    EXPECT_TRUE(frame.page(1)->isVisible());
    EXPECT_FALSE(frame.page(0)->isVisible());
    expectButtons(frame, kInnerButtons, "page 1");
    EXPECT_EQ(first->enterForwardCalls, 0);  // Quick Install only shows the page

    const int road[] = {2, 3, 7};  // Next on 3 skips the pages that are never reached by the buttons
    // Next steps through 2, 3 and 7; Back from 7 then returns to 3 rather than to a skipped page,
    // and goes on through 2 and 1 to 0.
    for (int expected : road) {
        frame.button(CWizardDlg::kNext)->click();
        EXPECT_EQ(frame.shownIndex(), expected);
    }
    for (int expected : {3, 2, 1, 0}) {
        frame.button(CWizardDlg::kBack)->click();
        EXPECT_EQ(frame.shownIndex(), expected);
    }
    expectButtons(frame, kStartButtons, "back on the start page");
    // After the round trip pages 1 to 19 must all be hidden, leaving only the start page visible.
    for (int i = 1; i < 20; ++i)
        EXPECT_FALSE(frame.page(i)->isVisible()) << i;
}

TEST(Frame, FinishPageShowsOnlyTheBigExitAndNextDoesNothing)
{
    WizardRun run;
    CWizardDlg& frame = run.open();
    frame.jumpTo(19);
    EXPECT_EQ(frame.shownIndex(), 19);
    expectButtons(frame, kFinishButtons, "finish page");
    // Next on the last page leaves the index at 19, while Back still goes to 18, which shows the
    // inner button set.
    frame.next();
    EXPECT_EQ(frame.shownIndex(), 19);
    frame.back();
    EXPECT_EQ(frame.shownIndex(), 18);
    expectButtons(frame, kInnerButtons, "page 18");

    frame.jumpTo(19);
    // The big exit accepts the dialog and sends exactly one open command, for the support address.
    frame.button(CWizardDlg::kBigExit)->click();
    EXPECT_EQ(frame.result(), QDialog::Accepted);
    const auto opened = run.pc.commands("open");
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], "https://www.tarvex.example/support/trx-510");
}

TEST(Frame, TransitionsOfThePagesStillToCome)
{
    WizardRun run;
    CWizardDlg& frame = run.open();
    // Each row: the page to start on, the deviceGroups string set before moving, and the expected
    // Next and Back targets.
    struct Case {
        int page;
        const char* groups;
        int next;
        int back;
    };
    // groups changes the road, e.g. from 18 Back goes to 6 with "12" but to 9 with "1", and from
    // 11 Next goes to 16 with "1,12".
    const Case cases[] = {
        {6, "12", 17, 16}, {8, "", 9, 7}, {10, "", 13, 9}, {11, "1,12", 16, 9}, {12, "1", 17, 9},
        {14, "", 17, 9}, {16, "", 6, 9}, {17, "", 18, 16}, {18, "12", 19, 6}, {18, "1", 19, 9},
    };
    // Pages that start working when shown, read the router or check their entries keep only
    // their transitions here.
    for (int working : {8, 10, 11, 12, 13, 14, 15, 16, 17, 18})
        frame.setPage(working, new CPendingPage(frame, working));
    for (const auto& c : cases) {
        // deviceGroups is set before each jump because the results differ for the same page with
        // different groups.
        run.app->wizardSettings.deviceGroups = QString::fromLatin1(c.groups);
        // Each direction starts from a fresh jump to the case's page, so Next and Back are both
        // measured from it.
        frame.jumpTo(c.page);
        frame.next();
        EXPECT_EQ(frame.shownIndex(), c.next) << "Next from " << c.page;
        frame.jumpTo(c.page);
        frame.back();
        EXPECT_EQ(frame.shownIndex(), c.back) << "Back from " << c.page;
    }
}

TEST(Frame, PageThatRefusesToBeLeftStaysShown)
{
    WizardRun run;
    CWizardDlg& frame = run.open();
    // With -2 the probe refuses every leave.
    auto* probe = new ProbePage(frame, 11, -2);
    frame.setPage(11, probe);
    frame.jumpTo(11);
    ASSERT_EQ(frame.shownIndex(), 11);
    // A jump enters the target forward exactly once and gives it the keyboard focus.
    EXPECT_EQ(probe->enterForwardCalls, 1);
    EXPECT_TRUE(probe->hasFocus());

    // Both the Next click and the jump call OnLeaveNext; with -2 neither moves, so page 11 stays
    // shown and focused while pages 12 and 3 stay hidden.
    frame.button(CWizardDlg::kNext)->click();
    frame.jumpTo(3);  // a jump asks too
    EXPECT_EQ(probe->leaveNextCalls, 2);
    EXPECT_EQ(frame.shownIndex(), 11);
    EXPECT_TRUE(probe->isVisible());
    EXPECT_TRUE(probe->hasFocus());
    EXPECT_FALSE(frame.page(12)->isVisible());
    EXPECT_FALSE(frame.page(3)->isVisible());
}

TEST(Frame, BackEntersThePageBackwardsAndAJumpToTheShownPageShowsItAgain)
{
    WizardRun run;
    CWizardDlg& frame = run.open();
    auto* probe = new ProbePage(frame, 2, -1);
    frame.setPage(2, probe);
    frame.jumpTo(3);
    // Back from 3 calls OnEnterBack on page 2, not OnEnterForward.
    frame.button(CWizardDlg::kBack)->click();
    ASSERT_EQ(frame.shownIndex(), 2);
    EXPECT_EQ(probe->enterBackCalls, 1);
    EXPECT_EQ(probe->enterForwardCalls, 0);

    // A jump to the page already shown hides it, enters it forward and shows it again, so that
    // what a page does when it is shown runs again.
    const int shown = probe->shownCount;
    // shownCount is captured first because Back already showed the probe; the jump must add
    // exactly one hide and one show on top of it.
    frame.jumpTo(2);
    EXPECT_EQ(probe->hiddenCount, 1);
    EXPECT_EQ(probe->enterForwardCalls, 1);
    EXPECT_EQ(probe->shownCount, shown + 1);
    EXPECT_TRUE(probe->isVisible());
}

TEST(Frame, WanTypeListJumpsWithoutAskingThePage)
{
    WizardRun run;
    CWizardDlg& frame = run.open();
    // The probe on page 13 refuses with -2, so any move away that succeeds shows the page was not
    // asked.
    auto* pptp = new ProbePage(frame, 13, -2);
    frame.setPage(13, pptp);
    frame.jumpTo(13);
    // The list is shown by hand, as the PPTP page would show it.
    frame.wanTypeList()->show();

    // Entry i leads to page 13 + i and sets wanType to 5 + i: entry 1 gives 14 and 6, entry 2
    // gives 15 and 7, entry 0 gives 13 and 5.
    emit frame.wanTypeList()->activated(1);  // "L2TP"
    EXPECT_EQ(frame.shownIndex(), 14);
    EXPECT_EQ(pptp->leaveNextCalls, 0);
    EXPECT_EQ(run.app->wizardSettings.wanType, 6);
    // The list stays visible across these moves.
    EXPECT_TRUE(frame.wanTypeList()->isVisible());

    emit frame.wanTypeList()->activated(2);
    EXPECT_EQ(frame.shownIndex(), 15);
    EXPECT_EQ(run.app->wizardSettings.wanType, 7);
    emit frame.wanTypeList()->activated(0);
    EXPECT_EQ(frame.shownIndex(), 13);
    EXPECT_EQ(run.app->wizardSettings.wanType, 5);

    frame.jumpTo(3);  // afterwards the page is asked again
    // One leave call and an unchanged index show that the refusal holds again once the list is not
    // used.
    EXPECT_EQ(pptp->leaveNextCalls, 1);
    EXPECT_EQ(frame.shownIndex(), 13);
}

TEST(Frame, EscapeOnAPageClosesTheFrameNotThePage)
{
    WizardRun run;
    // "/page2" opens the wizard on index 1.
    CWizardDlg& frame = run.open({"/page2"});
    // The key goes to the page itself; the page must stay not hidden while the frame is rejected
    // and closed.
    QTest::keyClick(frame.page(1), Qt::Key_Escape);
    EXPECT_FALSE(frame.page(1)->isHidden());
    EXPECT_EQ(frame.result(), QDialog::Rejected);
    EXPECT_FALSE(frame.isVisible());
}

TEST(Frame, LockButtonsDisablesNextBackAndClose)
{
    WizardRun run;
    CWizardDlg& frame = run.open({"/page2"});
    // While locked, a Next click leaves the index at 1; unlocking with 0 enables all three buttons
    // again.
    frame.lockButtons(1);
    for (int id : {CWizardDlg::kNext, CWizardDlg::kBack, CWizardDlg::kClose})
        EXPECT_FALSE(frame.button(id)->isEnabled()) << id;
    frame.button(CWizardDlg::kNext)->click();
    EXPECT_EQ(frame.shownIndex(), 1);
    frame.lockButtons(0);
    for (int id : {CWizardDlg::kNext, CWizardDlg::kBack, CWizardDlg::kClose})
        EXPECT_TRUE(frame.button(id)->isEnabled()) << id;
}

TEST(Frame, CommandLineOpensTheNamedPage)
{
    struct Case {
        const char* argument;
        int index;
    };
    // "/pageN" opens index N - 1 for N from 1 to 20; 21 and a non-numeric suffix both fall back to
    // the start page.
    for (const auto& c : {Case{"/page9", 8}, Case{"/page1", 0}, Case{"/page20", 19}, Case{"/page21", 0}, Case{"/pagex", 0}}) {
        WizardRun run;
        CWizardDlg& frame = run.open({QString::fromLatin1(c.argument)});
        EXPECT_EQ(frame.shownIndex(), c.index) << c.argument;
        EXPECT_TRUE(frame.page(c.index)->isVisible()) << c.argument;
        // Button sets are checked only for the inner page 8 and the start page; the last page has
        // its own test.
        if (c.index == 8)
            expectButtons(frame, kInnerButtons, c.argument);
        if (c.index == 0)
            expectButtons(frame, kStartButtons, c.argument);
    }
}

TEST(Frame, StartPageLinks)
{
    WizardRun run;
    CWizardDlg& frame = run.open();
    // The static_cast relies on page 0 being a CStartPage.
    auto* start = static_cast<CStartPage*>(frame.page(0));
    const QString program = QString::fromStdString(run.program.directory().string());
    // Each link click adds one open command in click order: the three file links resolve to paths
    // under the program directory and the support link passes as an address.
    findControl<CSkinButton>(start, CStartPage::kManual)->click();
    findControl<CSkinButton>(start, CStartPage::kQuickGuide)->click();
    findControl<CSkinButton>(start, CStartPage::kReader)->click();
    findControl<CSkinButton>(start, CStartPage::kSupport)->click();
    EXPECT_EQ(run.pc.commands("open"),
              (std::vector<std::string>{(program + "/Manual/TRX-510_Manual_en.pdf").toStdString(),
                                        (program + "/QIG/TRX-510_QIG_en.pdf").toStdString(),
                                        (program + "/Acrobat/AdbeRdr60_enu_full.exe").toStdString(),
                                        "https://www.tarvex.example/support/trx-510"}));
    // Opening links does not change the page shown.
    EXPECT_EQ(frame.shownIndex(), 0);
}

// The wizard decodes a page's background when the page is first shown, not all of them before
// the first one shows; every page still names its picture from the start.
TEST(Frame, BackgroundsAreDecodedWhenTheirPageFirstShows)
{
    WizardRun run;
    CWizardDlg& frame = run.open();
    // grab paints the shown page, which is when its background gets decoded.
    frame.grab();
    // Every page with a non-empty background key names its picture from the OSTBACKGROUND resource
    // from the start, yet after the first paint only page 0, the one shown, is decoded.
    for (int index = 0; index < navigation::kPageCount; ++index) {
        const QString key = QString::fromLatin1(navigation::backgroundKey(index));
        const CSkinImage& background = frame.page(index)->background();
        if (!key.isEmpty()) {
            EXPECT_EQ(background.source(), run.app->imagePath(QStringLiteral("OSTBACKGROUND"), key)) << index;
        }
        EXPECT_EQ(background.isDecoded(), index == 0) << index;
    }
    // Moving to page 1 and painting decodes its background while page 2 stays undecoded.
    frame.button(CWizardDlg::kQuickInstall)->click();
    ASSERT_EQ(frame.shownIndex(), 1);
    frame.grab();
    EXPECT_TRUE(frame.page(1)->background().isDecoded());
    EXPECT_FALSE(frame.page(2)->background().isDecoded());
}

// Only a relative file path is taken from the program folder: addresses reach the shell as written.
TEST(Frame, StartPageLinksThatAreNoFilesGoToTheShellUnchanged)
{
    WizardRun run;
    {
        // The stream lives in its own block so it is flushed and closed before the wizard reads
        // the file.
        std::ofstream mls(run.program.directory() / "Resource" / "ostsetup.MLS");
        // The US section overrides three link keys: a bare host, a mail address and a relative
        // path with a backslash.
        mls << "[US]\nMLink=www.tarvex.example/manual\nQLink=mailto:help@tarvex.example\nWLink=Support\\index.htm\n";
    }
    CWizardDlg& frame = run.open();
    auto* start = static_cast<CStartPage*>(frame.page(0));
    for (int id : {CStartPage::kManual, CStartPage::kQuickGuide, CStartPage::kSupport})
        findControl<CSkinButton>(start, id)->click();
    const QString program = QString::fromStdString(run.program.directory().string());
    // Only the relative path is joined to the program folder, with its backslash turned into a
    // forward slash.
    EXPECT_EQ(run.pc.commands("open"),
              (std::vector<std::string>{"www.tarvex.example/manual", "mailto:help@tarvex.example",
                                        (program + "/Support/index.htm").toStdString()}));

    // Rows checked against shellTarget with a fixed folder; a null shown means the expected text
    // is "/opt/trx/" plus the target with backslashes replaced.
    const struct {
        const char* target;
        const char* shown;  // nullptr: beside the program, with forward slashes
    } cases[] = {
        {"Manual\\TRX-510_Manual_en.pdf", nullptr},
        {"TRX-510_QIG_en.pdf", nullptr},
        {"Docs.v2/guide.pdf", nullptr},
        {"http://www.tarvex.example/support", "http://www.tarvex.example/support"},
        {"HTTPS://www.tarvex.example", "HTTPS://www.tarvex.example"},
        {"mailto:help@tarvex.example", "mailto:help@tarvex.example"},
        {"www.tarvex.example/x", "www.tarvex.example/x"},
        {"WWW.tarvex.example", "WWW.tarvex.example"},
        {"ftp.tarvex.example/pub", "ftp.tarvex.example/pub"},
        {"support.tarvex.example/trx-510", "support.tarvex.example/trx-510"},
        {"help@tarvex.example", "help@tarvex.example"},
        {"/usr/share/doc/trx510.pdf", "/usr/share/doc/trx510.pdf"},
        {"C:\\Manual\\x.pdf", "C:\\Manual\\x.pdf"},
        {"", ""},
    };
    // For example "Docs.v2/guide.pdf" becomes "/opt/trx/Docs.v2/guide.pdf", while schemes, www and
    // ftp prefixes in any case, host-like names, mail addresses, absolute and drive paths and the
    // empty string pass unchanged.
    for (const auto& c : cases) {
        const QString target = QString::fromLatin1(c.target);
        const QString expected = c.shown != nullptr ? QString::fromLatin1(c.shown)
                                                    : QStringLiteral("/opt/trx/") + QString(target).replace(QLatin1Char('\\'), QLatin1Char('/'));
        EXPECT_EQ(CStartPage::shellTarget(target, QStringLiteral("/opt/trx")), expected) << c.target;
    }
}

TEST(Frame, LinkLookupFallsBackPerKeyAndWithoutTheFile)
{
    // The file written below has a French section with only the manual and a US section with only
    // the quick guide, so lookups must fall back key by key.
    WizardRun run(xpWith({{"language", 1041}}));
    {
        std::ofstream mls(run.program.directory() / "Resource" / "ostsetup.MLS");
        mls << "[FR]\nMLink=Manual\\TRX-510_Manuel_fr.pdf\n[US]\nQLink=QIG\\elsewhere.pdf\n";
    }
    CWizardDlg& frame = run.open();
    // A system language without a folder starts in English; French comes from the list.
    EXPECT_EQ(frame.languageCode(), QStringLiteral("US"));
    auto* start = static_cast<CStartPage*>(frame.page(0));
    // In English the quick guide comes from the file, while the manual, missing from the US
    // section, falls back to its default.
    EXPECT_EQ(start->linkTarget(CStartPage::kQuickGuide), QStringLiteral("QIG\\elsewhere.pdf"));
    EXPECT_EQ(start->linkTarget(CStartPage::kManual), QStringLiteral("Manual\\TRX-510_Manual_en.pdf"));

    frame.languageList()->setCurrentIndex(6);  // French, whose section here has only the manual
    // The change is asynchronous; the test waits up to 20 seconds for it to finish before reading
    // the new code.
    ASSERT_TRUE(waitUntil([&] { return !frame.languageChangeRunning(); }, 20000));
    EXPECT_EQ(frame.languageCode(), QStringLiteral("FR"));
    start = static_cast<CStartPage*>(frame.page(0));
    EXPECT_EQ(start->linkTarget(CStartPage::kManual), QStringLiteral("Manual\\TRX-510_Manuel_fr.pdf"));
    // French takes the manual from its own section, but the quick guide falls back to the default,
    // not to the value the US section holds.
    EXPECT_EQ(start->linkTarget(CStartPage::kQuickGuide), QStringLiteral("QIG\\TRX-510_QIG_en.pdf"));
    EXPECT_EQ(start->linkTarget(CStartPage::kReader), QStringLiteral("Acrobat\\AdbeRdr60_enu_full.exe"));
    EXPECT_EQ(start->linkTarget(CStartPage::kSupport), QStringLiteral("https://www.tarvex.example/fr/support/trx-510"));

    // Without the file, linkLookup returns false and leaves its output argument untouched, and the
    // manual link reverts to its default.
    run.program.remove("Resource/ostsetup.MLS");
    QString value = QStringLiteral("kept");
    EXPECT_FALSE(frame.linkLookup(QStringLiteral("MLink"), value));
    EXPECT_EQ(value, QStringLiteral("kept"));
    EXPECT_EQ(start->linkTarget(CStartPage::kManual), QStringLiteral("Manual\\TRX-510_Manual_en.pdf"));
}

TEST(Frame, GermanSystemOpensInGerman)
{
    // The value 1031 selects list entry 7 and the code DE, so the label and the manual path come
    // out in German.
    WizardRun run(xpWith({{"language", 1031}}));
    CWizardDlg& frame = run.open();
    EXPECT_EQ(frame.languageList()->currentIndex(), 7);
    EXPECT_EQ(frame.languageCode(), QStringLiteral("DE"));
    EXPECT_EQ(frame.languageLabel()->property("text").toString(), QStringLiteral("Sprache  :      "));
    auto* start = static_cast<CStartPage*>(frame.page(0));
    EXPECT_EQ(start->linkTarget(CStartPage::kManual), QStringLiteral("Manual\\TRX-510_Manual_de.pdf"));
}

// Selecting German shows the loading box, which fills and closes; the frame comes back on the
// start page with the German folder's texts, pictures and templates. Pictures of every page in
// both languages go to the build folder.
TEST(Frame, LanguageSwitchEndToEnd)
{
    WizardRun run;
    CWizardDlg& frame = run.open();
    // OSTSETUP_SCREENSHOT_DIR is a build-time macro naming the picture folder; writePagePictures
    // returns one entry per page, 20 in all.
    const QString pictures = QStringLiteral(OSTSETUP_SCREENSHOT_DIR);
    EXPECT_EQ(writePagePictures(frame, pictures, QStringLiteral("US")).size(), 20);
    // The English start page is kept to compare with the German one at the end.
    const auto englishStart = frame.page(0)->grab().toImage();

    frame.jumpTo(0);
    // Selecting entry 7 starts the change at once and opens a loading box in Loading mode.
    frame.languageList()->setCurrentIndex(7);
    ASSERT_TRUE(frame.languageChangeRunning());
    // A QPointer turns null once the box is deleted, which is how the wait below tells that it
    // closed.
    QPointer<CNoticeDlg> box = frame.loadingBox();
    ASSERT_TRUE(box);
    EXPECT_TRUE(box->isVisible());
    EXPECT_EQ(box->mode(), CNoticeDlg::Loading);
    int lastProgress = 0;
    QString lastTitle;
    // Progress and title are read on finished, while the box still exists.
    QObject::connect(box, &QDialog::finished, [&] {
        lastProgress = box->progress();
        lastTitle = box->windowTitle();
    });
    frame.languageList()->setCurrentIndex(3);  // ignored while a change runs
    ASSERT_TRUE(waitUntil([&] { return box.isNull(); }, 20000));
    // The box reaches 100 before it closes.
    EXPECT_EQ(lastProgress, 100);
    // The box ends in the language that was loaded while it ran.
    EXPECT_EQ(lastTitle, QStringLiteral("Tarvex Ostrel wird geladen: 100 %"));
    EXPECT_FALSE(frame.languageChangeRunning());

    EXPECT_TRUE(frame.isVisible());
    EXPECT_EQ(frame.shownIndex(), 0);
    expectButtons(frame, kStartButtons, "German start page");
    EXPECT_EQ(frame.languageList()->currentIndex(), 7);
    EXPECT_EQ(frame.languageCode(), QStringLiteral("DE"));
    // After the switch the language directory, the string table, the language module and the
    // labels all come from the German resources.
    EXPECT_TRUE(run.app->languageDirectory.endsWith(QStringLiteral("Resource/DE")));
    EXPECT_EQ(run.app->text(QStringLiteral("IDS_STRING_PASSWD")), QStringLiteral("Kennwort:"));
    EXPECT_TRUE(run.app->usesLanguageModule());
    EXPECT_EQ(findControl<QLabel>(frame.page(0), 1055)->text(), QStringLiteral("Sprache :"));
    EXPECT_EQ(frame.languageLabel()->property("text").toString(), QStringLiteral("Sprache  :      "));
    EXPECT_EQ(run.app->loadString(5), QStringLiteral("Bitte füllen Sie alle Felder aus."));
    // The start page must look different from the English picture taken earlier.
    EXPECT_NE(frame.page(0)->grab().toImage(), englishStart);
    EXPECT_EQ(writePagePictures(frame, pictures, QStringLiteral("DE")).size(), 20);
}

}  // namespace

namespace {

// A key as a person presses it: into the window, to whatever has the keyboard focus there.
void press(CWizardDlg& frame, Qt::Key key)
{
    // Sending the key to the window handle lets Qt deliver it to the focused widget; processEvents
    // lets queued reactions run before the caller checks.
    QTest::keyClick(frame.windowHandle(), key);
    QCoreApplication::processEvents();
}

// Pages that start working when shown or read the router keep only their template and transitions.
void standInForWorkingPages(CWizardDlg& frame)
{
    // Unlike the transitions test, page 7 is replaced here as well.
    for (int working : {7, 8, 11, 12, 13, 14, 15, 16, 17, 18})
        frame.setPage(working, new CPendingPage(frame, working));
}

QString nameOf(QWidget* widget)
{
    // Yields an empty name when the widget has no accessible interface.
    QAccessibleInterface* spoken = QAccessible::queryAccessibleInterface(widget);
    return spoken != nullptr ? spoken->text(QAccessible::Name) : QString();
}

// Where Tab goes from the focus, press by press, as object names; the frame's buttons by their role.
QStringList tabRound(CWizardDlg& frame, int presses)
{
    QStringList seen;
    for (int i = 0; i < presses; ++i) {
        press(frame, Qt::Key_Tab);
        // With no focus widget the entry reads "(none)".
        QWidget* focus = QApplication::focusWidget();
        QString name = focus != nullptr ? focus->objectName() : QStringLiteral("(none)");
        // Frame buttons and the language list are reported by role instead of object name.
        for (auto [id, role] : {std::pair{CWizardDlg::kBack, "Back"}, {CWizardDlg::kNext, "Next"},
                                {CWizardDlg::kClose, "Close"}, {CWizardDlg::kQuickInstall, "QuickInstall"},
                                {CWizardDlg::kBigExit, "BigExit"}})
            if (focus == frame.button(id))
                name = QString::fromLatin1(role);
        if (focus == frame.languageList())
            name = QStringLiteral("Language");
        // A field inside an IP address control is reported as the control's name plus a field
        // number; the layout index is halved to get it, giving 0 to 3 as the expected names show.
        if (auto* address = qobject_cast<CIPAddressCtrl*>(focus != nullptr ? focus->parentWidget() : nullptr))
            name = address->objectName() + QStringLiteral(".") + QString::number(address->layout()->indexOf(focus) / 2);
        seen.append(name);
    }
    return seen;
}

}  // namespace

// The Internet check hides Next after a failure the user stopped; every page that leads on shows
// it again when it is entered, whichever way.
TEST(Frame, EveryPageThatLeadsOnShowsNextWhenEntered)
{
    WizardRun run;
    CWizardDlg& frame = run.open();
    standInForWorkingPages(frame);
    // For each listed page Next is first hidden on page 18, then the jump must show it again;
    // pages 0, 4, 5 and 19 are not listed.
    for (int page : {1, 2, 3, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18}) {
        frame.jumpTo(18);
        frame.button(CWizardDlg::kNext)->hide();
        frame.jumpTo(page);
        EXPECT_TRUE(frame.button(CWizardDlg::kNext)->isVisible()) << "entered page " << page;
    }
    // Back from 18 goes to 9 with "1011" and to 6 with "101112", and either page must show Next
    // again.
    for (const char* groups : {"1011", "101112"}) {
        run.app->wizardSettings.deviceGroups = QString::fromLatin1(groups);
        frame.jumpTo(18);
        frame.button(CWizardDlg::kNext)->hide();
        clickOn(frame.button(CWizardDlg::kBack));
        ASSERT_EQ(frame.shownIndex(), groups == std::string("1011") ? 9 : 6);
        EXPECT_TRUE(frame.button(CWizardDlg::kNext)->isVisible()) << "Back to page " << frame.shownIndex();
    }
}

// Enter presses the primary action of the page shown, and nothing while it is locked.
TEST(Frame, EnterPressesThePrimaryActionOfThePageShown)
{
    WizardRun run;
    CWizardDlg& frame = run.open();
    standInForWorkingPages(frame);
    // Return and Enter both act: Return on the start page is Quick Install, then each press is
    // Next.
    press(frame, Qt::Key_Return);
    ASSERT_EQ(frame.shownIndex(), 1) << "Enter on the start page is Quick Install";
    press(frame, Qt::Key_Enter);
    EXPECT_EQ(frame.shownIndex(), 2);
    press(frame, Qt::Key_Return);
    EXPECT_EQ(frame.shownIndex(), 3);

    frame.lockButtons(1);
    // While locked, Return leaves the index at 3.
    press(frame, Qt::Key_Return);
    EXPECT_EQ(frame.shownIndex(), 3) << "Next locked";
    frame.lockButtons(0);

    // A radio with the focus leaves Enter to the page's Next.
    run.app->wizardSettings.deviceGroups = QStringLiteral("1011");
    // With "1011", page 9 is reached and its static choice can take the focus.
    frame.jumpTo(9);
    clickOn(findControl<CSkinButton>(frame.page(9), CConnectionTypePage::kStatic));
    ASSERT_EQ(QApplication::focusWidget(), findControl<CSkinButton>(frame.page(9), CConnectionTypePage::kStatic));
    // Return with the static choice focused is Next on page 9, which leads to 11.
    press(frame, Qt::Key_Return);
    EXPECT_EQ(frame.shownIndex(), 11);

    // On the last page Return is the big exit: the dialog is accepted, hidden, and opens the
    // support address once.
    frame.jumpTo(19);
    press(frame, Qt::Key_Return);
    EXPECT_EQ(frame.result(), QDialog::Accepted);
    EXPECT_FALSE(frame.isVisible());
    EXPECT_EQ(run.pc.commands("open"), std::vector<std::string>{"https://www.tarvex.example/support/trx-510"});
}

// Escape and the window's own close (the title bar, Alt+F4) do what Close does, and nothing
// while Close is locked, as it is while the settings are saved.
TEST(Frame, EscapeAndTheWindowsCloseFollowTheCloseButton)
{
    WizardRun run;
    CWizardDlg& frame = run.open();
    standInForWorkingPages(frame);
    frame.jumpTo(17);
    int finished = 0;
    // finished counts dialog completions, showing that the locked attempts do not end the dialog.
    QObject::connect(&frame, &QDialog::finished, [&] { ++finished; });
    frame.lockButtons(1);  // as the save page does while it works
    press(frame, Qt::Key_Escape);
    EXPECT_TRUE(frame.isVisible()) << "Escape while Close is locked";
    // Closing through the window handle takes the same path as the title bar or Alt+F4.
    frame.windowHandle()->close();
    QCoreApplication::processEvents();
    EXPECT_TRUE(frame.isVisible()) << "the window's close while Close is locked";
    EXPECT_EQ(finished, 0);

    // Once unlocked the same close rejects and hides the dialog, finishing it exactly once.
    frame.lockButtons(0);
    frame.windowHandle()->close();
    QCoreApplication::processEvents();
    EXPECT_FALSE(frame.isVisible());
    EXPECT_EQ(frame.result(), QDialog::Rejected);
    EXPECT_EQ(finished, 1);
}

// Tab goes through the page shown in reading order, then the frame's row with the page's primary
// action before Close, and round again.
TEST(Frame, TabFollowsReadingOrderWithThePrimaryActionBeforeClose)
{
    // The order is checked in both language 1033 and 1031.
    for (const int language : {1033, 1031}) {
        SCOPED_TRACE(language);
        WizardRun run(xpWith({{"language", language}}));
        CWizardDlg& frame = run.open();
        standInForWorkingPages(frame);
        // Pictures of pages with the keyboard's focus shown, for people to look at.
        const QString folder = QStringLiteral(OSTSETUP_SCREENSHOT_DIR "/focus");
        QDir().mkpath(folder);
        auto picture = [&](const char* what) {
            // Each picture is named by language code and the label passed in, e.g.
            // DE-page09-radio.png.
            frame.grab().save(QStringLiteral("%1/%2-%3.png").arg(folder, frame.languageCode(), QString::fromLatin1(what)));
        };
        // The wizard opens with the focus on Quick Install.
        EXPECT_EQ(tabRound(frame, 8), QStringList({"Close", "IDC_1068", "IDC_1070", "IDC_1071", "IDC_1072", "Language",
                                                   "QuickInstall", "Close"}));
        // One more press puts the focus on IDC_1068 for the picture.
        tabRound(frame, 1);
        picture("page00-manual");
        // Tab, then Enter, from the language list starts the wizard.
        frame.languageList()->setFocus(Qt::TabFocusReason);
        // Tab from the language list lands on Quick Install, so Return then opens page 1.
        press(frame, Qt::Key_Tab);
        press(frame, Qt::Key_Return);
        EXPECT_TRUE(frame.isVisible());
        EXPECT_EQ(frame.shownIndex(), 1);

        // The connection types are one stop, at the type chosen; the arrows choose among them.
        frame.jumpTo(9);
        // On page 9 the round is IDC_1016, IDC_1074, Back, Next, Close and then IDC_1016 again.
        EXPECT_EQ(tabRound(frame, 5), QStringList({"IDC_1016", "IDC_1074", "Back", "Next", "Close"}));
        EXPECT_EQ(tabRound(frame, 1), QStringList({"IDC_1016"}));
        picture("page09-radio");
        // Down moves the focus to IDC_1015 and checks the static choice at the same moment.
        press(frame, Qt::Key_Down);
        EXPECT_EQ(QApplication::focusWidget()->objectName(), QStringLiteral("IDC_1015"));
        EXPECT_TRUE(findControl<CSkinButton>(frame.page(9), CConnectionTypePage::kStatic)->isChecked());
        frame.jumpTo(11);
        // Page 11 holds five address controls, IDC_1025 to IDC_1029, of four fields each: 20 stops
        // before Back and Next, then Close.
        QStringList fields;
        for (int id = 1025; id <= 1029; ++id)
            for (int field = 0; field < 4; ++field)
                fields.append(QStringLiteral("IDC_%1.%2").arg(id).arg(field));
        EXPECT_EQ(tabRound(frame, 22), fields + QStringList({"Back", "Next"}));
        picture("page11-next");
        EXPECT_EQ(tabRound(frame, 1), QStringList({"Close"}));
        frame.wanTypeList()->show();  // as the PPTP page shows it
        frame.jumpTo(13);
        // Only the first eight of twelve stops on page 13 are checked.
        EXPECT_EQ(tabRound(frame, 12).mid(0, 8), QStringList({"IDC_1058", "IDC_1018", "IDC_1035", "IDC_1020", "IDC_1033.0",
                                                              "IDC_1033.1", "IDC_1033.2", "IDC_1033.3"}));
        frame.jumpTo(19);
        // On the last page the big exit is the only stop, so every press returns to it.
        EXPECT_EQ(tabRound(frame, 2), QStringList({"BigExit", "BigExit"}));
        picture("page19-finish");
    }
}

// Screen readers say what the pictures show: every control a person can reach and every label
// picture of every page has a name, in the language of the wizard.
TEST(Frame, EveryControlHasASpokenName)
{
    for (const int language : {1033, 1031}) {
        SCOPED_TRACE(language);
        WizardRun run(xpWith({{"language", language}}));
        CWizardDlg& frame = run.open();
        for (int index = 0; index < navigation::kPageCount; ++index) {
            // Each page is shown in turn so that the visibility filter below admits its controls.
            frame.showPageOnly(index);
            QWidget* page = frame.page(index);
            // Pages 4 and 5 are exempt from the page-name check.
            if (index != 4 && index != 5) {
                EXPECT_FALSE(nameOf(page).isEmpty()) << "page " << index;
            }
            // The frame's buttons and language list are added to every page's children, so they
            // are checked on each page where they are visible.
            QList<QWidget*> named = page->findChildren<QWidget*>();
            for (int id : {CWizardDlg::kBack, CWizardDlg::kNext, CWizardDlg::kClose, CWizardDlg::kQuickInstall,
                           CWizardDlg::kBigExit})
                named.append(frame.button(id));
            named.append(frame.languageList());
            for (QWidget* widget : named) {
                auto* label = qobject_cast<QLabel*>(widget);
                const bool picture = label != nullptr && !label->pixmap().isNull();
                // Skipped are hidden widgets, widgets in another window, widgets neither reachable
                // by Tab nor showing a picture, and widgets that pass their focus to a proxy.
                if (!widget->isVisible() || widget->window() != &frame ||
                    ((widget->focusPolicy() & Qt::TabFocus) == 0 && !picture) || widget->focusProxy() != nullptr)
                    continue;
                EXPECT_FALSE(nameOf(widget).isEmpty()) << "page " << index << ": " << widget->objectName().toStdString()
                                                       << " (" << widget->metaObject()->className() << ")";
            }
        }
        const bool german = language == 1031;
        EXPECT_EQ(nameOf(frame.button(CWizardDlg::kNext)), german ? QStringLiteral("Weiter") : QStringLiteral("Next"));
        // Field 2 of address control 1025 on page 11 must carry the address label's name in the
        // wizard's language.
        EXPECT_EQ(nameOf(findControl<CIPAddressCtrl>(frame.page(11), 1025)->field(2)),
                  german ? QStringLiteral("IP-Adresse") : QStringLiteral("IP address"));
        EXPECT_EQ(nameOf(frame.page(3)), german ? QStringLiteral("Bereit zur Routersuche")
                                                : QStringLiteral("Ready to find your router"));
    }
}
