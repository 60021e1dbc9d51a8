#pragma once

#include <qcoro/qcorotask.h>

#include "app/wizard_page.h"

class QComboBox;
class QLabel;
class QLineEdit;

// Index 16: the wireless network's name, channel and security with its key, read from the
// router and checked before the summary page shows them.
class CWirelessPage : public CWizardPage {
    Q_OBJECT
public:
    static constexpr int kNetworkName = 1021;
    static constexpr int kKey = 1022;
    static constexpr int kChannel = 1023;
    static constexpr int kSecurity = 1024;
    static constexpr int kKeyLabel = 1064;
    static constexpr int kKeyHint = 1067;
    static constexpr int kNameLimit = 32;
    static constexpr unsigned kReadingWaitMs = 5000;

    explicit CWirelessPage(CWizardDlg& frame) : CWizardPage(frame, 16) {}

    void OnEnterForward() override;
    int OnLeaveNext() override;
    int OnLeaveBack() override { return 9; }

protected:
    void OnInitDialog() override;
    void onShown() override;

private:
    QLineEdit* edit(int id) const;
    QComboBox* list(int id) const;
    // Shows the key edit, its label and hint for the mode, with the mode's typing limit and an
    // empty key.
    void switchSecurity(int index);
    void selectSecurity(int index);
    // A text set by the page is not bound by what the user may type; the typing limit comes
    // back once the user has shortened it that far.
    static void setUntypedText(QLineEdit* edit, const QString& text, int typingLimit);
    static void keepTypingLimit(QLineEdit* edit, int typingLimit);
    // What the router holds, read when the page is shown after an entry forward.
    QCoro::Task<> fillFromRouter();

    int keyLimit_ = 0;
    // The user chose in the lists; what the router holds no longer replaces the choice.
    bool channelChosen_ = false;
    bool securityChosen_ = false;
    bool readOnShow_ = false;
};
