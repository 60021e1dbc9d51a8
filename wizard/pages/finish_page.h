#pragma once

#include "app/wizard_page.h"

// Index 19: the end; the frame shows only its big Exit here.
class CFinishPage : public CWizardPage {
    Q_OBJECT
public:
    explicit CFinishPage(CWizardDlg& frame) : CWizardPage(frame, 19) {}

protected:
    void onShown() override;
    void onHidden() override;
};
