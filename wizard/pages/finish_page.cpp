/*
 * Swaps the frame's buttons on the last page: Back, Next and Close are hidden and the big Exit
 * shown while the page is visible, and the reverse when it is hidden.
 */
#include "pages/finish_page.h"

#include "app/wizard_dlg.h"
#include "controls/skin_button.h"

void CFinishPage::onShown()
{
    for (int id : {CWizardDlg::kBack, CWizardDlg::kNext, CWizardDlg::kClose})
        frame().button(id)->hide();
    frame().button(CWizardDlg::kBigExit)->show();
}

void CFinishPage::onHidden()
{
    for (int id : {CWizardDlg::kBack, CWizardDlg::kNext, CWizardDlg::kClose})
        frame().button(id)->show();
    frame().button(CWizardDlg::kBigExit)->hide();
}
