#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

#include "app/notice_dlg.h"
#include "app/work_gate.h"
#include "controls/skin_dialog.h"

class CShadedProgressCtrl;
class CWizardApp;
class CWizardDlg;

// One page of the frame: a skinned dialog built from template 129 + index inside the page
// container. Next, Back and jumps ask it where to go and tell it when it is entered.
class CWizardPage : public CSkinDialog {
    Q_OBJECT
public:
    CWizardPage(CWizardDlg& frame, int index);
    ~CWizardPage() override;

    // Loads the template and runs the page's own initialisation.
    void create();

    int index() const { return index_; }
    CWizardDlg& frame() const { return frame_; }
    CWizardApp& app() const;

    void setVisible(bool visible) override;

    // Where the page's work waits. Hiding the page or closing the frame cancels it: the work
    // ends at its next step.
    WorkGate& work() { return work_; }

    // Opens a notice over the frame, modal for the user, and waits for the answer without a
    // nested event loop. A cancelled wait closes the box and answers Rejected.
    QCoro::Task<NoticeAnswer> ask(QString text, int mode = CNoticeDlg::Plain);

protected:
    // Dialog initialisation; the default shows the page's background picture.
    virtual void OnInitDialog();
    // The page itself was shown or hidden (not its window's ancestors).
    virtual void onShown() {}
    virtual void onHidden() {}

    bool showBackground(const QString& key);
    // The page's progress bar by its ID, set to 0..100 in the wizard's bar colour; null without one.
    CShadedProgressCtrl* progressBar(int id) const;

    // Escape and Enter belong to the frame: a page never closes itself as a dialog would.
    void keyPressEvent(QKeyEvent* event) override;

private:
    CWizardDlg& frame_;
    int index_;
    WorkGate work_;
};
