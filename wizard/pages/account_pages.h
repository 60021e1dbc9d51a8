#pragma once

#include <QString>

#include "app/wizard_page.h"

class CAddressFieldCheck;
class QLineEdit;

// The account pages: PPPoE (index 12), PPTP (13), L2TP (14) and BigPond (15). They only fill
// the shared settings; the save page writes them to the router by WAN type.

class CPppoePage : public CWizardPage {
    Q_OBJECT
public:
    static constexpr int kLabel = 1060;
    static constexpr int kUserName = 1018;
    static constexpr int kPassword = 1010;
    static constexpr int kPasswordAgain = 1020;
    static constexpr int kTextLimit = 63;

    explicit CPppoePage(CWizardDlg& frame) : CWizardPage(frame, 12) {}

    int OnLeaveNext() override;
    int OnLeaveBack() override { return 9; }

protected:
    void OnInitDialog() override;
    void onShown() override;

private:
    QLineEdit* edit(int id) const;
};

// PPTP and L2TP: an account and the address of the provider's server.
class CVpnAccountPage : public CWizardPage {
    Q_OBJECT
public:
    static constexpr int kUserName = 1018;
    static constexpr int kPassword = 1035;
    static constexpr int kPasswordAgain = 1020;
    static constexpr int kServer = 1033;
    // Own address, mask and gateway: kept in the templates, never shown nor read.
    static constexpr int kOwnAddress = 1025;
    static constexpr int kOwnMask = 1026;
    static constexpr int kOwnGateway = 1027;
    static constexpr int kTextLimit = 31;

    int OnLeaveNext() override;
    int OnLeaveBack() override;

protected:
    CVpnAccountPage(CWizardDlg& frame, int index, int labelId, const char* labelKey)
        : CWizardPage(frame, index), labelId_(labelId), labelKey_(QString::fromLatin1(labelKey))
    {
    }
    void OnInitDialog() override;
    void onShown() override;
    void onHidden() override { prefill(); }

private:
    QLineEdit* edit(int id) const;
    // The VPN dial-up entry of the PC offers its user name and, when it names one by number,
    // its server. Without a VPN user name the user-name edit is emptied. Neither replaces what
    // the user typed.
    void prefill();

    int labelId_;
    QString labelKey_;
    CAddressFieldCheck* fieldCheck_ = nullptr;
};

class CPptpPage : public CVpnAccountPage {
    Q_OBJECT
public:
    static constexpr int kLabel = 1061;
    explicit CPptpPage(CWizardDlg& frame) : CVpnAccountPage(frame, 13, kLabel, "PPTPLABEL") {}
};

class CL2tpPage : public CVpnAccountPage {
    Q_OBJECT
public:
    static constexpr int kLabel = 1062;
    explicit CL2tpPage(CWizardDlg& frame) : CVpnAccountPage(frame, 14, kLabel, "L2TPLABEL") {}
};

// BigPond: an account and the login server, free text.
class CBigPondPage : public CWizardPage {
    Q_OBJECT
public:
    static constexpr int kLabel = 1063;
    static constexpr int kUserName = 1018;
    static constexpr int kPassword = 1035;
    static constexpr int kPasswordAgain = 1020;
    static constexpr int kLoginServer = 1040;
    static constexpr int kTextLimit = 63;

    explicit CBigPondPage(CWizardDlg& frame) : CWizardPage(frame, 15) {}

    int OnLeaveNext() override;
    int OnLeaveBack() override;

protected:
    void OnInitDialog() override;
    void onShown() override;

private:
    QLineEdit* edit(int id) const;
};
