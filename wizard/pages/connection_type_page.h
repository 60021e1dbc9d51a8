#pragma once

#include <array>

#include "app/wizard_page.h"

class CSkinButton;
class QCheckBox;
class QLineEdit;

// Index 9: the Internet connection type, proposed by the WAN detection, and the MAC address
// that the router may copy. The choice routes the wizard to its WAN page.
class CConnectionTypePage : public CWizardPage {
    Q_OBJECT
public:
    static constexpr int kDynamic = 1014;
    static constexpr int kStatic = 1015;
    static constexpr int kPppoe = 1016;
    static constexpr int kOther = 1017;
    static constexpr int kMacClone = 1074;
    static constexpr int kMacLabel = 1075;
    static constexpr int kFirstMacEdit = 1076;  // to 1081, left to right

    explicit CConnectionTypePage(CWizardDlg& frame) : CWizardPage(frame, 9) {}

    void OnEnterForward() override;
    int OnLeaveNext() override;
    int OnLeaveBack() override { return 3; }

protected:
    void OnInitDialog() override;
    void onShown() override;

private:
    void macCloneClicked(bool ticked);
    void macEdited(int position);
    CSkinButton* radio(int id) const;

    std::array<QLineEdit*, 6> macEdits_{};
};
