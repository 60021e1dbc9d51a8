#pragma once

#include <qcoro/qcorotask.h>

#include "app/wizard_page.h"

class CAddressFieldCheck;
class CIPAddressCtrl;

// Index 11: the router's static WAN addresses. Reads what the router holds, proposes a subnet
// mask for a typed address, tells the user why a field was corrected, and stores the five
// addresses once they are complete and the mask is one the router takes.
class CStaticIpPage : public CWizardPage {
    Q_OBJECT
public:
    static constexpr int kIpAddress = 1025;
    static constexpr int kSubnetMask = 1026;
    static constexpr int kGateway = 1027;
    static constexpr int kPrimaryDns = 1028;
    static constexpr int kSecondaryDns = 1029;
    static constexpr int kLabel = 1059;
    static constexpr unsigned kReadingWaitMs = 5000;

    explicit CStaticIpPage(CWizardDlg& frame) : CWizardPage(frame, 11) {}

    void OnEnterForward() override;
    int OnLeaveNext() override;
    int OnLeaveBack() override { return 9; }

protected:
    void OnInitDialog() override;
    void onShown() override;

private:
    CIPAddressCtrl* control(int id) const;
    void autoFillMask();
    // What the router holds, read when the page is shown after an entry forward.
    QCoro::Task<> fillFromRouter();

    CAddressFieldCheck* fieldCheck_ = nullptr;
    bool readOnShow_ = false;
};
