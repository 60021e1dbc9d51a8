#pragma once

#include <optional>

#include <qcoro/qcorotask.h>

#include "app/wizard_page.h"

class ProgressPacer;

// Index 8: copies the PC's dial-up accounts, reads the router's WAN state and proposes a
// connection type for page 9. Moves on by itself.
class CWanDetectionPage : public CWizardPage {
    Q_OBJECT
public:
    static constexpr int kProgress = 1013;

    explicit CWanDetectionPage(CWizardDlg& frame);

    ProgressPacer* pacer() const { return pacer_; }

    // 1 when a connection type was proposed; nothing when the page's work was cancelled meanwhile.
    QCoro::Task<std::optional<int>> checkWan();

protected:
    void OnInitDialog() override;
    void onShown() override;
    void onHidden() override;

private:
    QCoro::Task<> detect();
    void copyPhoneBook();
    // False when the page's work was cancelled while the message was up.
    QCoro::Task<bool> cableOut();

    ProgressPacer* pacer_ = nullptr;
};
