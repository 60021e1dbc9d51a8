/*
 * Builds the wizard's notice box from dialog template 166. On the first show after setMode, it
 * shows only the chosen mode's controls. The buttons accept or reject the box and leave the user's
 * answer in entered_, action_ and yes_. In Loading mode two timers run: progressTimer_ adds one to
 * progress_ per tick, and closeTimer_ checks every 500 ms and rejects once progress_ reaches 100.
 * reject is refused before that point, and hurry lifts progress to at least 90 with 1 ms ticks.
 */
#include "app/notice_dlg.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "app/control_id.h"
#include "app/wizard_app.h"
#include "controls/shaded_progress_ctrl.h"
#include "controls/skin_button.h"
#include "platform/system.h"

namespace {

// IDs of controls in template 166, found through findControl as IDC_<id>.
constexpr int kOk = 1;
constexpr int kCancel = 2;
constexpr int kIcon = 1007;
constexpr int kMessage = 1008;
constexpr int kPasswordLabel = 1009;
constexpr int kPasswordEdit = 1010;
constexpr int kAction = 1011;
constexpr int kYes = 1042;
constexpr int kNo = 1043;
constexpr int kProgress = 1054;

// The full box; Loading mode takes 120 off the height, leaving 546 by 110.
constexpr int kWidth = 546;
constexpr int kHeight = 230;

}  // namespace

CNoticeDlg::CNoticeDlg(CWizardApp& app, QWidget* parent) : CSkinDialog(parent), app_(app)
{
    setWindowTitle(QStringLiteral("Tarvex"));
    setFixedSize(kWidth, kHeight);
    // If form_ is null, findControl returns null for every ID, so each step below that depends on
    // a lookup is skipped.
    form_ = app_.loadTemplate(166, this);

    if (auto* icon = findControl<CSkinButton>(form_, kIcon)) {
        icon->setFaceResources(168, 168, 168, 168, 0, 169);
        icon->setEnabled(false);
    }
    if (auto* link = findControl<CSkinButton>(form_, kAction)) {
        link->setFaceResources(167, 167, 167, 167, 167, 0, 1);
        link->setTextColor(QColor(15, 104, 151));
    }
    if (auto* bar = findControl<CShadedProgressCtrl>(form_, kProgress)) {
        bar->setRange(0, 100);
        bar->SetBarColor(QColor(0, 122, 173));
    }
    // Screen readers name the password field by its label.
    if (auto* label = findControl<QLabel>(form_, kPasswordLabel))
        label->setBuddy(findControl(form_, kPasswordEdit));
    // As the default button it also answers Enter in the password field, which runs onOk and reads
    // the entry.
    if (auto* ok = findControl<QPushButton>(form_, kOk)) {
        ok->setDefault(true);
        connect(ok, &QPushButton::clicked, this, &CNoticeDlg::onOk);
    }
    if (auto* cancel = findControl<QPushButton>(form_, kCancel))
        connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    if (auto* yes = findControl<QPushButton>(form_, kYes))
        connect(yes, &QPushButton::clicked, this, [this] {
            // Only Yes sets yes_. No rejects with yes_ left at 0, the same as closing the window.
            yes_ = 1;
            accept();
        });
    if (auto* no = findControl<QPushButton>(form_, kNo))
        connect(no, &QPushButton::clicked, this, &QDialog::reject);
    if (auto* link = findControl<QPushButton>(form_, kAction))
        connect(link, &QPushButton::clicked, this, &CNoticeDlg::onAction);

    progressTimer_.setInterval(130);
    connect(&progressTimer_, &QTimer::timeout, this, &CNoticeDlg::step);
    closeTimer_.setInterval(500);
    // Waits for the full bar before closing, since reject is refused below 100.
    connect(&closeTimer_, &QTimer::timeout, this, [this] {
        if (progress_ >= 100) {
            closeTimer_.stop();
            reject();
        }
    });
}

QWidget* CNoticeDlg::control(int id) const { return findControl(form_, id); }

void CNoticeDlg::setMode(int mode)
{
    mode_ = mode;
    // Clearing laidOut_ makes the next show lay the controls out again for the new mode.
    laidOut_ = false;
}

void CNoticeDlg::setText(const QString& text)
{
    text_ = text;
    if (auto* message = findControl<QLabel>(form_, kMessage))
        message->setText(text_);
}

void CNoticeDlg::showEvent(QShowEvent* event)
{
    if (!laidOut_)
        layoutForMode();
    CSkinDialog::showEvent(event);
    // The run starts only once. A second show while the timer runs, or after the bar is full,
    // starts nothing and leaves the frame's flag as it is.
    if (mode_ == Loading && !progressTimer_.isActive() && progress_ < 100) {
        if (loadingFlag_ != nullptr)
            *loadingFlag_ = 1;
        // A box hurried before it is shown ticks every 1 ms, so going from 90 to 100 takes ten
        // ticks.
        progressTimer_.start(hurry_ != 0 ? 1 : 130);
        closeTimer_.start();
    }
}

void CNoticeDlg::layoutForMode()
{
    laidOut_ = true;
    auto show = [this](int id, bool visible) {
        if (QWidget* w = control(id))
            w->setVisible(visible);
    };
    // Every optional control is hidden first, so each mode shows only the ones it lists.
    for (int id : {kOk, kCancel, kPasswordLabel, kPasswordEdit, kAction, kYes, kNo, kProgress})
        show(id, false);
    switch (mode_) {
    case Password:
        show(kPasswordLabel, true);
        show(kPasswordEdit, true);
        show(kAction, true);
        show(kOk, true);
        // The words come from the language folder; the template's own stay when a key is missing.
        if (auto* label = findControl<QLabel>(form_, kPasswordLabel); label && !app_.text(QStringLiteral("IDS_STRING_PASSWD")).isEmpty())
            label->setText(app_.text(QStringLiteral("IDS_STRING_PASSWD")));
        if (auto* link = findControl<QPushButton>(form_, kAction); link && !app_.text(QStringLiteral("IDS_STRING_FORGET_PASSWD")).isEmpty())
            link->setText(app_.text(QStringLiteral("IDS_STRING_FORGET_PASSWD")));
        if (QWidget* edit = control(kPasswordEdit))
            edit->setFocus();
        break;
    case Proxy:
        show(kAction, true);
        show(kOk, true);
        if (auto* link = findControl<QPushButton>(form_, kAction))
            link->setText(app_.text(QStringLiteral("IDS_STRING_CHECK_PROXY"), QStringLiteral("[ Check Proxy ]")));
        break;
    case Question:
        show(kYes, true);
        show(kNo, true);
        break;
    case Loading:
        show(kProgress, true);
        // The box shrinks to 110 high; only the message and the bar remain.
        setFixedSize(kWidth, kHeight - 120);
        break;
    case Confirm:
        show(kOk, true);
        show(kCancel, true);
        // Each time this mode is laid out, OK and Cancel move 150 pixels right of where they
        // stand.
        for (int id : {kOk, kCancel})
            if (QWidget* w = control(id))
                w->move(w->x() + 150, w->y());
        break;
    default:
        show(kOk, true);
        break;
    }
}

void CNoticeDlg::onOk()
{
    // The field's text is kept whatever the mode; it is empty when the field was never typed in.
    if (auto* edit = findControl<QLineEdit>(form_, kPasswordEdit))
        entered_ = edit->text();
    accept();
}

void CNoticeDlg::onAction()
{
    // The forgotten-password link closes the box with action_ set, so the caller sees Rejected
    // with actionFlag 1.
    if (mode_ == Password) {
        action_ = 1;
        reject();
        return;
    }
    // In Proxy mode the box stays open while the Internet Options open on their Connections tab.
    if (mode_ == Proxy) {
        auto& shell = platform::current().shell();
        shell.run("rundll32.exe shell32.dll,Control_RunDLL Inetcpl.cpl ,4", "", platform::WindowState::Shown);
        // "L" presses the LAN settings button of the Connections tab.
        shell.pressKey(76, 76);
    }
}

void CNoticeDlg::reject()
{
    // A Loading box below 100 ignores Escape, the title bar's close and the Cancel and No buttons.
    if (mode_ == Loading && progress_ < 100)
        return;
    CSkinDialog::reject();
}

void CNoticeDlg::hurry()
{
    hurry_ = 1;
    // Never moves the bar back: a box already at 95 stays at 95.
    progress_ = std::max(progress_, 90);
    // Before the box is shown the timer is idle, and showEvent picks the 1 ms interval from
    // hurry_.
    if (progressTimer_.isActive())
        progressTimer_.setInterval(1);
}

void CNoticeDlg::step()
{
    if (progress_ >= 100) {
        progressTimer_.stop();
        return;
    }
    ++progress_;
    if (auto* bar = findControl<CShadedProgressCtrl>(form_, kProgress))
        bar->setValue(progress_);
    // The title shows the percentage, e.g. "Tarvex Ostrel Loading 42 %" with the default words at
    // 42.
    setWindowTitle(app_.text(QStringLiteral("IDS_STRING_LOADING"), QStringLiteral("Tarvex Ostrel Loading %1 %")).arg(progress_));
    // Reaching 100 stops the ticks; closeTimer_ then closes the box within 500 ms.
    if (progress_ >= 100)
        progressTimer_.stop();
}
