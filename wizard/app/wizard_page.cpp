/*
 * Gives every wizard page its common behaviour: building from its template, showing the background
 * picture, styling the progress bar, and tying the page's visibility to its WorkGate. Showing the
 * page reopens its gate before onShown runs. Hiding the page, or the frame finishing, cancels the
 * gate, so any coroutine waiting on work() resumes as cancelled. ask waits on that same gate, so a
 * question left open on a page that is hidden ends with Rejected.
 */
#include "app/wizard_page.h"

#include <QKeyEvent>
#include <QPointer>

#include "app/control_id.h"
#include "app/wizard_app.h"
#include "app/wizard_dlg.h"
#include "controls/shaded_progress_ctrl.h"
#include "logic/navigation_table.h"

CWizardPage::CWizardPage(CWizardDlg& frame, int index) : CSkinDialog(nullptr, Qt::Widget), frame_(frame), index_(index)
{
    setObjectName(QStringLiteral("IDD_%1").arg(navigation::templateId(index)));
    // Closing the frame ends whatever this page's work is waiting on, even while the page is still
    // shown.
    connect(&frame, &QDialog::finished, &work_, &WorkGate::cancel);
}

CWizardPage::~CWizardPage() { work_.cancel(); }

QCoro::Task<NoticeAnswer> CWizardPage::ask(QString text, int mode)
{
    NoticeAnswer answer;
    answer.result = QDialog::Rejected;
    if (work_.cancelled())
        co_return answer;
    QPointer<CNoticeDlg> box = new CNoticeDlg(app(), &frame_);
    box->setMode(mode);
    box->setText(text);
    box->setWindowModality(Qt::ApplicationModal);
    // The box's finished signal carries the ticket armed here; a later arm or a cancel makes that
    // ticket stale, and it then ends nothing.
    connect(box, &QDialog::finished, &work_, [this, ticket = work_.arm()] { work_.signal(ticket); });
    box->show();
    const WorkGate::Wake wake = co_await work_.until(WorkGate::kNoDeadline);
    // The box was destroyed during the wait, so the answer stays Rejected.
    if (box.isNull())
        co_return answer;
    if (wake == WorkGate::Wake::Signalled) {
        answer.result = box->result();
        answer.enteredText = box->enteredText();
        answer.actionFlag = box->actionFlag();
        answer.yesFlag = box->yesFlag();
    }
    box->hide();
    box->deleteLater();
    co_return answer;
}

CWizardApp& CWizardPage::app() const { return frame_.app(); }

void CWizardPage::create()
{
    app().loadTemplate(navigation::templateId(index_), this);
    OnInitDialog();
}

void CWizardPage::OnInitDialog()
{
    const QString key = QString::fromLatin1(navigation::backgroundKey(index_));
    if (!key.isEmpty())
        showBackground(key);
}

bool CWizardPage::showBackground(const QString& key)
{
    return setBackgroundFile(app().imagePath(QStringLiteral("OSTBACKGROUND"), key));
}

CShadedProgressCtrl* CWizardPage::progressBar(int id) const
{
    auto* bar = findControl<CShadedProgressCtrl>(this, id);
    if (bar != nullptr) {
        bar->setRange(0, 100);
        bar->SetBarColor(QColor(0, 122, 173));
    }
    return bar;
}

// This skips QDialog's handler, so Escape never rejects the page and Enter never accepts it.
void CWizardPage::keyPressEvent(QKeyEvent* event) { QWidget::keyPressEvent(event); }

void CWizardPage::setVisible(bool visible)
{
    const bool wasShown = !isHidden();
    CSkinDialog::setVisible(visible);
    // Only a real change counts: showing a shown page or hiding a hidden one runs neither hook.
    if (visible == wasShown)
        return;
    if (visible) {
        // The gate is reopened before onShown, so work started there is not cancelled at once.
        work_.reopen();
        onShown();
    } else {
        work_.cancel();
        onHidden();
    }
}
