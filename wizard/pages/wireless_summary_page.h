#pragma once

#include "app/wizard_page.h"

// Index 6: the wireless network name and key the user chose, before they are saved.
class CWirelessSummaryPage : public CWizardPage {
    Q_OBJECT
public:
    static constexpr int kNetworkName = 1065;
    static constexpr int kKey = 1066;

    explicit CWirelessSummaryPage(CWizardDlg& frame) : CWizardPage(frame, 6) {}

    void OnEnterForward() override;
    int OnLeaveNext() override { return 17; }
    int OnLeaveBack() override { return 16; }

protected:
    void OnInitDialog() override;

private:
    void showWrapped(int id, const QString& text);
};
