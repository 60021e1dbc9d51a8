/*
 * Hosts the wizard's pages in one fixed-size frame. The frame's form comes from template 102 of
 * the current resource root, and any container, list or button the template lacks is made by the
 * frame, so the rest of the code can rely on them. Pages are built lazily by page(), which
 * creates, names and chains each one on first use. next, back and jumpTo ask the shown page where
 * to go, and enter then emits the leave and enter signals, swaps the pages and resets buttons and
 * focus. A language pick shows a loading box, waits on a timer and a paused work gate, then
 * reloads the app's language and rebuilds the pages.
 */
#include "app/wizard_dlg.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>

#include "app/control_id.h"
#include "app/control_names.h"
#include "app/notice_dlg.h"
#include "app/wizard_app.h"
#include "app/wizard_page.h"
#include "controls/sk_tab_ctrl.h"
#include "controls/skin_button.h"
#include "controls/skin_image.h"
#include "controls/skin_label.h"
#include "controls/skin_resources.h"
#include "controls/tab_order.h"
#include "logic/language_table.h"
#include "logic/navigation_table.h"
#include "platform/system.h"

namespace {
constexpr int kFrameWidth = 720;
constexpr int kFrameHeight = 492;
// Lets the loading box paint before the pages are built again.
constexpr std::chrono::milliseconds kLanguagePause{500};
}  // namespace

// The controls are looked up in the loaded form. Each one it lacks is made as a direct child of
// the frame, so container_, languageList_ and wanTypeList_ are never null afterwards.
CWizardDlg::CWizardDlg(CWizardApp& app) : CSkinDialog(nullptr), app_(app)
{
    setObjectName(QStringLiteral("IDD_102"));
    setFixedSize(kFrameWidth, kFrameHeight);
    form_ = app_.loadTemplate(102, this);
    container_ = findControl<CSKTabCtrl>(form_, kContainer);
    if (container_ == nullptr)
        container_ = new CSKTabCtrl(this);
    container_->setGeometry(0, 0, kFrameWidth, kFrameHeight);
    languageList_ = findControl<QComboBox>(form_, kLanguageList);
    wanTypeList_ = findControl<QComboBox>(form_, kWanTypeList);
    if (languageList_ == nullptr)
        languageList_ = new QComboBox(this);
    if (wanTypeList_ == nullptr)
        wanTypeList_ = new QComboBox(this);

    connect(button(kNext), &QPushButton::clicked, this, &CWizardDlg::next);
    connect(button(kBack), &QPushButton::clicked, this, &CWizardDlg::back);
    connect(button(kQuickInstall), &QPushButton::clicked, this, &CWizardDlg::quickInstall);
    connect(button(kClose), &QPushButton::clicked, this, &QDialog::reject);
    connect(button(kBigExit), &QPushButton::clicked, this, &CWizardDlg::bigExit);
    languageTimer_.setInterval(1000);
    connect(&languageTimer_, &QTimer::timeout, this, &CWizardDlg::onLanguageTimer);
    // Ending the dialog cancels the frame's work gate, which switchLanguage waits on during its
    // pause.
    connect(this, &QDialog::finished, &frameWork_, &WorkGate::cancel);
}

CWizardDlg::~CWizardDlg()
{
    // Work is cancelled before the pages are deleted: first the frame's gate, then each built
    // page's. builtPage never builds, so indexes that were never shown are skipped.
    frameWork_.cancel();
    for (int i = 0; i < container_->count(); ++i)
        if (CWizardPage* each = builtPage(i))
            each->work().cancel();
    languageTimer_.stop();
    delete loadingBox_.data();
    container_->deletePages();
}

// Lookup order: the template's button, then a button this function made earlier, then a new hidden
// one named after the id. Each fallback is made only once per id, so every connection and later
// call shares the same button.
CSkinButton* CWizardDlg::button(int id) const
{
    if (auto* found = findControl<CSkinButton>(form_, id))
        return found;
    // A language module's template without the button still gets a working frame.
    if (auto* made = findChild<CSkinButton*>(controlName(id), Qt::FindDirectChildrenOnly))
        return made;
    auto* made = new CSkinButton(const_cast<CWizardDlg*>(this));
    made->setObjectName(controlName(id));
    made->hide();
    return made;
}

QWidget* CWizardDlg::languageLabel() const { return findControl(form_, kLanguageLabel); }

void CWizardDlg::initialise()
{
    mlsPath_ = app_.resourceDirectory + QStringLiteral("ostsetup.MLS");
    // Set only when empty, so a code chosen before initialise is kept.
    if (languageCode_.isEmpty())
        languageCode_ = app_.deriveLanguageCode(platform::current().operatingSystem().systemLanguage());
    // With list position 0, the code becomes the last part of the language directory. For example,
    // .../Resource/US gives US, and an empty part also gives US.
    if (app_.languageIndex == 0) {
        app_.languageId = 1033;
        // A language the list lacks (Chinese from the PC's language) keeps its own documents.
        languageCode_ = app_.languageDirectory.section(QLatin1Char('/'), -1);
        if (languageCode_.isEmpty())
            languageCode_ = QStringLiteral("US");
    }

    // First, so that the start page's picture decodes beside the rest of the frame's making.
    createPages();

    // True selects the start-page faces, so Close shows BTN_CLOSE.
    loadButtonFaces(true);
    button(kNext)->hide();
    button(kBack)->hide();
    button(kBigExit)->hide();
    button(kClose)->show();
    if (auto* label = findControl<CSkinLabel>(form_, kLanguageLabel))
        label->setTextColour(QColor(142, 169, 58));
    // Decoded by the skin's reader: QIcon's own asks every image plugin about the file first.
    if (const QImage icon = CSkinImage::decode(skin_resources::bitmapPath(128)); !icon.isNull())
        setWindowIcon(QIcon(QPixmap::fromImage(icon)));

    setWindowTitle(QString::fromLatin1(CWizardApp::kTitle));
    {
        // Signals are blocked so that filling and positioning the list cannot start a language
        // switch. The handler is connected only after this block.
        const QSignalBlocker blocker(languageList_);
        languageList_->clear();
        for (const auto& entry : ::languageList())
            languageList_->addItem(QString::fromLatin1(entry.name), QVariant(entry.languageId));
        // The position is recomputed from languageId, which the branch above set to 1033 when
        // position 0 applied.
        app_.languageIndex = languageListPosition(app_.languageId);
        languageList_->setCurrentIndex(app_.languageIndex);
    }
    connect(languageList_, &QComboBox::currentIndexChanged, this, &CWizardDlg::onLanguageSelected);

    wanTypeFont_ = font();
    wanTypeFont_.setPixelSize(18);
    wanTypeFont_.setWeight(QFont::Black);
    {
        const QSignalBlocker blocker(wanTypeList_);
        wanTypeList_->setFont(wanTypeFont_);
        wanTypeList_->clear();
        // Positions 0, 1 and 2 become WAN types 5, 6 and 7 in onWanTypeSelected.
        wanTypeList_->addItems({QStringLiteral("PPTP"), QStringLiteral("L2TP"), QStringLiteral("BigPond")});
        wanTypeList_->setCurrentIndex(0);
        wanTypeList_->hide();
    }
    // activated fires on a user's pick, even of the same entry, but not on setCurrentIndex.
    connect(wanTypeList_, &QComboBox::activated, this, &CWizardDlg::onWanTypeSelected);

    page(0)->setFocus();
    chooseDefaultButton();
    // startPage counts from 1, so startPage 4 jumps to index 3, but only if the start page's
    // OnLeaveNext agrees.
    if (app_.startPage > 0)
        jumpTo(app_.startPage - 1);
}

// lockButtons disables Close during work, and Escape and closing the window follow that same
// state.
bool CWizardDlg::closeAllowed() const { return button(kClose)->isEnabled(); }

void CWizardDlg::keyPressEvent(QKeyEvent* event)
{
    if (event->matches(QKeySequence::Cancel) && !closeAllowed()) {
        event->accept();
        return;
    }
    CSkinDialog::keyPressEvent(event);
}

void CWizardDlg::closeEvent(QCloseEvent* event)
{
    // The title bar's close and Alt+F4 would otherwise end the wizard halfway through the save.
    if (isVisible() && !closeAllowed()) {
        event->ignore();
        return;
    }
    CSkinDialog::closeEvent(event);
}

void CWizardDlg::chooseDefaultButton()
{
    // Big Exit takes precedence over Quick Install, which takes precedence over Next. isHidden is
    // used rather than isVisible, so the choice also works before the frame is shown.
    CSkinButton* primary = button(kNext);
    if (!button(kBigExit)->isHidden())
        primary = button(kBigExit);
    else if (!button(kQuickInstall)->isHidden())
        primary = button(kQuickInstall);
    for (int id : {kQuickInstall, kBigExit, kNext, kBack, kClose})
        if (button(id) != primary)
            button(id)->setDefault(false);
    primary->setDefault(true);
}

void CWizardDlg::loadButtonFaces(bool startPageFaces)
{
    auto faces = [this](int id, const QString& key) {
        // Each button gets the _N and _H images of its key from the BUTTON section.
        button(id)->setFacePair(app_.imagePath(QStringLiteral("BUTTON"), key + QStringLiteral("_N")),
                                app_.imagePath(QStringLiteral("BUTTON"), key + QStringLiteral("_H")));
    };
    faces(kQuickInstall, QStringLiteral("BTN_QUICK_INSTALL"));
    faces(kNext, QStringLiteral("BTN_NEXT"));
    faces(kBack, QStringLiteral("BTN_BACK"));
    faces(kBigExit, QStringLiteral("BTN_BIG_EXIT"));
    // Close takes its face and name from BTN_CLOSE on the start page and from BTN_EXIT elsewhere.
    faces(kClose, startPageFaces ? QStringLiteral("BTN_CLOSE") : QStringLiteral("BTN_EXIT"));
    control_names::name(button(kClose), app_, startPageFaces ? QStringLiteral("BTN_CLOSE") : QStringLiteral("BTN_EXIT"));
}

void CWizardDlg::createPages()
{
    // After the old pages are deleted and the count is set, every index is empty until page()
    // builds it.
    container_->deletePages();
    container_->setShownIndex(0);
    container_->setCount(navigation::kPageCount);
    control_names::nameFrame(*this);
    // A page is built when it is first needed: the start page now, the others as the user goes.
    page(0)->show();
}

CWizardPage* CWizardDlg::buildPage(int index)
{
    // The page enters the container hidden, then is created and named. Showing it is up to the
    // caller.
    CWizardPage* created = app_.pageFactory ? app_.pageFactory(*this, index) : new CWizardPage(*this, index);
    created->hide();
    container_->setPage(index, created);
    created->create();
    control_names::namePage(*created);
    arrangeTabOrder();
    return created;
}

void CWizardDlg::arrangeTabOrder()
{
    // The chain runs: the WAN-type list, each built page followed by its controls in reading
    // order, the language list, then Back, Quick Install, Next, Big Exit and Close.
    QList<QWidget*> chain{wanTypeList_};
    for (int i = 0; i < navigation::kPageCount; ++i) {
        if (CWizardPage* built = builtPage(i)) {
            chain.append(built);
            chain.append(readingOrder(*built));
        }
    }
    chain.append(languageList_);
    for (int id : {kBack, kQuickInstall, kNext, kBigExit, kClose})
        chain.append(button(id));
    chainInOrder(chain);
}

CWizardPage* CWizardDlg::page(int index) const
{
    if (CWizardPage* built = builtPage(index))
        return built;
    // An index outside the container gives null rather than a build.
    if (index < 0 || index >= container_->count())
        return nullptr;
    return const_cast<CWizardDlg*>(this)->buildPage(index);
}

CWizardPage* CWizardDlg::builtPage(int index) const { return static_cast<CWizardPage*>(container_->page(index)); }

int CWizardDlg::shownIndex() const { return container_->shownIndex(); }

void CWizardDlg::setPage(int index, CWizardPage* replacement)
{
    // A replacement is shown only when its index is the shown one, so a page swapped in off-screen
    // stays hidden.
    const bool shown = index == shownIndex();
    replacement->hide();
    container_->setPage(index, replacement);
    replacement->create();
    control_names::namePage(*replacement);
    if (shown)
        replacement->show();
    arrangeTabOrder();
}

// Swaps the visible page without leave or enter calls, signals, button changes or focus moves.
// takingPictures_ is true only while the pages are being hidden and shown.
void CWizardDlg::showPageOnly(int index)
{
    CWizardPage* to = page(index);
    if (to == nullptr)
        return;
    takingPictures_ = true;
    if (CWizardPage* from = page(shownIndex()); from != nullptr && from != to)
        from->hide();
    to->show();
    takingPictures_ = false;
    container_->setShownIndex(index);
}

void CWizardDlg::enter(int target, bool forward, bool jump)
{
    CWizardPage* to = page(target);
    if (to == nullptr)
        return;
    CWizardPage* from = page(shownIndex());
    // pageLeaving is emitted only when a page is shown.
    if (from != nullptr)
        emit pageLeaving(shownIndex());
    emit pageEntering(target);
    // A jump hides the shown page first, even when it is the target: a page entered again by a
    // jump is told that it was hidden and shown.
    if (jump && from != nullptr)
        from->hide();
    if (forward)
        to->OnEnterForward();
    else
        to->OnEnterBack();
    if (!jump && from != nullptr && from != to)
        from->hide();
    to->show();
    // A page that hid Next (the Internet check does after a failure) must not strand the user on
    // the pages Back leads to.
    if (navigation::hasNext(target))
        button(kNext)->show();
    // The WAN-type list stands over the top of the pages that show it: Tab reaches it first there.
    if (!wanTypeList_->isHidden())
        chainInOrder({to, wanTypeList_});
    to->setFocus();
    container_->setShownIndex(target);
    chooseDefaultButton();
    emit pageShown(target);
}

void CWizardDlg::next()
{
    const int current = shownIndex();
    if (current >= navigation::kPageCount - 1)
        return;
    // The answer is kStay, kNeighbour, or a target index. On index 2, kNeighbour enters 3, and
    // enter ignores a target that has no page.
    const int result = page(current)->OnLeaveNext();
    if (result == navigation::kStay)
        return;
    enter(result == navigation::kNeighbour ? current + 1 : result, true);
}

void CWizardDlg::back()
{
    const int current = shownIndex();
    if (current - 1 < 0)
        return;
    // The same answers apply going back: on index 2, kNeighbour enters 1.
    const int result = page(current)->OnLeaveBack();
    if (result == navigation::kStay)
        return;
    enter(result == navigation::kNeighbour ? current - 1 : result, false);
}

void CWizardDlg::jumpTo(int index)
{
    if (index < 0 || index >= navigation::kPageCount)
        return;
    // A caller that sets skipLeaveCheck_ bypasses the shown page's OnLeaveNext. Otherwise a kStay
    // answer blocks the jump.
    if (skipLeaveCheck_ == 0 && page(shownIndex())->OnLeaveNext() == navigation::kStay)
        return;
    enter(index, true, true);
}

void CWizardDlg::lockButtons(int flag)
{
    // Any nonzero flag disables Next, Back and Close, and zero enables them. Quick Install and Big
    // Exit are left as they are.
    for (int id : {kNext, kBack, kClose})
        button(id)->setEnabled(flag == 0);
}

void CWizardDlg::quickInstall()
{
    if (!app_.osVersion.isNT()) {
        app_.showMessage(app_.text(QStringLiteral("IDS_STRING_OS_PROCEDURE"),
                                   QStringLiteral("The procedure didn't support this Operation System!")));
        return;
    }
    // The move from the start page to index 1 calls neither OnLeaveNext nor OnEnterForward.
    emit pageLeaving(0);
    emit pageEntering(1);
    page(0)->hide();
    page(1)->show();
    page(1)->setFocus();
    container_->setShownIndex(1);
    button(kQuickInstall)->hide();
    button(kNext)->show();
    button(kBack)->show();
    button(kClose)->show();
    chooseDefaultButton();
    emit pageShown(1);
}

void CWizardDlg::bigExit()
{
    openSupportSite();
    accept();
}

void CWizardDlg::openSupportSite()
{
    const QString site = app_.text(QStringLiteral("IDS_STRING_SUPPORT_HTTP"));
    platform::current().shell().open("", site.toStdString(), "", "", platform::WindowState::Shown);
}

bool CWizardDlg::linkLookup(const QString& key, QString& out) const
{
    // The key is read from the MLS section named after languageCode_. A missing file or a
    // zero-length read leaves out unchanged and returns false.
    const CProfileFile mls(mlsPath_.toStdString(), 512);
    if (!mls.exists())
        return false;
    QString value;
    if (mls.readText(languageCode_, key, QString(), value) == 0)
        return false;
    out = value;
    return true;
}

void CWizardDlg::onWanTypeSelected(int selection)
{
    // Selection 1 gives type 6, selection 2 gives 7, and anything else gives 5. The jump goes to
    // index type + 8, so selection 1 enters index 14.
    const int wanType = selection == 1 ? 6 : selection == 2 ? 7 : 5;
    app_.wizardSettings.wanType = wanType;
    // The leave check is skipped for this one jump only.
    skipLeaveCheck_ = 1;
    jumpTo(wanType + 8);
    skipLeaveCheck_ = 0;
}

void CWizardDlg::onLanguageSelected(int position)
{
    // changeRunning_ blocks a second pick until the loading box finishes. A position of -1 comes
    // from a list that was emptied.
    if (changeRunning_ != 0 || position < 0)
        return;
    changeRunning_ = 1;
    const auto id = static_cast<std::uint16_t>(languageList_->itemData(position).toUInt());
    languageCode_ = app_.deriveLanguageCode(id);
    app_.languageIndex = position;

    // The box deletes itself on close, and its finished handler clears both flags and stops the
    // timer.
    auto* box = new CNoticeDlg(app_, this);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setMode(CNoticeDlg::Loading);
    // The timer below does nothing until loadingBoxUp_ turns nonzero through the pointer given to
    // the box.
    box->setLoadingFlag(&loadingBoxUp_);
    box->setModal(true);
    connect(box, &QDialog::finished, this, [this] {
        loadingBoxUp_ = 0;
        changeRunning_ = 0;
        languageTimer_.stop();
    });
    loadingBox_ = box;
    box->show();
    // Ticks every second until the box is up.
    languageTimer_.start();
}

void CWizardDlg::onLanguageTimer()
{
    if (loadingBoxUp_ == 0)
        return;
    // The timer stops before the switch, so a later tick cannot start a second switch.
    languageTimer_.stop();
    switchLanguage();
}

QCoro::Task<> CWizardDlg::switchLanguage()
{
    // A cancelled gate ends the switch before anything has changed.
    if (!co_await frameWork_.pause(kLanguagePause))
        co_return;
    // Hiding the frame itself would end its modal run; its contents go instead.
    QWidget* contents = form_ != nullptr ? form_ : container_;
    contents->hide();
    // The app reloads first, so the pages and button faces built below read the new folder.
    app_.switchLanguage(languageCode_);
    createPages();
    // The frame stays, but its label speaks the new language as the new module words it.
    if (auto* label = findControl<QLabel>(form_, kLanguageLabel)) {
        // The new form is loaded without a parent and freed when the block ends. Only the label's
        // text and font are taken from it.
        std::unique_ptr<QWidget> words(app_.loadTemplate(102, nullptr));
        if (auto* worded = findControl<QLabel>(words.get(), kLanguageLabel)) {
            label->setText(worded->text());
            label->setFont(worded->font());
        }
    }
    // The start page is shown again, so Close keeps the start page's faces.
    loadButtonFaces(shownIndex() == 0);
    contents->show();
    page(0)->setFocus();
    chooseDefaultButton();
    repaint();
    // The box fills up and closes by itself while the loop runs on; the change is complete now.
    if (loadingBox_)
        loadingBox_->hurry();
    loadingBoxUp_ = 0;
    // The list returns to the chosen position with signals blocked, so this cannot start another
    // switch.
    const QSignalBlocker blocker(languageList_);
    languageList_->setCurrentIndex(app_.languageIndex);
}
