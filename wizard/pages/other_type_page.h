#pragma once

#include "app/wizard_page.h"

class CSkinButton;

// Index 10: PPTP, L2TP or BigPond, for a user who chose no connection type on page 9. PPTP is
// chosen until the user picks another.
class COtherTypePage : public CWizardPage {
    Q_OBJECT
public:
    static constexpr int kPptp = 1025;
    static constexpr int kL2tp = 1026;
    static constexpr int kBigPond = 1027;

    explicit COtherTypePage(CWizardDlg& frame) : CWizardPage(frame, 10) {}

    int OnLeaveNext() override;
    int OnLeaveBack() override { return 9; }

protected:
    void OnInitDialog() override;

private:
    CSkinButton* radio(int id) const;
};
